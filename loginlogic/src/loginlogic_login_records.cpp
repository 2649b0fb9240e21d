// Proxy settings, the completed-login report and the two small records.
#include <utility>

#include "loginlogic_login_records.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

// ---- ProxyInfo --------------------------------------------------------------

ProxyInfo::ProxyInfo() = default;

// The arguments are taken by value and moved on, so a caller that passes temporaries pays for no
// extra copy. Moving the password does not promise an empty source, which is why the parameter is
// wiped as well.
ProxyInfo::ProxyInfo(std::string server, int32_t port, std::string account, SecureString password) {
  m_strProxyServer = std::move(server);
  m_iProxyPort = port;
  m_strProxyAccount = std::move(account);
  m_strProxyAccountPswd = std::move(password);
  // A short password stays in the argument's inline buffer after the move.
  secret::WipeMovedFrom(password);
}

ProxyInfo::ProxyInfo(const ProxyInfo& other) = default;

// Written out by hand so that the password goes through secret::Assign. A member added to the
// class must be added here too, or an assigned object silently keeps its old value for it.
ProxyInfo& ProxyInfo::operator=(const ProxyInfo& other) {
  if (this != &other) {
    m_strProxyServer = other.m_strProxyServer;
    m_iProxyPort = other.m_iProxyPort;
    m_strProxyAccount = other.m_strProxyAccount;
    secret::Assign(m_strProxyAccountPswd, other.m_strProxyAccountPswd);
  }
  return *this;
}

// The body runs before the members are destroyed, so the password's buffer is still owned when it
// is wiped.
ProxyInfo::~ProxyInfo() { SecureWipe(m_strProxyAccountPswd); }

// The protected form of a password is stable within the process (one key and
// vector per process), so equal passwords held protected compare equal too.
bool ProxyInfo::equal(const ProxyInfo& other) const {
  // Every comparison is exact: the same server with ports 8080 and 8081 is unequal, and so are two
  // server names that differ only in case.
  if (m_strProxyServer != other.m_strProxyServer) {
    return false;
  }
  if (m_iProxyPort != other.m_iProxyPort) {
    return false;
  }
  if (m_strProxyAccount != other.m_strProxyAccount) {
    return false;
  }
  // The stored forms are compared as they are, without opening either password.
  return m_strProxyAccountPswd == other.m_strProxyAccountPswd;
}

// ---- LoginCompletedResult ---------------------------------------------------

LoginCompletedResult::LoginCompletedResult() = default;

// isBindPhone is not a parameter here and keeps its default; the constructor below is for callers
// that know it.
LoginCompletedResult::LoginCompletedResult(std::string uuidValue, LOGINLOGIC_E_HAS_IM hasImValue)
    : uuid(std::move(uuidValue)), hasIm(hasImValue) {}

LoginCompletedResult::LoginCompletedResult(std::string uuidValue, LOGINLOGIC_E_HAS_IM hasImValue,
                                           int32_t isBindPhoneValue)
    : uuid(std::move(uuidValue)), hasIm(hasImValue), isBindPhone(isBindPhoneValue) {}

LoginCompletedResult::LoginCompletedResult(const LoginCompletedResult& other) = default;

LoginCompletedResult& LoginCompletedResult::operator=(const LoginCompletedResult& other) {
  // Returns before any member is touched, so secret::Assign is never given the same text as source
  // and target.
  if (this == &other) {
    return *this;
  }
  // The list is kept by hand: a field missing here would keep the target's previous value after an
  // assignment, mixing two logins in one report. Plain fields use normal assignment; the four
  // secrets go through secret::Assign.
  uuid = other.uuid;
  hasIm = other.hasIm;
  isBindPhone = other.isBindPhone;
  ucLoginAccount = other.ucLoginAccount;
  secret::Assign(ucLoginSecret, other.ucLoginSecret);
  ucStatus = other.ucStatus;
  isFreeUser = other.isFreeUser;
  paidAccount = other.paidAccount;
  secret::Assign(paidAccountSecret, other.paidAccountSecret);
  grayUser = other.grayUser;
  extValue3 = other.extValue3;
  extText4 = other.extText4;
  extText1 = other.extText1;
  extText2 = other.extText2;
  extValue1 = other.extValue1;
  extText5 = other.extText5;
  secret::Assign(kroToken, other.kroToken);
  secret::Assign(refreshToken, other.refreshToken);
  weChatName = other.weChatName;
  newSiteDomain = other.newSiteDomain;
  thirdAccount = other.thirdAccount;
  utcTime = other.utcTime;
  extValue4 = other.extValue4;
  authDomain = other.authDomain;
  extText6 = other.extText6;
  authType = other.authType;
  isFirstLogin = other.isFirstLogin;
  firstSuccessLogin = other.firstSuccessLogin;
  return *this;
}

// These are the same four members that the assignment passes through secret::Assign. A new secret
// field belongs in both places.
LoginCompletedResult::~LoginCompletedResult() {
  SecureWipe(ucLoginSecret);
  SecureWipe(paidAccountSecret);
  SecureWipe(kroToken);
  SecureWipe(refreshToken);
}

// ---- LoginDomainIpPair ------------------------------------------------------

LoginDomainIpPair::LoginDomainIpPair() = default;

// Both texts are taken by value and moved into the members, so temporaries are not copied.
LoginDomainIpPair::LoginDomainIpPair(std::string domainValue, std::string ipValue)
    : domain(std::move(domainValue)), ip(std::move(ipValue)) {}

// Neither member is treated as a secret, so memberwise copying and destruction are enough, unlike
// in the two records above.
LoginDomainIpPair::LoginDomainIpPair(const LoginDomainIpPair& other) = default;
LoginDomainIpPair& LoginDomainIpPair::operator=(const LoginDomainIpPair& other) = default;
LoginDomainIpPair::~LoginDomainIpPair() = default;

// ---- KroReqHeader -----------------------------------------------------------

KroReqHeader::KroReqHeader() = default;

// All four parameters are strings, so the compiler cannot notice swapped arguments; the order is
// version, application id, system name, device model.
KroReqHeader::KroReqHeader(std::string versionValue, std::string appIdValue, std::string osNameValue,
                           std::string deviceModelValue)
    : version(std::move(versionValue)),
      appId(std::move(appIdValue)),
      osName(std::move(osNameValue)),
      deviceModel(std::move(deviceModelValue)) {}

KroReqHeader::KroReqHeader(const KroReqHeader& other) = default;
KroReqHeader& KroReqHeader::operator=(const KroReqHeader& other) = default;
KroReqHeader::~KroReqHeader() = default;

}  // namespace loginlogic
