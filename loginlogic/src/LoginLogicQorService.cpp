#include "LoginLogicQorService.h"

#include <string>

#include "zel_utils/secure_string.h"

namespace {

void QueueStyled(loginlogic::ServiceMsgQueue& queue, const Json::Value& value) {
  std::string text = value.toStyledString();
  queue.PushSendMsg(text.data(), static_cast<uint32_t>(text.size()));
  SecureWipe(text);
}

}  // namespace

LoginLogicQorService::LoginLogicQorService() = default;

LoginLogicQorService::~LoginLogicQorService() = default;

void LoginLogicQorService::QueueReply(const Json::Value& value) {
  QueueStyled(syncFlag.load() ? syncQueue : asyncQueue, value);
}

void LoginLogicQorService::QueueNotify(const Json::Value& value) { QueueStyled(asyncQueue, value); }

void LoginLogicQorService::EchoRequest(Json::Value& reply, Json::Value& request, const char* defaultDescription) {
  Json::Value& description = request["description"];
  if (description.isString()) {
    reply["description"] = description;
  } else if (defaultDescription != nullptr) {
    reply["description"] = defaultDescription;
  }
  Json::Value& cmd = request["cmd"];
  if (cmd.isUInt()) {
    reply["rsp"] = cmd.asUInt();
  }
  Json::Value& sno = request["sno"];
  if (sno.isUInt()) {
    reply["sno"] = sno.asUInt();
  }
}

void LoginLogicQorService::MakeRspWithParam(int result, const Json::Value& param, Json::Value& request,
                                            const char* defaultDescription) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, defaultDescription);
  reply["result"] = result;
  reply["param"] = param;
  QueueReply(reply);
}

void LoginLogicQorService::MakeRsp(int result, Json::Value& request, const char* defaultDescription) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, defaultDescription);
  reply["result"] = result;
  QueueReply(reply);
}

void LoginLogicQorService::MakeParamErrorRsp(const std::exception& error, Json::Value& request) {
  const char* reason = error.what();
  if (reason == nullptr) {
    return;
  }
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, nullptr);
  reply["result"] = 1;
  reply["reason"] = std::string("some param is not correct! ") + reason;
  // The host sees what it sent, but never a credential it sent.
  reply["src_req"] = MaskedRequest(request);
  QueueReply(reply);
}

void LoginLogicQorService::PushSendMsg(const char* text, uint32_t length) {
  (syncFlag.load() ? syncQueue : asyncQueue).PushSendMsg(text, length);
}

void LoginLogicQorService::PushRecvMsg(char* text, uint32_t length) {
  asyncQueue.PushRecvMsg(text, length);
  // Once more, so that the caller's bytes are gone whatever the queue did with
  // a text it could copy; a refused length leaves them alone.
  if (text != nullptr && length != 0 && length <= loginlogic::ServiceMsgQueue::kMaxTextLength) {
    memset_s(text, length, 0, length);
  }
}

bool LoginLogicQorService::PopSendMsg(char** out) { return asyncQueue.PopSendMsg(out); }
