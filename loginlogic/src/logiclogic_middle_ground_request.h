// The request and reply side of the middle-ground login: the objects that carry
// one request to the middle-ground worker and its reply back, the building and
// sending of a request over the resolved addresses, the device-identity list
// every request carries, the logout request, and the fixed map from the
// server's error codes to the module's result codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <json/value.h>

#include "logiclogic_middle_ground.h"
#include "loginlogic_message.h"
#include "qor_httptrans/records.h"

namespace loginlogic {

// One request on its way to the middle-ground worker.
class LoginMiddleGroundDataGroup : public MessageObject {
 public:
  LoginMiddleGroundDataGroup() = default;
  LoginMiddleGroundDataGroup(const LoginMiddleGroundDataGroup& other) = default;
  LoginMiddleGroundDataGroup& operator=(const LoginMiddleGroundDataGroup& other);
  // Wipes the auth code and the refresh token.
  ~LoginMiddleGroundDataGroup() override;
  LoginMiddleGroundDataGroup* Clone() const override;

  LoginMiddleGroundInfo info;
  int32_t connectType = MIDDLEGROUND_CONNECT_LOGIN;
  uint32_t sno = 0;
  // Only to ask whether the request has gone stale; null: never stale.
  const LoginMiddleGround* middleGround = nullptr;
  std::string authCode;      // secret
  std::string refreshToken;  // secret
};

// One reply on its way back to the main worker.
class HttpRsp : public MessageObject {
 public:
  HttpRsp() = default;
  HttpRsp(const HttpRsp& other) = default;
  HttpRsp& operator=(const HttpRsp& other);
  // Wipes the body (it carries tokens) and the auth code.
  ~HttpRsp() override;
  HttpRsp* Clone() const override;

  int32_t sno = 0;
  int32_t enCode = 0;          // 0: a reply arrived; else the transport's code
  int32_t httpStatusCode = 0;  // 0 without a reply
  std::string body;
  std::string authCode;
  int32_t connectType = MIDDLEGROUND_CONNECT_LOGIN;
};

class LoginMiddleGroundRequest {
 public:
  // Middle-ground worker: sends one request and posts its reply to the main
  // worker. Returns 0.
  static int requestProc(LoginMiddleGroundDataGroup& group);
  // Sets the body's "deviceInfo": one "MAC" element per adapter, "CPUID", and
  // "GUID" when the machine has one. Returns 0.
  static int getDeviceInfo(Json::Value& body);
  // The fail-over check of requestProc: stops on a stale request (without
  // success) and on a 200 (remembering the address).
  static bool checkNeedStop(int32_t result, HttpSynSendParam* param, bool* remember, void* userData);
  // Middle-ground worker: the logout request; its reply is only logged.
  static int logoutProc(LoginMiddleGroundInfo& info, MiddleGroundLoginResult& result);

  // The sending part of requestProc: builds the request, sends it over the
  // resolved addresses and returns the reply without posting it, so that it can
  // be driven without the workers.
  static HttpRsp sendRequest(LoginMiddleGroundDataGroup& group);
  // A reply body fit for a log line or a telemetry record: a JSON body with the
  // values of credential keys ("crypt_token", "refresh_token", "code",
  // "password", any key holding "token") replaced by "***", compact; any other
  // body only as its length.
  static std::string maskedBody(const std::string& body);
  // Parses a reply body through the utility module's parser; the temporary
  // copy it needs is wiped. The tree holds the reply's tokens: its taker wipes
  // it with wipeJson when done.
  static bool parseBody(const std::string& body, Json::Value& out);
  // Zeroes the bytes of every string value in the tree (the values keep their
  // lengths), so that the tokens of a parsed reply do not outlive their use in
  // freed memory.
  static void wipeJson(Json::Value& value) noexcept;
};

// Server "errorCode" -> module result code; built before any other code runs.
const std::map<int32_t, int32_t>& ServerCodeErrorMap();

}  // namespace loginlogic
