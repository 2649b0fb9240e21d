// Anonymous joining of a conference: only the nickname reader so far.
#include "loginlogic_anonymous_conf.h"

#include "loginlogic_log.h"

namespace loginlogic {

AnonymousJoinConf& AnonymousJoinConf::getInst() {
  // Never destroyed: the telemetry on the main worker reads the nickname until
  // the process is gone. It holds no secret, so nothing is wiped at exit.
  static AnonymousJoinConf* const instance = new AnonymousJoinConf();
  return *instance;
}

// No join request can be made yet, so there is no nickname to report.
std::string AnonymousJoinConf::getNickName() const {
  LOGIC_LOG_INFO << "anonymous join not available yet, no nickname";
  return std::string();
}

}  // namespace loginlogic
