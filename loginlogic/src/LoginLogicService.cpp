/*
 * Routes JSON requests to command handlers through a table indexed by id. ProcessMsg parses a text
 * and drops what it cannot dispatch, while ProcessJsonMsg takes a parsed request and hands back
 * the reply text popped from syncQueue. Both go through Dispatch, which turns a handler's
 * std::exception into an error reply. The Send functions build replies on the echoed request
 * members and leave the choice of queue to QueueReply.
 */
#include "LoginLogicService.h"

#include <cstring>
#include <exception>

#include "loginlogic_login_records.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// Bit 16 and bits 18 to 31 of "cmd" are ignored; bit 17 stays in the id, so a
// value with it set never reaches the table.
constexpr uint32_t kCmdMask = 0x2FFFF;
constexpr uint32_t kFirstCmd = 1;
constexpr uint32_t kLastCmd = 26;

}  // namespace

// Dispatch indexes by position and does not compare the id field, so each entry must sit at its
// own id. The null handlers at 0 and 27 are kept out of reach by kFirstCmd and kLastCmd.
const ServiceCmdEntry ServiceCmdTable[kServiceCmdCount] = {
    {0, 0, nullptr},
    {1, 0, &LoginLogicService::Init},
    {2, 0, &LoginLogicService::EnterForeground},
    {3, 0, &LoginLogicService::LoginAuth},
    {4, 0, &LoginLogicService::LoginOut},
    {5, 0, &LoginLogicService::NetworkChange},
    {6, 0, &LoginLogicService::HandlerAccessToken},
    {7, 0, &LoginLogicService::HandlerMiddleGroundToken},
    {8, 0, &LoginLogicService::SetDomainIpPair},
    {9, 0, &LoginLogicService::RequestMiddleGround},
    {10, 0, &LoginLogicService::DownloadFromMiddleGround},
    {11, 0, &LoginLogicService::QueryRs},
    {12, 0, &LoginLogicService::SetRsRequestInfo},
    {13, 0, &LoginLogicService::FeedBackLog},
    {14, 0, &LoginLogicService::RegisterSetServerInfo},
    {15, 0, &LoginLogicService::RegisterRequestVerifyCode},
    {16, 0, &LoginLogicService::RequestSlider},
    {17, 0, &LoginLogicService::CheckSlider},
    {18, 0, &LoginLogicService::MemberPreVerify},
    {19, 0, &LoginLogicService::UserRegister},
    {20, 0, &LoginLogicService::ResetPassWord},
    {21, 0, &LoginLogicService::SendVerifyCode},
    {22, 0, &LoginLogicService::CheckVerifyCode},
    {23, 0, &LoginLogicService::RegisterCorp},
    {24, 0, &LoginLogicService::CancelCorp},
    {25, 0, &LoginLogicService::SetKroHttpHeader},
    {26, 0, &LoginLogicService::RefreshAccessToken},
    {27, 0, nullptr},
};

LoginLogicService::LoginLogicService() { g_pstNotifyTarget.store(this); }

LoginLogicService::~LoginLogicService() {
  // Clears the target only while it still points here, so a service constructed later keeps
  // receiving notifications. The exchange overwrites its expected value on failure, hence the
  // local variable.
  loginLogicNotify* self = this;
  g_pstNotifyTarget.compare_exchange_strong(self, nullptr);
}

bool LoginLogicService::Dispatch(Json::Value& request) {
  if (!request.isObject()) {
    return false;
  }
  Json::Value& cmd = request["cmd"];
  if (!cmd.isUInt()) {
    return false;
  }
  // 0x10003 becomes 3 and runs LoginAuth, while 0x20003 keeps bit 17 and is refused. The reply's
  // "rsp" still echoes the unmasked number.
  const uint32_t id = cmd.asUInt() & kCmdMask;
  if (id < kFirstCmd || id > kLastCmd) {
    return false;
  }
  try {
    (this->*ServiceCmdTable[id].handler)(request);
  } catch (const std::exception& error) {
    MakeParamErrorRsp(error, request);
  }
  // True means a handler was entered, even if it threw.
  return true;
}

void LoginLogicService::ProcessMsg(const char* text) {
  Json::Value request;
  if (text == nullptr) {
    return;
  }
  SecureString copy(text, std::strlen(text));
  const bool parsed = commonutil::PublicUtil::SafeParseJson(copy, request);
  SecureWipe(copy);
  if (parsed) {
    Dispatch(request);
  }
  // Also runs when parsing or dispatch failed, as the request may hold credentials by then.
  WipeSecrets(request);
}

char* LoginLogicService::ProcessJsonMsg(Json::Value& request) {
  // Must precede Dispatch, because QueueReply reads the flag when a handler answers. It is not
  // reset here, so later replies to ProcessMsg requests go to syncQueue too.
  syncFlag.store(true);
  if (!Dispatch(request)) {
    return nullptr;
  }
  char* text = nullptr;
  if (!syncQueue.PopSendMsg(&text)) {
    return nullptr;
  }
  return text;
}

void LoginLogicService::SendPlainRsp(Json::Value& request) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, nullptr);
  QueueReply(reply);
}

void LoginLogicService::SendLoginRsp(Json::Value& request, int result, const LoginCompletedResult* completed,
                                     std::string message) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, nullptr);
  reply["result"] = result;
  // Built in place: the reply holds the only copy of the token, wiped once queued.
  Json::Value& param = reply["param"];
  param = Json::Value(Json::objectValue);
  // A result of 0 without a record still takes the message branch.
  if (result == 0 && completed != nullptr) {
    param["uuid"] = completed->uuid;
    param["has_im"] = static_cast<int>(completed->hasIm);
    param["kro_token"] = completed->kroToken;
  } else {
    param["message"] = message;
  }
  QueueReply(reply);
  // Reaches the token because "kro_token" is a listed secret key; QueueReply wipes only its own
  // text.
  WipeSecrets(reply);
}

void LoginLogicService::SendLogoutRsp(Json::Value& request, int result) { MakeRsp(result, request, nullptr); }

Json::Value RequestIdentity(const Json::Value& request) {
  Json::Value identity(Json::objectValue);
  if (!request.isObject()) {
    return identity;
  }
  for (const char* key : {"description", "cmd", "sno"}) {
    // Unlike operator[] on a mutable value, find adds no null member for an absent key.
    if (const Json::Value* member = request.find(key, key + std::strlen(key))) {
      identity[key] = *member;
    }
  }
  return identity;
}

}  // namespace loginlogic
