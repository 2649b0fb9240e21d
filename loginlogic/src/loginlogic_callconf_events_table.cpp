// The table from conference event id to handler, and the payload check every
// payload-reading handler starts with.
#include <map>
#include <memory>

#include "loginlogic_callconf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_callconf_guest_relay.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"

namespace loginlogic {

// Ties each conference event id to the function that acts on it, and gives those functions two
// shared helpers for the checks they would otherwise repeat. The map is built on the first call
// and handed out read-only, so an id without an entry has to be looked up with find and simply
// yields no handler. A handler receives the bridge and the queued message, opens the message
// through payloadOf with the shortest length it can work with, and stops when no payload is left.
// Handlers that need the gateway login's outcome take it from storedLoginResult and must be ready
// for null.
const std::map<unsigned int, ConfEventHandler>& confEventTable() {
  using namespace conf_events;
  // Ids 4, 14 and 34 never get here (the callback acts on them at once); ids
  // 2, 12, 36 and every id not listed are dropped.
  // Never destroyed: events are still dispatched while the process exits.
  static const std::map<unsigned int, ConfEventHandler>* const table = new std::map<unsigned int, ConfEventHandler>{
      {1, &callConfNotifyProcSipStatusChange},
      {3, &guest_relay::callConfNotifyProcAnonymousJoinConf},
      {5, &guest_relay::callConfNotifyProcJoinConfByLink},
      {6, &callConfNotifyProcNotifyHttpProxyUrl},
      {7, &callConfNotifyProcWebSocketFail},
      {8, &callConfNotifyProcStartSipRegister},
      {9, &callConfNotifyProcFinishSipRegister},
      {10, &guest_relay::callConfNotifyProcAnonymousJoinConfWithConfInfo},
      {11, &callConfNotifyProcPushUserMsg},
      {13, &callConfNotifyProcWebSocketUnauthorized},
      {15, &callConfNotifyProcUserNameChanged},
      {16, &callConfNotifyProcSwitchTemplate},
      {17, &callConfNotifyProcRefreshToken},
      {18, &callConfNotifyProcNonceLogin},
      {19, &callConfNotifyProcSetKroFlag},
      {20, &callConfNotifyProcGetKroLoginStatus},
      {21, &callConfNotifyProcPairCode},
      {22, &callConfNotifyProcRefreshInvitationSetting},
      {23, &guest_relay::callConfNotifyProcAnonymousQuickJoinConf},
      {24, &callConfNotifyProcQueryCorpResource},
      {25, &callConfNotifyProcPushCorpParaRealTimeChanged},
      {26, &callConfNotifyProcPushServerDomainStrategy},
      {27, &callConfNotifyProcLeaveConf},
      {28, &callConfNotifyProcUploadAudioFrequency},
      {29, &callConfNotifyProcStartConf},
      {30, &callConfNotifyProcUploadAudioFrequencyByEndConf},
      {31, &callConfCorpEventUpdateCorpType},
      {32, &callConfCorpShareVmrNotify},
      {33, &callConfNotifyProcSwitchRegion},
      {35, &callConfNotifyProcLogoutReset},
      {37, &callConfNotifyProcRefreshUserData},
      {38, &callConfNotifyProcLeaveConfRelogin},
      {39, &callConfNotifyProcMngDetectResult},
      {40, &callConfNotifyQueryRegionControlResult},
      {41, &callConfNotifyProcSwitchRegionByJoinConf},
      {42, &callConfNotifyProcDetectOptSite},
      {43, &callConfNotifyRequestMeidaSeparateLogNotify},
      {44, &guest_relay::callConfNotifyAnonymousAuthConf},
      {45, &guest_relay::callConfNotifyAnonymousSendSms},
      {46, &guest_relay::callConfNotifyAnonymousGetSlider},
      {47, &guest_relay::callConfNotifyAnonymousCheckSlider},
      {48, &guest_relay::callConfNotifyAnonymousGetConfInfo},
      {49, &guest_relay::callConfNotifyAnonymousSetServerParam},
      {50, &guest_relay::callConfNotifyJoinCascadingConfParam},
      {51, &callConfNotifyQueryRegionControlExResult},
      {52, &callConfNotifyJwtTokenOutOfDate},
      {53, &callConfNotifySwitchMode},
  };
  return *table;
}

namespace conf_events {

// Only a lower bound is checked: a payload longer than minLength passes whole, which lets a
// handler read a last text up to the payload's end. With a minimum of 260, a 200-byte payload is
// refused and a 300-byte one accepted.
ConfPayloadReader payloadOf(const BuffMessageObject& message, size_t minLength) {
  const ConfPayloadReader reader(message.data, message.length);
  // An event without a payload skips the warning, since many events carry none; only one that is
  // there but too short is logged.
  if (reader.present() && !reader.holds(minLength)) {
    LOGIC_LOG_WARN << "[callconf] event " << message.type << " payload of " << message.length
                   << " bytes is shorter than its " << minLength << "-byte record, taken as none";
    // An empty reader makes "too short" look the same as "no payload", so a handler needs just the
    // one present() test before it reads fixed offsets.
    return ConfPayloadReader(nullptr, 0);
  }
  return reader;
}

std::shared_ptr<LoginResultInfo> storedLoginResult() {
  std::shared_ptr<LoginResultInfo> result = LoginKRO::getInst().getLoginResultInfo();
  // A record whose result is still kLoginResultNone counts as no login result, so callers test for
  // null alone and not for this state too.
  if (result && result->result == kLoginResultNone) {
    return nullptr;
  }
  return result;
}

}  // namespace conf_events
}  // namespace loginlogic
