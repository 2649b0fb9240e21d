// The conference module's events as the main worker runs them: the table from
// event id to handler, and the handlers, split by area into the files
// loginlogic_callconf_events_<area>.cpp. The guest-join handlers belong to the
// guest relay (loginlogic_callconf_guest_relay.h) and are only listed here.
//
// Every handler runs on the main worker with the message's own payload copy,
// which is deleted once the handler returns; what it hands on is copied.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "loginlogic_callconf_payload.h"

namespace loginlogic {

class BuffMessageObject;
class CallConfManager;
class LoginResultInfo;

using ConfEventHandler = void (*)(CallConfManager* bridge, BuffMessageObject* message);

// Event id to handler; built once on first use and only read afterwards.
const std::map<unsigned int, ConfEventHandler>& confEventTable();

namespace conf_events {

// The message's payload for a handler that reads fields up to `minLength`
// bytes: a shorter copy counts as none (with a warning naming the id and the
// length), so no field is read from beyond what was sent.
ConfPayloadReader payloadOf(const BuffMessageObject& message, size_t minLength);
// The gateway login's stored result; null while it holds none (the store's
// fresh record still carries "no result").
std::shared_ptr<LoginResultInfo> storedLoginResult();

// ---- login, SIP and gateway state (loginlogic_callconf_events_login.cpp) ----
void callConfNotifyProcSipStatusChange(CallConfManager* bridge, BuffMessageObject* message);          // 1
void callConfNotifyProcWebSocketFail(CallConfManager* bridge, BuffMessageObject* message);            // 7
void callConfNotifyProcStartSipRegister(CallConfManager* bridge, BuffMessageObject* message);         // 8
void callConfNotifyProcFinishSipRegister(CallConfManager* bridge, BuffMessageObject* message);        // 9
void callConfNotifyProcWebSocketUnauthorized(CallConfManager* bridge, BuffMessageObject* message);    // 13
void callConfNotifyProcRefreshToken(CallConfManager* bridge, BuffMessageObject* message);             // 17
void callConfNotifyProcNonceLogin(CallConfManager* bridge, BuffMessageObject* message);               // 18
void callConfNotifyProcSetKroFlag(CallConfManager* bridge, BuffMessageObject* message);               // 19
void callConfNotifyProcGetKroLoginStatus(CallConfManager* bridge, BuffMessageObject* message);        // 20
void callConfNotifyProcLogoutReset(CallConfManager* bridge, BuffMessageObject* message);              // 35
void callConfNotifyProcRefreshUserData(CallConfManager* bridge, BuffMessageObject* message);          // 37
void callConfNotifyProcLeaveConfRelogin(CallConfManager* bridge, BuffMessageObject* message);         // 38
void callConfNotifyProcMngDetectResult(CallConfManager* bridge, BuffMessageObject* message);          // 39
void callConfNotifyJwtTokenOutOfDate(CallConfManager* bridge, BuffMessageObject* message);            // 52
void callConfNotifySwitchMode(CallConfManager* bridge, BuffMessageObject* message);                   // 53

// ---- corporate, region, proxy and pairing (loginlogic_callconf_events_settings.cpp) ----
void callConfNotifyProcNotifyHttpProxyUrl(CallConfManager* bridge, BuffMessageObject* message);       // 6
void callConfNotifyProcUserNameChanged(CallConfManager* bridge, BuffMessageObject* message);          // 15
void callConfNotifyProcSwitchTemplate(CallConfManager* bridge, BuffMessageObject* message);           // 16
void callConfNotifyProcPairCode(CallConfManager* bridge, BuffMessageObject* message);                 // 21
void callConfNotifyProcRefreshInvitationSetting(CallConfManager* bridge, BuffMessageObject* message); // 22
void callConfNotifyProcQueryCorpResource(CallConfManager* bridge, BuffMessageObject* message);        // 24
void callConfNotifyProcPushCorpParaRealTimeChanged(CallConfManager* bridge, BuffMessageObject* message);  // 25
void callConfNotifyProcPushServerDomainStrategy(CallConfManager* bridge, BuffMessageObject* message); // 26
void callConfCorpEventUpdateCorpType(CallConfManager* bridge, BuffMessageObject* message);            // 31
void callConfCorpShareVmrNotify(CallConfManager* bridge, BuffMessageObject* message);                 // 32
void callConfNotifyProcSwitchRegion(CallConfManager* bridge, BuffMessageObject* message);             // 33
void callConfNotifyQueryRegionControlResult(CallConfManager* bridge, BuffMessageObject* message);     // 40
void callConfNotifyProcSwitchRegionByJoinConf(CallConfManager* bridge, BuffMessageObject* message);   // 41
void callConfNotifyProcDetectOptSite(CallConfManager* bridge, BuffMessageObject* message);            // 42
void callConfNotifyRequestMeidaSeparateLogNotify(CallConfManager* bridge, BuffMessageObject* message);  // 43
void callConfNotifyQueryRegionControlExResult(CallConfManager* bridge, BuffMessageObject* message);   // 51

// ---- conferences: pushed messages, leaving, audio uploads (loginlogic_callconf_events_conf.cpp) ----
void callConfNotifyProcPushUserMsg(CallConfManager* bridge, BuffMessageObject* message);              // 11
void callConfNotifyProcLeaveConf(CallConfManager* bridge, BuffMessageObject* message);                // 27
void callConfNotifyProcUploadAudioFrequency(CallConfManager* bridge, BuffMessageObject* message);     // 28
void callConfNotifyProcStartConf(CallConfManager* bridge, BuffMessageObject* message);                // 29
void callConfNotifyProcUploadAudioFrequencyByEndConf(CallConfManager* bridge, BuffMessageObject* message);  // 30

}  // namespace conf_events
}  // namespace loginlogic
