// Puts the login engine stand-in's simulated access gateway in place, with the
// accounts of a JSON account file and the demo's client configuration (config.json)
// as its answer to every configuration download, before the module is started.
#pragma once

#include <ostream>
#include <string>

namespace zel_demo {

// True when the simulated gateway answers logins from now on; false, with the
// reason printed, when it cannot be installed.
bool InstallSimulatedGateway(const std::string& accountText, std::ostream& out);

}  // namespace zel_demo
