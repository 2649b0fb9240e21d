// Records of the engine's account requests: registration and verification, user
// profiles and queries, device activation, enterprises, the upgrade download and
// version query, the facade's own account requests and device pairing.
//
// Every record is zero-filled by the caller before it is filled; texts are
// NUL-terminated in their fixed arrays; integers are 32-bit little-endian. The
// engine reads a record, and an array one of its pointers names, during the call
// only, except the pair-link entries, which it keeps and frees after an accepted call.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- registration, verification and passwords ---------------------------------------------
typedef struct tagLOGIN_S_REQUEST_SLIDER {
  char account[766];
  // Carries the account's 766 bytes up to 768, a multiple of four, so clientType follows without
  // hidden padding.
  char reserved[2];
  uint32_t clientType;
  uint32_t checkType;
} tagLOGIN_S_REQUEST_SLIDER;

// Starts with the same 776 bytes as tagLOGIN_S_REQUEST_SLIDER, then adds the token and the two
// numbers of the slider answer.
typedef struct tagLOGIN_S_CHECK_SLIDER {
  char account[766];
  char reserved[2];
  uint32_t clientType;
  uint32_t checkType;
  // Room for 511 characters and the NUL; it ends at 776 + 512 = 1288, where pointX begins.
  char token[512];
  uint32_t pointX;
  uint32_t slideTime;
} tagLOGIN_S_CHECK_SLIDER;

// Same account and filler as the slider records, but the number at 768 is the verify type here,
// not the client type.
typedef struct tagLOGIN_S_REQUEST_VERIFY_CODE {
  char account[766];
  char reserved[2];
  uint32_t verifyType;
  char sliderToken[512];
  char language[64];
} tagLOGIN_S_REQUEST_VERIFY_CODE;

// Made of char arrays only, so nothing is aligned and verifyCode starts right at 766, without the
// two filler bytes of the slider records.
typedef struct tagLOGIN_S_MEMBER_PRE_VERIFY {
  char account[766];
  char verifyCode[64];
  // Six bytes leave five digits and the NUL. The slider records hold the client type as an
  // integer, so the value has to be converted to text here.
  char clientType[6];  // decimal text
} tagLOGIN_S_MEMBER_PRE_VERIFY;

// Holds a password in clear: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_USER_REGISTER {
  // The texts follow each other without gaps, so changing the length of one moves every field
  // after it.
  char account[766];
  char name[256];
  char password[128];
  char country[64];
  char inviteId[64];
  char inviteCode[256];
  char language[64];
  char channelPartner[128];
  // The texts end at 1598 + 128 = 1726; these two bytes bring the integer to 1728.
  char reserved[2];
  uint32_t isJoinUserExperienceImprovementPlan;
} tagLOGIN_S_USER_REGISTER;

// The account has 128 bytes here against 766 in the registration records, so an account that fits
// there can be too long here.
typedef struct tagLOGIN_S_PWD_SEND_VERIFY_CODE {
  char account[128];
  // Holds the place between the account and the token, which has to start at 128 + 64 = 192.
  char reserved[64];
  char token[512];
  char language[64];
} tagLOGIN_S_PWD_SEND_VERIFY_CODE;

// The code has 256 bytes here and 64 in tagLOGIN_S_MEMBER_PRE_VERIFY, so the limit must be taken
// from the record being filled.
typedef struct tagLOGIN_S_CHECK_VERIFY_CODE {
  char account[128];
  char verifyCode[256];
} tagLOGIN_S_CHECK_VERIFY_CODE;

// Holds a password in clear: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_RESET_PASSWORD {
  char authToken[512];
  char userName[128];
  // At most 127 characters and the NUL, the same room as the password of tagLOGIN_S_USER_REGISTER.
  char newPassWord[128];
  uint32_t passWordType;
} tagLOGIN_S_RESET_PASSWORD;

// ---- user profile and user query -------------------------------------------------------------
typedef struct tagLOGIN_S_USER_PROPERTY {
  // Used as an array element: entries lie 128 + 256 = 384 bytes apart, so entry 2 starts at byte
  // 768.
  char key[128];
  char value[256];
} tagLOGIN_S_USER_PROPERTY;

// Ends in a pointer, so its size depends on the target: 2056 bytes with 4-byte pointers, 2064
// where pointers take 8 bytes and are aligned to 8.
typedef struct tagLOGIN_S_CHANGE_USER_INFO {
  char authToken[512];
  char name[256];
  char englishName[256];
  char signature[256];
  char title[256];
  char description[512];
  // The record's only statement of the array's length, so it must not exceed the entries really
  // present behind the pointer.
  uint32_t propertyCount;
  tagLOGIN_S_USER_PROPERTY* properties;  // propertyCount entries, read during the call
} tagLOGIN_S_CHANGE_USER_INFO;

// Element of the user query's array, 256 + 4 + 4 = 264 bytes apart.
typedef struct tagLOGIN_S_REQ_USER {
  char id[256];
  int32_t value1;  // the user's two numbers, passed through unchanged
  int32_t value2;
} tagLOGIN_S_REQ_USER;

typedef struct tagLOGIN_S_QUERY_USER_INFO {
  char token[512];
  char idType[32];
  // Counts entries, not bytes: 3 users mean 3 * 264 = 792 bytes behind reqUserInfo.
  uint32_t userCount;
  tagLOGIN_S_REQ_USER* reqUserInfo;  // userCount entries, read during the call
} tagLOGIN_S_QUERY_USER_INFO;

// ---- device activation and enterprises ----------------------------------------------------------
typedef struct tagLOGIN_S_DEVICE_ACTIVE_INFO {
  // Room for 29 characters. The odd lengths here leave the next texts at offsets such as 30, 62
  // and 94, which char arrays allow.
  char activeCode[30];
  char sn[32];
  char deviceModel[32];
  char deviceName[193];
  // The five texts add up to 30 + 32 + 32 + 193 + 129 = 416, a multiple of four, so deviceSize
  // needs no filler. Changing one length would break that.
  char deviceVersion[129];
  uint32_t deviceSize;
  char deviceChannel[20];
  uint32_t isQueryTwoPlatformQrCode;
  char privacyPolicyVersion[32];
  uint32_t isSmartRoom;
} tagLOGIN_S_DEVICE_ACTIVE_INFO;

typedef struct tagLOGIN_S_SIP_REGISTER_STATUS {
  char sn[32];
  char deviceVersion[129];
  // The texts end at 32 + 129 = 161; three bytes bring the integer to 164.
  char reserved[3];
  uint32_t isRegisterSucceed;
} tagLOGIN_S_SIP_REGISTER_STATUS;

// Text only, 1536 bytes in all; scale and trade travel as words or codes in their arrays, not as
// numbers.
typedef struct tagLOGIN_S_REGISTER_CORP {
  char authToken[512];
  char corpName[128];
  char scale[256];  // the scale's name, "MINI" ... "EXTRA-LARGE"
  char address[256];
  char trade[256];  // the trade code, "AA" ... "AQ"
  char channelPartner[128];
} tagLOGIN_S_REGISTER_CORP;

// ---- upgrade download and version query ---------------------------------------------------------
typedef struct tagLOGIN_S_DOWNLOAD_UPGRADE_INFO {
  // The leading integer puts the url at 4, and the texts end at 4 + 512 + 256 = 772, already
  // aligned for the flag.
  int32_t value1;
  char url[512];
  char text1[256];
  uint32_t flag;
  int32_t value2;
} tagLOGIN_S_DOWNLOAD_UPGRADE_INFO;

typedef struct tagLOGIN_S_QUERY_VERSION_INFO {
  int32_t value1;
  // Half the room of the download record's url: 255 characters here against 511 there.
  char url[256];
  char text1[256];
  char text2[256];
  char text3[128];
  int32_t value2;
} tagLOGIN_S_QUERY_VERSION_INFO;

// ---- the facade's own account requests -----------------------------------------------------------
typedef struct tagLOGIN_S_ANONYMOUS_CHECK_SLIDER {
  // Text of 512 bytes comes first and the shorter one after the two numbers, so text2 starts at
  // 520.
  char text1[512];
  uint32_t value1;
  uint32_t value2;
  char text2[128];
} tagLOGIN_S_ANONYMOUS_CHECK_SLIDER;

// The numbers do not lie in the order of their names: value2 and value3 are at 320 and 324, value1
// is last at 840. Fill the record by field name, not by position.
typedef struct tagLOGIN_S_ANONYMOUS_GET_CONF_INFO {
  char text1[128];
  char text2[128];
  char text3[64];
  uint32_t value2;
  uint32_t value3;
  char sipUserAgent[256];
  char text4[256];
  uint32_t value1;
} tagLOGIN_S_ANONYMOUS_GET_CONF_INFO;

// Two texts of equal length, so neither the size nor the types would show a swap; the order of
// declaration is the contract.
typedef struct tagLOGIN_S_ANONYMOUS_GET_SLIDER {
  char text1[128];
  char text2[128];
} tagLOGIN_S_ANONYMOUS_GET_SLIDER;

typedef struct tagLOGIN_S_ANONYMOUS_SEND_SMS {
  char text1[128];
  char text2[128];
  char text3[128];
  // The long text comes last, after 3 * 128 = 384 bytes of short ones.
  char text4[512];
} tagLOGIN_S_ANONYMOUS_SEND_SMS;

// Carries the same pointX and slideTime pair as tagLOGIN_S_CHECK_SLIDER, but after a single text
// of 128 bytes, so they lie at 128 and 132.
typedef struct tagLOGIN_S_CHECK_CONTROLLER_SLIDER {
  char text[128];
  uint32_t pointX;
  uint32_t slideTime;
} tagLOGIN_S_CHECK_CONTROLLER_SLIDER;

typedef struct tagLOGIN_S_REQUEST_CONTROLLER_SLIDER {
  // Only 31 characters fit here, against 127 in text2.
  char text1[32];
  char text2[128];
  uint32_t value1;
  uint32_t value2;
} tagLOGIN_S_REQUEST_CONTROLLER_SLIDER;

// The decision comes first, which puts the applicant's id at 4.
typedef struct tagLOGIN_S_DEAL_CORP_APPLICANT {
  uint32_t agree;  // 0 or 1
  char applicantId[256];
} tagLOGIN_S_DEAL_CORP_APPLICANT;

typedef struct tagLOGIN_S_QUERY_CA_CERT_VERSION {
  uint32_t value;
  char text1[256];
  char text2[128];
} tagLOGIN_S_QUERY_CA_CERT_VERSION;

// Three integers of one type: reordering them would keep the size at 12, so the order has to be
// preserved by hand.
typedef struct tagLOGIN_S_QUERY_CORP_APPLICANT {
  uint32_t value1;
  uint32_t value2;
  uint32_t value3;
} tagLOGIN_S_QUERY_CORP_APPLICANT;

// For both region-control queries.
typedef struct tagLOGIN_S_QUERY_REGION_CONTROL {
  // This leading number is the only difference from tagLOGIN_S_QUERY_REGION_INFO and shifts both
  // texts by four, so the two records are not interchangeable.
  uint32_t value;
  char text1[16];
  char text2[256];
} tagLOGIN_S_QUERY_REGION_CONTROL;

typedef struct tagLOGIN_S_QUERY_REGION_INFO {
  char text1[16];
  char text2[256];
} tagLOGIN_S_QUERY_REGION_INFO;

typedef struct tagLOGIN_S_SUBMIT_NSS_SURVEY {
  // Room for 15 characters and the NUL, far less than the two texts after it.
  char confId[16];
  char text2[128];
  char text3[256];
} tagLOGIN_S_SUBMIT_NSS_SURVEY;

// Two texts of 64 bytes bring confMode to 128, and the record to 132.
typedef struct tagLOGIN_S_GET_SERVICE_TEMPLATE {
  char corpId[64];
  char regionName[64];
  uint32_t confMode;
} tagLOGIN_S_GET_SERVICE_TEMPLATE;

typedef struct tagLOGIN_S_UNBIND_THIRD_APP {
  char appName[256];
} tagLOGIN_S_UNBIND_THIRD_APP;

// Holds the gateway access token: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_GET_NONCE_INFO_BY_TYPE {
  // Four times the room of the token in tagLOGIN_S_GET_PROJECTION_CODE: 2047 characters here, 511
  // there.
  char token[2048];
  uint32_t clientType;
} tagLOGIN_S_GET_NONCE_INFO_BY_TYPE;

// ---- device pairing ---------------------------------------------------------------------------------
// Holds the gateway access token: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_GET_PROJECTION_CODE {
  // The port comes first, so the address starts at 4, and the texts from there on run without gaps
  // up to 903.
  uint32_t gatewayPort;
  char gatewayAddress[256];
  char userId[129];
  char reserved1[129];
  char sipNumber[129];
  char localAddress[256];  // "0.0.0.0"
  // One byte is enough: localAddress ends at 647 + 256 = 903, and mode has to start at 904.
  char reserved2[1];
  uint32_t mode;
  char token[512];
  char userAgent[256];
  uint32_t flag;  // 1
} tagLOGIN_S_GET_PROJECTION_CODE;

// Holds the pairing credential: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_REQUEST_OFFLINE_PAIR {
  char pairCode[32];
  // Sits between two texts; pairCode's 32 bytes already leave it aligned, so text2 follows at 36.
  int32_t number;
  char text2[128];
  // Placed before text3, against the numbering: text4 is at 164 and text3 at 292.
  char text4[128];
  char text3[512];
  char pairCredential[128];
} tagLOGIN_S_REQUEST_OFFLINE_PAIR;

// Shares field names with tagLOGIN_S_REQUEST_OFFLINE_PAIR but in another order, with pairCode at
// 512 instead of 0. Move values from one to the other field by field, never as a block.
typedef struct tagLOGIN_S_REQUEST_CREDENTIAL {
  char text3[512];
  char pairCode[32];
  char text4[128];
  int32_t number;
  uint32_t flag;
} tagLOGIN_S_REQUEST_CREDENTIAL;

// Text only, with four different lengths: 31, 255, 15 and 127 characters fit, in that order.
typedef struct tagLOGIN_S_SCAN_JOIN {
  char text1[32];
  char text2[256];
  char text3[16];
  char text4[128];
} tagLOGIN_S_SCAN_JOIN;

typedef struct tagLOGIN_S_UNBIND_PAIR_LINK {
  char text1[256];
  char text2[256];
  char text3[128];
} tagLOGIN_S_UNBIND_PAIR_LINK;

// The first 640 bytes have the layout of tagLOGIN_S_UNBIND_PAIR_LINK; the two numbers make each
// array entry 648 bytes.
typedef struct tagLOGIN_S_PAIR_LINK_ENTRY {
  char text1[256];
  char text2[256];
  char text3[128];
  int32_t number1;
  int32_t number2;
} tagLOGIN_S_PAIR_LINK_ENTRY;

// The entries come from MIRT_MemMallocS; after an accepted call the engine frees them.
typedef struct tagLOGIN_S_REPORT_LINK_INFO {
  // Number of entries, not bytes: 2 stands for 2 * 648 = 1296 bytes.
  uint32_t count;
  // Must not point into a stack or static array, since the engine releases it. After an accepted
  // call the caller must neither free nor reuse it.
  tagLOGIN_S_PAIR_LINK_ENTRY* entries;
} tagLOGIN_S_REPORT_LINK_INFO;

// Stops the build when a field moves. The message is put together from the arguments, for example
// "tagLOGIN_S_REQUEST_SLIDER.reserved", so the failing field is named.
#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// The size check complements the offsets: it also catches a change to the last field or padding
// added at the end, which no offset would show.
static_assert(sizeof(tagLOGIN_S_REQUEST_SLIDER) == 776, "slider request");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER, reserved, 766);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER, clientType, 768);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER, checkType, 772);

static_assert(sizeof(tagLOGIN_S_CHECK_SLIDER) == 1296, "slider check");
QOR_LOGIN_AT(tagLOGIN_S_CHECK_SLIDER, checkType, 772);
QOR_LOGIN_AT(tagLOGIN_S_CHECK_SLIDER, token, 776);
QOR_LOGIN_AT(tagLOGIN_S_CHECK_SLIDER, pointX, 1288);
QOR_LOGIN_AT(tagLOGIN_S_CHECK_SLIDER, slideTime, 1292);

static_assert(sizeof(tagLOGIN_S_REQUEST_VERIFY_CODE) == 1348, "verification-code request");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_VERIFY_CODE, verifyType, 768);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_VERIFY_CODE, sliderToken, 772);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_VERIFY_CODE, language, 1284);

static_assert(sizeof(tagLOGIN_S_MEMBER_PRE_VERIFY) == 836, "member pre-verification");
QOR_LOGIN_AT(tagLOGIN_S_MEMBER_PRE_VERIFY, verifyCode, 766);
QOR_LOGIN_AT(tagLOGIN_S_MEMBER_PRE_VERIFY, clientType, 830);

static_assert(sizeof(tagLOGIN_S_USER_REGISTER) == 1732, "user registration");
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, name, 766);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, password, 1022);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, country, 1150);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, inviteId, 1214);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, inviteCode, 1278);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, language, 1534);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, channelPartner, 1598);
QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER, isJoinUserExperienceImprovementPlan, 1728);

static_assert(sizeof(tagLOGIN_S_PWD_SEND_VERIFY_CODE) == 768, "password verification code");
QOR_LOGIN_AT(tagLOGIN_S_PWD_SEND_VERIFY_CODE, token, 192);
QOR_LOGIN_AT(tagLOGIN_S_PWD_SEND_VERIFY_CODE, language, 704);

static_assert(sizeof(tagLOGIN_S_CHECK_VERIFY_CODE) == 384, "verification-code check");
QOR_LOGIN_AT(tagLOGIN_S_CHECK_VERIFY_CODE, verifyCode, 128);

static_assert(sizeof(tagLOGIN_S_RESET_PASSWORD) == 772, "password reset");
QOR_LOGIN_AT(tagLOGIN_S_RESET_PASSWORD, userName, 512);
QOR_LOGIN_AT(tagLOGIN_S_RESET_PASSWORD, newPassWord, 640);
QOR_LOGIN_AT(tagLOGIN_S_RESET_PASSWORD, passWordType, 768);

static_assert(sizeof(tagLOGIN_S_USER_PROPERTY) == 384, "user property");
QOR_LOGIN_AT(tagLOGIN_S_USER_PROPERTY, value, 128);

// The checks up to propertyCount hold on every target, because the pointer comes after them; size
// and pointer offset are checked for 4-byte pointers further down.
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, name, 512);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, englishName, 768);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, signature, 1024);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, title, 1280);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, description, 1536);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, propertyCount, 2048);

static_assert(sizeof(tagLOGIN_S_REQ_USER) == 264, "queried user");
QOR_LOGIN_AT(tagLOGIN_S_REQ_USER, value1, 256);
QOR_LOGIN_AT(tagLOGIN_S_REQ_USER, value2, 260);

QOR_LOGIN_AT(tagLOGIN_S_QUERY_USER_INFO, idType, 512);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_USER_INFO, userCount, 544);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagLOGIN_S_CHANGE_USER_INFO) == 2056, "user-information change");
// 2048 + 4 = 2052. With 8-byte pointers the compiler would move this field to 2056, so the check
// cannot stand outside the condition.
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_USER_INFO, properties, 2052);
static_assert(sizeof(tagLOGIN_S_QUERY_USER_INFO) == 552, "user query");
// 544 + 4 = 548, which is not a multiple of eight; a 64-bit target places the pointer at 552.
QOR_LOGIN_AT(tagLOGIN_S_QUERY_USER_INFO, reqUserInfo, 548);
static_assert(sizeof(tagLOGIN_S_REPORT_LINK_INFO) == 8, "pair-link report");
QOR_LOGIN_AT(tagLOGIN_S_REPORT_LINK_INFO, entries, 4);
#endif

static_assert(sizeof(tagLOGIN_S_DEVICE_ACTIVE_INFO) == 480, "device activation");
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, sn, 30);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, deviceModel, 62);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, deviceName, 94);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, deviceVersion, 287);
// 416 is reached without any reserved field, so this check is what catches a changed text length
// in front of it.
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, deviceSize, 416);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, deviceChannel, 420);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, isQueryTwoPlatformQrCode, 440);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, privacyPolicyVersion, 444);
QOR_LOGIN_AT(tagLOGIN_S_DEVICE_ACTIVE_INFO, isSmartRoom, 476);

static_assert(sizeof(tagLOGIN_S_SIP_REGISTER_STATUS) == 168, "SIP registration status");
QOR_LOGIN_AT(tagLOGIN_S_SIP_REGISTER_STATUS, deviceVersion, 32);
QOR_LOGIN_AT(tagLOGIN_S_SIP_REGISTER_STATUS, reserved, 161);
QOR_LOGIN_AT(tagLOGIN_S_SIP_REGISTER_STATUS, isRegisterSucceed, 164);

static_assert(sizeof(tagLOGIN_S_REGISTER_CORP) == 1536, "enterprise registration");
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP, corpName, 512);
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP, scale, 640);
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP, address, 896);
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP, trade, 1152);
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP, channelPartner, 1408);

static_assert(sizeof(tagLOGIN_S_DOWNLOAD_UPGRADE_INFO) == 780, "upgrade download");
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_UPGRADE_INFO, url, 4);
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_UPGRADE_INFO, text1, 516);
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_UPGRADE_INFO, flag, 772);
QOR_LOGIN_AT(tagLOGIN_S_DOWNLOAD_UPGRADE_INFO, value2, 776);

static_assert(sizeof(tagLOGIN_S_QUERY_VERSION_INFO) == 904, "version query");
QOR_LOGIN_AT(tagLOGIN_S_QUERY_VERSION_INFO, url, 4);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_VERSION_INFO, text1, 260);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_VERSION_INFO, text2, 516);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_VERSION_INFO, text3, 772);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_VERSION_INFO, value2, 900);

static_assert(sizeof(tagLOGIN_S_ANONYMOUS_CHECK_SLIDER) == 648, "anonymous slider check");
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_CHECK_SLIDER, value1, 512);
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_CHECK_SLIDER, text2, 520);
static_assert(sizeof(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO) == 844, "anonymous conference information");
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, text3, 256);
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, value2, 320);
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, value3, 324);
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, sipUserAgent, 328);
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, text4, 584);
// Pins value1 behind text4, so putting the numbers in the order of their names fails to compile.
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_GET_CONF_INFO, value1, 840);
static_assert(sizeof(tagLOGIN_S_ANONYMOUS_GET_SLIDER) == 256, "anonymous slider");
static_assert(sizeof(tagLOGIN_S_ANONYMOUS_SEND_SMS) == 896, "anonymous SMS");
QOR_LOGIN_AT(tagLOGIN_S_ANONYMOUS_SEND_SMS, text4, 384);
static_assert(sizeof(tagLOGIN_S_CHECK_CONTROLLER_SLIDER) == 136, "controller slider check");
QOR_LOGIN_AT(tagLOGIN_S_CHECK_CONTROLLER_SLIDER, slideTime, 132);
static_assert(sizeof(tagLOGIN_S_REQUEST_CONTROLLER_SLIDER) == 168, "controller slider");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_CONTROLLER_SLIDER, value1, 160);
static_assert(sizeof(tagLOGIN_S_DEAL_CORP_APPLICANT) == 260, "applicant decision");
QOR_LOGIN_AT(tagLOGIN_S_DEAL_CORP_APPLICANT, applicantId, 4);
static_assert(sizeof(tagLOGIN_S_QUERY_CA_CERT_VERSION) == 388, "CA certificate version");
QOR_LOGIN_AT(tagLOGIN_S_QUERY_CA_CERT_VERSION, text2, 260);
static_assert(sizeof(tagLOGIN_S_QUERY_CORP_APPLICANT) == 12, "applicant list");
static_assert(sizeof(tagLOGIN_S_QUERY_REGION_CONTROL) == 276, "region control");
QOR_LOGIN_AT(tagLOGIN_S_QUERY_REGION_CONTROL, text2, 20);
static_assert(sizeof(tagLOGIN_S_QUERY_REGION_INFO) == 272, "region information");
QOR_LOGIN_AT(tagLOGIN_S_QUERY_REGION_INFO, text2, 16);
static_assert(sizeof(tagLOGIN_S_SUBMIT_NSS_SURVEY) == 400, "survey");
QOR_LOGIN_AT(tagLOGIN_S_SUBMIT_NSS_SURVEY, text3, 144);
static_assert(sizeof(tagLOGIN_S_GET_SERVICE_TEMPLATE) == 132, "service template");
QOR_LOGIN_AT(tagLOGIN_S_GET_SERVICE_TEMPLATE, confMode, 128);
static_assert(sizeof(tagLOGIN_S_UNBIND_THIRD_APP) == 256, "third-party unbinding");
static_assert(sizeof(tagLOGIN_S_GET_NONCE_INFO_BY_TYPE) == 2052, "nonce by type");
QOR_LOGIN_AT(tagLOGIN_S_GET_NONCE_INFO_BY_TYPE, clientType, 2048);

static_assert(sizeof(tagLOGIN_S_GET_PROJECTION_CODE) == 1680, "projection-code request");
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, gatewayAddress, 4);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, userId, 260);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, reserved1, 389);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, sipNumber, 518);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, localAddress, 647);
// Pins the single reserved byte at 903. Without it the compiler would pad there by itself and mode
// would still be at 904.
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, reserved2, 903);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, mode, 904);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, token, 908);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, userAgent, 1420);
QOR_LOGIN_AT(tagLOGIN_S_GET_PROJECTION_CODE, flag, 1676);
static_assert(sizeof(tagLOGIN_S_REQUEST_OFFLINE_PAIR) == 932, "offline-pair request");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_OFFLINE_PAIR, number, 32);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_OFFLINE_PAIR, text2, 36);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_OFFLINE_PAIR, text4, 164);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_OFFLINE_PAIR, text3, 292);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_OFFLINE_PAIR, pairCredential, 804);
static_assert(sizeof(tagLOGIN_S_REQUEST_CREDENTIAL) == 680, "credential request");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_CREDENTIAL, pairCode, 512);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_CREDENTIAL, text4, 544);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_CREDENTIAL, number, 672);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_CREDENTIAL, flag, 676);
static_assert(sizeof(tagLOGIN_S_SCAN_JOIN) == 432, "scan join");
QOR_LOGIN_AT(tagLOGIN_S_SCAN_JOIN, text2, 32);
QOR_LOGIN_AT(tagLOGIN_S_SCAN_JOIN, text3, 288);
QOR_LOGIN_AT(tagLOGIN_S_SCAN_JOIN, text4, 304);
static_assert(sizeof(tagLOGIN_S_UNBIND_PAIR_LINK) == 640, "pair-link unbinding");
QOR_LOGIN_AT(tagLOGIN_S_UNBIND_PAIR_LINK, text3, 512);
static_assert(sizeof(tagLOGIN_S_PAIR_LINK_ENTRY) == 648, "pair link");
QOR_LOGIN_AT(tagLOGIN_S_PAIR_LINK_ENTRY, text3, 512);
QOR_LOGIN_AT(tagLOGIN_S_PAIR_LINK_ENTRY, number1, 640);
// 640 + 4 = 644, and four more bytes give the 648 of one entry, with no padding between entries in
// an array.
QOR_LOGIN_AT(tagLOGIN_S_PAIR_LINK_ENTRY, number2, 644);

#undef QOR_LOGIN_AT
