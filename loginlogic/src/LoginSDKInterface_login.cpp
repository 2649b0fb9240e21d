// The login operations of ILogin: callback registration, the client type, the
// logins of every SDK login record, logout and foreground/background.
#include <memory>
#include <new>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_network_settings.h"
#include "LoginlogicDataConvert.h"
#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

// Answer for a null record or key. LoginByAccount and both appid paths also return it when a
// mandatory field is empty after conversion.
constexpr int32_t kBadParameter = 412200002;
// Only Login returns this for an empty account or password. LoginByAccount reports the same
// condition as kBadParameter, so a host has to check for the code of the entry it called.
constexpr int32_t kEmptyAccountOrPassword = 411000103;
constexpr int32_t kLoginTypeTooLarge = 412200011;
// Highest loginType that the switch in Login covers. A new type needs this bound raised and a case
// of its own, otherwise it is refused or ends up in the default branch.
constexpr uint32_t kLastLoginType = 15;
// Value of the configured server mode at which LoginByAppId sends its request to the sink server
// instead of the main one.
constexpr int32_t kSinkServerMode = 1;

// The logout's own completion: fired once by the login manager, then gone.
class UiLogoutCallback : public CompletedCallback {
 public:
  // The object deletes itself as its last step, so it must come from new and nothing may touch a
  // member after that line. Logout follows this by creating it on the heap and leaving the pointer
  // alone once the logout was accepted.
  void onSuccess(const LoginCompletedResult& /*result*/) override {
    LOGIC_LOG_INFO << "[UI] UiLogoutCallback success";
    // Only a successful logout is passed on to AnonymousJoinConf. A failed one is logged and the
    // object freed, with no notification.
    AnonymousJoinConf::getInst().notifyAnonymousLoginResult(kAnonymousUiLogoutSucceeded, 0, std::string());
    delete this;
  }
  void onFailure(int32_t /*result*/, std::string /*message*/) override {
    LOGIC_LOG_INFO << "[UI] UiLogoutCallback failed";
    delete this;
  }
};

// The host may change its network settings on another thread meanwhile: each
// request takes one copy of them.
AuthorizeInfo commonRequest(int32_t clientType, bool isNuvlet) {
  AuthorizeInfo info;
  // Server, TLS and local IP come out of a single call, so a request cannot combine the server of
  // one configuration with the TLS settings of another.
  const network_settings::LoginSettings settings = network_settings::ForLogin();
  LoginlogicDataConvert::FillCommon(info, clientType, isNuvlet, settings.server, settings.tls, settings.localIp);
  return info;
}

// Converts the cached proxy settings into the form the login takes and wipes the raw record before
// returning. The wipe uses memset_s because a compiler may drop a plain memset on a local that is
// never read again.
ProxyInfo cachedProxy() {
  ZELSDK::tagProxyInfo cached = network_settings::Proxy();
  ProxyInfo proxy = LoginlogicDataConvert::ProxyFromCache(cached);
  (void)memset_s(&cached, sizeof(cached), 0, sizeof(cached));
  return proxy;
}

// Last step of every login except the ticket login. The proxy is fetched here and not in
// commonRequest, so it is the one in force when the request goes out.
int32_t sendLogin(AuthorizeInfo& info) {
  ProxyInfo proxy = cachedProxy();
  return LoginLogic::getInst().login(info, proxy, nullptr);
}

// Counterpart of sendLogin for the enhanced request, which goes to LoginLogicPrivate instead of
// LoginLogic.
int32_t sendEnhancedLogin(AuthorizeInfoEnhance& info) {
  ProxyInfo proxy = cachedProxy();
  return LoginLogicPrivate::getInst().login(info, proxy, nullptr);
}

// Looks at the converted request and not at the SDK record, so it has to run after FromAccount.
// The log line carries just the length of the username, which keeps both values out of the log.
bool accountIncomplete(const AuthorizeInfo& info) {
  if (info.username.empty() || info.password.empty()) {
    LOGIC_LOG_ERR << "username or password is null; username len: " << info.username.size();
    return true;
  }
  return false;
}

// The caller supplies the code for an empty username or password, because the login entries report
// that case differently.
int32_t loginAccount(const ZELSDK::tagAccountAuthInfo& record, int32_t clientType, bool isNuvlet,
                     int32_t incompleteCode) {
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  LoginlogicDataConvert::FromAccount(record, info);
  // Registered ahead of the completeness check, so the values of a record that is then rejected
  // are already known as sensitive when the error is logged.
  LoginlogicDataConvert::RegisterSensitive(record);
  if (accountIncomplete(info)) {
    return incompleteCode;
  }
  return sendLogin(info);
}

// Expects a request that already holds the common fields and adds the appid data to it. An empty
// appid ends the call before anything is registered or sent. LoginByAppId does not use this
// helper, because it may also change the server address and the auth type along the way.
int32_t loginAppId(AuthorizeInfo& info, const ZELSDK::tagAppIdAuthInfo& record) {
  LoginlogicDataConvert::FromAppId(record, info);
  if (info.appIdAuthInfo.m_appId.empty()) {
    LOGIC_LOG_ERR << "appid is null";
    return kBadParameter;
  }
  LoginlogicDataConvert::RegisterSensitive(record);
  LOGIC_LOG_INFO << "appIdAuthInfo, clientType:" << record.clientType;
  return sendLogin(info);
}

// Builds the enhanced request as an extension of the common one, so the caller's info is only read
// and may be a temporary, as in LoginByTicket.
int32_t loginTicket(const AuthorizeInfo& info, const ZELSDK::tagTicketAuthInfo& record) {
  AuthorizeInfoEnhance enhanced(info);
  LoginlogicDataConvert::FromTicket(record, enhanced);
  LoginlogicDataConvert::RegisterSensitive(record);
  return sendEnhancedLogin(enhanced);
}

// Converts one SDK record, registers its secrets and sends the login.
template <class Record, class Convert>
int32_t loginWith(const Record* record, int32_t clientType, bool isNuvlet, Convert convert) {
  // The null test has to come first, since both the converter and RegisterSensitive receive the
  // dereferenced record. Callers can therefore pass the host's pointer straight through.
  if (record == nullptr) {
    return kBadParameter;
  }
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  // The converter runs on a request whose common fields are already filled, so whatever it writes
  // takes precedence over them.
  convert(*record, info);
  LoginlogicDataConvert::RegisterSensitive(*record);
  return sendLogin(info);
}

}  // namespace

// The same raw pointer is kept in the member and given to LoginLogic. This method neither takes
// ownership nor tests for null, so a null pointer is passed on as it is.
void LoginImpl::SetLoginResultCallback(ILoginResultCallback* callback) {
  m_resultCallback = callback;
  LoginLogic::getInst().setLoginResultCallbackImpl(callback);
}

void LoginImpl::SetLoginNotifyCallback(ILoginNotifyCallback* callback) {
  LOGIC_LOG_INFO << "set login notify callback:" << static_cast<const void*>(callback);
  m_notifyCallback = callback;
  LoginLogic::getInst().setLoginNotifyCallbackImpl(callback);
}

int32_t LoginImpl::SetClientType(const ZELSDK::tagClientTypeInfo* info) {
  if (info == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return kBadParameter;
  }
  LOGIC_LOG_INFO << "SetClientType, clientType:" << info->clientType << " isNuvlet:" << info->isNuvlet;
  // These two values are stored in LoginLogic. The login methods here do not read them back: each
  // builds its request from the clientType and isNuvlet it was called with.
  LoginLogic::getInst().setClientType(info->clientType);
  LoginLogic::getInst().setIsNuvlet(info->isNuvlet != 0);
  return 0;
}

// Single entry for all record kinds: loginType decides which member of the record is read, and the
// other members are ignored. Several kinds have two numbers. Types 2 and 10, for example, both
// convert registerTokenInfo, and since loginType itself is not handed to the converter, both build
// the same request from the same data.
int32_t LoginImpl::Login(const ZELSDK::tagLoginInfo* record) {
  if (record == nullptr) {
    return kBadParameter;
  }
  // A loginType of 16 stops here. Without this check it would reach the default branch and be sent
  // as an SSO login.
  if (record->loginType > kLastLoginType) {
    return kLoginTypeTooLarge;
  }
  AuthorizeInfo info = commonRequest(record->clientType, record->isNuvlet != 0);
  switch (record->loginType) {
    case 0:
    case 6: {
      LoginlogicDataConvert::FromAccount(record->accountAuthInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->accountAuthInfo);
      // Tested after the conversion, because the helper reads the request. An account record with
      // an empty password gets kEmptyAccountOrPassword and nothing is sent.
      if (accountIncomplete(info)) {
        return kEmptyAccountOrPassword;
      }
      return sendLogin(info);
    }
    case 1:
    case 8:
      return loginAppId(info, record->appIdAuthInfo);
    case 2:
    case 10:
      LoginlogicDataConvert::FromRegisterToken(record->registerTokenInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->registerTokenInfo);
      return sendLogin(info);
    case 3:
    case 11:
      LoginlogicDataConvert::FromVerifyCode(record->verifyCodeInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->verifyCodeInfo);
      return sendLogin(info);
    case 4:
    case 12:
      LoginlogicDataConvert::FromWeChat(record->weChatCodeInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->weChatCodeInfo);
      return sendLogin(info);
    case 5:
    case 13:
      LoginlogicDataConvert::FromRefreshToken(record->refreshTokenInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->refreshTokenInfo);
      return sendLogin(info);
    // The ticket login needs the enhanced request, so info is copied into one and sent through
    // LoginLogicPrivate.
    case 7:
      return loginTicket(info, record->ticketAuthInfo);
    case 9:
      LoginlogicDataConvert::FromAuthCode(record->authCodeInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->authCodeInfo);
      return sendLogin(info);
    case 14:
      LoginlogicDataConvert::FromBindWeChat(record->bindWeChatInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->bindWeChatInfo);
      return sendLogin(info);
    // Types 0 to 14 each have a label above and larger ones were refused before the switch, so
    // this branch sees 15 alone.
    default:  // 15
      LoginlogicDataConvert::FromSSO(record->ssoAuthInfo, info);
      LoginlogicDataConvert::RegisterSensitive(record->ssoAuthInfo);
      return sendLogin(info);
  }
}

int32_t LoginImpl::LoginByAccount(const ZELSDK::tagAccountAuthInfo* record, int32_t clientType, bool isNuvlet) {
  if (record == nullptr) {
    return kBadParameter;
  }
  return loginAccount(*record, clientType, isNuvlet, kBadParameter);
}

// Like the appid case of Login, with two additions: the request can be redirected to the sink
// server, and the automatic token refresh can be switched off.
int32_t LoginImpl::LoginByAppId(const ZELSDK::tagAppIdAuthInfo* record, int32_t clientType, bool isNuvlet,
                                bool autoRefreshToken) {
  if (record == nullptr) {
    return kBadParameter;
  }
  LOGIC_LOG_INFO << "auto refresh token: " << (autoRefreshToken ? 1 : 0);
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  // The default of -1 differs from the sink mode, so a device where the item was never configured
  // keeps the main server.
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1) == kSinkServerMode) {
    // Only address and port are replaced. The TLS and local IP settings stay as commonRequest
    // filled them from the login settings.
    const ZELSDK::tagServerInfo sink = network_settings::InUse(network_settings::Server::kSink);
    info.loginAddress = LoginlogicDataConvert::Text(sink.serverAddr);
    info.loginPort = static_cast<int32_t>(sink.serverPort);
    LOGIC_LOG_INFO << "reset serverAddr[" << info.loginAddress << "], serverPort[" << info.loginPort << "]";
  }
  LoginlogicDataConvert::FromAppId(*record, info);
  // Set after FromAppId so that the converter cannot overwrite the choice. With autoRefreshToken
  // true, the auth type is left as it stands after the conversion.
  if (!autoRefreshToken) {
    info.authType = LOGINLOGIC_E_AUTH_TYPE_APPID_NO_AUTO_REFRESH;
  }
  if (info.appIdAuthInfo.m_appId.empty()) {
    LOGIC_LOG_ERR << "appid is null";
    return kBadParameter;
  }
  LoginlogicDataConvert::RegisterSensitive(*record);
  LOGIC_LOG_INFO << "appIdAuthInfo, clientType:" << record->clientType;
  return sendLogin(info);
}

int32_t LoginImpl::LoginByTicket(const ZELSDK::tagTicketAuthInfo* record, int32_t clientType, bool isNuvlet) {
  if (record == nullptr) {
    return kBadParameter;
  }
  // The temporary request lives until the end of this full expression, which covers the whole of
  // loginTicket, so binding it to a const reference is valid.
  return loginTicket(commonRequest(clientType, isNuvlet), *record);
}

int32_t LoginImpl::LoginByAuthCode(const ZELSDK::tagAuthCodeInfo* record, int32_t clientType, bool isNuvlet) {
  // loginWith does the null check, so none is needed here. The other one-line logins rely on it in
  // the same way.
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromAuthCode);
}

int32_t LoginImpl::LoginByRegisterToken(const ZELSDK::tagRegisterTokenInfo* record, int32_t clientType,
                                        bool isNuvlet) {
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromRegisterToken);
}

int32_t LoginImpl::LoginByRefreshToken(const ZELSDK::tagRefreshTokenInfo* record, int32_t clientType,
                                       bool isNuvlet) {
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromRefreshToken);
}

int32_t LoginImpl::LoginByVerifyCode(const ZELSDK::tagVerifyCodeInfo* record, int32_t clientType, bool isNuvlet) {
  if (record == nullptr) {
    return kBadParameter;
  }
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  // An empty string means there is no takeover address. Otherwise it replaces the server address
  // only and the port stays: a request prepared for port 5000 still uses 5000 at the takeover
  // address.
  const std::string takeover = LoginLogic::getInst().GetLocalTakeoverAddr();
  if (!takeover.empty()) {
    info.loginAddress = takeover;
    LOGIC_LOG_INFO << "reset serverAddr[" << takeover << "], serverPort[" << info.loginPort << "]";
  }
  LoginlogicDataConvert::FromVerifyCode(*record, info);
  LoginlogicDataConvert::RegisterSensitive(*record);
  return sendLogin(info);
}

int32_t LoginImpl::LoginByWeChat(const ZELSDK::tagWeChatCodeInfo* record, int32_t clientType, bool isNuvlet) {
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromWeChat);
}

int32_t LoginImpl::LoginByBindWeChat(const ZELSDK::tagBindWeChatInfo* record, int32_t clientType, bool isNuvlet) {
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromBindWeChat);
}

int32_t LoginImpl::LoginBySSO(const ZELSDK::tagSSOAuthInfo* record, int32_t clientType, bool isNuvlet) {
  return loginWith(record, clientType, isNuvlet, LoginlogicDataConvert::FromSSO);
}

// Takes a plain string in place of an SDK record, so it cannot go through loginWith and repeats
// the null check and the common steps itself.
int32_t LoginImpl::LoginByThirdUserInfo(const char* userInfoKey, int32_t clientType, bool isNuvlet) {
  if (userInfoKey == nullptr) {
    LOGIC_LOG_INFO << "param error";
    return kBadParameter;
  }
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  LoginlogicDataConvert::FromThirdUserInfo(userInfoKey, info);
  return sendLogin(info);
}

int32_t LoginImpl::LoginBySkipNonce(const char* skipNonce, int32_t clientType, bool isNuvlet) {
  if (skipNonce == nullptr) {
    return kBadParameter;
  }
  AuthorizeInfo info = commonRequest(clientType, isNuvlet);
  // This converter also receives clientType, which the record converters do not, so the method
  // does not fit the loginWith pattern.
  LoginlogicDataConvert::FromSkipNonce(skipNonce, clientType, info);
  return sendLogin(info);
}

// The callback belongs to this method until logout returns 0. From then on it frees itself when it
// fires.
int32_t LoginImpl::Logout() {
  UiLogoutCallback* callback = new (std::nothrow) UiLogoutCallback();
  // A failed allocation is only logged. The logout is still requested, with a null callback, and
  // its result is returned as usual.
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "new callback failed";
  }
  // After a result of 0 the callback may already have fired and deleted itself, so the pointer
  // must not be used below except on the refusal path.
  const int32_t result = LoginLogic::getInst().logout(callback);
  if (result != 0 && callback != nullptr) {
    // A refused logout never fires its callback, so it would never be freed.
    delete callback;
  }
  return result;
}

int32_t LoginImpl::QueryNonce() { return LoginLogic::getInst().queryNonce(); }

int32_t LoginImpl::QueryNonceInfoByType(int32_t type) { return LoginLogic::getInst().queryNonceInfoByType(type); }

int32_t LoginImpl::HandlerMiddleGroundToken() { return LoginLogicPrivate::getInst().handlerMiddleGroundToken(); }

int32_t LoginImpl::SwitchToForeground() {
  // Sent before the conference check, so CallConfManager learns of the switch even when the method
  // returns early.
  CallConfManager::getInst().notifySwitchToForeground();
  // In a conference the connection is the conference module's to keep: the
  // foreground re-login would only disturb it.
  if (zel_conf_is_inconf() != 0) {
    LOGIC_LOG_INFO << "is in conf, return";
    return 0;
  }
  return LoginLogic::getInst().enterForeground(false);
}

// There is no conference check here, unlike in SwitchToForeground: LoginLogic is told about the
// background during a conference as well.
int32_t LoginImpl::EnterBackground() {
  CallConfManager::getInst().notifySwitchToBackground();
  return LoginLogic::getInst().enterBackground();
}

}  // namespace loginlogic
