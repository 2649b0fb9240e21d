// The gateway login's telemetry records, filled from the stored request (and
// the result where one is at hand): the login and reconnect events, the
// anonymous registration, and the failed login that a ping completes.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_utils_telemetry.h"

namespace loginlogic {

class LoginKroInfo;
class LoginResultInfo;

constexpr const char* kKroTelemetryNotMeasured = "NA";

// The request's fields; delayTime, lossPacketRate and confMode as given, the
// result's request id and webinar flag when there is a result.
UtLoginKroValues kroTelemetryValues(const LoginKroInfo& info, const LoginResultInfo* result, int32_t isSuccess,
                                    const std::string& delayTime, const std::string& lossPacketRate,
                                    const std::string& confMode);

// "MMR" when the result's enterprise runs conferences in a mode other than 0, else "MCU".
std::string kroTelemetryConfMode(const LoginResultInfo* result);

// Finishes `indexName` with the request and result ("NA" measurements, the
// result's conference mode).
void finishKroLoginTelemetry(const char* indexName, const std::string& code, const LoginKroInfo& info,
                             const LoginResultInfo* result, int32_t isSuccess);

// Finishes "ut_event_index_anonymous_register".
void finishKroAnonymousRegisterTelemetry(const std::string& code, const LoginKroInfo& info,
                                         const LoginResultInfo* result, int32_t isSuccess);

}  // namespace loginlogic
