// Conference events that change what the login holds or asks for: the proxy
// and SIP addresses in use, the user's name, templates, regions and their
// control results, corporate settings and pushes, pairing, detection and the
// media's separate log.
#include <cstdint>
#include <memory>
#include <string>

#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace conf_events {

namespace {

using commonutil::CommonUtilPrivateManager;

// Event 6: the HTTP proxy address in use, then the real SIP address.
constexpr size_t kRealSipAddrOffset = 774;
// One byte past the SIP address offset: the address has no fixed width, so a record needs at least
// its first byte. A record of 774 bytes holds only the proxy address and counts as none.
constexpr size_t kHttpProxyUrlLength = 775;
// Event 16: corpId (64), regionName (128), the conference mode.
constexpr size_t kTemplateCorpIdWidth = 64;
// The region name starts where the corpId's 64 bytes end and runs to 64 + 128 = 192, the offset of
// the mode; changing one width shifts everything behind it.
constexpr size_t kTemplateRegionOffset = 64, kTemplateRegionWidth = 128;
constexpr size_t kTemplateModeOffset = 192;
// The mode is a four-byte word at 192, so 196 is the shortest record from which it can be read
// whole.
constexpr size_t kSwitchTemplateLength = 196;
// Event 25: five pairs {present flag, value}.
constexpr size_t kCorpRealTimeChangeLength = 40;
// Events 40 and 51: three texts; a shorter record is relayed without them.
constexpr size_t kRegionTextOneWidth = 32;
constexpr size_t kRegionTextTwoOffset = 32, kRegionTextTwoWidth = 256;
constexpr size_t kRegionTextThreeOffset = 288;
// The third text starts at 32 + 256 = 288 and has no width of its own, so one more byte is the
// least that lets it be read.
constexpr size_t kRegionControlLength = 289;
// Texts with no fixed width: at least one byte.
constexpr size_t kTextLength = 1;

// Region-control results, the extended ones too.
RegionControlInfo regionControlFrom(const BuffMessageObject& message) {
  RegionControlInfo info;
  // Set before the result is looked at, so a failed answer or one without texts still tells its
  // receiver which type it belongs to.
  info.nonceInfo.type = static_cast<int32_t>(message.p2);
  LOGIC_LOG_INFO << "noceType: " << static_cast<int32_t>(message.p2) << ", result:" << message.p1;
  const ConfPayloadReader payload = payloadOf(message, kRegionControlLength);
  // All three texts are filled or none: a successful answer of 288 bytes leaves even the first two
  // at their defaults, and a non-zero result does so whatever the length.
  if (message.p1 == 0 && payload.present()) {
    info.offlineInfo.text1 = payload.textAt(0, kRegionTextOneWidth);
    info.offlineInfo.text2 = payload.textAt(kRegionTextTwoOffset, kRegionTextTwoWidth);
    info.offlineInfo.text3 = payload.textAt(kRegionTextThreeOffset);
  }
  return info;
}

}  // namespace

// Treats the two addresses differently: the SIP address is stored from each accepted record, while
// the proxy address is stored and announced only when it is non-empty and new.
void callConfNotifyProcNotifyHttpProxyUrl(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kHttpProxyUrlLength);
  if (!payload.present()) {
    return;
  }
  // The width stops an unterminated proxy address from running on into the SIP address behind it.
  const std::string url = payload.textAt(0, kRealSipAddrOffset);
  const std::string realSipAddr = payload.textAt(kRealSipAddrOffset);
  LoginKRO& kro = LoginKRO::getInst();
  kro.setRealSipAddr(realSipAddr);
  LOGIC_LOG_INFO << "[callconf] CONFLOGIC_E_EVENT_NOTIFY_HTTPPROXYURL, httpProxyUrl = "
                 << CommonUtilPrivateManager::FilterWord(url, commonutil::FILTER_WORD_TYPE_GENERAL)
                 << " , realSipAddr = " << CommonUtilPrivateManager::FilterWord(realSipAddr, commonutil::FILTER_WORD_TYPE_IP);
  // A repeated event with the same address ends here, so the proxy change is not run again for
  // nothing.
  if (!url.empty() && url != kro.getRealHttpProxyUrl()) {
    // Stored ahead of the change call, so whatever reads the address during that call gets the new
    // one.
    kro.setRealHttpProxyUrl(url);
    LoginManager::getInst().onCurrentProxyChange();
  }
}

void callConfNotifyProcUserNameChanged(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  // An empty payload leaves the name as it is; a single byte is enough to pass.
  const ConfPayloadReader payload = payloadOf(*message, kTextLength);
  if (!payload.present()) {
    return;
  }
  // The name may come without its terminator: it ends at the payload's end.
  const std::string name = payload.textAt(0);
  LOGIC_LOG_INFO << "input from callconf. changed self name.(nickname)";
  LoginLogic::getInst().changedUserName(name);
}

void callConfNotifyProcSwitchTemplate(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kSwitchTemplateLength);
  if (!payload.present()) {
    return;
  }
  const std::string corpId = payload.textAt(0, kTemplateCorpIdWidth);
  const std::string regionName = payload.textAt(kTemplateRegionOffset, kTemplateRegionWidth);
  const uint32_t confMode = payload.uint32At(kTemplateModeOffset);
  LOGIC_LOG_INFO << "input from callconf. switch template. corpId: "
                 << CommonUtilPrivateManager::FilterWord(corpId, commonutil::FILTER_WORD_TYPE_GENERAL)
                 << ", regionName: " << regionName;
  // Runs directly on the worker; a failure is only logged, and the conference side gets no answer
  // from here.
  const int32_t result = LoginLogic::getInst().getServiceTemplate(corpId, regionName, confMode);
  if (result != 0) {
    LOGIC_LOG_ERR << "get service template failed, error code:" << result;
  }
}

void callConfNotifyProcPairCode(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  LOGIC_LOG_INFO << "input from callconf. Refresh pair code, action = " << message->p1 << " mode = " << message->p2;
  // Zero closes the pairing and any other action requests a code; the mode in p2 matters only for
  // the request.
  if (message->p1 == 0) {
    LoginLogic::getInst().closePair();
  } else {
    LoginLogic::getInst().requestPairCode(message->p2);
  }
}

void callConfNotifyProcRefreshInvitationSetting(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const uint32_t enabled = message->p1;
  const int32_t rule = static_cast<int32_t>(message->p2);
  // The job runs after the message is gone, so it captures the two values and never the message
  // pointer.
  MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [enabled, rule]() { LoginManager::notifyCorpInvitationSettingChange(enabled, rule); });
}

// Carries nothing from the message; the query is posted to the main thread instead of running on
// the worker.
void callConfNotifyProcQueryCorpResource(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { return LoginLogic::getInst().QueryCorpResource(); });
}

void callConfNotifyProcPushCorpParaRealTimeChanged(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kCorpRealTimeChangeLength);
  if (!payload.present()) {
    LOGIC_LOG_WARN << "real time corp param is nullptr";
    return;
  }
  // Pair n, counted from zero, has its flag at 8n and its value at 8n + 4: the fifth lies at 32
  // and 36 and ends at byte 40, the required length. Values are copied even when their flag is
  // zero, so the receiver has to check the flag first.
  LoginKRO::CorpResourceRealTimeChange change{};
  change.allowGuestStartConfPresent = payload.int32At(0);
  change.allowGuestStartConf = payload.int32At(4);
  change.joinBeforeHostTimePresent = payload.int32At(8);
  change.joinBeforeHostTime = payload.int32At(12);
  change.enableShiMoDocsApplicationPresent = payload.int32At(16);
  change.enableShiMoDocsApplication = payload.int32At(20);
  change.isDisplayShiMoDocumentPresent = payload.int32At(24);
  change.isDisplayShiMoDocument = payload.int32At(28);
  change.messageDisplayTimePresent = payload.int32At(32);
  change.messageDisplayTime = payload.int32At(36);
  // The record lives on this handler's stack, so the pointer is good only until the call returns.
  LoginKRO::getInst().corpResourceRealTimeChange(&change);
}

void callConfNotifyProcPushServerDomainStrategy(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const int32_t mode = static_cast<int32_t>(message->p1);
  // The mode is captured by value, since the message does not outlive the handler.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([mode]() { return LoginLogic::getInst().SetServerDomainStrategyMode(mode); });
}

void callConfCorpEventUpdateCorpType(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const uint32_t corpType = message->p1;
  MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [corpType]() { LoginManager::getInst().notifyConfCorpEventUpdateCorpType(corpType); });
}

void callConfCorpShareVmrNotify(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const uint32_t share = message->p1;
  LOGIC_LOG_INFO << "IN " << share;
  MsgMainThreadMgr::getInst()->PushAsyncCmd([share]() { LoginManager::notifyConfCorpEventShareVmrChange(share); });
}

void callConfNotifyProcSwitchRegion(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kTextLength);
  if (!payload.present()) {
    return;
  }
  const std::string regionName = payload.textAt(0);
  LOGIC_LOG_INFO << "input from callconf. switch region: " << regionName;
  // The region's text belongs to the local string, so the pointer passed here is valid only during
  // this call.
  const int32_t result = LoginLogic::getInst().SwitchRegion(regionName.c_str());
  if (result != 0) {
    LOGIC_LOG_ERR << "switch region failed, error code:" << result;
  }
}

void callConfNotifyQueryRegionControlResult(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const RegionControlInfo info = regionControlFrom(*message);
  // Failed results are relayed too: the receiver gets the code in p1 next to an info that then
  // holds just the type.
  LoginManager::getInst().onQueryRegionControlInfoResult(message->p1, info);
}

void callConfNotifyQueryRegionControlExResult(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  if (message == nullptr) {
    LOGIC_LOG_ERR << "pInfo is nullptr";
    return;
  }
  // Read with the same layout as event 40; only the receiving method differs.
  const RegionControlInfo info = regionControlFrom(*message);
  LoginManager::getInst().onQueryRegionControlInfoExResult(message->p1, info);
}

void callConfNotifyProcSwitchRegionByJoinConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kTextLength);
  if (!payload.present()) {
    return;
  }
  const std::string regionName = payload.textAt(0);
  // Only records the region name; unlike event 33 it does not call SwitchRegion.
  LoginManager::getInst().setRegionName(regionName);
  LOGIC_LOG_INFO << "input from callconf. switch region by join conf: " << regionName;
}

void callConfNotifyProcDetectOptSite(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  // Without a stored login result there is nothing to detect for, so the event is dropped. The
  // shared pointer keeps the record alive through the call below, even if the store replaces its
  // own meanwhile.
  const std::shared_ptr<LoginResultInfo> result = storedLoginResult();
  if (!result) {
    return;
  }
  LoginManager::getInst().StartOptDetectProc(*result, LoginKRO::getInst().getDetectConfigInfo().needDetect, false);
}

void callConfNotifyRequestMeidaSeparateLogNotify(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  LOGIC_LOG_INFO << "result: " << message->p1;
  // Passes the result on unchanged, zero or not, straight from the worker; no payload is read.
  LoginManager::getInst().OnRequestMediaSeparateLogNotify(message->p1, "");
}

}  // namespace conf_events
}  // namespace loginlogic
