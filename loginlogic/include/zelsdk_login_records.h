// The fixed-size request records of the ILogin account, device, pairing and
// query operations (zelsdk_login.h includes this header).
//
// Texts are NUL-terminated arrays of fixed capacity; the module never reads a
// text beyond its array, so a field filled to its last byte is taken whole.
// Numbers are 32-bit, flags are 32-bit values read as non-zero. Sizes and
// offsets are part of the interface and asserted below; records that hold a
// pointer have their offsets asserted for a 32-bit build only, where the
// pointer takes 4 bytes as on the Windows target.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZELSDK {

// ---- passwords -------------------------------------------------------------------

// Slot 23: the password of the logged-in account changes.
struct tagPasswordInfo {
  char oldPassword[128];
  char newPassword[128];
};
static_assert(sizeof(tagPasswordInfo) == 256, "password record size");
static_assert(offsetof(tagPasswordInfo, newPassword) == 128, "password record new password");

// Slot 24: the four texts of the engine's change-password request, in order.
struct tagChangeRegisterPwdInfo {
  char text1[128];
  char text2[128];
  char text3[128];
  char text4[128];
};
static_assert(sizeof(tagChangeRegisterPwdInfo) == 512, "change-register-password size");
static_assert(offsetof(tagChangeRegisterPwdInfo, text4) == 384, "change-register-password text 4");

// Slot 25. passWordType 0 and 1 are taken; any other value sends 0.
struct tagResetPwdInfo {
  char userName[256];
  char newPassWord[128];
  uint32_t passWordType;
  char authToken[256];
};
static_assert(sizeof(tagResetPwdInfo) == 644, "reset-password size");
static_assert(offsetof(tagResetPwdInfo, newPassWord) == 256, "reset-password new password");
static_assert(offsetof(tagResetPwdInfo, passWordType) == 384, "reset-password type");
static_assert(offsetof(tagResetPwdInfo, authToken) == 388, "reset-password token");

// ---- user information ------------------------------------------------------------

// Slot 26. The token comes last in the record, though it is the request's first member.
struct tagChangeUserInfo {
  char name[256];
  char englishName[256];
  char signature[256];
  char title[256];
  char description[512];
  char authToken[256];
};
static_assert(sizeof(tagChangeUserInfo) == 1792, "change-user-info size");
static_assert(offsetof(tagChangeUserInfo, englishName) == 256, "change-user-info englishName");
static_assert(offsetof(tagChangeUserInfo, signature) == 512, "change-user-info signature");
static_assert(offsetof(tagChangeUserInfo, title) == 768, "change-user-info title");
static_assert(offsetof(tagChangeUserInfo, description) == 1024, "change-user-info description");
static_assert(offsetof(tagChangeUserInfo, authToken) == 1536, "change-user-info token");

// One entry of slot 27's property list.
struct tagUserProperty {
  char name[128];
  char value[256];
};
static_assert(sizeof(tagUserProperty) == 384, "user property size");
static_assert(offsetof(tagUserProperty, value) == 128, "user property value");

// Slot 27: `count` entries at `properties`, owned by the host; a count below 1 is refused.
struct tagUserPropertyList {
  int32_t count;
  const tagUserProperty* properties;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagUserPropertyList) == 8, "user property list size");
static_assert(offsetof(tagUserPropertyList, properties) == 4, "user property list entries");
#endif

// One user of slot 43: the id and its two numbers (one 8-byte value, passed on unchanged).
struct tagReqUserInfo {
  char userId[256];
  int32_t value1;
  int32_t value2;
};
static_assert(sizeof(tagReqUserInfo) == 264, "query-user entry size");
static_assert(offsetof(tagReqUserInfo, value1) == 256, "query-user entry value");

// Slot 43. kind 0 and 1 are taken; any other value sends the default 0.
struct tagQueryUserInfo {
  int32_t kind;
  int32_t count;
  const tagReqUserInfo* users;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagQueryUserInfo) == 12, "query-user size");
static_assert(offsetof(tagQueryUserInfo, users) == 8, "query-user entries");
#endif

// ---- registration ----------------------------------------------------------------

// Slot 28. clientType 0, 5, 6, 16 and 24 are taken; any other value sends 5.
struct tagPreVerifyInfo {
  char account[128];
  char countryCode[64];
  uint32_t clientType;
  char verifyCode[64];
};
static_assert(sizeof(tagPreVerifyInfo) == 260, "pre-verify size");
static_assert(offsetof(tagPreVerifyInfo, clientType) == 192, "pre-verify client type");
static_assert(offsetof(tagPreVerifyInfo, verifyCode) == 196, "pre-verify code");

// Slot 29.
struct tagUserRegInfo {
  char account[128];
  char countryCode[64];
  char name[256];
  char password[128];
  char country[64];
  char inviteId[64];
  char inviteCode[256];
  char language[64];
  char channelPartner[128];
  uint32_t isJoinUserExperienceImprovementPlan;
};
static_assert(sizeof(tagUserRegInfo) == 1156, "user-register size");
static_assert(offsetof(tagUserRegInfo, name) == 192, "user-register name");
static_assert(offsetof(tagUserRegInfo, password) == 448, "user-register password");
static_assert(offsetof(tagUserRegInfo, country) == 576, "user-register country");
static_assert(offsetof(tagUserRegInfo, inviteId) == 640, "user-register invite id");
static_assert(offsetof(tagUserRegInfo, inviteCode) == 704, "user-register invite code");
static_assert(offsetof(tagUserRegInfo, language) == 960, "user-register language");
static_assert(offsetof(tagUserRegInfo, channelPartner) == 1024, "user-register channel partner");
static_assert(offsetof(tagUserRegInfo, isJoinUserExperienceImprovementPlan) == 1152, "user-register flag");

// Slot 39.
struct tagPwdSendVerifyCodeInfo {
  char account[128];
  char token[256];
  char language[64];
};
static_assert(sizeof(tagPwdSendVerifyCodeInfo) == 448, "send-verify-code size");
static_assert(offsetof(tagPwdSendVerifyCodeInfo, language) == 384, "send-verify-code language");

// Slot 40.
struct tagPwdCheckVerifyCodeInfo {
  char account[128];
  char verifyCode[64];
};
static_assert(sizeof(tagPwdCheckVerifyCodeInfo) == 192, "check-verify-code size");

// Slot 41. scale 1 to 5 are taken (else 0); trade 0 to 16 are taken (else 17).
struct tagRegisterCorpInfo {
  char authToken[256];
  char corpName[128];
  uint32_t scale;
  char address[256];
  uint32_t trade;
  char channelPartner[128];
};
static_assert(sizeof(tagRegisterCorpInfo) == 776, "register-corp size");
static_assert(offsetof(tagRegisterCorpInfo, scale) == 384, "register-corp scale");
static_assert(offsetof(tagRegisterCorpInfo, address) == 388, "register-corp address");
static_assert(offsetof(tagRegisterCorpInfo, trade) == 644, "register-corp trade");
static_assert(offsetof(tagRegisterCorpInfo, channelPartner) == 648, "register-corp channel partner");

// Slot 44.
struct tagRegisterInfo {
  char account[128];
  char countryCode[64];
  int32_t verifyType;
  char sliderToken[256];
  char language[64];
};
static_assert(sizeof(tagRegisterInfo) == 516, "register-verify-code size");
static_assert(offsetof(tagRegisterInfo, verifyType) == 192, "register-verify-code type");
static_assert(offsetof(tagRegisterInfo, sliderToken) == 196, "register-verify-code token");
static_assert(offsetof(tagRegisterInfo, language) == 452, "register-verify-code language");

// Slot 45.
struct tagReqSliderInfo {
  char account[128];
  char countryCode[64];
  int32_t clientType;
  int32_t checkType;
};
static_assert(sizeof(tagReqSliderInfo) == 200, "request-slider size");
static_assert(offsetof(tagReqSliderInfo, checkType) == 196, "request-slider check type");

// Slot 46.
struct tagCheckSliderInfo {
  char account[128];
  char countryCode[64];
  int32_t clientType;
  int32_t checkType;
  char token[256];
  int32_t pointX;
  int32_t slideTime;
};
static_assert(sizeof(tagCheckSliderInfo) == 464, "check-slider size");
static_assert(offsetof(tagCheckSliderInfo, token) == 200, "check-slider token");
static_assert(offsetof(tagCheckSliderInfo, pointX) == 456, "check-slider pointX");
static_assert(offsetof(tagCheckSliderInfo, slideTime) == 460, "check-slider slideTime");

// ---- devices ---------------------------------------------------------------------

// Slots 30 and 31.
struct tagDeviceActiveInfo {
  char activeCode[30];
  char sn[32];
  char deviceModel[32];
  char deviceName[193];
  char deviceVersion[129];
  uint32_t deviceSize;
  char deviceChannel[20];
  uint32_t isQueryTwoPlatformQrCode;
  char privacyPolicyVersion[32];
  uint32_t isSmartRoom;
};
static_assert(sizeof(tagDeviceActiveInfo) == 480, "device-active size");
static_assert(offsetof(tagDeviceActiveInfo, sn) == 30, "device-active sn");
static_assert(offsetof(tagDeviceActiveInfo, deviceModel) == 62, "device-active model");
static_assert(offsetof(tagDeviceActiveInfo, deviceName) == 94, "device-active name");
static_assert(offsetof(tagDeviceActiveInfo, deviceVersion) == 287, "device-active version");
static_assert(offsetof(tagDeviceActiveInfo, deviceSize) == 416, "device-active size field");
static_assert(offsetof(tagDeviceActiveInfo, deviceChannel) == 420, "device-active channel");
static_assert(offsetof(tagDeviceActiveInfo, isQueryTwoPlatformQrCode) == 440, "device-active two-platform flag");
static_assert(offsetof(tagDeviceActiveInfo, privacyPolicyVersion) == 444, "device-active privacy version");
static_assert(offsetof(tagDeviceActiveInfo, isSmartRoom) == 476, "device-active smart room");

// Slot 32.
struct tagSipRegisterInfo {
  char sn[32];
  char deviceVersion[132];
  uint32_t isRegisterSucceed;
};
static_assert(sizeof(tagSipRegisterInfo) == 168, "SIP-register size");
static_assert(offsetof(tagSipRegisterInfo, isRegisterSucceed) == 164, "SIP-register flag");

// ---- upgrade, detection and uploads ------------------------------------------------

// Slot 50.
struct tagDownloadUpgradeInfo {
  uint32_t value1;
  char url[512];
  char text1[256];
  uint32_t flag1;
  uint32_t value2;
};
static_assert(sizeof(tagDownloadUpgradeInfo) == 780, "download-upgrade size");
static_assert(offsetof(tagDownloadUpgradeInfo, text1) == 516, "download-upgrade text");
static_assert(offsetof(tagDownloadUpgradeInfo, flag1) == 772, "download-upgrade flag");
static_assert(offsetof(tagDownloadUpgradeInfo, value2) == 776, "download-upgrade value 2");

// One detection server of slot 52.
struct tagDetectServerAddr {
  uint32_t addressType;
  char address[256];
};
static_assert(sizeof(tagDetectServerAddr) == 260, "detection server size");

// Slot 52: entries 0 to count-1 of both lists are used; a count above 4 is refused.
struct tagDetectServerInfo {
  uint32_t count;
  tagDetectServerAddr firstList[4];
  tagDetectServerAddr secondList[4];
};
static_assert(sizeof(tagDetectServerInfo) == 2084, "detection request size");
static_assert(offsetof(tagDetectServerInfo, firstList) == 4, "detection request first list");
static_assert(offsetof(tagDetectServerInfo, secondList) == 1044, "detection request second list");

// Slot 53.
struct tagQueryVersionInfo {
  uint32_t value1;
  char text1[256];
  char text2[256];
  char text3[256];
  char url[128];
  uint32_t value2;
};
static_assert(sizeof(tagQueryVersionInfo) == 904, "query-version size");
static_assert(offsetof(tagQueryVersionInfo, text2) == 260, "query-version text 2");
static_assert(offsetof(tagQueryVersionInfo, text3) == 516, "query-version text 3");
static_assert(offsetof(tagQueryVersionInfo, url) == 772, "query-version url");
static_assert(offsetof(tagQueryVersionInfo, value2) == 900, "query-version value 2");

// Slot 54. The fields lie in another order than the request's members: the
// first member (value1) sits at 392 and the last (value2) at 128.
struct tagRequestUploadInfo {
  char text1[128];
  uint32_t value2;
  uint32_t flag1;
  char text2[256];
  uint32_t value1;
  char text3[256];
};
static_assert(sizeof(tagRequestUploadInfo) == 652, "request-upload size");
static_assert(offsetof(tagRequestUploadInfo, value2) == 128, "request-upload last member");
static_assert(offsetof(tagRequestUploadInfo, flag1) == 132, "request-upload flag");
static_assert(offsetof(tagRequestUploadInfo, text2) == 136, "request-upload text 2");
static_assert(offsetof(tagRequestUploadInfo, value1) == 392, "request-upload first member");
static_assert(offsetof(tagRequestUploadInfo, text3) == 396, "request-upload text 3");

// Slot 60: `count` paths of 1024 bytes each at `filePaths`, owned by the host
// (null gives empty paths), and the feedback form.
struct tagCompressAndUploadInfo {
  const char (*filePaths)[1024];
  uint32_t count;
  char destPath[1024];
  char productName[256];
  char userName[256];
  char corpName[128];
  char email[256];
  char phone[32];
  char detailContent[2048];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagCompressAndUploadInfo) == 4008, "compress-and-upload size");
static_assert(offsetof(tagCompressAndUploadInfo, count) == 4, "compress-and-upload count");
static_assert(offsetof(tagCompressAndUploadInfo, destPath) == 8, "compress-and-upload destination");
static_assert(offsetof(tagCompressAndUploadInfo, productName) == 1032, "compress-and-upload product");
static_assert(offsetof(tagCompressAndUploadInfo, userName) == 1288, "compress-and-upload user");
static_assert(offsetof(tagCompressAndUploadInfo, corpName) == 1544, "compress-and-upload corporation");
static_assert(offsetof(tagCompressAndUploadInfo, email) == 1672, "compress-and-upload e-mail");
static_assert(offsetof(tagCompressAndUploadInfo, phone) == 1928, "compress-and-upload phone");
static_assert(offsetof(tagCompressAndUploadInfo, detailContent) == 1960, "compress-and-upload detail");
#endif

// ---- survey, controller slider and pairing -----------------------------------------

// Slot 73.
struct tagNssSurveyInfo {
  char confId[16];
  char text1[128];
  char text2[256];
};
static_assert(sizeof(tagNssSurveyInfo) == 400, "survey size");
static_assert(offsetof(tagNssSurveyInfo, text2) == 144, "survey text 2");

// Slot 74.
struct tagRequestControllerSliderInfo {
  char text1[32];
  char text2[128];
  int32_t value1;
  int32_t value2;
};
static_assert(sizeof(tagRequestControllerSliderInfo) == 168, "controller-slider request size");
static_assert(offsetof(tagRequestControllerSliderInfo, value1) == 160, "controller-slider value 1");

// Slot 75.
struct tagCheckControllerSliderInfo {
  char token[128];
  int32_t pointX;
  int32_t slideTime;
};
static_assert(sizeof(tagCheckControllerSliderInfo) == 136, "controller-slider check size");
static_assert(offsetof(tagCheckControllerSliderInfo, slideTime) == 132, "controller-slider slideTime");

// Slot 76.
struct tagRequestPairInfo {
  char text1[32];
  int32_t value1;
  char text2[32];
  char text3[256];
  char text4[24];
  uint32_t flag1;
};
static_assert(sizeof(tagRequestPairInfo) == 352, "request-pair size");
static_assert(offsetof(tagRequestPairInfo, value1) == 32, "request-pair value");
static_assert(offsetof(tagRequestPairInfo, text2) == 36, "request-pair text 2");
static_assert(offsetof(tagRequestPairInfo, text3) == 68, "request-pair text 3");
static_assert(offsetof(tagRequestPairInfo, text4) == 324, "request-pair text 4");
static_assert(offsetof(tagRequestPairInfo, flag1) == 348, "request-pair flag");

// One link of slot 77.
struct tagPairLinkInfo {
  char text1[256];
  char text2[256];
  char text3[1024];
  uint32_t value1;
  uint32_t value2;
};
static_assert(sizeof(tagPairLinkInfo) == 1544, "pair link size");
static_assert(offsetof(tagPairLinkInfo, text3) == 512, "pair link text 3");
static_assert(offsetof(tagPairLinkInfo, value1) == 1536, "pair link value 1");

// Slot 77: `count` links at `links`, owned by the host.
struct tagReportPairLinkInfo {
  uint32_t count;
  const tagPairLinkInfo* links;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagReportPairLinkInfo) == 8, "report-pair-link size");
static_assert(offsetof(tagReportPairLinkInfo, links) == 4, "report-pair-link entries");
#endif

// Slot 78.
struct tagUnbindPairLinkInfo {
  char text1[256];
  char text2[256];
  char text3[256];
};
static_assert(sizeof(tagUnbindPairLinkInfo) == 768, "unbind-pair-link size");

// Slot 82.
struct tagCaCertVersionInfo {
  uint32_t value1;
  char text1[256];
  char text2[128];
};
static_assert(sizeof(tagCaCertVersionInfo) == 388, "CA-certificate version size");
static_assert(offsetof(tagCaCertVersionInfo, text2) == 260, "CA-certificate version text 2");

}  // namespace ZELSDK
