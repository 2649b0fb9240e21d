// Special members of the configuration and network records.
#include "loginlogic_config_records.h"

#include "loginlogic_records_members.h"

namespace loginlogic {

using records::AssignSecret;
using records::MoveSecret;
using records::TakeSecret;

// The memberwise records come first. The macro chosen for each has to match the special members
// its class declares: a definition without a declaration does not compile.
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ConfigInfo);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(LoginVideoQualityBandWidth);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(LoginCorpConfig);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(LoginCorpConfigInfo);
// This form defines no move constructor and no destructor, only the default and copy constructors
// and both assignments.
LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(LoginUserConfig);
LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(LoginUserConfigInfo);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(LoginServerDomainStrategy);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(DeprecatedSDKCheckRes);
LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(RsAddressNode);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(LoginDetectServerParam);
LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(LoginH265Config);
LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(LoginMaxBandWidthConfig);

// --- UserVmrCfgInfo: two secrets of the meeting room ------------------------

UserVmrCfgInfo::UserVmrCfgInfo() = default;

UserVmrCfgInfo::UserVmrCfgInfo(const UserVmrCfgInfo& other) = default;

// secret1 and secret2 are taken with TakeSecret, which wipes them in the source; the flags and
// values are copied and remain there.
UserVmrCfgInfo::UserVmrCfgInfo(UserVmrCfgInfo&& other) noexcept
    : text1(std::move(other.text1)),
      text2(std::move(other.text2)),
      text3(std::move(other.text3)),
      secret1(TakeSecret(other.secret1)),
      text4(std::move(other.text4)),
      secret2(TakeSecret(other.secret2)),
      text5(std::move(other.text5)),
      flag1(other.flag1),
      flag2(other.flag2),
      value1(other.value1),
      value2(other.value2) {}

UserVmrCfgInfo& UserVmrCfgInfo::operator=(const UserVmrCfgInfo& other) {
  // AssignSecret checks for the same object by itself; this guard spares the remaining fields a
  // pointless copy.
  if (this != &other) {
    text1 = other.text1;
    text2 = other.text2;
    text3 = other.text3;
    AssignSecret(secret1, other.secret1);
    text4 = other.text4;
    AssignSecret(secret2, other.secret2);
    text5 = other.text5;
    flag1 = other.flag1;
    flag2 = other.flag2;
    value1 = other.value1;
    value2 = other.value2;
  }
  return *this;
}

UserVmrCfgInfo& UserVmrCfgInfo::operator=(UserVmrCfgInfo&& other) noexcept {
  // Without this guard a self-move would leave text1 to text5 with unspecified contents, although
  // the two secrets would survive through MoveSecret's own check.
  if (this != &other) {
    text1 = std::move(other.text1);
    text2 = std::move(other.text2);
    text3 = std::move(other.text3);
    MoveSecret(secret1, other.secret1);
    text4 = std::move(other.text4);
    MoveSecret(secret2, other.secret2);
    text5 = std::move(other.text5);
    flag1 = other.flag1;
    flag2 = other.flag2;
    value1 = other.value1;
    value2 = other.value2;
  }
  return *this;
}

// Runs for moved-from records too; wiping a text that was already wiped is harmless.
UserVmrCfgInfo::~UserVmrCfgInfo() {
  SecureWipe(secret1);
  SecureWipe(secret2);
}

// --- RSRequestInfo: the proxy password; copy only -----------------------------
// The proxy record owns its password, but the RS settings are replaced at any
// time, so the old password is wiped here before the new one is copied over it.

RSRequestInfo::RSRequestInfo() = default;

RSRequestInfo::RSRequestInfo(const RSRequestInfo& other) = default;

RSRequestInfo& RSRequestInfo::operator=(const RSRequestInfo& other) {
  // The guard is essential here. SecureWipe below has no check of its own, so a self-assignment
  // would wipe the password and then copy the wiped text over itself.
  if (this != &other) {
    rsUrl = other.rsUrl;
    isVerify = other.isVerify;
    caPath = other.caPath;
    SecureWipe(proxyInfo.m_strProxyAccountPswd);
    // Replaces the whole proxy record, password included, so the wipe has to come before this
    // line; after it, it would destroy the new password.
    proxyInfo = other.proxyInfo;
  }
  return *this;
}

// Wipes through the nested record while proxyInfo still exists; its own destructor runs after this
// body.
RSRequestInfo::~RSRequestInfo() { SecureWipe(proxyInfo.m_strProxyAccountPswd); }

}  // namespace loginlogic
