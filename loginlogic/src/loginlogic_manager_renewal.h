// How a renewal turns the current login record into the copy it propagates.
// Token renewals mark the copy as an access-token renewal; the renewals that a
// new address, a return to the foreground, a presence change or the end of a
// conference start do not, since the gateway must not treat them as one.
#pragma once

#include "loginlogic_manager.h"

namespace loginlogic {

enum class RenewalMark : bool { NotTokenRenewal = false, TokenRenewal = true };

// Remembers the auth type in force in `loginAuthType` and asks for
// `renewalType`. A middle-ground login keeps its own auth type: the middle
// ground renews its token itself and builds every later request from that type
// (a renewal type has no request there, so its next refresh would fail for
// good), and the gateway leg logs in by ticket whatever type the record carries.
inline void markRenewal(LoginManagerInfo& copy, LOGINLOGIC_E_AUTH_TYPE renewalType, RenewalMark mark) {
  copy.isRefreshAccessToken = mark == RenewalMark::TokenRenewal;
  copy.authInfo.loginAuthType = static_cast<int32_t>(copy.authInfo.authType);
  if (copy.authInfo.isMiddleGroundAuth() == 0) {
    copy.authInfo.authType = renewalType;
  }
}

inline LoginManagerInfo renewalOf(const LoginManagerInfo& current, LOGINLOGIC_E_AUTH_TYPE renewalType,
                                  RenewalMark mark) {
  LoginManagerInfo copy = current;
  markRenewal(copy, renewalType, mark);
  return copy;
}

}  // namespace loginlogic
