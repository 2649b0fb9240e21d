// The JSON message service: the one object behind the six exported functions.
// It parses each request, selects the handler by "cmd" and answers through the
// builders of LoginLogicQorService; as the login logic's general callback it
// also turns every callback into a notification (loginLogicNotify).
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "LoginLogicNotify.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_login_records.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

class LoginLogicService : public loginLogicNotify {
 public:
  LoginLogicService();
  ~LoginLogicService() override;

  void ProcessMsg(const char* text) override;
  char* ProcessJsonMsg(Json::Value& request) override;

  void SendLoginRsp(Json::Value& request, int result, const LoginCompletedResult* completed, std::string message);
  void SendLogoutRsp(Json::Value& request, int result);

  // --- Command handlers, selected by "cmd" ---------------------------------------
  void Init(Json::Value& request);                 // 1
  void EnterForeground(Json::Value& request);      // 2
  void LoginAuth(Json::Value& request);            // 3
  void LoginOut(Json::Value& request);             // 4
  void NetworkChange(Json::Value& request);        // 5
  void HandlerAccessToken(Json::Value& request);   // 6
  void HandlerMiddleGroundToken(Json::Value& request);  // 7
  void SetDomainIpPair(Json::Value& request);      // 8
  void RequestMiddleGround(Json::Value& request);  // 9
  void DownloadFromMiddleGround(Json::Value& request);  // 10
  void QueryRs(Json::Value& request);              // 11
  void SetRsRequestInfo(Json::Value& request);     // 12
  void FeedBackLog(Json::Value& request);          // 13
  void RegisterSetServerInfo(Json::Value& request);      // 14
  void RegisterRequestVerifyCode(Json::Value& request);  // 15
  void RequestSlider(Json::Value& request);        // 16
  void CheckSlider(Json::Value& request);          // 17
  void MemberPreVerify(Json::Value& request);      // 18
  void UserRegister(Json::Value& request);         // 19
  void ResetPassWord(Json::Value& request);        // 20
  void SendVerifyCode(Json::Value& request);       // 21
  void CheckVerifyCode(Json::Value& request);      // 22
  void RegisterCorp(Json::Value& request);         // 23
  void CancelCorp(Json::Value& request);           // 24
  void SetKroHttpHeader(Json::Value& request);     // 25
  void RefreshAccessToken(Json::Value& request);   // 26
  void RequestPairCode(Json::Value& request);      // in no table entry

  // One-shot thread procedures of commands 9 to 11: each parses its own copy of
  // the request, does the exchange and queues the reply; 0 when a reply was
  // queued, 1 when it gave up without one.
  static int RequestMiddleGroundProc(const SecureString& text, LoginLogicService* service);
  static int DownloadFromMiddleGroundProc(const SecureString& text, LoginLogicService* service);
  static int QueryRsProc(const SecureString& text, LoginLogicService* service);

  // The download callbacks that command 10 installs, and the release of what
  // they parked before the reply with the handle was queued
  // (LoginLogicService_download.cpp).
  static void DownloadProgressInOrder(uint32_t handle, uint64_t total, uint64_t received);
  static int DownloadResultInOrder(uint32_t handle, int result, HttpDownloadResponse* response);
  static void ReleaseParkedDownloadNotices(uint32_t handle);

 private:
  // Serialises the request and hands it to a one-shot thread; a thread that
  // cannot start is answered at once with the error reply.
  void StartOneShot(Json::Value& request, int (*procedure)(const SecureString&, LoginLogicService*),
                    bool logRequest);
  // The error reply of a one-shot request; its echo masks the body as well.
  void SendOneShotErrorRsp(const std::exception& error, Json::Value& request);
  // Parses the copy and runs `body` on it, turning anything it throws into
  // the error reply.
  static int RunOneShot(const SecureString& text, LoginLogicService* service,
                        int (*body)(Json::Value& request, LoginLogicService* service));
  static void DeliverOrParkDownloadNotice(uint32_t handle, int code, Json::Value param);

  // Steps shared by ProcessMsg and ProcessJsonMsg: true when a handler ran.
  bool Dispatch(Json::Value& request);
  // The plain reply: the request's "description", "rsp" and "sno", no result.
  void SendPlainRsp(Json::Value& request);
};

// One entry of the command table; the dispatch indexes the table by id.
struct ServiceCmdEntry {
  uint32_t id;
  uint32_t reserved;
  void (LoginLogicService::*handler)(Json::Value& request);
};
constexpr uint32_t kServiceCmdCount = 28;
extern const ServiceCmdEntry ServiceCmdTable[kServiceCmdCount];

// One-shot completion of a JSON login or logout: answers the request once and
// deletes itself. Only the request's "description", "cmd" and "sno" are kept:
// the reply needs nothing else, and the credentials of the request stay out of
// an object that may wait for a long time.
class LoginCompletedCallback : public CompletedCallback {
 public:
  LoginCompletedCallback(const Json::Value& request, LoginLogicService* service);
  ~LoginCompletedCallback() override;
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;

 private:
  Json::Value request_;
  LoginLogicService* service_;
};

class LogoutCompletedCallback : public CompletedCallback {
 public:
  LogoutCompletedCallback(const Json::Value& request, LoginLogicService* service);
  ~LogoutCompletedCallback() override;
  void onSuccess(const LoginCompletedResult& result) override;
  void onFailure(int32_t result, std::string message) override;

 private:
  Json::Value request_;
  LoginLogicService* service_;
};

// The login and proxy records of a login request's "param" (command 3; the
// proxy members also of command 5). Throws when a part that should be an
// object is something else.
void FillLoginRecord(Json::Value& param, AuthorizeInfoEnhance& info);
void FillProxyRecord(Json::Value& param, ProxyInfo& proxy);

// The identifying members of a request ("description", "cmd", "sno"), as far as present.
Json::Value RequestIdentity(const Json::Value& request);

// Module state of the service (all zero at load).
extern std::atomic<LoginLogicService*> g_pstService;

namespace service_testing {
// While set, creating the service object fails as an exhausted allocator would.
void FailServiceAllocation(bool fail);
}  // namespace service_testing

}  // namespace loginlogic
