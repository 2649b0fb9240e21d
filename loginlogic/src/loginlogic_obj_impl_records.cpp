// The value constructors and comparisons of the plain records. A text that does
// not fit its field leaves the field empty; the summed copy results are logged.
#include <cstring>
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_obj.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// strcpy_s of a possibly null text: null copies as "".
template <std::size_t N>
int Copy(char (&field)[N], const char* text) {
  // A null text becomes "", so a null argument clears the field and does not count as a failure. N
  // is the whole array, terminator included: a char[8] field takes seven characters, and an eighth
  // makes strcpy_s return a nonzero code.
  return strcpy_s(field, N, text != nullptr ? text : "");
}

// Takes the sum of the strcpy_s codes of one constructor. Zero means every copy fitted; otherwise
// the record still exists and the log line is the only sign, since a constructor here returns
// nothing and throws nothing for it.
void LogCopyFailures(int failed) {
  if (failed != 0) {
    // The number is a sum, so two failed copies log the two codes added together. It tells that
    // something did not fit, not which field.
    LOGIC_LOG_INFO << "secure func return err: " << failed;
  }
}

// Both fields must have the same size N, or the template does not match; this keeps the bound
// right for both sides.
template <std::size_t N>
bool SameText(const char (&a)[N], const char (&b)[N]) {
  // strncmp stops at the first terminator, so bytes left behind a shorter text do not make equal
  // texts differ, as memcmp would. N also bounds the read if a field has no terminator. The
  // comparison is case-sensitive.
  return strncmp(a, b, N) == 0;
}

// The fields every form of the login record's value constructor fills.
int FillLoginCommon(AuthorizeInfoObj& info, int32_t clientType, bool isNuvlet, int32_t isVerify, const char* caPath,
                    const char* loginAddress, int32_t loginPort, int32_t isMobileSLogin, const char* localIp,
                    const char* registerToken) {
  // Sets neither userName, password, authType nor the two authentication records; those differ
  // between the three constructors, and each fills its own after or before this call.
  info.clientType = clientType;
  info.isNuvlet = isNuvlet;
  info.isVerify = isVerify;
  info.loginPort = loginPort;
  info.isMobileSLogin = isMobileSLogin;
  // Every copy runs even when an earlier one failed, so one text that is too long does not keep
  // the later fields from being filled.
  int failed = Copy(info.caPath, caPath);
  failed += Copy(info.loginAddress, loginAddress);
  failed += Copy(info.localIp, localIp);
  failed += Copy(info.registerToken, registerToken);
  return failed;
}

}  // namespace

// The char arrays cannot be initialised from pointers in an initialiser list, so the texts are
// copied in the body. The two copies touch different fields, so the order in which the sum
// evaluates them does not matter.
AuthCodeAuthorizeInfoObj::AuthCodeAuthorizeInfoObj(const char* authCodeText, const char* deviceIdText) {
  LogCopyFailures(Copy(authCode, authCodeText) + Copy(deviceId, deviceIdText));
}

// The user name and password form. It leaves authType, appIdAuthInfo and authCodeAuthInfo as the
// record's declaration initialises them.
AuthorizeInfoObj::AuthorizeInfoObj(int32_t clientTypeValue, bool isNuvletValue, const char* userNameText,
                                   const char* passwordText, int32_t isVerifyValue, const char* caPathText,
                                   const char* loginAddressText, int32_t loginPortValue, int32_t isMobileSLoginValue,
                                   const char* localIpText, const char* registerTokenText) {
  // The sum from the common fields is carried on through the two copies below, so the whole
  // constructor logs at most one line.
  int failed = FillLoginCommon(*this, clientTypeValue, isNuvletValue, isVerifyValue, caPathText, loginAddressText,
                               loginPortValue, isMobileSLoginValue, localIpText, registerTokenText);
  failed += Copy(userName, userNameText);
  failed += Copy(password, passwordText);
  LogCopyFailures(failed);
}

// The app id form. The overload is picked by the type of the authentication record, while authType
// is stored just as passed, so the caller has to give the two in agreement. userName and password
// are not filled.
AuthorizeInfoObj::AuthorizeInfoObj(int32_t clientTypeValue, bool isNuvletValue, LOGINLOGIC_E_AUTH_TYPE authTypeValue,
                                   int32_t isVerifyValue, const char* caPathText, const char* loginAddressText,
                                   int32_t loginPortValue, int32_t isMobileSLoginValue, const char* localIpText,
                                   const AppIdAuthorizeInfoObj& appIdAuthInfoValue, const char* registerTokenText)
    : authType(authTypeValue), appIdAuthInfo(appIdAuthInfoValue) {
  LogCopyFailures(FillLoginCommon(*this, clientTypeValue, isNuvletValue, isVerifyValue, caPathText, loginAddressText,
                                  loginPortValue, isMobileSLoginValue, localIpText, registerTokenText));
}

// Same as the app id form, but with the auth code record. That record was built by its own
// constructor, so a text that did not fit there was logged then and is not counted again here.
AuthorizeInfoObj::AuthorizeInfoObj(int32_t clientTypeValue, bool isNuvletValue, LOGINLOGIC_E_AUTH_TYPE authTypeValue,
                                   int32_t isVerifyValue, const char* caPathText, const char* loginAddressText,
                                   int32_t loginPortValue, int32_t isMobileSLoginValue, const char* localIpText,
                                   const AuthCodeAuthorizeInfoObj& authCodeAuthInfoValue,
                                   const char* registerTokenText)
    : authType(authTypeValue), authCodeAuthInfo(authCodeAuthInfoValue) {
  LogCopyFailures(FillLoginCommon(*this, clientTypeValue, isNuvletValue, isVerifyValue, caPathText, loginAddressText,
                                  loginPortValue, isMobileSLoginValue, localIpText, registerTokenText));
}

ProxyInfoObj::ProxyInfoObj(const char* serverText, int32_t portValue, const char* accountText,
                           const char* passwordText)
    : port(portValue) {
  // Adds three codes for one log line; a null account or password, as for a proxy without a login,
  // is stored as "" and adds nothing.
  LogCopyFailures(Copy(server, serverText) + Copy(account, accountText) + Copy(password, passwordText));
}

// Compares the stored texts, not the ones first passed in: two servers that were both too long for
// the field are both stored empty and compare equal.
bool ProxyInfoObj::equal(const ProxyInfoObj& other) const {
  return SameText(server, other.server) && port == other.port && SameText(account, other.account) &&
         SameText(password, other.password);
}

LoginDomainIpPairObj::LoginDomainIpPairObj(const char* domainText, const char* ipText) {
  LogCopyFailures(Copy(domain, domainText) + Copy(ip, ipText));
}

// Delegates with 0 for isBindPhone, so the copy and its logging stay in one place.
LoginCompletedResultObj::LoginCompletedResultObj(const char* uuidText, LOGINLOGIC_E_HAS_IM hasImValue)
    : LoginCompletedResultObj(uuidText, hasImValue, 0) {}

// hasIm and isBindPhone are set before the body runs, so they hold their values even when the uuid
// does not fit.
LoginCompletedResultObj::LoginCompletedResultObj(const char* uuidText, LOGINLOGIC_E_HAS_IM hasImValue,
                                                 int32_t isBindPhoneValue)
    : hasIm(hasImValue), isBindPhone(isBindPhoneValue) {
  LogCopyFailures(Copy(uuid, uuidText));
}

// Compares field by field because a memcmp of the record would also see padding and the bytes
// behind each text's terminator. A field added to the record takes part only once it is listed
// here.
bool LoginStatusInfoObj::equal(const LoginStatusInfoObj& other) const {
  // The && chain stops at the first difference, so the remaining fields are not read; the order of
  // the terms affects speed but not the result.
  return accessStatus == other.accessStatus && isMiddleGroundEnable == other.isMiddleGroundEnable &&
         isKroEnable == other.isKroEnable && hasIm == other.hasIm && isImEnable == other.isImEnable &&
         SameText(terminalLoginInfoArray, other.terminalLoginInfoArray) && isCallEnable == other.isCallEnable &&
         SameText(serverUri, other.serverUri) && serverPort == other.serverPort &&
         SameText(kroToken, other.kroToken) && SameText(corpId, other.corpId) && isFreeUser == other.isFreeUser &&
         SameText(uuid, other.uuid) && SameText(confUri, other.confUri) &&
         SameText(druvelAddress, other.druvelAddress) && SameText(pushUrl, other.pushUrl) &&
         SameText(middleGroundToken, other.middleGroundToken) && SameText(sipNumber, other.sipNumber) &&
         SameText(ctdUrl, other.ctdUrl) && ctdPort == other.ctdPort && loginIntent == other.loginIntent &&
         SameText(menus, other.menus) && SameText(middleGroundSsoLoginUrl, other.middleGroundSsoLoginUrl) &&
         SameText(middleGroundTenantAdminPortal, other.middleGroundTenantAdminPortal) &&
         SameText(middleGroundPhoneNumber, other.middleGroundPhoneNumber) && isBindPhone == other.isBindPhone &&
         grayUser == other.grayUser && isCanCreateWebinar == other.isCanCreateWebinar;
}

// The log-print operations write nothing: the records carry credentials and
// personal data, and the module logs its own copies masked.
void AppIdAuthorizeInfoObj::AuthorizeInfoLogPrint() const {}
void AuthCodeAuthorizeInfoObj::AuthorizeInfoLogPrint() const {}
void AuthorizeInfoObj::AuthorizeInfoLogPrint() const {}
void ProxyInfoObj::ProxyInfoLogPrint() const {}
void LoginDomainIpPairObj::LoginDomainLogPrint() const {}
void LoginStatusInfoObj::LoginStatusLogPrint() const {}
void LoginCorpConfigObj::LoginCorpLogPrint() const {}

}  // namespace loginlogic
