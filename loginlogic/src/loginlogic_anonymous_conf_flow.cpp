// Asking the login engine for a temporary account and handling its answers:
// the request by conference information (normal and quick), by link, the
// temporary-user result and the quick-join result.
#include <cstring>
#include <string>
#include <string_view>

#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/qor_login.h"
#include "qor_login/qor_login_temp_user.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// These two engine results get their own handling in getTempAccountResultProc: the first asks for
// the password, the second repeats the request at another site.
constexpr uint32_t kNeedConfPassword = 111070009;
constexpr uint32_t kConfOnOtherSite = 206010064;

// N is deduced from the array, so the limit always matches the field. The terminator counts: a
// field of 16 takes at most 15 characters, and longer text gives a nonzero result.
template <size_t N>
int copyText(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}

// Restores a protected secret into a fixed field; the field stays empty when
// there is nothing to restore. 0 when it fit.
template <size_t N>
int restoreSecret(char (&field)[N], const SecureString& protectedText) {
  // Returns without touching the field, so it is empty only because callers zero the whole block
  // first.
  if (protectedText.empty()) {
    return 0;
  }
  return EncryptUtils::getInst()->Base64DecodeThenDecrypt(
      std::string_view(protectedText.data(), protectedText.size()), field, static_cast<int>(N));
}

// 0 for the client types 0, 1 and 7 of the conference module, else 1.
int32_t clientFlag(int32_t clientType) { return (clientType == 0 || clientType == 1 || clientType == 7) ? 0 : 1; }

}  // namespace

int AnonymousJoinConf::setEngineProxy() {
  // Works on a copy, so the lock is not held while the engine is called.
  const ProxyInfo proxy = getProxyInfo();
  tagLOGIN_S_PROXY_PARAM block;
  memset_s(&block, sizeof(block), 0, sizeof(block));
  int copyErrors = 0;
  block.port = static_cast<uint32_t>(proxy.m_iProxyPort);
  copyErrors += copyText(block.server, proxy.m_strProxyServer);
  copyErrors += copyText(block.account, proxy.m_strProxyAccount);
  copyErrors += restoreSecret(block.password, proxy.m_strProxyAccountPswd);
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "sec func error, ret = " << copyErrors;
  }
  const int result = qor_login_set_proxy(&block);
  // The block holds the proxy password in clear, so it is wiped as soon as the engine call
  // returns; nothing below may read it.
  memset_s(&block, sizeof(block), 0, sizeof(block));
  LOGIC_LOG_INFO << "qor_login_set_proxy ret = " << result;
  return result;
}

// Stores the request, sets the proxy, then sends a request built from the stored copy. The return
// value covers only these calls; the account itself is handled in getTempAccountResultProc, which
// may call back here with another site.
int AnonymousJoinConf::getTempAccountProc(const AnonymousLoginDataGroup* request, bool quick) {
  LOGIC_LOG_INFO << "input from conf. anonymous join conf get temp account!";
  // Checked before anything is stored, so a null request leaves the previous request, proxy and
  // link flag as they were.
  if (request == nullptr) {
    LOGIC_LOG_ERR << "[Anonymous] getTempAccountProc failed, ptr is empty!";
    return kAnonymousMissingRequest;
  }
  storeRequest(*request);
  // From here getConfPwd() answers with the password of the request just stored.
  setIsJoinConfByLink(0);
  LOGIC_LOG_INFO << "[anonymous] getTempAccount start!";
  // Set before the request goes out, so that the engine already has this join's proxy when it
  // starts.
  const int proxyResult = setEngineProxy();

  LoginManager& manager = LoginManager::getInst();
  const AnonymousConfInfo info = getConfInfo();
  tagLOGIN_S_TEMP_USER_CONF_REQUEST confRequest;
  memset_s(&confRequest, sizeof(confRequest), 0, sizeof(confRequest));
  int copyErrors = 0;
  confRequest.sitePort = info.sitePort;
  copyErrors += copyText(confRequest.siteUrl, info.siteUrl);
  copyErrors += copyText(confRequest.confId, info.confId);
  copyErrors += restoreSecret(confRequest.confPwd, info.confPwd);
  copyErrors += copyText(confRequest.confRandom, info.confRandom);
  confRequest.clientFlag = clientFlag(info.clientType);
  confRequest.alwaysOne = 1;
  const int accessType = manager.getAccessType();
  confRequest.accessType = accessType;
  manager.QuerySignalProxyFromDB(confRequest.signalProxy, sizeof(confRequest.signalProxy));
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "sec func error, ret = " << copyErrors;
  }

  int requestResult = 0;
  // Only a quick join fills the application fields; for a normal join they keep the zeros from the
  // memset above.
  if (quick) {
    int appErrors = copyText(confRequest.appId, info.appId);
    appErrors += copyText(confRequest.userId, info.userId);
    appErrors += copyText(confRequest.corpId, info.corpId);
    confRequest.expireTime = info.expireTime;
    appErrors += copyText(confRequest.nonce, info.nonce);
    appErrors += copyText(confRequest.signature, info.signature);
    if (appErrors != 0) {
      LOGIC_LOG_ERR << "app_auth_info sec func error, ret = " << appErrors;
    }
    LoginUtilsTelemetry::utAddSubEvent("ut_index_join_conf_time_statistics", "GetTempUser");
    requestResult = qor_login_quick_get_tempuserinfo_from_confinfo(&confRequest);
  } else {
    requestResult = qor_login_get_tempuserinfo_from_confinfo(&confRequest);
  }
  // The conference password, and for a quick join the nonce and signature, sit here in clear, so
  // the block is wiped before returning.
  memset_s(&confRequest, sizeof(confRequest), 0, sizeof(confRequest));
  // Two zeros give 0. A nonzero sum is an engine code only if the other result was 0: 5 and 7
  // would return 12. Copy errors are logged and not added.
  const int sum = proxyResult + requestResult;
  LOGIC_LOG_INFO << "[Anonymous] qor_login_get_tempuserinfo_from_confinfo, access_type: " << accessType
                 << ",  ret = " << sum;
  return sum;
}

int AnonymousJoinConf::getTempAccountByRandom(const AnonymousLoginDataGroup* request, uint32_t isRegiste) {
  LOGIC_LOG_INFO << "input from conf. link join conf get temp account, isRegiste = " << isRegiste;
  if (request == nullptr) {
    LOGIC_LOG_ERR << "[Link] getTempAccountByRandom failed, ptr is empty!";
    return kAnonymousMissingRequest;
  }
  storeRequest(*request);
  // Makes getConfPwd() take the password from the temporary account, since this join starts from a
  // link.
  setIsJoinConfByLink(1);
  const int proxyResult = setEngineProxy();

  const AnonymousConfInfo info = getConfInfo();
  std::string siteUrl = info.linkSiteUrl;
  // With isRegiste 0 a known gateway replaces the link's own site: gateway "gw" and port 443 give
  // "gw:443/conferences". Without a gateway, or with any other isRegiste, linkSiteUrl is kept.
  if (isRegiste == 0) {
    LoginKRO& kro = LoginKRO::getInst();
    const std::string gateway = kro.getKroServerUriFromQor();
    if (!gateway.empty()) {
      siteUrl = gateway + ":" + std::to_string(kro.getKroServerPortFromQor()) + "/conferences";
    }
  }
  tagLOGIN_S_TEMP_USER_RANDOM_REQUEST randomRequest;
  memset_s(&randomRequest, sizeof(randomRequest), 0, sizeof(randomRequest));
  int copyErrors = copyText(randomRequest.siteUrl, siteUrl);
  copyErrors += copyText(randomRequest.linkRandom, info.linkRandom);
  copyErrors += copyText(randomRequest.confIdPrefix, info.confIdPrefix);
  randomRequest.clientFlag = clientFlag(info.clientType);
  randomRequest.isRegiste = isRegiste;
  LOGIC_LOG_INFO << "conf_info.site_url = " << siteUrl;
  const int requestResult = qor_login_get_tempuserinfo_from_random(&randomRequest);
  memset_s(&randomRequest, sizeof(randomRequest), 0, sizeof(randomRequest));
  const int sum = proxyResult + requestResult;
  LOGIC_LOG_INFO << "[Link] qor_login_get_tempuserinfo_from_random, ret = " << sum;
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "sec func error";
  }
  return sum;
}

// The two special results are tested before the general nonzero check, which would otherwise
// report them as plain failures. A return of 0 means that doJoinConf was called; its own result is
// not passed on.
int AnonymousJoinConf::getTempAccountResultProc(const TempAccountInfo& account) {
  account.toInfoLog();
  if (account.result == kNeedConfPassword) {
    LOGIC_LOG_INFO << "[anonymous] getTempAccountResultProc needPwd!";
    notifyAnonymousLoginResult(kAnonymousLoginNeedPassword, 0, std::string());
    return 1;
  }
  if (account.result == kConfOnOtherSite) {
    LOGIC_LOG_INFO << "[anonymous] getTempAccountResultProc resend request";
    const std::string realSiteUrl = getRealSiteUrl(account.returnDesc);
    // Without a site in the description there is nowhere to resend to, so the join ends as a
    // failure with the engine's code and text.
    if (realSiteUrl.empty()) {
      LOGIC_LOG_ERR << "realSiteUrl is empty!";
      notifyAnonymousLoginResult(kAnonymousLoginFailed, account.result, account.returnDesc);
      return 1;
    }
    // Starts from the stored request and proxy and changes only the site. getTempAccountProc
    // stores this group again, so later readers see the new site, and isQuickJoin keeps the same
    // kind of request. The return is 1 because the new request's answer is handled separately.
    AnonymousLoginDataGroup again(getConfInfo(), getProxyInfo());
    again.confInfo.siteUrl = realSiteUrl;
    getTempAccountProc(&again, account.isQuickJoin);
    return 1;
  }
  if (account.result != 0) {
    LOGIC_LOG_ERR << "[anonymous] getTempAccountResultProc failed, ret = " << account.result
                  << "returnCode=" << account.returnCode << "returnDesc=" << account.returnDesc;
    notifyAnonymousLoginResult(kAnonymousLoginFailed, account.result, account.returnDesc);
    return 1;
  }
  doJoinConf(account);
  return 0;
}

int AnonymousJoinConf::doQuickAnonymousJoinConf(const TempAccountInfo& account, const LoginResultInfo& result) {
  const bool needDetect = result.detectConfigInfo.needDetect;
  LOGIC_LOG_INFO << "start, needDetect: " << needDetect;
  // Runs ahead of the joining check, so it is started even when the join has been given up
  // meanwhile.
  LoginManager::getInst().StartOptDetectProc(result, needDetect, true);
  // The join is no longer under way: the account is dropped without reporting a state, and 0 is
  // returned although doJoinConf did not run.
  if (SdkPrivateCallConfManager::IsJoiningConf() == 0) {
    LOGIC_LOG_WARN << "not joining conf";
    return 0;
  }
  const int outcome = getTempAccountResultProc(account);
  // Outcome 1 means the flow has stopped or restarted, so nothing may be entered with this
  // account. With confServerType 0, getTempAccountResultProc has already done all that is needed;
  // other types go on below.
  if (outcome == 1 || account.confServerType == 0) {
    return outcome;
  }
  LOGIC_LOG_INFO << "do quick anonymous join rtc conf";
  // The order matters: the service is configured from the login result before the conference
  // module is told that it may enter, and the account's join follows last.
  ConfigQuickAnonymousLoginResult(result);
  notifyAnonymousLoginResult(kAnonymousLoginMayEnter, 0, std::string());
  doTempAccountJoinConf(account, 0, 1);
  return outcome;
}

int AnonymousJoinConf::ConfigQuickAnonymousLoginResult(const LoginResultInfo& result) {
  LOGIC_LOG_INFO << "config quick anonymous join conf";
  LoginKRO::getInst().setLoginResultInfo(&result);
  LoginManager& manager = LoginManager::getInst();
  manager.CheckSaveSignalProxyToDB();
  CallConfManager& bridge = CallConfManager::getInst();
  WipedBlock<tagZelLoginParam> param = allocateWipedBlock<tagZelLoginParam>();
  // Without memory the service is not configured, but the application configuration is still
  // applied, as on the normal path.
  if (!param) {
    LOGIC_LOG_ERR << "malloc memory error.";
    manager.onAppCfgChange(result.appConfig);
    return 0;
  }
  bridge.getCallConfParam(param.get());
  manager.onAppCfgChange(result.appConfig);
  (void)bridge.ConfigServiceByQuickAnonymousJoinConf(*param);
  // The record carries the SIP password and heap texts with the token: both
  // wiped before the memory goes back.
  CallConfManager::releaseLoginParamTexts(*param);
  // Must follow the release of the texts, because the pointers to them are in this block.
  param.reset();
  return 0;
}

}  // namespace loginlogic
