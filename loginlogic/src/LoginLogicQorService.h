// Base of the JSON message service: the two queue pairs and the builders that
// turn a result into the reply text the host receives.
//
// Every reply echoes the request's "description", "cmd" (as "rsp") and "sno"
// when they have the right type. Replies go to the async queue, or to the sync
// queue once ProcessJsonMsg has been used; notifications always go async.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "LoginLogicServiceMsgQueue.h"

class LoginLogicQorService {
 public:
  LoginLogicQorService();
  virtual ~LoginLogicQorService();
  LoginLogicQorService(const LoginLogicQorService&) = delete;
  LoginLogicQorService& operator=(const LoginLogicQorService&) = delete;

  virtual void ProcessMsg(const char* text) = 0;
  virtual char* ProcessJsonMsg(Json::Value& request) = 0;
  virtual int adjustNotifyCode(int code) = 0;

  void MakeRspWithParam(int result, const Json::Value& param, Json::Value& request, const char* defaultDescription);
  void MakeRsp(int result, Json::Value& request, const char* defaultDescription);
  void MakeParamErrorRsp(const std::exception& error, Json::Value& request);
  void PushSendMsg(const char* text, uint32_t length);

  // The styled text of a reply or notification, as the host receives it.
  static std::string StyledText(const Json::Value& value);

  // Queues a received text and wipes the caller's bytes.
  void PushRecvMsg(char* text, uint32_t length);
  bool PopSendMsg(char** out);

  loginlogic::ServiceMsgQueue& AsyncQueue() { return asyncQueue; }
  loginlogic::ServiceMsgQueue& SyncQueue() { return syncQueue; }

  // A copy of `request` in which every credential is replaced by "***", at any
  // depth, and every value under "header" as well: what may leave the module in
  // an error reply or a log line. The copy's replaced characters are wiped
  // before their storage is released.
  static Json::Value MaskedRequest(const Json::Value& request);
  // Overwrites, in place, the characters of every credential string of
  // `request` before the value is released.
  static void WipeSecrets(Json::Value& request);

 protected:
  // Styled text of `value` on the reply queue (sync or async); the text is
  // wiped after queueing.
  void QueueReply(const Json::Value& value);
  // The same on the async queue, whatever syncFlag says.
  void QueueNotify(const Json::Value& value);
  // "description" (with the fallback when given), "rsp" and "sno" of the request.
  static void EchoRequest(Json::Value& reply, Json::Value& request, const char* defaultDescription);

  std::atomic<bool> syncFlag{false};
  loginlogic::ServiceMsgQueue asyncQueue;
  loginlogic::ServiceMsgQueue syncQueue;
};
