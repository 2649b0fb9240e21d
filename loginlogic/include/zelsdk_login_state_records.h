// The records ILogin hands back by value: the login state (public and private
// forms) and the corporate configuration (zelsdk_login.h includes this header).
//
// The module zeroes each record before filling it, so bytes that carry nothing
// (the reserved ones, and in the public record the fields only the private one
// fills) are 0. Texts always end with a NUL inside their field; a text that
// does not fit is left empty rather than cut, since a cut token or address
// would look valid. Flags are 0 or 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZELSDK {

// The login state for any caller: no token, no account names. Its layout is
// the first 2652 bytes of tagLoginPrivateStateInfo; the fields named reserved
// here are the private record's token and names, always 0 in this record.
struct tagLoginStateInfo {
  // Every member is either a 32-bit number or a char array whose length is a multiple of 4, so
  // with 4-byte alignment the compiler inserts no padding. A new member has to keep to that, or
  // the offsets checked below move. A 0 here may also stand for a state outside the listed range,
  // so it does not prove state 0.
  uint32_t accessStatus;  // 0 to 3; any other state reads 0
  uint32_t isCallEnable;
  char serverUri[256];
  uint32_t serverPort;
  // Holds the place of kroToken, offsets 268 to 523. Dropping it would pull selfCorpId from 524
  // down to 268, and the record would no longer match the start of the private one.
  char reservedToken[256];
  char selfCorpId[64];
  // Room for 1023 characters and the NUL. A longer id arrives as an empty string, so an empty
  // field does not prove that there was no id.
  char uuid[1024];
  char sipNumber[128];
  // Since unlisted types also read 0, a caller can act on 1 or 5 but cannot tell type 0 from an
  // unknown one.
  uint32_t selfConfServerType;  // 0, 1 or 5; any other type reads 0
  uint32_t isCanCreateWebinar;
  char reservedUserName[256];
  char reservedThirdAccount[128];
  // Carries nothing in either record. It fills the gap after the account field: 2004 + 128 + 128 =
  // 2260, the offset of isAnonymousConfLogin.
  char reserved1[128];
  uint32_t isAnonymousConfLogin;
  // Declared explicitly so that the next text starts at 2260 + 4 + 4 = 2268 in both records.
  char reserved2[4];
  char reservedUcLoginAccount[128];
  // Closes the shared layout: 2396 + 256 = 2652, the offset at which the private record goes on
  // with isKroEnable.
  char authDomain[256];
};
// A size change stops the build here. The figure must stay equal to the offset of isKroEnable in
// the private record, so the two checks change together or not at all.
static_assert(sizeof(tagLoginStateInfo) == 2652, "login state size");
// The size check alone misses members of equal length that trade places: swapping serverUri and
// reservedToken still gives 2652 bytes. The offset checks catch that.
static_assert(offsetof(tagLoginStateInfo, isCallEnable) == 4, "login state call flag");
static_assert(offsetof(tagLoginStateInfo, serverUri) == 8, "login state server URI");
static_assert(offsetof(tagLoginStateInfo, serverPort) == 264, "login state server port");
static_assert(offsetof(tagLoginStateInfo, reservedToken) == 268, "login state reserved token");
static_assert(offsetof(tagLoginStateInfo, selfCorpId) == 524, "login state corporation");
static_assert(offsetof(tagLoginStateInfo, uuid) == 588, "login state user id");
static_assert(offsetof(tagLoginStateInfo, sipNumber) == 1612, "login state SIP number");
static_assert(offsetof(tagLoginStateInfo, selfConfServerType) == 1740, "login state server type");
static_assert(offsetof(tagLoginStateInfo, isCanCreateWebinar) == 1744, "login state webinar flag");
static_assert(offsetof(tagLoginStateInfo, reservedUserName) == 1748, "login state reserved user name");
static_assert(offsetof(tagLoginStateInfo, reservedThirdAccount) == 2004, "login state reserved account");
static_assert(offsetof(tagLoginStateInfo, isAnonymousConfLogin) == 2260, "login state anonymous flag");
static_assert(offsetof(tagLoginStateInfo, reservedUcLoginAccount) == 2268, "login state reserved UC account");
static_assert(offsetof(tagLoginStateInfo, authDomain) == 2396, "login state auth domain");

// The whole login state with the tokens, for the SDK's own modules.
struct tagLoginPrivateStateInfo {
  // From here to authDomain the members must match the public record in size and order. An
  // insertion, removal or resize in this stretch has to be made in both structs.
  uint32_t accessStatus;  // 0 to 3; any other state reads 0
  uint32_t isCallEnable;
  char serverUri[256];
  uint32_t serverPort;
  // Sits on the bytes that the public record calls reservedToken. A copy of the first 2652 bytes
  // of this record would therefore carry the token, and the names further down, along with it.
  char kroToken[256];
  char selfCorpId[64];
  char uuid[1024];
  char sipNumber[128];
  uint32_t selfConfServerType;  // 0, 1 or 5; any other type reads 0
  uint32_t isCanCreateWebinar;
  char userName[256];
  char thirdAccount[128];
  char reserved1[128];
  uint32_t isAnonymousConfLogin;
  char reserved2[4];
  char ucLoginAccount[128];
  char authDomain[256];
  // The private part.
  uint32_t isKroEnable;
  // Past the shared 2652 bytes, members have no counterpart in the public record, so changes from
  // here on affect this struct alone.
  uint32_t isConfImLogin;
  // A token of 256 characters or more does not fit with its NUL and reads as empty. Callers should
  // treat empty as "no usable token", not as proof that none was issued.
  char refreshToken[256];
  uint32_t isFreeUser;
  char confHost[256];
  // Signed, while serverPort and ctdPort are unsigned, so code that handles all three ports needs
  // a conversion. It belongs with confHost, which holds the host without this number.
  int32_t confPort;  // 443 when the conference address names none
  char pushUrl[256];
  char ctdUrl[256];
  uint32_t ctdPort;
  uint32_t loginIntent;
  uint32_t isBindPhone;
  char privacyVersion[256];
  char maaUri[256];
  uint32_t grayUser;
  // 0 is both a valid type and the fallback, so code that depends on the type should test for the
  // values 1 to 6 explicitly.
  uint32_t corpType;  // 0 to 6; any other type reads 0
  char weChatName[128];
  uint32_t ucStatus;
  // Keeps extFlag1 in place: 4352 + 4 for ucStatus + 8 here = 4364. Giving these bytes a meaning
  // is possible without moving anything, as long as the total stays 8.
  char reserved3[8];
  uint32_t extFlag1;
  uint32_t isImDisable;
  // The largest text of this record, with room for 2047 characters. It runs from 4372 to 6419, so
  // resizing it moves accessType and changes the record size.
  char utUploadParam[2048];
  // The last member, ending at 6420 + 4 = 6424. Anything appended after it enlarges the record,
  // and code compiled against the old size would then disagree with the module about it.
  uint32_t accessType;
};
// The parts add up to 2652 shared bytes and 3772 private ones.
static_assert(sizeof(tagLoginPrivateStateInfo) == 6424, "private login state size");
static_assert(offsetof(tagLoginPrivateStateInfo, kroToken) == 268, "private state token");
static_assert(offsetof(tagLoginPrivateStateInfo, selfCorpId) == 524, "private state corporation");
static_assert(offsetof(tagLoginPrivateStateInfo, uuid) == 588, "private state user id");
static_assert(offsetof(tagLoginPrivateStateInfo, sipNumber) == 1612, "private state SIP number");
static_assert(offsetof(tagLoginPrivateStateInfo, selfConfServerType) == 1740, "private state server type");
static_assert(offsetof(tagLoginPrivateStateInfo, userName) == 1748, "private state user name");
static_assert(offsetof(tagLoginPrivateStateInfo, thirdAccount) == 2004, "private state account");
static_assert(offsetof(tagLoginPrivateStateInfo, isAnonymousConfLogin) == 2260, "private state anonymous flag");
static_assert(offsetof(tagLoginPrivateStateInfo, ucLoginAccount) == 2268, "private state UC account");
static_assert(offsetof(tagLoginPrivateStateInfo, authDomain) == 2396, "private state auth domain");
// This is the seam between the two records: the private part must begin exactly where the public
// record ends.
static_assert(offsetof(tagLoginPrivateStateInfo, isKroEnable) == 2652, "private state gateway flag");
static_assert(offsetof(tagLoginPrivateStateInfo, isConfImLogin) == 2656, "private state conference IM");
static_assert(offsetof(tagLoginPrivateStateInfo, refreshToken) == 2660, "private state refresh token");
static_assert(offsetof(tagLoginPrivateStateInfo, isFreeUser) == 2916, "private state free user");
static_assert(offsetof(tagLoginPrivateStateInfo, confHost) == 2920, "private state conference host");
static_assert(offsetof(tagLoginPrivateStateInfo, confPort) == 3176, "private state conference port");
static_assert(offsetof(tagLoginPrivateStateInfo, pushUrl) == 3180, "private state push URL");
static_assert(offsetof(tagLoginPrivateStateInfo, ctdUrl) == 3436, "private state click-to-dial URL");
static_assert(offsetof(tagLoginPrivateStateInfo, ctdPort) == 3692, "private state click-to-dial port");
static_assert(offsetof(tagLoginPrivateStateInfo, loginIntent) == 3696, "private state login intent");
static_assert(offsetof(tagLoginPrivateStateInfo, isBindPhone) == 3700, "private state phone bound");
static_assert(offsetof(tagLoginPrivateStateInfo, privacyVersion) == 3704, "private state privacy version");
static_assert(offsetof(tagLoginPrivateStateInfo, maaUri) == 3960, "private state MAA URI");
static_assert(offsetof(tagLoginPrivateStateInfo, grayUser) == 4216, "private state grey user");
static_assert(offsetof(tagLoginPrivateStateInfo, corpType) == 4220, "private state enterprise type");
static_assert(offsetof(tagLoginPrivateStateInfo, weChatName) == 4224, "private state WeChat name");
static_assert(offsetof(tagLoginPrivateStateInfo, ucStatus) == 4352, "private state UC status");
static_assert(offsetof(tagLoginPrivateStateInfo, extFlag1) == 4364, "private state extFlag1");
static_assert(offsetof(tagLoginPrivateStateInfo, isImDisable) == 4368, "private state IM disabled");
static_assert(offsetof(tagLoginPrivateStateInfo, utUploadParam) == 4372, "private state upload parameter");
static_assert(offsetof(tagLoginPrivateStateInfo, accessType) == 6420, "private state access type");

// The corporate configuration. Every field but the texts is a 32-bit number;
// flags are 0 or 1.
struct tagCorpConfigInfo {
  uint32_t hasRecordPerm;
  uint32_t enablePstn;
  uint32_t enableAiMinutes;
  // Room for 4095 characters. A longer list is left empty as a whole, so an empty text can mean
  // either no words or too many.
  char sensitiveWords[4096];
  uint32_t isSMSEnable;
  uint32_t videoType;
  char pstnNumber[256];
  uint32_t supportWaitingRoom;
  uint32_t supportVad;
  // Spans 4380 to 4387 and has no check of its own; the checks on supportVad and corpName fix its
  // two ends.
  char reserved1[8];
  char corpName[256];
  int32_t adminType;
  // Both copies have to be filled together. If only one were set, the other would keep the 0 from
  // the initial zeroing and readers of the two offsets would see different admin types.
  int32_t adminTypeAgain;  // the same value as adminType, where hosts built for it read it
  uint32_t isCorpEnableInvitation;
  uint32_t shareProgrameType;
  char reserved2[8];
  uint32_t enableDetectMaxBWE;
  uint32_t pncTypeDataConf;
  uint32_t maxBitrateValue;
  uint32_t barrageSwitch;
  char reserved3[8];
  uint32_t corpEnableGuide;
  uint32_t enableShiMoDocsApplication;
  uint32_t isDisplayShiMoDocument;
  uint32_t enableRequestAnnotation;
  uint32_t enableShowAddressBookStructure;
  // One unused 32-bit slot: 4708 + 4 + 4 = 4716, where enableArAssist is expected.
  char reserved4[4];
  uint32_t enableArAssist;
  char reserved5[8];
  uint32_t configServerCodecType;
  uint32_t supportMultiShare;
  uint32_t corpEnableForbidScreenShots;
  uint32_t enableNewP2P;
  char reserved6[4];
  uint32_t enableClientRecordInLumvest;
  uint32_t supportCollaborateCapability;
  uint32_t supportController;
  uint32_t enableProjection;
  uint32_t corpDisableConfSchedule;
  uint32_t corpDisableAddressBook;
  uint32_t corpEnableSummary;
  uint32_t corpEnableWatermark;
  uint32_t corpEnableDataGuardAudio;
  uint32_t corpEnableDataGuardVideo;
  uint32_t forceWatermark;
  // This text and the next lie back to back, 4792 + 256 = 5048 and 5048 + 256 = 5304, so resizing
  // either one moves every number after it.
  char managePortalAddr[256];
  char customDomainList[256];
  uint32_t allDotSwitch;
  uint32_t qosDotCap;
  uint32_t qosDotFeq;
  uint32_t mediaDotFeq;
  uint32_t meetingSDKDotSwitch;
  uint32_t dataDotFeq;
  uint32_t enableSuperResolution;
  uint32_t corpEnableIntelligentAssistant;
  // Unlike trailing padding, this gap is a named member, which lets the last number stay at 5340.
  char reserved7[4];
  uint32_t corpDisableRoomsRecord;
};
// The last member ends at 5340 + 4 = 5344, so there is no tail padding. The offset checks that
// follow tell which member moved when this one fails.
static_assert(sizeof(tagCorpConfigInfo) == 5344, "corporate configuration size");
static_assert(offsetof(tagCorpConfigInfo, sensitiveWords) == 12, "corp sensitive words");
static_assert(offsetof(tagCorpConfigInfo, isSMSEnable) == 4108, "corp SMS");
static_assert(offsetof(tagCorpConfigInfo, videoType) == 4112, "corp video type");
static_assert(offsetof(tagCorpConfigInfo, pstnNumber) == 4116, "corp PSTN number");
static_assert(offsetof(tagCorpConfigInfo, supportWaitingRoom) == 4372, "corp waiting room");
static_assert(offsetof(tagCorpConfigInfo, supportVad) == 4376, "corp VAD");
static_assert(offsetof(tagCorpConfigInfo, corpName) == 4388, "corp name");
static_assert(offsetof(tagCorpConfigInfo, adminType) == 4644, "corp admin type");
// Pins the second copy right behind the first; merging the two fields would shift everything from
// isCorpEnableInvitation on by 4 bytes.
static_assert(offsetof(tagCorpConfigInfo, adminTypeAgain) == 4648, "corp admin type again");
static_assert(offsetof(tagCorpConfigInfo, isCorpEnableInvitation) == 4652, "corp invitation");
static_assert(offsetof(tagCorpConfigInfo, shareProgrameType) == 4656, "corp share type");
static_assert(offsetof(tagCorpConfigInfo, enableDetectMaxBWE) == 4668, "corp max BWE");
static_assert(offsetof(tagCorpConfigInfo, pncTypeDataConf) == 4672, "corp PNC type");
static_assert(offsetof(tagCorpConfigInfo, maxBitrateValue) == 4676, "corp max bitrate");
static_assert(offsetof(tagCorpConfigInfo, barrageSwitch) == 4680, "corp barrage");
static_assert(offsetof(tagCorpConfigInfo, corpEnableGuide) == 4692, "corp guide");
static_assert(offsetof(tagCorpConfigInfo, enableShiMoDocsApplication) == 4696, "corp docs application");
static_assert(offsetof(tagCorpConfigInfo, isDisplayShiMoDocument) == 4700, "corp docs display");
static_assert(offsetof(tagCorpConfigInfo, enableRequestAnnotation) == 4704, "corp annotation");
static_assert(offsetof(tagCorpConfigInfo, enableShowAddressBookStructure) == 4708, "corp address book structure");
static_assert(offsetof(tagCorpConfigInfo, enableArAssist) == 4716, "corp AR assist");
static_assert(offsetof(tagCorpConfigInfo, configServerCodecType) == 4728, "corp server codec");
static_assert(offsetof(tagCorpConfigInfo, supportMultiShare) == 4732, "corp multi-share");
static_assert(offsetof(tagCorpConfigInfo, corpEnableForbidScreenShots) == 4736, "corp screenshots");
static_assert(offsetof(tagCorpConfigInfo, enableNewP2P) == 4740, "corp P2P");
static_assert(offsetof(tagCorpConfigInfo, enableClientRecordInLumvest) == 4748, "corp client record");
static_assert(offsetof(tagCorpConfigInfo, supportCollaborateCapability) == 4752, "corp collaboration");
static_assert(offsetof(tagCorpConfigInfo, supportController) == 4756, "corp controller");
static_assert(offsetof(tagCorpConfigInfo, enableProjection) == 4760, "corp projection");
static_assert(offsetof(tagCorpConfigInfo, corpDisableConfSchedule) == 4764, "corp schedule");
static_assert(offsetof(tagCorpConfigInfo, corpDisableAddressBook) == 4768, "corp address book");
static_assert(offsetof(tagCorpConfigInfo, corpEnableSummary) == 4772, "corp summary");
static_assert(offsetof(tagCorpConfigInfo, corpEnableWatermark) == 4776, "corp watermark");
static_assert(offsetof(tagCorpConfigInfo, corpEnableDataGuardAudio) == 4780, "corp audio guard");
static_assert(offsetof(tagCorpConfigInfo, corpEnableDataGuardVideo) == 4784, "corp video guard");
static_assert(offsetof(tagCorpConfigInfo, forceWatermark) == 4788, "corp forced watermark");
static_assert(offsetof(tagCorpConfigInfo, managePortalAddr) == 4792, "corp portal");
static_assert(offsetof(tagCorpConfigInfo, customDomainList) == 5048, "corp custom domains");
static_assert(offsetof(tagCorpConfigInfo, allDotSwitch) == 5304, "corp dot switch");
static_assert(offsetof(tagCorpConfigInfo, qosDotCap) == 5308, "corp QoS cap");
static_assert(offsetof(tagCorpConfigInfo, qosDotFeq) == 5312, "corp QoS frequency");
static_assert(offsetof(tagCorpConfigInfo, mediaDotFeq) == 5316, "corp media frequency");
static_assert(offsetof(tagCorpConfigInfo, meetingSDKDotSwitch) == 5320, "corp SDK dot switch");
static_assert(offsetof(tagCorpConfigInfo, dataDotFeq) == 5324, "corp data frequency");
static_assert(offsetof(tagCorpConfigInfo, enableSuperResolution) == 5328, "corp super resolution");
static_assert(offsetof(tagCorpConfigInfo, corpEnableIntelligentAssistant) == 5332, "corp assistant");
static_assert(offsetof(tagCorpConfigInfo, corpDisableRoomsRecord) == 5340, "corp rooms record");

}  // namespace ZELSDK
