// The login state and corporate configuration as SDK records: where each
// member lands, the value mappings, the conference address split, tokens kept
// out of the public record, and texts that do not fit left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "LoginlogicDataConvert.h"
#include "qor_commonlib/testing.h"

using loginlogic::LoginCorpConfigInfo;
using loginlogic::LoginlogicDataConvert;
using loginlogic::LoginStatusInfo;

namespace {

// The two tokens are distinctive texts, so finding either one among a record's raw bytes means
// that the token itself was copied there.
constexpr char kToken[] = "kro-token-5f1e9a";
constexpr char kRefresh[] = "refresh-token-77c0d2";

// Every member the records carry, each with a value of its own.
LoginStatusInfo fullStatus() {
  // Shared input of the mapping tests, whose expected values are written out by hand, so a change
  // here has to be repeated there. Some values are chosen for what the conversion does to them:
  // the conference address carries a port to split off, and the status 2 has to come out as 1.
  LoginStatusInfo s;
  s.accessStatus = 3;
  s.isKroEnable = 1;
  s.isConfImLogin = 1;
  s.isCallEnable = 9;  // any non-zero value is a set flag
  s.serverUri = "gw.example.test";
  s.serverPort = 8443;
  s.kroToken = kToken;
  s.selfCorpId = "corp-7";
  s.isFreeUser = 1;
  s.uuid = "uuid-42";
  s.confUri = "conf.example.test:5061";
  s.pushUrl = "https://push.example.test";
  s.sipNumber = "+4930123";
  s.ctdUrl = "ctd.example.test";
  s.ctdPort = 7070;
  s.loginIntent = 1;
  s.isBindPhone = 1;
  s.selfConfServerType = 5;
  s.privacyVersion = "v3";
  s.maaUri = "maa.example.test";
  s.grayUser = 1;
  s.corpType = 6;
  s.isCanCreateWebinar = true;
  s.ucLoginAccount = "uc-account";
  s.userName = "alice";
  s.thirdAccount = "third-1";
  s.refreshToken = kRefresh;
  s.weChatName = "wechat-alice";
  s.isAnonymousConfLogin = true;
  s.isNonceConfLogin = true;
  s.ucStatus = 2;
  s.extFlag1 = true;
  s.isImDisable = true;
  s.authDomain = "auth.example.test";
  s.utUploadParam = "{\"upload\":1}";
  s.accessType = 4;
  return s;
}

// Takes the array by reference so that N is its full size; a text comparison would stop at the
// first zero and miss stale bytes behind it.
template <std::size_t N>
bool allZero(const char (&field)[N]) {
  for (char c : field) {
    if (c != 0) {
      return false;
    }
  }
  return true;
}

// Searches raw bytes and does not stop at zeros, so it also finds a text in reserved space or
// behind a terminator. An empty text counts as found in any non-empty record, so callers have to
// pass a real one.
bool bytesContain(const void* record, std::size_t size, const std::string& text) {
  const char* begin = static_cast<const char*>(record);
  return std::search(begin, begin + size, text.begin(), text.end()) != begin + size;
}

// Checks the private record field by field against fullStatus(). Most numbers are carried over as
// they are, but flags are reduced to 0 or 1, and the conference address is spread over a host and
// a port field.
TEST(SdkConvertStateTest, EveryMemberLandsInItsField) {
  const LoginStatusInfo status = fullStatus();
  ZELSDK::tagLoginPrivateStateInfo p;
  std::memset(&p, 0xAB, sizeof(p));  // stale bytes must not survive
  LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);

  EXPECT_EQ(3u, p.accessStatus);
  // The source holds 9: the host gets 1 for any set flag, not the raw number.
  EXPECT_EQ(1u, p.isCallEnable);
  EXPECT_STREQ("gw.example.test", p.serverUri);
  EXPECT_EQ(8443u, p.serverPort);
  EXPECT_STREQ(kToken, p.kroToken);
  EXPECT_STREQ("corp-7", p.selfCorpId);
  EXPECT_STREQ("uuid-42", p.uuid);
  EXPECT_STREQ("+4930123", p.sipNumber);
  EXPECT_EQ(5u, p.selfConfServerType);
  EXPECT_EQ(1u, p.isCanCreateWebinar);
  EXPECT_STREQ("alice", p.userName);
  EXPECT_STREQ("third-1", p.thirdAccount);
  EXPECT_EQ(1u, p.isAnonymousConfLogin) << "the flag alone, not its neighbour as well";
  EXPECT_STREQ("uc-account", p.ucLoginAccount);
  EXPECT_STREQ("auth.example.test", p.authDomain);
  EXPECT_EQ(1u, p.isKroEnable);
  EXPECT_EQ(1u, p.isConfImLogin);
  EXPECT_STREQ(kRefresh, p.refreshToken);
  EXPECT_EQ(1u, p.isFreeUser);
  EXPECT_STREQ("conf.example.test", p.confHost);
  EXPECT_EQ(5061, p.confPort);
  EXPECT_STREQ("https://push.example.test", p.pushUrl);
  EXPECT_STREQ("ctd.example.test", p.ctdUrl);
  EXPECT_EQ(7070u, p.ctdPort);
  EXPECT_EQ(1u, p.loginIntent);
  EXPECT_EQ(1u, p.isBindPhone);
  EXPECT_STREQ("v3", p.privacyVersion);
  EXPECT_STREQ("maa.example.test", p.maaUri);
  EXPECT_EQ(1u, p.grayUser);
  EXPECT_EQ(6u, p.corpType);
  EXPECT_STREQ("wechat-alice", p.weChatName);
  // The source status is 2, so this field too is reduced to set or not set;
  // TheAnonymousFlagIsWidenedAlone covers the zero side.
  EXPECT_EQ(1u, p.ucStatus);
  EXPECT_EQ(1u, p.extFlag1);
  EXPECT_EQ(1u, p.isImDisable);
  EXPECT_STREQ("{\"upload\":1}", p.utUploadParam);
  EXPECT_EQ(4u, p.accessType);
  // The record was filled with 0xAB beforehand, so the converter has to clear the reserved space
  // itself; skipping it would hand old memory to the host.
  EXPECT_TRUE(allZero(p.reserved1));
  EXPECT_TRUE(allZero(p.reserved2));
  EXPECT_TRUE(allZero(p.reserved3));
}

// The field at 2260 is the anonymous-login flag alone: its neighbour, the
// nonce-login flag, must not show through.
TEST(SdkConvertStateTest, TheAnonymousFlagIsWidenedAlone) {
  for (bool anonymous : {false, true}) {
    SCOPED_TRACE(anonymous);
    // The neighbour stays true in both rounds. If the two flags were read together as one
    // little-endian number, the result would be 256 or 257 instead of 0 or 1, so the flag has to
    // be converted on its own before it is widened.
    LoginStatusInfo status;
    status.isAnonymousConfLogin = anonymous;
    status.isNonceConfLogin = true;
    status.ucStatus = 0;
    ZELSDK::tagLoginStateInfo pub;
    ZELSDK::tagLoginPrivateStateInfo p;
    LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(status, &pub);
    LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);
    EXPECT_EQ(anonymous ? 1u : 0u, pub.isAnonymousConfLogin);
    EXPECT_EQ(anonymous ? 1u : 0u, p.isAnonymousConfLogin);
    EXPECT_EQ(0u, p.ucStatus);
  }
}

// Uses the same full status as the private record, so there is a token and an account name to
// leak. The absence is checked twice: by searching the whole record for the texts, and by
// requiring the places reserved for them to be zero.
TEST(SdkConvertStateTest, ThePublicRecordCarriesNoTokenAndNoAccountName) {
  const LoginStatusInfo status = fullStatus();
  ZELSDK::tagLoginStateInfo pub;
  std::memset(&pub, 0xAB, sizeof(pub));
  LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(status, &pub);

  EXPECT_EQ(3u, pub.accessStatus);
  EXPECT_STREQ("gw.example.test", pub.serverUri);
  EXPECT_EQ(8443u, pub.serverPort);
  EXPECT_STREQ("corp-7", pub.selfCorpId);
  EXPECT_STREQ("uuid-42", pub.uuid);
  EXPECT_STREQ("+4930123", pub.sipNumber);
  EXPECT_EQ(5u, pub.selfConfServerType);
  EXPECT_EQ(1u, pub.isAnonymousConfLogin);
  EXPECT_STREQ("auth.example.test", pub.authDomain);
  for (const char* privateText : {kToken, kRefresh, "alice", "third-1", "uc-account"}) {
    EXPECT_FALSE(bytesContain(&pub, sizeof(pub), privateText)) << privateText;
  }
  EXPECT_TRUE(allZero(pub.reservedToken));
  EXPECT_TRUE(allZero(pub.reservedUserName));
  EXPECT_TRUE(allZero(pub.reservedThirdAccount));
  EXPECT_TRUE(allZero(pub.reservedUcLoginAccount));

  // The shared part of both records is laid out alike.
  ZELSDK::tagLoginPrivateStateInfo p;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);
  // The public record keeps reserved space where the private one has the token, so the comparison
  // runs up to that gap and resumes at selfCorpId. The two records held different bytes before
  // conversion, so equality also requires the unused tail of each text to be cleared. Moving a
  // shared field in only one of the records breaks this.
  EXPECT_EQ(0, std::memcmp(&pub, &p, offsetof(ZELSDK::tagLoginStateInfo, reservedToken)));
  EXPECT_EQ(0, std::memcmp(&pub.selfCorpId, &p.selfCorpId,
                           offsetof(ZELSDK::tagLoginStateInfo, reservedUserName) -
                               offsetof(ZELSDK::tagLoginStateInfo, selfCorpId)));
}

// Each row combines three independent mappings, and a value that is not accepted becomes 0 instead
// of being clamped to the nearest one: access status 4 reads 0, not 3.
TEST(SdkConvertStateTest, EnumerationsOutsideTheirRangeReadZero) {
  struct Case {
    int32_t accessStatus, selfConfServerType, corpType;
    uint32_t access, server, corp;
  };
  // Access status 0 to 3 passes. The server type is not a continuous range: 1 and 5 pass while 2,
  // 3 and 4 read 0. Corporation types 3, 5 and 6 pass, 7 and -1 read 0.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},   {3, 1, 6, 3, 1, 6},   {4, 2, 7, 0, 0, 0},
      {-1, 5, -1, 0, 5, 0}, {2, 3, 5, 2, 0, 5},   {1, 4, 3, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accessStatus << "/" << c.selfConfServerType << "/" << c.corpType);
    LoginStatusInfo status;
    status.accessStatus = c.accessStatus;
    status.selfConfServerType = c.selfConfServerType;
    status.corpType = c.corpType;
    ZELSDK::tagLoginStateInfo pub;
    ZELSDK::tagLoginPrivateStateInfo p;
    LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(status, &pub);
    LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);
    EXPECT_EQ(c.access, pub.accessStatus);
    EXPECT_EQ(c.access, p.accessStatus);
    EXPECT_EQ(c.server, pub.selfConfServerType);
    EXPECT_EQ(c.server, p.selfConfServerType);
    EXPECT_EQ(c.corp, p.corpType);
  }
  // An untouched status gives corporation type 5, so a 0 in this field does not mean that the
  // status was left at its defaults.
  ZELSDK::tagLoginPrivateStateInfo p;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(LoginStatusInfo(), &p);
  EXPECT_EQ(5u, p.corpType) << "a default status";
}

// Only a colon that introduces the port may split the address. In "[fd00::5]:5062" the colons
// inside the brackets belong to the host, and the brackets themselves are dropped. A port of 0
// counts as none, and an empty address still gets port 443 beside its empty host.
TEST(SdkConvertStateTest, TheConferenceAddressIsSplitWith443WhenItNamesNoPort) {
  struct Case {
    const char* confUri;
    const char* host;
    int32_t port;
  };
  const Case cases[] = {
      {"conf.example.test:5061", "conf.example.test", 5061},
      {"conf.example.test", "conf.example.test", 443},
      {"conf.example.test:0", "conf.example.test", 443},
      {"[fd00::5]:5062", "fd00::5", 5062},
      {"", "", 443},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confUri);
    LoginStatusInfo status;
    status.confUri = c.confUri;
    ZELSDK::tagLoginPrivateStateInfo p;
    LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);
    EXPECT_STREQ(c.host, p.confHost);
    EXPECT_EQ(c.port, p.confPort);
  }
}

// A cut token or address would look valid to the host: it gets none.
TEST(SdkConvertStateTest, ATextThatDoesNotFitStaysEmptyAndIsReported) {
  struct Case {
    const char* label;
    std::size_t serverUri, kroToken, refreshToken;
    bool fits;
  };
  // The fields hold 256 bytes with the terminator, so 255 characters are the longest text that
  // fits and 256 is the first that does not. Each failing row exceeds the limit in one field only,
  // which shows that the texts are judged separately.
  const Case cases[] = {
      {"all fit at 255", 255, 255, 255, true},
      {"server URI of 300", 300, 10, 10, false},
      {"token of 256", 10, 256, 10, false},
      {"refresh token of 256", 10, 10, 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Starting from the full status gives the record other texts, so the uuid check can tell one
    // dropped field from an abandoned conversion.
    LoginStatusInfo status = fullStatus();
    status.serverUri.assign(c.serverUri, 's');
    status.kroToken.assign(c.kroToken, 't');
    status.refreshToken.assign(c.refreshToken, 'r');
    // Has to exist before the conversion whose messages it checks. A new one in each round keeps a
    // report from an earlier row out of the next.
    commonlib_testing::LogCapture log;
    ZELSDK::tagLoginPrivateStateInfo p;
    LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(status, &p);
    // The expected length is either the whole text or nothing: 255 stays 255, while 300 gives 0
    // and not a cut 255.
    EXPECT_EQ(c.serverUri < 256 ? c.serverUri : 0u, std::strlen(p.serverUri));
    EXPECT_EQ(c.kroToken < 256 ? c.kroToken : 0u, std::strlen(p.kroToken));
    EXPECT_EQ(c.refreshToken < 256 ? c.refreshToken : 0u, std::strlen(p.refreshToken));
    EXPECT_STREQ("uuid-42", p.uuid) << "the other fields are still filled";
    EXPECT_EQ(!c.fits, log.contains("secure func return err:"));
  }
  // The public record follows the same rule through its own converter, so it is checked
  // separately.
  LoginStatusInfo status;
  status.serverUri.assign(300, 's');
  commonlib_testing::LogCapture log;
  ZELSDK::tagLoginStateInfo pub;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(status, &pub);
  EXPECT_STREQ("", pub.serverUri);
  EXPECT_TRUE(log.contains("secure func return err:1"));
}

// The full status offers plenty of texts to copy, so a converter that tried to copy despite the
// null pointer would crash or log a failed copy. Returning early must also be silent.
TEST(SdkConvertStateTest, NullDestinationsAreLeftAlone) {
  commonlib_testing::LogCapture log;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(fullStatus(), nullptr);
  LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(fullStatus(), nullptr);
  LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(LoginCorpConfigInfo(), nullptr);
  EXPECT_FALSE(log.contains("secure func return err:"));
}

// The numeric members get the values 1 to 17 and 2048, each used once, so a number that lands in
// the wrong field is noticed. The yes/no members are all true and are checked together near the
// end.
TEST(SdkConvertStateTest, TheCorporateConfigurationLandsByName) {
  LoginCorpConfigInfo c;
  c.hasRecordPerm = 1;
  c.enablePstn = 2;
  c.enableAiMinutes = 3;
  c.sensitiveWord = "[\"w1\",\"w2\"]";
  c.isSMSEnable = 4;
  c.videoType = 5;
  c.pstnNumber = "+100";
  c.supportWaitingRoom = 6;
  // Zero on purpose: the default is 1, so only a value really taken from the source gives 0 in the
  // result.
  c.supportVad = 0;
  c.corpName = "Corp A";
  c.adminType = 7;
  // Differs from the administrator type so that adminTypeAgain would show 8 if it were filled from
  // this member.
  c.userType = 8;
  c.isCorpEnableInvitation = true;
  c.shareProgrameType = 9;
  c.enableDetectMaxBWE = true;
  c.pncTypeDataConf = 10;
  c.maxBitrateValue = 2048;
  c.barrageSwitch = 11;
  c.corpEnableGuide = true;
  c.enableShiMoDocsApplication = true;
  c.isDisplayShiMoDocument = true;
  c.enableRequestAnnotation = true;
  c.enableShowAddressBookStructure = true;
  c.enableArAssist = 12;
  c.configServerCodecType = 13;
  c.supportMultiShare = true;
  c.corpEnableForbidScreenShots = true;
  c.enableNewP2P = true;
  c.enableClientRecordInLumvest = true;
  c.supportCollaborateCapability = true;
  c.supportController = true;
  c.enableProjection = true;
  c.corpDisableConfSchedule = true;
  c.corpDisableAddressBook = true;
  c.corpEnableSummary = true;
  c.corpEnableWatermark = true;
  c.corpEnableDataGuardAudio = true;
  c.corpEnableDataGuardVideo = true;
  c.forceWatermark = true;
  c.managePortalAddr = "https://portal.example.test";
  c.customDomainList = "a.example.test;b.example.test";
  c.allDotSwitch = true;
  c.qosDotCap = 14;
  c.qosDotFeq = 15;
  c.mediaDotFeq = 16;
  c.meetingSDKDotSwitch = true;
  c.dataDotFeq = 17;
  c.enableSuperResolution = true;
  c.corpEnableIntelligentAssistant = true;
  c.corpDisableRoomsRecord = true;

  ZELSDK::tagCorpConfigInfo out;
  // With this filling, a field the converter leaves out reads 0xABABABAB instead of a plausible 0
  // or 1.
  std::memset(&out, 0xAB, sizeof(out));
  LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(c, &out);
  EXPECT_EQ(1u, out.hasRecordPerm);
  EXPECT_EQ(2u, out.enablePstn);
  EXPECT_EQ(3u, out.enableAiMinutes);
  EXPECT_STREQ("[\"w1\",\"w2\"]", out.sensitiveWords);
  EXPECT_EQ(4u, out.isSMSEnable);
  EXPECT_EQ(5u, out.videoType);
  EXPECT_STREQ("+100", out.pstnNumber);
  EXPECT_EQ(6u, out.supportWaitingRoom);
  EXPECT_EQ(0u, out.supportVad);
  EXPECT_STREQ("Corp A", out.corpName);
  EXPECT_EQ(7, out.adminType);
  EXPECT_EQ(7, out.adminTypeAgain) << "the administrator type, not the user type";
  EXPECT_EQ(1u, out.isCorpEnableInvitation);
  EXPECT_EQ(9u, out.shareProgrameType);
  EXPECT_EQ(1u, out.enableDetectMaxBWE);
  EXPECT_EQ(10u, out.pncTypeDataConf);
  EXPECT_EQ(2048u, out.maxBitrateValue);
  EXPECT_EQ(11u, out.barrageSwitch);
  EXPECT_EQ(12u, out.enableArAssist);
  EXPECT_EQ(13u, out.configServerCodecType);
  EXPECT_STREQ("https://portal.example.test", out.managePortalAddr);
  EXPECT_STREQ("a.example.test;b.example.test", out.customDomainList);
  EXPECT_EQ(14u, out.qosDotCap);
  EXPECT_EQ(15u, out.qosDotFeq);
  EXPECT_EQ(16u, out.mediaDotFeq);
  EXPECT_EQ(17u, out.dataDotFeq);
  // Collected in an array so that one loop can check them; a failure prints the position counted
  // from 0, so "flag 3" is enableRequestAnnotation. A new entry is best added at the end to keep
  // the positions stable.
  const uint32_t flags[] = {out.corpEnableGuide, out.enableShiMoDocsApplication, out.isDisplayShiMoDocument,
                            out.enableRequestAnnotation, out.enableShowAddressBookStructure, out.supportMultiShare,
                            out.corpEnableForbidScreenShots, out.enableNewP2P, out.enableClientRecordInLumvest,
                            out.supportCollaborateCapability, out.supportController, out.enableProjection,
                            out.corpDisableConfSchedule, out.corpDisableAddressBook, out.corpEnableSummary,
                            out.corpEnableWatermark, out.corpEnableDataGuardAudio, out.corpEnableDataGuardVideo,
                            out.forceWatermark, out.allDotSwitch, out.meetingSDKDotSwitch,
                            out.enableSuperResolution, out.corpEnableIntelligentAssistant,
                            out.corpDisableRoomsRecord};
  for (std::size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); ++i) {
    EXPECT_EQ(1u, flags[i]) << "flag " << i;
  }
  EXPECT_TRUE(allZero(out.reserved1) && allZero(out.reserved2) && allZero(out.reserved3) &&
              allZero(out.reserved4) && allZero(out.reserved5) && allZero(out.reserved6) && allZero(out.reserved7));
}

// Not every default is zero, so clearing the record is not enough: voice detection is on, the
// bitrate is 3072, and the administrator type is -1 in both of its fields, which therefore have to
// stay signed.
TEST(SdkConvertStateTest, ADefaultCorporateConfigurationKeepsItsDefaults) {
  ZELSDK::tagCorpConfigInfo out;
  LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(LoginCorpConfigInfo(), &out);
  EXPECT_EQ(1u, out.supportVad);
  EXPECT_EQ(-1, out.adminType);
  EXPECT_EQ(-1, out.adminTypeAgain);
  EXPECT_EQ(3072u, out.maxBitrateValue);
  EXPECT_EQ(0u, out.corpDisableRoomsRecord);

  // The two texts test different limits in one conversion: 256 characters are too many for the
  // corporation name, while 4095 still fit the sensitive words. The logged error therefore comes
  // from the name, and the longer text must survive it.
  LoginCorpConfigInfo longName;
  longName.corpName.assign(256, 'c');
  longName.sensitiveWord.assign(4095, 'w');
  commonlib_testing::LogCapture log;
  LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(longName, &out);
  EXPECT_STREQ("", out.corpName);
  EXPECT_EQ(4095u, std::strlen(out.sensitiveWords));
  EXPECT_TRUE(log.contains("secure func return err:1"));
}

}  // namespace
