#include "gateway_setup.h"

namespace zel_demo {

bool InstallSimulatedGateway(const std::string& accountText, std::ostream& out) {
  // The stand-in's simulated gateway is not part of this build yet: without it
  // the engine accepts a login request and never answers it, so the walk's
  // login steps fail on their time-out and say so.
  out << "!! the simulated access gateway is not available in this build; the " << accountText.size()
      << "-byte account file is not used and logins will get no answer\n";
  return false;
}

}  // namespace zel_demo
