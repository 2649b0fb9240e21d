// The log line of a gateway login request.
//
// Personal values pass the word filter with the rule of their kind; the access
// token shows only its length. The password, the proxy password, the auth code
// and the account, binding and skip-nonce parts never reach the line.
#include "loginlogic_kro_info.h"
#include "loginlogic_log.h"

namespace loginlogic {
namespace {

// Rule numbers handed to LogStream::FilterWord, which picks the filtering by number. The names are
// local to this log line, but the values are shared: the login result logs its kroToken with a
// bare 8, the same number as kRuleToken. Renumbering an entry therefore changes how a value is
// filtered.
enum FilterRule : int {
  kRuleGeneral = 0,  // app ids, signatures, nonces
  kRuleId = 1,
  kRuleUserName = 2,
  kRuleLocalAddress = 3,
  kRulePath = 4,
  kRuleProxyAddress = 7,
  kRuleToken = 8,
};

// Taking a FilterRule instead of an int makes the compiler reject a bare number or swapped
// arguments, while the enum still converts to int for FilterWord.
std::string Masked(const std::string& text, FilterRule rule) { return LogStream::FilterWord(text, rule); }

}  // namespace

// doKroLoginInfoChange calls this first, before it takes kroInfoMutex, so a request that cannot
// log in is logged too. It reads only the object it is called on.
void LoginKroInfo::toInfoLog() const {
  // The whole request goes out as one streamed statement, which keeps its values together in the
  // log. Fields without Masked, such as loginAddress, loginUserAgent and m_domain, appear as they
  // are, so a new personal field has to be wrapped here. Only size() of the access token is
  // streamed: an empty token shows 0. The label m_clientType occurs twice, first from
  // accessTokenInfo and later from skipNonceInfo.
  LOGIC_LOG_INFO << "LoginKroInfo loginFlag = " << loginFlag << ", loginIntent = " << loginIntent
                 << ", username = " << Masked(username, kRuleUserName) << ", loginKroAuthType = " << loginKroAuthType
                 << ", isLargeTicket = " << isLargeTicket << ", isNeedModifyPwd = " << isNeedModifyPwd
                 << ", thirdPartyAuthToken = " << Masked(thirdPartyAuthToken, kRuleToken)
                 << ", loginAddress = " << loginAddress << ", loginPort = " << loginPort
                 << ", loginUserAgent = " << loginUserAgent << ", softwareType = " << softwareType
                 << ", localIp = " << Masked(localIp, kRuleLocalAddress)
                 << ", enterForegroundCount = " << enterForegroundCount
                 << ", autoReTryWhenLoginTimeout = " << autoReTryWhenLoginTimeout
                 << ", proxy_addr = " << Masked(proxy.m_strProxyServer, kRuleProxyAddress)
                 << ", proxy_port = " << proxy.m_iProxyPort
                 << ", proxy_account = " << Masked(proxy.m_strProxyAccount, kRuleUserName)
                 << ", isVerify = " << isVerify << ", caPath = " << Masked(caPath, kRulePath)
                 << ", m_authServerType = " << accessTokenInfo.m_authServerType
                 << ", m_authType = " << accessTokenInfo.m_authType
                 << ", m_accessToken.length = " << accessTokenInfo.m_accessToken.size()
                 << ", m_clientType = " << accessTokenInfo.m_clientType << ", m_domain = " << accessTokenInfo.m_domain
                 << ", m_nickName = " << Masked(accessTokenInfo.m_nickName, kRuleUserName)
                 << ", m_userID = " << Masked(accessTokenInfo.m_userID, kRuleId)
                 << ", m_signature = " << Masked(appIdInfo.m_signature, kRuleGeneral)
                 << ", m_appId = " << Masked(appIdInfo.m_appId, kRuleGeneral)
                 << ", m_userId = " << Masked(appIdInfo.m_userId, kRuleGeneral)
                 << ", m_expireTime = " << static_cast<long long>(appIdInfo.m_expireTime)
                 << ", m_nonce = " << Masked(appIdInfo.m_nonce, kRuleGeneral)
                 << ", m_clienType = " << appIdInfo.m_clienType
                 << ", m_userName = " << Masked(appIdInfo.m_userName, kRuleUserName)
                 << ", m_userEmail = " << Masked(appIdInfo.m_userEmail, kRuleUserName)
                 << ", m_userPhone = " << Masked(appIdInfo.m_userPhone, kRuleUserName)
                 << ", registerToken = " << Masked(registerToken, kRuleToken)
                 << ", m_skipNonce = " << Masked(skipNonceInfo.m_skipNonce, kRuleGeneral)
                 << ", m_clientType = " << skipNonceInfo.m_clientType << ", accessType = " << networkMode.accessType
                 << ", m_ThirdUserInfoKey = " << Masked(m_ThirdUserInfoKey, kRuleToken) << ", logoutSn = " << logoutSn
                 << ", isRefreshToGlobal = " << isRefreshToGlobal;
}

}  // namespace loginlogic
