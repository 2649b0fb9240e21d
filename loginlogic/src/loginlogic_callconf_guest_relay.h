// The guest-join relay between the conference module and the login side.
//
// Inbound: the handlers of the conference events that start or feed a guest
// join. Each runs on the main worker with the event's own payload copy, reads
// it by offset through the bounded reader, and starts the matching operation
// (the guest join flow, or a LoginLogic request posted to the main worker).
// Every handler does nothing without a payload; a payload shorter than the last
// fixed field a handler reads counts as none and is warned about.
//
// Outbound: the CallConfManager operations that turn the login engine's
// guest-join answers into the conference module's own records are declared in
// loginlogic_callconf.h and built in loginlogic_callconf_guest_relay_out.cpp.
#pragma once

namespace loginlogic {

class CallConfManager;
class BuffMessageObject;

namespace guest_relay {

// Ids 3 and 23: the guest join request, normal and quick.
void callConfNotifyProcAnonymousJoinConf(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyProcAnonymousQuickJoinConf(CallConfManager* bridge, BuffMessageObject* message);
// Id 5: join by link, online (temporary account by random) or offline.
void callConfNotifyProcJoinConfByLink(CallConfManager* bridge, BuffMessageObject* message);
// Id 10: the conference information is already in hand.
void callConfNotifyProcAnonymousJoinConfWithConfInfo(CallConfManager* bridge, BuffMessageObject* message);
// Ids 44 to 50: requests of the guest join, posted to LoginLogic.
void callConfNotifyAnonymousAuthConf(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyAnonymousSendSms(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyAnonymousGetSlider(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyAnonymousCheckSlider(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyAnonymousGetConfInfo(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyAnonymousSetServerParam(CallConfManager* bridge, BuffMessageObject* message);
void callConfNotifyJoinCascadingConfParam(CallConfManager* bridge, BuffMessageObject* message);

}  // namespace guest_relay
}  // namespace loginlogic
