// Relays of the pairing and upload-information answers, and the stored pair
// code. The answers arrive on the login engine's thread; only the projection
// code's older-interface notification runs on the main worker, from the copy
// of the engine's record that the event handler posted.
#include <cstring>
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_maxhub_pair.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/event_records_device.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

void LoginManager::OnRequestPairResult(int32_t result, const std::string& description,
                                       const RequestOfflinePairRes& pair) {
  LOGIC_LOG_INFO << "OnRequestPairResult, errorCode = " << result;
  LoginUtilsTelemetry::utAddEventRequestPairResult(result);
  m_callbackManager.OnRequestPairResult(static_cast<uint32_t>(result), description.c_str(), pair);
}

void LoginManager::OnReportPairLinkResult(int32_t result, const std::string& description) {
  LOGIC_LOG_INFO << "OnReportPairLinkResult, errorCode = " << result;
  m_callbackManager.OnReportPairLinkResult(static_cast<uint32_t>(result), description.c_str());
}

void LoginManager::OnUnbindPairLinkResult(int32_t result, const std::string& description) {
  LOGIC_LOG_INFO << "OnUnbindPairLinkResult, errorCode = " << result;
  m_callbackManager.OnUnbindPairLinkResult(static_cast<uint32_t>(result), description.c_str());
}

void LoginManager::onScanForJoinResult(int32_t result, const std::string& description) {
  LOGIC_LOG_INFO << "onScanForJoinResult, errorCode = " << result;
  m_callbackManager.onScanForJoinResult(static_cast<uint32_t>(result), description.c_str());
}

void LoginManager::onRequestPairCodeNotify(int32_t result, const PairCodeResult& pairCode) {
  LOGIC_LOG_INFO << "onRequestPairCodeNotify result : " << result;
  m_callbackManager.onRequestPairCodeNotify(static_cast<uint32_t>(result), pairCode);
  // A failed answer may still say how long codes stay valid.
  if (pairCode.validTime != 0) {
    MaxhubPair::getInst().restartTimer(static_cast<uint32_t>(pairCode.validTime));
  }
}

int LoginManager::maxhubPairCodeProc(const BuffMessageObject& message) {
  const int result = static_cast<int>(message.p1);
  if (result != 0) {
    LOGIC_LOG_WARN << "maxhubPairCodeProc result = " << result;
    return result;
  }
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT code{};
  if (message.data == nullptr || message.length < static_cast<int32_t>(sizeof(code))) {
    LOGIC_LOG_ERR << "maxhubPairCodeProc event " << message.type << " without its record, length " << message.length;
    return result;
  }
  std::memcpy(&code, message.data, sizeof(code));
  m_callbackManager.onMaxhubPairCodeChange(code);
  // The temporary key pairs the display: the local copy goes with the call.
  memset_s(&code, sizeof(code), 0, sizeof(code));
  return result;
}

void LoginManager::onRequestUploadInfoResult(uint32_t result, const RequestUploadResult& info) {
  LOGIC_LOG_INFO << "onRequestUploadInfoResult result : " << result;
  m_callbackManager.onRequestUploadInfoResult(result, info);
}

void LoginManager::UpdatePairCode(const std::string& pairCode) {
  LOGIC_LOG_INFO << "update code";
  std::lock_guard<std::mutex> lock(m_pairCodeMutex);
  SecureWipe(m_pairCode);
  m_pairCode = pairCode;
}

std::string LoginManager::getPairCode() const {
  std::lock_guard<std::mutex> lock(m_pairCodeMutex);
  return m_pairCode;
}

}  // namespace loginlogic
