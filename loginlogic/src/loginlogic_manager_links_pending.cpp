/*
 * Lets the login code call its neighbours through plain functions. Most calls only write a warning
 * naming the operation, and those with a result return a fixed value that means nothing is known
 * or waiting. Clearing the conference login result is the exception, as it reaches the conference
 * manager.
 */
#include "loginlogic_manager_links.h"

#include "loginlogic_callconf.h"
#include "loginlogic_log.h"

namespace loginlogic {
namespace pending_links {

namespace {
void notAvailable(const char* operation) { LOGIC_LOG_WARN << operation << " not available yet"; }
}  // namespace

// Takes effect, unlike its neighbours here: the stored login result is really cleaned.
void cleanConfLoginResult() { CallConfManager::getInst().cleanLoginResult(); }
void notifyNonceLoginFailed(int code) {
  LOGIC_LOG_WARN << "CallConfManager::notifyNonceLoginFailed not available yet, code " << code;
}
void setHasZamvelProxy(bool hasProxy) {
  LOGIC_LOG_WARN << "CallConfManager::setHasZamvelProxy not available yet, value " << hasProxy;
}
void transcodeInfoDotData() { notAvailable("CallConfManager::transcodeInfoDotData"); }
void notifyCleanChangeName() { notAvailable("CallConfManager::notifyCleanChangeName"); }
void clearSelfAccountInfo() { notAvailable("CallConfManager::SetSelfAccountInfo"); }
void distributeAppIdAuthInfo(const AppIdAuthorizeInfo& /*info*/) {
  notAvailable("CallConfManager::distributeAppIdAuthInfo");
}

// The description is left out of the log; only state and code appear.
void notifyAnonymousLoginResult(int state, int code, const std::string& /*description*/) {
  LOGIC_LOG_WARN << "AnonymousJoinConf::notifyAnonymousLoginResult not available yet, state " << state << ", code "
                 << code;
}
// Callers must treat -1 as not known, not as a server type.
int getConfServerType() {
  notAvailable("AnonymousJoinConf::getConfServerType");
  return -1;
}
// Empty tells the caller that no anonymous join waits.
std::string getAnonymousConfId() {
  notAvailable("AnonymousJoinConf::getConfId");
  return std::string();
}
void enterAnonymousConf() { notAvailable("AnonymousJoinConf::enterAnonymousConf"); }

void deleteOldLogsAsync(int businessType) {
  LOGIC_LOG_WARN << "LogBusiness::DoAsyncDelete not available yet, business type " << businessType;
}

}  // namespace pending_links
}  // namespace loginlogic
