// The gateway login's telemetry records. The request part accessors return
// copies, so nothing here holds a lock across the telemetry call.
#include "loginlogic_kro_telemetry.h"

#include "loginlogic_kro_info.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_utils.h"

namespace loginlogic {

namespace {
constexpr const char* kAnonymousRegisterIndex = "ut_event_index_anonymous_register";

// The gateway request's address, client and connection, as both the login and
// the anonymous registration events report them.
template <class Values>
void fillGatewayRequest(const LoginKroInfo& info, Values& values) {
  // The two record types are filled through matching field names, so a field added here must exist
  // in both UtLoginKroValues and UtAnonymousRegisterValues.
  values.loginAddress = info.loginAddress;
  values.loginPort = info.loginPort;
  values.userAgent = info.loginUserAgent;
  values.softwareType = info.softwareType;
  values.isVerify = info.isVerify;
  // Taken once, so that the flag, address and port below all come from the same copy.
  const ProxyInfo proxy = info.getProxyInfo();
  // The server text alone decides. An empty server with port 8080 is reported as isProxy 0, while
  // the port is still written as 8080.
  values.isProxy = proxy.m_strProxyServer.empty() ? 0 : 1;
  values.proxyAddress = proxy.m_strProxyServer;
  values.proxyPort = proxy.m_iProxyPort;
}
}  // namespace

std::string kroTelemetryConfMode(const LoginResultInfo* result) {
  // A login without a result is reported as "MCU", the same as a result whose confMode is 0; a
  // confMode of 1 gives "MMR".
  return result != nullptr && result->corpConfigInfo.confMode != 0 ? "MMR" : "MCU";
}

UtLoginKroValues kroTelemetryValues(const LoginKroInfo& info, const LoginResultInfo* result, int32_t isSuccess,
                                    const std::string& delayTime, const std::string& lossPacketRate,
                                    const std::string& confMode) {
  UtLoginKroValues values;
  values.isSuccess = isSuccess;
  // Carries the authentication type number itself, not a value reduced to 0 or 1.
  values.isThirdPartyAuth = info.loginKroAuthType;
  values.isLargeTicket = info.isLargeTicket;
  fillGatewayRequest(info, values);
  values.delayTime = delayTime;
  values.lossPacketRate = lossPacketRate;
  values.confMode = confMode;
  values.appId = info.appIdInfo.m_appId;
  values.corpId = info.appIdInfo.m_corpId;
  values.clientType = info.appIdInfo.m_clienType;
  values.userId = info.appIdInfo.m_userId;
  values.userName = info.appIdInfo.m_userName;
  // Without a result, the final address, the webinar flag and the request id keep the defaults of
  // UtLoginKroValues.
  if (result != nullptr) {
    values.finalLoginAddress = info.loginAddress;
    values.isCanCreateWebinar = result->isCanCreateWebinar;
    values.serverRequestId = result->kroRequestId;
  }
  return values;
}

void finishKroLoginTelemetry(const char* indexName, const std::string& code, const LoginKroInfo& info,
                             const LoginResultInfo* result, int32_t isSuccess) {
  // The same result feeds both the record and its conference mode, so a null result is accepted:
  // the record then has "MCU" and no result fields.
  LoginUtils::utFinishEventLoginKro(indexName, code, std::string(),
                                    kroTelemetryValues(info, result, isSuccess, kKroTelemetryNotMeasured,
                                                       kKroTelemetryNotMeasured, kroTelemetryConfMode(result)));
}

void finishKroAnonymousRegisterTelemetry(const std::string& code, const LoginKroInfo& info,
                                         const LoginResultInfo* result, int32_t isSuccess) {
  UtAnonymousRegisterValues values;
  values.isSuccess = isSuccess;
  fillGatewayRequest(info, values);
  values.delayTime = kKroTelemetryNotMeasured;
  // The request id is the one field here that needs a result; a null result leaves it at its
  // default and the event is still finished.
  if (result != nullptr) {
    values.serverRequestId = result->kroRequestId;
  }
  // The anonymous binding's first three texts name the guest.
  const BindAnonymous anonymous = info.getBindAnonymous();
  values.name = anonymous.param1;
  values.user = anonymous.param2;
  values.channelPartner = anonymous.param3;
  LoginUtils::utFinishEventAnonymousRegister(kAnonymousRegisterIndex, code, std::string(), values);
}

}  // namespace loginlogic
