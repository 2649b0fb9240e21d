// The conference bridge object: registration of the callback, the callback
// itself and the dispatch of its posted events, the queries the login manager
// asks, and the hand-over of the SIP login parameters.
#include "loginlogic_callconf.h"

#include <map>
#include <new>
#include <string>

#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "zelsdk_login.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

CallConfManager& CallConfManager::getInst() {
  // Never destroyed: the conference module may call back while statics go.
  static CallConfManager* instance = new CallConfManager;
  return *instance;
}

int CallConfManager::initAndSetCallback() {
  LOGIC_LOG_INFO << "[callconf] start!";
  const int result = SdkPrivateCallConfManager::InitAndSetSipCallback(&CallConfManager::callConfCallBack);
  LOGIC_LOG_INFO << "[callconf] ret = " << result;
  return result;
}

namespace {

// The three events acted on at once, on the conference module's thread.
constexpr unsigned int kEventLogoutRequest = 4;
constexpr unsigned int kEventUploadKeyLog = 14;
constexpr unsigned int kEventIsInConf = 34;

// The conference side asks for a logout: the guest's logout is reported back
// to it as an anonymous login state by the callback.
void logoutAtOnce() {
  LOGIC_LOG_INFO << "input from conf. anonymous logout";
  AnonymousLogoutCallback* callback = new (std::nothrow) AnonymousLogoutCallback;
  if (callback == nullptr) {
    LOGIC_LOG_ERR << "new callback failed";
  }
  LoginLogic::getInst().logout(callback);
}

// The key-log record is read where the conference module handed it, so it is
// taken only when the whole record lies inside what was sent; the upload gets
// a copy of its own, never the sender's buffer.
void uploadKeyLogAtOnce(const void* payload, int payloadLen) {
  LOGIC_LOG_INFO << "input from callconf. end conf and upload keylog";
  const ConfPayloadReader reader(payload, payloadLen);
  const unsigned char* record = reader.bytesAt(0, sizeof(tagZelUploadKeyLogInfo));
  if (record == nullptr) {
    LOGIC_LOG_WARN << "[callconf] event " << kEventUploadKeyLog << " key-log record refused, payload length "
                   << payloadLen << (payload == nullptr ? " (null)" : "");
    return;
  }
  tagZelUploadKeyLogInfo info;
  memcpy_s(&info, sizeof(info), record, sizeof(info));
  LoginLogic::getInst().uploadKeyLog(&info);
}

}  // namespace

void CallConfManager::callConfCallBack(unsigned int msgId, int p1, int p2, void* payload, int payloadLen) {
  switch (msgId) {
    case kEventLogoutRequest:
      LOGIC_LOG_INFO << "[callconf] msgID = " << msgId;
      logoutAtOnce();
      return;
    case kEventUploadKeyLog:
      LOGIC_LOG_INFO << "[callconf] msgID = " << msgId;
      uploadKeyLogAtOnce(payload, payloadLen);
      return;
    case kEventIsInConf:
      LOGIC_LOG_INFO << "[callconf] msgID = " << msgId;
      LOGIC_LOG_INFO << "input from callconf. is in conf = " << p1;
      LoginLogic::getInst().setIsInConf(p1);
      return;
    default:
      break;
  }
  // An event without a handler is only logged, here.
  const std::map<unsigned int, ConfEventHandler>& table = confEventTable();
  if (table.find(msgId) == table.end()) {
    LOGIC_LOG_INFO << "[callconf] msgID = " << msgId;
    return;
  }
  // The payload is the conference module's and may change once we return:
  // the message takes its own copy here, on the conference thread.
  BuffMessageObject* message = new (std::nothrow)
      BuffMessageObject(static_cast<uint32_t>(p1), static_cast<uint32_t>(p2), payload, payloadLen, msgId);
  if (message == nullptr) {
    LOGIC_LOG_ERR << "[callconf] event " << msgId << " dropped: no memory for its message";
    return;
  }
  CallConfManager* bridge = &getInst();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([message, bridge]() { return callConfNotifyProc(message, bridge); });
}

int CallConfManager::callConfNotifyProc(BuffMessageObject* message, CallConfManager* bridge) {
  if (message == nullptr || bridge == nullptr) {
    LOGIC_LOG_ERR << "[callconf] failed, ptr is empty!";
    delete message;
    return 1;
  }
  // The event's line is written here rather than on the conference thread:
  // that thread is the conference module's, and a log line costs it more than
  // copying and posting the event. The worker takes events in their order.
  LOGIC_LOG_INFO << "[callconf] msgID = " << message->type;
  const std::map<unsigned int, ConfEventHandler>& table = confEventTable();
  const auto entry = table.find(message->type);
  if (entry != table.end()) {
    entry->second(bridge, message);
  }
  delete message;
  return 0;
}

void CallConfManager::sipStatusChangeProc(int status) {
  LOGIC_LOG_INFO << "[sip] in";
  setSipStatus(status);
  LoginManager::getInst().onSipStatusChange();
}

void CallConfManager::setSipStatus(int status) {
  LOGIC_LOG_INFO << "[callconf][sip] doRunStateMachine sipStatusChange from " << sipStatus_.load()
                 << " >>>>to>>>> " << status;
  sipStatus_.store(status);
}

int CallConfManager::configAndRegisterSip(tagZelLoginParam& param) {
  LOGIC_LOG_INFO << "[callconf] [sip] start!";
  param.sip_reginfo.sno = ++sipSno_;
  infoLogLoginParam(param);
  const int result = SdkPrivateCallConfManager::ConfigAndRegisterSip(param);
  LOGIC_LOG_INFO << "[callconf] [sip] ret = " << result;
  return result;
}

bool CallConfManager::isInConf() {
  const int inConf = SdkPrivateCallConfManager::IsInConf();
  LOGIC_LOG_INFO << "[callconf] [site detect] isInConf = " << inConf;
  return inConf != 0;
}

std::string CallConfManager::getSipAccount() {
  const std::shared_ptr<LoginResultInfo> result = LoginKRO::getInst().getLoginResultInfo();
  return result ? result->sipAccount : std::string();
}

}  // namespace loginlogic
