// Two small services that hand a request to the login engine and let its answer
// reach the host: the firewall detection the host asks for (independent of the
// detection the module runs by itself after a login) and the check whether this
// build of the SDK is deprecated, made after a login.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_login/qor_login_detect.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

constexpr int32_t kParamError = 412200002;

int fillDetectServer(tagLOGIN_S_DETECT_SERVER_ADDR& entry, const ServerAddrInfoParam& server) {
  entry.value = static_cast<uint32_t>(server.addressType);
  return strcpy_s(entry.address, sizeof(entry.address), server.address.c_str());
}

}  // namespace

int32_t LoginLogic::firewallDetect(uint32_t detectType, LoginDetectServerParam& param) {
  LOGIC_LOG_INFO << "firewall detect.";
  // Each list of the engine's record holds four servers: a larger count would
  // have it read past them.
  if (param.count > LoginDetectServerParam::kMaxServers) {
    LOGIC_LOG_ERR << "firewall detect count error! count: " << param.count;
    return kParamError;
  }
  tagLOGIN_S_DETECT_SERVER request;
  std::memset(&request, 0, sizeof(request));
  request.count = param.count;
  int errors = 0;
  for (uint32_t i = 0; i < param.count; ++i) {
    errors += fillDetectServer(request.firstList[i], param.firstList[i]);
    errors += fillDetectServer(request.secondList[i], param.secondList[i]);
  }
  if (errors != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << errors;
  }
  LoginManager& manager = LoginManager::getInst();
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, detectType, request]() { return manager.firewallDetectProc(detectType, request); });
}

int32_t LoginManager::firewallDetectProc(uint32_t value, const tagLOGIN_S_DETECT_SERVER& request) {
  LOGIC_LOG_INFO << "firewallDetectProc";
  const int code = qor_login_firewall_detect(value, &request);
  if (code != 0) {
    // A refused request never gets its result event: the host hears the
    // refusal in its place, or would wait for an answer forever.
    LOGIC_LOG_ERR << "qor_login_firewall_detect refused, code: " << code;
    onFirewallDetectResult(0, static_cast<uint32_t>(code));
  }
  return code;
}

int32_t LoginManager::deprecatedSDKCheck() {
  const std::pair<uint64_t, std::string> identity = readLoginManagerInfo([](const LoginManagerInfo& record) {
    return std::make_pair(record.authInfo.publishTimestamp, record.authInfo.getSoftwareType());
  });
  tagLOGIN_S_DEPRECATED_SDK_CHECK request;
  std::memset(&request, 0, sizeof(request));
  request.timestamp = identity.first;
  (void)Track_GetVersion(request.version, sizeof(request.version));
  const int copyResult = strcpy_s(request.softwareType, sizeof(request.softwareType), identity.second.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copyResult;
  }
  LOGIC_LOG_INFO << "deprecatedSDKCheck. timestamp: " << request.timestamp << ", clientType: " << request.softwareType
                 << ", version: " << request.version;
  return qor_login_deprecated_sdk_check(&request);
}

void LoginManager::onDeprecatedSDKCheckResult(uint32_t result, uint32_t /*eventValue*/,
                                              const DeprecatedSDKCheckRes& info) {
  LOGIC_LOG_INFO << "onDeprecatedSDKCheckResult result : " << result;
  m_callbackManager.onDeprecatedSDKCheckResult(result, info);
}

}  // namespace loginlogic
