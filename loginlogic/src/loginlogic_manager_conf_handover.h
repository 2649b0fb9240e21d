// The SIP decision of the login manager and the calls-enabled rule, apart from
// the hand-over so that every rule can be checked whatever state the gateway
// login and firewall detection can be brought into.
#pragma once

#include <functional>

namespace loginlogic {

constexpr int kSipLoginFlagRegister = 1;
constexpr int kSipLoginFlagNoRegister = 2;

// What the SIP decision reads. The gateway state and the firewall status are
// read before deciding; whether SIP is forced through the secure gateway is
// asked only when the decision gets that far (asking stores the answer).
struct SipDecisionFacts {
  bool loginIntent = false;
  bool isRefreshAccessToken = false;
  bool localIpEmpty = true;
  int kroState = 0;        // 0 not logged in, 1 logging in, 2 logged in, 3 logging out
  int fireWallStatus = 0;  // 0 not detected, 1 detecting, 2 known
};

// 1 register to SIP, 2 do not; logs the rule that decided.
int decideSipLoginFlag(const SipDecisionFacts& facts, const std::function<bool()>& isForcePvx);

// Calls are possible when the gateway is logged in, the firewall status is
// known, SIP is registered, and SIP does not go through the tunnel gateway.
bool decideCallEnable(int kroState, int fireWallStatus, int sipStatus, int sipFireWallType);

}  // namespace loginlogic
