// The ping that completes the telemetry of a failed login with the delay and
// loss measured towards the cloud domain.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "logiclogic_middle_ground.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_telemetry.h"
#include "loginlogic_log.h"
#include "loginlogic_utils.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/ping.h"

namespace loginlogic {

namespace {

constexpr uint32_t kCallIdMiddleGround = 0;
constexpr uint32_t kCallIdGateway = 1;
constexpr uint32_t kPacketCount = 5;
constexpr uint32_t kTimeoutMs = 4000;
constexpr uint32_t kPacketSize = 1200;
constexpr uint32_t kNoMeasurementDelayMs = 5000;
constexpr const char* kMiddleGroundIndex = "ut_event_index_login_middleground";
// The failure code the middle-ground event reports once the ping completed it.
constexpr const char* kMiddleGroundPingCode = "10003";
constexpr const char* kGatewayIndex = "ut_event_index_login_kro";
// The no-network failure code the gateway event reports once the ping completed it.
constexpr const char* kGatewayPingCode = "3";

}  // namespace

void LoginUtils::StartPingAddr(const std::map<int, std::string>& addresses, uint32_t callId) {
  commonutil::tagZelPingParam params[commonutil::kZelPingMaxAddresses];
  std::memset(params, 0, sizeof(params));
  int count = 0;
  for (const auto& entry : addresses) {
    if (count == commonutil::kZelPingMaxAddresses) {
      break;
    }
    commonutil::tagZelPingParam& param = params[count++];
    param.id = entry.first;
    const int copied = strcpy_s(param.address, sizeof(param.address), entry.second.c_str());
    if (copied != 0) {
      LOGIC_LOG_ERR << "security func error " << copied;
    }
    param.packetCount = kPacketCount;
    param.timeoutMs = kTimeoutMs;
    param.packetSize = kPacketSize;
    param.flags = 0;
  }
  const int result = commonutil::CommonUtilPrivateManager::StartPingAddr(params, count, callId,
                                                                        &PingResultCallBack::getInst());
  LOGIC_LOG_INFO << "StartPingAddr callId = " << callId << ", count = " << count << ", ret = " << result;
}

PingResultCallBack& PingResultCallBack::getInst() {
  // Never destroyed: a measurement may still be delivered on the utility
  // module's thread while the process exits.
  static PingResultCallBack* instance = new PingResultCallBack();
  return *instance;
}

void PingResultCallBack::measurementTexts(const commonutil::tagZelPingResult& result, std::string& delayTime,
                                          std::string& lossPacketRate) {
  if (result.sentCount == 0) {
    delayTime = std::to_string(kNoMeasurementDelayMs);
    lossPacketRate = "100";
    return;
  }
  // The record comes from outside: more lost than sent would overflow the
  // int the rate is truncated to, and a rate above 100 means nothing anyway.
  const uint64_t loss = result.lostCount >= result.sentCount
                            ? 100u
                            : static_cast<uint64_t>(static_cast<double>(result.lostCount) * 100.0 / result.sentCount);
  lossPacketRate = std::to_string(loss);
  delayTime = std::to_string(result.delayMs == commonutil::kZelPingNoDelay ? kNoMeasurementDelayMs : result.delayMs);
}

void PingResultCallBack::OnPingResult(uint32_t callId, const commonutil::tagZelPingResult* results, int count) {
  LOGIC_LOG_INFO << "OnPingResult callId = " << callId << ", count = " << count;
  if (results == nullptr || count <= 0) {
    LOGIC_LOG_ERR << "ping result error.";
    return;
  }
  std::string delayTime;
  std::string lossPacketRate;
  measurementTexts(results[0], delayTime, lossPacketRate);
  if (callId == kCallIdGateway) {
    const std::shared_ptr<LoginKroInfo> info = LoginKRO::getInst().getLoginKroInfo();
    if (!info) {
      LOGIC_LOG_ERR << "kroInfo is null!";
      return;
    }
    LoginUtils::utFinishEventLoginKro(
        kGatewayIndex, kGatewayPingCode, std::string(),
        kroTelemetryValues(*info, nullptr, 0, delayTime, lossPacketRate, kKroTelemetryNotMeasured));
    return;
  }
  if (callId != kCallIdMiddleGround) {
    return;
  }
  const LoginMiddleGroundInfo info = LoginMiddleGround::getInst().getFailedLoginInfo();
  LoginUtils::utFinishEventLoginMiddleGround(kMiddleGroundIndex, kMiddleGroundPingCode, std::string(),
                                             middleGroundTelemetryValues(info, 0, delayTime, lossPacketRate));
}

}  // namespace loginlogic
