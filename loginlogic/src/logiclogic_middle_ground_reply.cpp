// The middle-ground login's side of its requests on the main worker: posting a
// request, turning a reply into one result code, storing a successful reply,
// and telling whether a request is still the latest of its kind.
//
// Reply bodies carry tokens and codes: they reach a log line or a telemetry
// record only through LoginMiddleGroundRequest::maskedBody.
#include <json/value.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "loginlogic_log.h"
#include "loginlogic_types.h"
#include "loginlogic_utils.h"
#include "qor_httptrans/qor_http.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

constexpr int32_t kTransportFinalRefusal = 160;
constexpr int32_t kCodeFinalRefusal = 10005;
constexpr int32_t kCodeUnauthorized = 401;
constexpr int32_t kCodeUnauthorizedResult = 10008;
constexpr int32_t kDefaultExpiresIn = 7200;
constexpr int32_t kMinUsualExpiresIn = 30;
constexpr int32_t kMaxUsualExpiresIn = 14400;
constexpr int kFilterToken = 8;
constexpr int kFilterPath = 4;
constexpr int kFilterProxy = 6;
constexpr int kFilterUrl = 14;

const char* const kUnprocessedEvent = "ut_event_sdk_login_middleground_unprocess_err";
const char* const kExpiresInEvent = "ut_event_sdk_middleground_refresh_expires_in";

// Never destroyed: a reply taken by the main worker while the process exits
// still reads it after the statics are gone.
const Json::Value& nullValue() {
  static const Json::Value* const value = new Json::Value();
  return *value;
}

// A member of an object; null for any other value, which has no members.
const Json::Value& member(const Json::Value& root, const char* key) {
  if (!root.isObject()) return nullValue();
  const Json::Value* found = root.find(key, key + std::char_traits<char>::length(key));
  return found != nullptr ? *found : nullValue();
}

bool isInteger(const Json::Value& value) {
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

std::string stringMember(const Json::Value& root, const char* key) {
  const Json::Value& value = member(root, key);
  return value.isString() ? value.asString() : std::string();
}

// The decimal number at the start of the text, 0 when there is none or it is
// out of range (no server code is that large).
int32_t leadingNumber(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  return static_cast<int32_t>(number);
}

// A parsed reply body; it holds the reply's tokens, so its strings are wiped
// when it goes.
struct ParsedReply {
  explicit ParsedReply(const std::string& body) : parsed(LoginMiddleGroundRequest::parseBody(body, root)) {}
  ~ParsedReply() { LoginMiddleGroundRequest::wipeJson(root); }
  ParsedReply(const ParsedReply&) = delete;
  ParsedReply& operator=(const ParsedReply&) = delete;

  Json::Value root;
  const bool parsed;
};

// The length of a string value without copying it (0 for any other value).
size_t stringLength(const Json::Value& value) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.isString() || !value.getString(&begin, &end)) return 0;
  return static_cast<size_t>(end - begin);
}

void recordUnprocessed(const std::string& body) {
  const std::string masked = LoginMiddleGroundRequest::maskedBody(body);
  LoginUtils::utAddUserTrack("1", kUnprocessedEvent, masked.c_str(), "", "");
}

std::string filterGeneral(const std::string& text) {
  return CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_GENERAL);
}

void logRequest(const LoginMiddleGroundDataGroup& group) {
  const LoginMiddleGroundInfo& info = group.info;
  const ProxyInfo& proxy = info.proxyInfo;
  LOGIC_LOG_INFO << "request sno = " << group.sno << ", connectType = " << group.connectType
                 << ", authType = " << info.authType << ", username = "
                 << CommonUtilPrivateManager::FilterWord(info.username, commonutil::FILTER_WORD_TYPE_ACCOUNT)
                 << ", authCode = " << LogStream::FilterWord(group.authCode, kFilterToken)
                 << ", refreshToken[USE] = " << LogStream::FilterWord(group.refreshToken, kFilterToken)
                 << ", tenantid = " << info.tenantid << ", authMode = " << info.middleGroundAuthMode
                 << ", middleGroundAddress = " << info.middleGroundAddress << ", middleGroundPort = "
                 << info.middleGroundPort << ", lang = " << info.middleGroundLang
                 << ", userAgent = " << info.middleGroundUserAgent << ", localIp = "
                 << CommonUtilPrivateManager::FilterWord(info.localIp, commonutil::FILTER_WORD_TYPE_IP)
                 << ", enterForegroundCount = " << info.enterForegroundCount
                 << ", autoReTryWhenLoginTimeout = " << info.autoReTryWhenLoginTimeout
                 << ", m_strProxyServer = " << LogStream::FilterWord(proxy.m_strProxyServer, kFilterProxy)
                 << ", m_iProxyPort = " << proxy.m_iProxyPort << ", m_strProxyAccount = "
                 << CommonUtilPrivateManager::FilterWord(proxy.m_strProxyAccount, commonutil::FILTER_WORD_TYPE_ACCOUNT)
                 << ", m_strProxyAccountPswd.len =" << proxy.m_strProxyAccountPswd.size()
                 << ", isVerify = " << info.isVerify << ", caPath = " << LogStream::FilterWord(info.caPath, kFilterPath);
}

}  // namespace

int LoginMiddleGround::request(const LoginMiddleGroundInfo& info, int32_t connectType, uint32_t sno) {
  LoginMiddleGroundDataGroup group;
  group.info = info;
  group.connectType = connectType;
  group.sno = sno;
  group.middleGround = this;
  if (info.authType == LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE ||
      info.authType == LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX) {
    // A code is good for one login only: once a reply was won with it, the
    // stored refresh token stands in for it.
    bool sameCode = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sameCode = info.middleGroundAuthCode == result_.authCode;
      if (sameCode) group.refreshToken = result_.refresh_token;
    }
    if (!sameCode) group.authCode = info.middleGroundAuthCode;
  }
  logRequest(group);

  std::shared_ptr<LoginMiddleGroundDataGroup> owned(group.Clone());
  if (owned == nullptr) {
    LOGIC_LOG_ERR << "request sno = " << sno << " cannot be copied";
    return 1;
  }
  return MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd(
      [owned]() { return LoginMiddleGroundRequest::requestProc(*owned); });
}

int LoginMiddleGround::parseRequestResult(const HttpRsp& rsp, std::string& message, bool withLog) {
  if (rsp.enCode != 0) {
    if (withLog) {
      LOGIC_LOG_ERR << "1 sno = " << rsp.sno << ", enCode = " << rsp.enCode
                    << ", httpStatusCode = " << rsp.httpStatusCode;
    }
    if (rsp.enCode == QOR_HTTP_ERR_NETWORK) return kMiddleGroundNetworkFailure;
    if (rsp.enCode == kTransportFinalRefusal) return kCodeFinalRefusal;
    return kMiddleGroundRequestFailure;
  }
  if (rsp.httpStatusCode != 200) {
    if (withLog) LOGIC_LOG_ERR << "2 sno = " << rsp.sno << ", httpRsp.statusCode = " << rsp.httpStatusCode;
    return kMiddleGroundRequestFailure;
  }

  const ParsedReply reply(rsp.body);
  const Json::Value& root = reply.root;
  if (!reply.parsed) {
    if (withLog) {
      LOGIC_LOG_ERR << "3 sno = " << rsp.sno << ", httpRsp.body = " << LoginMiddleGroundRequest::maskedBody(rsp.body);
    }
    recordUnprocessed(rsp.body);
    return kMiddleGroundReplyNotUnderstood;
  }

  const size_t cryptTokenLength = stringLength(member(root, "crypt_token"));
  if (cryptTokenLength > 0) {
    if (withLog) LOGIC_LOG_INFO << "result is success crypt_token.len = " << cryptTokenLength;
    return kMiddleGroundReplySuccess;
  }

  if (withLog) {
    LOGIC_LOG_ERR << "4 sno = " << rsp.sno << ", httpRsp.body = " << LoginMiddleGroundRequest::maskedBody(rsp.body);
  }
  const Json::Value& code = member(root, "code");
  if (isInteger(code) && code.asInt() == kCodeUnauthorized) return kCodeUnauthorizedResult;

  message = stringMember(root, "errorMessage");
  const Json::Value& errorCode = member(root, "errorCode");
  const int32_t serverCode = leadingNumber(errorCode.isString() ? errorCode.asString() : std::string("0"));
  const auto& codes = ServerCodeErrorMap();
  const auto mapped = codes.find(serverCode);
  if (mapped != codes.end()) return mapped->second;

  recordUnprocessed(rsp.body);
  return kMiddleGroundReplyNotUnderstood;
}

int LoginMiddleGround::loginOrRefreshtokenSuccessProc(void* data) {
  const auto* rsp = static_cast<const HttpRsp*>(data);
  if (rsp == nullptr) return 1;
  const ParsedReply reply(rsp->body);
  const Json::Value& root = reply.root;
  if (!reply.parsed || !root.isObject()) {
    LOGIC_LOG_ERR << "success reply of sno = " << rsp->sno << " is no JSON object, nothing stored";
    return 0;
  }

  // Every field is overwritten: a member missing from a refresh reply clears it.
  MiddleGroundLoginResult fresh;
  fresh.uid = stringMember(root, "uid");
  fresh.desktopMaa = stringMember(root, "desktopMaa");
  fresh.druvelUrl = stringMember(root, "druvelUrl");
  fresh.crypt_token = stringMember(root, "crypt_token");
  fresh.meetingurl = stringMember(root, "meetingurl");
  const Json::Value& expiresIn = member(root, "expires_in");
  fresh.expires_in = isInteger(expiresIn) ? expiresIn.asInt() : kDefaultExpiresIn;
  const Json::Value& tavrol = member(root, "tavrol");
  // The stream writer keeps a key whole: the old styled writer cut it at a zero
  // byte, so two keys of a reply could come out as one.
  fresh.tavrol = tavrol.isNull() ? std::string() : tavrol.toStyledString();
  fresh.ssoLoginUrl = stringMember(root, "ssoLoginUrl");
  fresh.tenantAdminPortal = stringMember(root, "tenantAdminPortal");
  fresh.phoneNumber = stringMember(root, "phoneNumber");
  fresh.refresh_token = stringMember(root, "refresh_token");
  const Json::Value& refreshExpiresIn = member(root, "refresh_expires_in");
  fresh.refresh_expires_in = isInteger(refreshExpiresIn) ? refreshExpiresIn.asInt() : 0;
  fresh.authCode = rsp->authCode;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty code means the reply came from a refresh: the code that won the
    // login stays the one not to send again.
    if (fresh.authCode.empty()) fresh.authCode = result_.authCode;
    result_ = fresh;
  }

  if (fresh.expires_in < kMinUsualExpiresIn || fresh.expires_in > kMaxUsualExpiresIn) {
    const std::string text = std::to_string(fresh.expires_in);
    LoginUtils::utAddUserTrack("1", kExpiresInEvent, text.c_str(), "", "");
  }

  LOGIC_LOG_INFO << "sno = " << rsp->sno << ", connectType = " << rsp->connectType
                 << ", uuid = " << filterGeneral(fresh.uid)
                 << ", crypt_token = " << LogStream::FilterWord(fresh.crypt_token, kFilterToken)
                 << ", expires_in = " << fresh.expires_in
                 << ", refreshToken[GET] = " << LogStream::FilterWord(fresh.refresh_token, kFilterToken)
                 << ", refreshTokenExpiresIn = " << fresh.refresh_expires_in
                 << ", meetingurl = " << LogStream::FilterWord(fresh.meetingurl, kFilterUrl)
                 << ", maaUri = " << LogStream::FilterWord(fresh.desktopMaa, kFilterUrl)
                 << ", druvelAddress = " << LogStream::FilterWord(fresh.druvelUrl, kFilterUrl)
                 << ", ssoLoginUrl = " << LogStream::FilterWord(fresh.ssoLoginUrl, kFilterUrl)
                 << ", tenantAdminPortal = " << LogStream::FilterWord(fresh.tenantAdminPortal, kFilterUrl)
                 << ", phoneNumber = "
                 << CommonUtilPrivateManager::FilterWord(fresh.phoneNumber, commonutil::FILTER_WORD_TYPE_ACCOUNT);
  return 0;
}

bool LoginMiddleGround::checkIsLastSno(int32_t connectType, uint32_t sno) const {
  switch (connectType) {
    case MIDDLEGROUND_CONNECT_LOGIN:
      return sno == lastLoginSno_.load();
    case MIDDLEGROUND_CONNECT_REFRESH_TOKEN:
      return sno == lastRefreshtokenSno_.load();
    case MIDDLEGROUND_CONNECT_RECONNECT:
      return sno == lastReconnectSno_.load();
    default:
      return false;
  }
}

}  // namespace loginlogic
