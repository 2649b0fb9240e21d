// The login status shown to the host, built from the login record, the
// gateway's stored result and the state of the other components. The rules are
// kept apart from the collection of the values so that every combination of
// component states can be checked without running those components.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_login_records.h"
#include "loginlogic_manager.h"

namespace loginlogic {

// What the status depends on besides the login record and the gateway result.
struct LoginStatusSources {
  int kroState = 0;
  int middleGroundState = 0;
  bool hasImLib = false;  // the presence client's IM library is present
  int vantrelStatus = 0;
  std::string terminalStatus;
  int32_t confImDisabled = 0;  // global configuration item 134
  int confImLoginStatus = 0;
  int32_t globalFaultChecking = 0;  // global configuration item 115
  bool callEnable = false;
  std::string uuid;
  std::string middleGroundDruvelUrl;
  std::string middleGroundToken;  // secret
  std::string middleGroundMenus;
  std::string middleGroundSsoLoginUrl;
  std::string middleGroundTenantAdminPortal;
  std::string middleGroundPhoneNumber;
};

// 0 not logged in, 1 logging in, 2 logged in, 3 logging out: the middle-ground
// login's state for a middle-ground auth (idle counts as logging out while the
// gateway logs out), else the gateway's.
int accessStatusOf(bool middleGroundAuth, int middleGroundState, int kroState);

LoginStatusInfo makeLoginStatusInfo(const LoginManagerInfo& record, const LoginResultInfo& result,
                                    const LoginStatusSources& sources);

}  // namespace loginlogic
