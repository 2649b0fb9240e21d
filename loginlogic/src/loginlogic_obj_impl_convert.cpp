// Conversions between the plain records of the plain-record interface and the
// facade's classes. Host texts are read up to their NUL, never past the field;
// texts going to the host are bounded copies, a text that does not fit
// leaving its field empty (a cut token would look valid).
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LoginlogicDataConvert.h"
#include "loginlogic_log.h"
#include "loginlogic_obj_impl.h"
#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

using Convert = LoginlogicDataConvert;

// A field's text for the log mask; empty fields give no word.
template <std::size_t N>
void AddWord(std::vector<std::string>& words, const char (&field)[N]) {
  // N is deduced from the array, so the field's size always comes along and a bare pointer does
  // not compile here. The read is thereby bounded even if the host left no NUL in the field.
  std::string text = Convert::Text(field);
  if (!text.empty()) {
    words.push_back(std::move(text));
  }
}

// Gives up to three words, as empty fields are skipped: a record with an address and a CA path but
// no local IP yields two. Callers must not rely on a word's position in the list.
std::vector<std::string> CommonWords(const AuthorizeInfoObj& in) {
  std::vector<std::string> words;
  AddWord(words, in.loginAddress);
  AddWord(words, in.caPath);
  AddWord(words, in.localIp);
  return words;
}

// Gives up to seven words, gathered from the record itself and its two nested credential records.
// Masking of a login request works from this list and the common one, so a new secret field in the
// record needs a line here as well.
std::vector<std::string> CredentialWords(const AuthorizeInfoObj& in) {
  std::vector<std::string> words;
  AddWord(words, in.userName);
  AddWord(words, in.password);
  AddWord(words, in.appIdAuthInfo.signature);
  AddWord(words, in.appIdAuthInfo.nonce);
  AddWord(words, in.appIdAuthInfo.userId);
  AddWord(words, in.authCodeAuthInfo.authCode);
  AddWord(words, in.registerToken);
  return words;
}

// The host's secrets are masked in every later log line. The mask takes an
// ordinary string, so the one copy made for it is wiped here; an empty field
// registers nothing.
template <std::size_t N>
void MaskInLog(const char (&field)[N]) {
  // strnlen stops at the array's end, so a field filled to the brim without a NUL is still read
  // correctly: 8 characters in a char[8] give a word of 8.
  std::string word(field, strnlen(field, N));
  LogStream::AddSensitiveWord(word, 0);
  // Has to follow the registration, which still needs the text. Without it the secret would stay
  // readable in freed memory once the string is gone.
  SecureWipe(word);
}

template <std::size_t N>
int CopyOut(char (&field)[N], const std::string& text) {
  // N counts the terminating NUL, so a char[8] field takes a text of 7 characters, while one of 8
  // is refused with a code other than 0. Callers add up these codes.
  return strcpy_s(field, N, text.c_str());
}

// Shared by both login conversions, which register the words to mask before calling it. It assigns
// field by field and does not reset out first, so a member not named here keeps the value the
// caller's object had.
void FillAuthorizeInfo(const AuthorizeInfoObj& in, AuthorizeInfo& out) {
  out.authType = in.authType;
  out.clientType = in.clientType;
  out.isNuvlet = in.isNuvlet;
  out.username = Convert::Text(in.userName);
  // The password goes straight from the host's field into AssignSecret, so no string holding it is
  // built in this function. The auth code below is handled the same way.
  Convert::AssignSecret(out.password, in.password);
  AppIdAuthorizeInfo& app = out.appIdAuthInfo;
  app.m_signature = Convert::Text(in.appIdAuthInfo.signature);
  app.m_appId = Convert::Text(in.appIdAuthInfo.appId);
  app.m_corpId = Convert::Text(in.appIdAuthInfo.corpId);
  app.m_userId = Convert::Text(in.appIdAuthInfo.userId);
  app.m_expireTime = static_cast<int64_t>(in.appIdAuthInfo.expireTime);
  app.m_nonce = Convert::Text(in.appIdAuthInfo.nonce);
  app.m_clienType = in.appIdAuthInfo.clientType;
  app.m_userName = Convert::Text(in.appIdAuthInfo.userName);
  app.m_userEmail = Convert::Text(in.appIdAuthInfo.userEmail);
  app.m_userPhone = Convert::Text(in.appIdAuthInfo.userPhone);
  Convert::AssignSecret(out.authCodeAuthInfo.m_authCode, in.authCodeAuthInfo.authCode);
  out.authCodeAuthInfo.m_deviceId = Convert::Text(in.authCodeAuthInfo.deviceId);
  out.isVerify = in.isVerify;
  out.caPath = Convert::Text(in.caPath);
  out.loginAddress = Convert::Text(in.loginAddress);
  out.loginPort = in.loginPort;
  out.isMobileSLogin = in.isMobileSLogin;
  out.localIp = Convert::Text(in.localIp);
  out.isNeedModifyPwd = in.isNeedModifyPwd;
  out.registerToken = Convert::Text(in.registerToken);
}

}  // namespace

// Each login request's words replace those of the oldest request the log still
// masks, so a host that logs in again and again never fills the mask.
void LoginLogicObjImpl::convertAuthorizeInfo(const AuthorizeInfoObj& in, AuthorizeInfo& out) {
  // Comes before the fill so that a log line written from then on, including one during the
  // conversion, already has these words masked.
  Convert::MaskLoginRequest(CommonWords(in), CredentialWords(in));
  FillAuthorizeInfo(in, out);
}

void LoginLogicObjImpl::convertAuthorizeInfoEnhance(const AuthorizeInfoEnhanceObj& in, AuthorizeInfoEnhance& out) {
  std::vector<std::string> credentials = CredentialWords(in);
  // The two extra secrets join the list before the single MaskLoginRequest call. Masking them in a
  // call of their own would count as another login request and push out an older request's words
  // too early.
  AddWord(credentials, in.middleGroundToken);
  AddWord(credentials, in.middleGroundAuthCode);
  // The list is moved in, so credentials must not be read after this line.
  Convert::MaskLoginRequest(CommonWords(in), std::move(credentials));
  // Fills the part both records share through their base types. The lines below then add the
  // fields that only the enhanced record has.
  FillAuthorizeInfo(in, out);
  out.tenantid = Convert::Text(in.tenantId);
  // The names differ on the two sides: the host's middleGroundToken ends up in
  // middleGroundTokenFromNuvletMobile.
  out.middleGroundTokenFromNuvletMobile = Convert::Text(in.middleGroundToken);
  out.middleGroundAddr = Convert::Text(in.middleGroundAddr);
  out.middleGroundPort = in.middleGroundPort;
  out.middleGroundAuthMode = in.middleGroundAuthMode;
  out.middleGroundAuthCode = Convert::Text(in.middleGroundAuthCode);
  out.middleGroundLang = Convert::Text(in.middleGroundLang);
  out.isAnonymous = in.isAnonymous;
  out.isEnterConfInAnonyConf = in.isEnterConfInAnonyConf;
  out.isJoinConfByLink = in.isJoinConfByLink;
  out.clientVersion = Convert::Text(in.clientVersion);
}

ProxyInfo LoginLogicObjImpl::convertProxyInfo(const ProxyInfoObj* in) {
  ProxyInfo proxy;
  if (in == nullptr) {
    return proxy;
  }
  // The proxy password is registered on its own, apart from the word lists of the login requests,
  // and before it is copied, so it is masked by the time the facade's record holds it.
  MaskInLog(in->password);
  proxy.m_strProxyServer = Convert::Text(in->server);
  proxy.m_iProxyPort = in->port;
  proxy.m_strProxyAccount = Convert::Text(in->account);
  Convert::AssignSecret(proxy.m_strProxyAccountPswd, in->password);
  return proxy;
}

void LoginLogicObjImpl::convertStatus(const LoginStatusInfo& in, LoginStatusInfoObj& out) {
  // Puts the whole record back to its initial values, so a reused record cannot show the host a
  // text or flag from an earlier event in a field that is not set below.
  out = LoginStatusInfoObj();
  out.accessStatus = in.accessStatus;
  out.isMiddleGroundEnable = in.isMiddleGroundEnable;
  out.isKroEnable = in.isKroEnable;
  out.hasIm = in.hasIm;
  out.isImEnable = in.isImEnable;
  out.isCallEnable = in.isCallEnable;
  out.serverPort = in.serverPort;
  out.isFreeUser = in.isFreeUser;
  out.ctdPort = in.ctdPort;
  out.loginIntent = in.loginIntent;
  out.isBindPhone = in.isBindPhone;
  out.grayUser = in.grayUser;
  out.selfConfServerType = in.selfConfServerType;
  out.corpType = in.corpType;
  out.isCanCreateWebinar = in.isCanCreateWebinar;
  // Unsigned, because 22 return codes are summed and an unsigned sum wraps where a signed one
  // would overflow with undefined behaviour.
  unsigned failed = 0;
  // The field is taken as auto&, which keeps its array type so that CopyOut can deduce the size.
  // Taken by value it would decay to a pointer and no longer compile. Each call adds its code and
  // carries on, so one oversized text does not hold back the others.
  auto copy = [&failed](auto& field, const std::string& text) { failed += static_cast<unsigned>(CopyOut(field, text)); };
  copy(out.terminalLoginInfoArray, in.imTerminalStatus);
  copy(out.serverUri, in.serverUri);
  copy(out.kroToken, in.kroToken);
  copy(out.corpId, in.corpId);
  copy(out.selfCorpId, in.selfCorpId);
  copy(out.uuid, in.uuid);
  copy(out.confUri, in.confUri);
  copy(out.druvelAddress, in.druvelAddress);
  copy(out.pushUrl, in.pushUrl);
  copy(out.sipNumber, in.sipNumber);
  copy(out.middleGroundToken, in.middleGroundToken);
  copy(out.ctdUrl, in.ctdUrl);
  copy(out.menus, in.menus);
  copy(out.middleGroundSsoLoginUrl, in.middleGroundSsoLoginUrl);
  copy(out.middleGroundTenantAdminPortal, in.middleGroundTenantAdminPortal);
  copy(out.middleGroundPhoneNumber, in.middleGroundPhoneNumber);
  copy(out.privacyVersion, in.privacyVersion);
  copy(out.maaUri, in.maaUri);
  copy(out.userName, in.userName);
  copy(out.thirdAccount, in.thirdAccount);
  copy(out.appId, in.appId);
  copy(out.refreshToken, in.refreshToken);
  if (failed != 0) {
    // 64 bytes are ample: the fixed text has 23 characters, a 32-bit unsigned number at most 10
    // digits, and the NUL makes 34. The line gives the sum of the codes, not the field or its
    // content.
    char line[64] = {};
    std::snprintf(line, sizeof(line), "secure func return err:%u", failed);
    LOGIC_LOG_INFO << line;
  }
}

void LoginLogicObjImpl::convertCorpConfig(const LoginCorpConfig& in, LoginCorpConfigObj& out) {
  // Same reset as for the status record: whatever the caller's record held is gone before the
  // first field is set.
  out = LoginCorpConfigObj();
  out.hasRecordPerm = in.hasRecordPerm;
  out.enablePstn = in.enablePstn;
  out.enableAiConfRecord = in.enableAiConfRecord;
  out.isSmsEnable = in.isSMSEnable;
  out.videoType = in.videoType;
  // Of all the fields here, two are texts that can fail to fit. If sensitiveWord is too long, it
  // stays empty and pstnNumber is still copied.
  int failed = CopyOut(out.sensitiveWord, in.sensitiveWord);
  failed += CopyOut(out.pstnNumber, in.pstnNumber);
  out.supportWaitingRoom = in.supportWaitingRoom;
  out.supportVad = in.supportVad;
  out.adminType = in.adminType;
  out.userType = in.userType;
  out.isCorpEnableInvitation = in.isCorpEnableInvitation;
  out.shareProgrameType = in.shareProgrameType;
  out.barrageSwitch = in.barrageSwitch;
  out.enableShiMoDocsApplication = in.enableShiMoDocsApplication;
  out.isDisplayShiMoDocument = in.isDisplayShiMoDocument;
  out.enableRequestAnnotation = in.enableRequestAnnotation;
  out.enableArAssist = in.enableArAssist;
  out.renderMode = in.rendermode;
  out.serverCodec = in.serverCodec;
  out.enableNewP2P = in.enableNewP2P;
  out.supportMultiShare = in.supportMultiShare;
  out.supportController = in.supportController;
  out.enableSignalProxy = in.enableSignalProxy;
  out.enableProjection = in.enableProjection;
  out.corpEnableSummary = in.corpEnableSummary;
  out.corpDisableConfSchedule = in.corpDisableConfSchedule;
  out.corpDisableAddressBook = in.corpDisableAddressBook;
  out.supportCollaborateCapability = in.supportCollaborateCapability;
  out.corpEnableIntelligentAssistant = in.corpEnableIntelligentAssistant;
  out.corpDisableRoomsRecord = in.corpDisableRoomsRecord;
  // The failure ends in the log. The function returns nothing, so onCorpConfigChange passes the
  // record on to the host with the oversized text empty.
  if (failed != 0) {
    LOGIC_LOG_INFO << "secure func return err: " << failed;
  }
}

}  // namespace loginlogic
