// Deliveries with their own choice of targets: each reaches only the
// interfaces that know it, in the order given here.
#include <cstring>
#include <string>

#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbackmanager_guard.h"
#include "qor_login/event_records_device.h"

namespace loginlogic {

using callback_delivery::hostText;
using callback_delivery::runGuarded;

namespace {

// An engine text field that need not hold its terminator.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

void LoginCallbackManager::onChangeRegisterPwdResult(uint32_t result) {
  // The winui callback never learns of it.
  runGuarded("onChangeRegisterPwdResult", [&] {
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui onChangeRegisterPwdResult, result = " << result;
      ui->onChangeRegisterPwdResult(result);
    }
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnChangeRegisterPwdResult, result = " << result;
      results->OnChangeRegisterPwdResult(result, "");
    }
  });
}

void LoginCallbackManager::onMaxhubPairCodeChange(const tagLOGIN_S_GET_PROJECTION_CODE_RESULT& code) {
  // Hosts of the newer interface hear of pair codes through onRequestPairCodeNotify.
  GlobalCallback* ui = pGlobalCallback_.load();
  GlobalCallback* winui = pUICallback_.load();
  if (ui == nullptr && winui == nullptr) {
    return;
  }
  const std::string projectCode = fieldText(code.projectCode);
  // The temporary key is the pairing's credential: its copy is wiped once delivered.
  std::string tmpKey = fieldText(code.tmpKey);
  const callback_delivery::WipedOnReturn wipeKey(tmpKey);
  const int32_t validTime = static_cast<int32_t>(code.validTime);
  runGuarded("onMaxhubPairCodeChange", [&] {
    if (ui != nullptr) {
      LOGIC_LOG_INFO << "output to ui onMaxhubPairCodeChange, validTime = " << validTime;
      ui->onMaxhubPairCodeChange(projectCode, tmpKey, validTime);
    }
    if (winui != nullptr) {
      LOGIC_LOG_INFO << "output to winui onMaxhubPairCodeChange, validTime = " << validTime;
      winui->onMaxhubPairCodeChange(projectCode, tmpKey, validTime);
    }
  });
}

void LoginCallbackManager::onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info) {
  runGuarded("onGetUploadInfoResult", [&] {
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui onGetUploadInfoResult, result = " << result;
      ui->onGetUploadInfoResult(result, info);
    }
  });
}

void LoginCallbackManager::onQueryNonceResult(uint32_t result, const char* description, const char* text1,
                                              const char* text2) {
  // The nonce is the newer interface's first; the ui callback never hears of it.
  runGuarded("onQueryNonceResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryNonceResult, result = " << result;
      results->OnQueryNonceResult(result, hostText(description), hostText(text1), hostText(text2));
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui OnQueryNonceResult, result = " << result;
      winui->OnQueryNonceResult(result, hostText(description), hostText(text1), hostText(text2));
    }
  });
}

void LoginCallbackManager::onQueryNonceInfoByTypeResult(uint32_t result, const char* description,
                                                        const NonceInfoResult& info) {
  runGuarded("onQueryNonceInfoByTypeResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryNonceInfoByTypeResult, result = " << result;
      results->OnQueryNonceInfoByTypeResult(result, hostText(description), info);
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui OnQueryNonceInfoByTypeResult, result = " << result;
      winui->OnQueryNonceInfoByTypeResult(result, hostText(description), info);
    }
  });
}

}  // namespace loginlogic
