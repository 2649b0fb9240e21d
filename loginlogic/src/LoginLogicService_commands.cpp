// Commands that start the login logic and drive the login: 1 to 8, 25 and 26,
// and the completion callbacks that answer a login or a logout later.
#include <new>
#include <string>

#include "LoginLogicService.h"
#include "LoginLogicService_reads.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records.h"

namespace loginlogic {

using namespace service_reads;

namespace {

// Passed to setLogPath unchanged; the login logic fixes size and count itself.
constexpr uint32_t kLogFileSizeKb = 5120;
constexpr uint32_t kLogFileCount = 7;

}  // namespace

// Shared by login and network change. It reads from "param" itself, so the proxy members sit
// beside the other settings and not in a block of their own.
void FillProxyRecord(Json::Value& param, ProxyInfo& proxy) {
  proxy.m_strProxyServer = ReadString(param, "proxy_addr");
  proxy.m_iProxyPort = ReadInt(param, "proxy_port", 0);
  proxy.m_strProxyAccount = ReadString(param, "proxy_account");
  proxy.m_strProxyAccountPswd = ReadSecure(param, "proxy_pwd");
}

// Turns the host's JSON into the login record and fixes the default for members the host leaves
// out. It only fills the record; nothing is sent or started here.
void FillLoginRecord(Json::Value& param, AuthorizeInfoEnhance& info) {
  // The host's number is used directly as the enum value, without a mapping; an absent member
  // gives the value 0.
  info.authType = static_cast<LOGINLOGIC_E_AUTH_TYPE>(ReadInt(param, "auth_type", 0));
  info.clientType = ReadInt(param, "clientType", 0);
  info.username = ReadString(param, "username");
  info.password = ReadSecure(param, "password");
  info.tenantid = ReadString(param, "tenantid");
  {
    // The record's one middle-ground token member.
    SecureString token = ReadSecure(param, "middle_ground_token");
    // Copied by pointer and size, so a zero byte inside would not cut the token short. The inner
    // block ends the temporary right after the copy instead of keeping it until the function
    // returns.
    info.middleGroundTokenFromNuvletMobile.assign(token.data(), token.size());
  }
  info.caPath = ReadString(param, "ca_cert_path");
  // Peers are verified unless the host turns it off with an explicit 0; an
  // absent or mistyped member keeps verification on.
  info.isVerify = ReadInt(param, "verify_mode", 1);
  info.middleGroundAddr = ReadString(param, "middle_ground_addr");
  // Both server ports, this one and the login port below, fall back to 443, the usual HTTPS port,
  // while an absent proxy port becomes 0.
  info.middleGroundPort = ReadInt(param, "middle_ground_port", 443);
  {
    SecureString code = ReadSecure(param, "middle_ground_auth_code");
    info.middleGroundAuthCode.assign(code.data(), code.size());
  }
  info.middleGroundAuthMode = ReadInt(param, "middle_ground_auth_mode", 1);
  info.middleGroundLang = ReadString(param, "middle_ground_lang", "en");
  // Off unless asked for, unlike need_modify_pwd below, which is on unless the host sends 0.
  info.isMobileSLogin = ReadInt(param, "is_speed_login", 0);
  info.loginAddress = ReadString(param, "kro_addr");
  info.loginPort = ReadInt(param, "kro_port", 443);
  info.localIp = ReadString(param, "local_ip");
  {
    SecureString token = ReadSecure(param, "register_token");
    info.registerToken.assign(token.data(), token.size());
  }
  info.clientVersion = ReadString(param, "client_version");
  info.isNeedModifyPwd = ReadInt(param, "need_modify_pwd", 1);

  // operator[] on a non-const value adds a missing member as null instead of failing, so a login
  // without this block runs through the same reads.
  Json::Value& appId = param["appid_auth_info"];
  AppIdAuthorizeInfo& app = info.appIdAuthInfo;
  app.m_signature = ReadString(appId, "signature");
  app.m_appId = ReadString(appId, "appId");
  app.m_corpId = ReadString(appId, "corpId");
  app.m_userId = ReadString(appId, "userId");
  // Read as 64 bits, because a value above 2147483647 would not fit the int read used for the
  // other numbers.
  app.m_expireTime = ReadInt64(appId, "expireTime", 0);
  app.m_nonce = ReadString(appId, "nonce");
  // Separate from the "clientType" read at the top of "param": neither fills in for the other.
  app.m_clienType = ReadInt(appId, "clientType", 0);
  app.m_userName = ReadString(appId, "userName");
  app.m_userEmail = ReadString(appId, "userEmail");
  app.m_userPhone = ReadString(appId, "userPhone");

  Json::Value& authCode = param["authCodeAuthInfo"];
  info.authCodeAuthInfo.m_authCode = ReadSecure(authCode, "authCode");
  info.authCodeAuthInfo.m_deviceId = ReadString(authCode, "deviceId");
}

void LoginLogicService::Init(Json::Value& request) {
  Json::Value& param = request["param"];
  const std::string logPath = ReadString(param, "log_path");
  const uint32_t logLevel = ReadUInt(param, "log_level", 0);
  LoginLogic& logic = LoginLogic::getInst();
  // Comes before init, so that the path and level are already set when init runs.
  logic.setLogPath(logPath, logLevel, kLogFileSizeKb, kLogFileCount);
  // A second init is refused by the login logic; the host is told 0 all the same.
  logic.init(this);
  MakeRsp(0, request, "init");
}

// The request supplies no argument: the flag passed on is always false, and the request serves
// only for the reply.
void LoginLogicService::EnterForeground(Json::Value& request) {
  LoginLogic::getInst().enterForeground(false);
  SendPlainRsp(request);
}

// Fills both records, then starts the login with a callback that sends the reply. Nothing is
// answered here on success of the call, as the outcome is known only when the callback runs.
void LoginLogicService::LoginAuth(Json::Value& request) {
  Json::Value& param = request["param"];
  AuthorizeInfoEnhance info;
  FillLoginRecord(param, info);
  ProxyInfo proxy;
  FillProxyRecord(param, proxy);
  LoginCompletedCallback* callback = new (std::nothrow) LoginCompletedCallback(request, this);
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "callback is nullptr";
    return;
  }
  // The callback deletes itself when it reports, so it must not be deleted or touched here after
  // this call.
  LoginLogicPrivate::getInst().login(info, proxy, callback);
}

// Follows the pattern of LoginAuth: the reply comes from the callback, which also frees itself.
void LoginLogicService::LoginOut(Json::Value& request) {
  LogoutCompletedCallback* callback = new (std::nothrow) LogoutCompletedCallback(request, this);
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "new callback failed";
    return;
  }
  LoginLogic::getInst().logout(callback);
}

void LoginLogicService::NetworkChange(Json::Value& request) {
  Json::Value& param = request["param"];
  const std::string localIp = ReadString(param, "local_ip");
  // The type of the member decides, not its content: any string, even an empty one, selects the
  // call with a proxy, while a missing, null or numeric "proxy_addr" selects the call without one.
  if (param["proxy_addr"].isString()) {
    ProxyInfo proxy;
    FillProxyRecord(param, proxy);
    LoginLogic::getInst().networkChange(localIp, proxy);
  } else {
    LoginLogic::getInst().networkChange(localIp);
  }
  SendPlainRsp(request);
}

void LoginLogicService::HandlerAccessToken(Json::Value& request) {
  LoginLogic::getInst().handlerAccessToken();
  // Confirms that the request was handled; the reply is built from the request alone and carries
  // no result of the token call. The same holds for the middle-ground token below.
  SendPlainRsp(request);
}

void LoginLogicService::HandlerMiddleGroundToken(Json::Value& request) {
  // Goes through LoginLogicPrivate, as the login itself does, and not through the LoginLogic
  // facade.
  LoginLogicPrivate::getInst().handlerMiddleGroundToken();
  SendPlainRsp(request);
}

void LoginLogicService::SetDomainIpPair(Json::Value& request) {
  Json::Value& param = request["param"];
  // Both strings are passed on as read, with no check here of their form.
  LoginDomainIpPair pair(ReadString(param, "domain"), ReadString(param, "ip"));
  LoginLogic::getInst().setDomainIpPair(pair);
  SendPlainRsp(request);
}

void LoginLogicService::SetKroHttpHeader(Json::Value& request) {
  // Logs the copy made by MaskedRequest; the raw request must not be written in its place.
  LOGIC_LOG_INFO << "SetKroHttpHeader json value:" << MaskedRequest(request).toStyledString();
  KroReqHeader header;
  Json::Value& param = request["param"];
  // Without a "param" the header keeps the record's defaults and is still passed on below, so such
  // a request sets the defaults and is not ignored.
  if (!param.isNull()) {
    header.version = ReadString(param, "version");
    header.appId = ReadString(param, "appId");
    header.osName = ReadString(param, "osName");
    header.deviceModel = ReadString(param, "deviceModel");
  }
  LoginLogic::getInst().setKroHttpHeader(header);
}

// Ignores the request, passes a fixed 0 and queues no reply itself.
void LoginLogicService::RefreshAccessToken(Json::Value& /*request*/) {
  LoginLogic::getInst().refreshAccessToken(0);
}

// The login may finish after the handler has returned and its request is gone, so the callback
// keeps its own value from RequestIdentity and no reference to the request.
LoginCompletedCallback::LoginCompletedCallback(const Json::Value& request, LoginLogicService* service)
    : request_(RequestIdentity(request)), service_(service) {}

LoginCompletedCallback::~LoginCompletedCallback() = default;

void LoginCompletedCallback::onSuccess(const LoginCompletedResult& result) {
  LOGIC_LOG_INFO << "LoginCompletedCallback onSuccess";
  if (service_ != nullptr) {
    service_->SendLoginRsp(request_, 0, &result, std::string());
  }
  // Needs an object made with new and exactly one report, either success or failure. It must stay
  // the last statement, because no member may be used after it.
  delete this;
}

void LoginCompletedCallback::onFailure(int32_t result, std::string message) {
  // The server's message can carry a code for the user (a privacy code): only its
  // length is logged; the reply hands it to the host whole.
  LOGIC_LOG_INFO << "LoginCompletedCallback onFailure: result = " << result << ", message length = " << message.size();
  if (service_ != nullptr) {
    // The null result pointer marks the failed case; onSuccess passes the result's address with an
    // empty message instead.
    service_->SendLoginRsp(request_, result, nullptr, message);
  }
  delete this;
}

LogoutCompletedCallback::LogoutCompletedCallback(const Json::Value& request, LoginLogicService* service)
    : request_(RequestIdentity(request)), service_(service) {}

LogoutCompletedCallback::~LogoutCompletedCallback() = default;

// A logout has no result record to hand on, so the reply is sent with code 0 alone.
void LogoutCompletedCallback::onSuccess(const LoginCompletedResult& /*result*/) {
  LOGIC_LOG_INFO << "LogoutCompletedCallback onSuccess:";
  if (service_ != nullptr) {
    service_->SendLogoutRsp(request_, 0);
  }
  delete this;
}

void LogoutCompletedCallback::onFailure(int32_t result, std::string message) {
  // The server's message can carry a code for the user (a privacy code): only its
  // length is logged; the reply hands it to the host whole.
  LOGIC_LOG_INFO << "LogoutCompletedCallback onFailure: result = " << result << ", message length = " << message.size();
  if (service_ != nullptr) {
    // SendLogoutRsp takes the code but not the message, unlike SendLoginRsp.
    service_->SendLogoutRsp(request_, result);
  }
  delete this;
}

}  // namespace loginlogic
