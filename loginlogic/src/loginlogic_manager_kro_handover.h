// The request that the login manager hands to the gateway login, built fresh
// from the login record at every change. Kept apart from the hand-over so that
// the three ways of building it can be checked without a live middle ground.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_kro_info.h"
#include "loginlogic_manager.h"

namespace loginlogic {

// What the request depends on besides the login record.
struct KroInfoSources {
  // Read only for a middle-ground auth.
  uint32_t middleGroundState = 0;
  std::string middleGroundUid;
  std::string middleGroundCryptToken;  // secret
  std::string middleGroundMeetingUrl;
  // The refresh token of the last gateway result (secret); taken only when the
  // record has no registration token.
  std::string refreshToken;
};

// A middle-ground auth logs in with what the middle ground returned; a phone or
// pad of the collaboration product with the token its own app obtained (unless
// it renews with the stored refresh token); every other client with its own
// credentials. `gatewayIsLogin` receives the login flag that goes with the
// request: `isLogin` on the ordinary path, false on the other two, whose logins
// the gateway only follows.
LoginKroInfo makeLoginKroInfo(LoginManagerInfo record, const KroInfoSources& sources, bool isLogin,
                              bool isRefreshToGlobal, bool& gatewayIsLogin);

}  // namespace loginlogic
