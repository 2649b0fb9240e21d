// Stand-in for the building of the authorisation request, which the state
// machine calls and which is built beside it. Weak: the real definition
// replaces it when linked. It reports failure, so a login never appears to
// start without it.
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"

namespace loginlogic {

__attribute__((weak)) int LoginKRO::doStartAuth(const std::string& /*address*/, int /*port*/, int sno) {
  LOGIC_LOG_WARN << "doStartAuth not available yet, sno " << sno;
  return 1;
}

}  // namespace loginlogic
