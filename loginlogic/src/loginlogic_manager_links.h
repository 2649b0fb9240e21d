// Calls of the login road into neighbours whose side of the call is not built
// yet: the conference module's bridge, anonymous joining, the pairing service
// and the utility module's log clean-up. Each one logs that it is not available
// and does nothing, so a caller never takes a missing neighbour for a done
// job; the body moves to the neighbour when it exists.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_login_records.h"

namespace loginlogic {
namespace pending_links {

// Conference bridge.
void cleanConfLoginResult();
void notifyNonceLoginFailed(int code);
void setHasZamvelProxy(bool hasProxy);
void transcodeInfoDotData();
void notifyCleanChangeName();
void clearSelfAccountInfo();  // an all-zero own-account record
void distributeAppIdAuthInfo(const AppIdAuthorizeInfo& info);

// Anonymous joining.
void notifyAnonymousLoginResult(int state, int code, const std::string& description);
int getConfServerType();    // -1: not known
std::string getAnonymousConfId();  // empty: no join waits
void enterAnonymousConf();

// Utility module.
void deleteOldLogsAsync(int businessType);

}  // namespace pending_links
}  // namespace loginlogic
