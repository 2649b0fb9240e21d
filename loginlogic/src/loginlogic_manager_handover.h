// Input records that the login manager builds for the presence client from the
// login record and the state of the two gateway logins. Kept apart from the
// hand-over so that the rules can be checked without a running client.
#pragma once

#include <string>

#include "loginlogic_manager.h"
#include "loginlogic_vantrel.h"

namespace loginlogic {

// What the presence client's input depends on besides the login record.
struct VantrelSources {
  int middleGroundState = 0;
  int kroState = 0;
  std::string uuid;
  std::string middleGroundToken;   // secret
  std::string kroToken;            // secret
  std::string middleGroundMaaUri;
  std::string kroMaaProxyUri;
};

// A middle-ground auth takes the middle-ground login's state, token and
// address; every other auth those of the gateway login.
LoginVantrelInfo makeLoginVantrelInfo(const LoginManagerInfo& record, const VantrelSources& sources);

}  // namespace loginlogic
