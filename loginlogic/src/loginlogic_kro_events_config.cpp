// Handlers of the engine's configuration and certificate notices: the downloaded
// configuration goes to the configuration component on the main worker, the
// server data and the template address go straight into the utility module's
// configuration database, and the SDK-version and CA notices are relayed to the
// host on the engine's thread.
#include <string>

#include "loginlogic_configures.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_login/event_records.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// The key of the template address: the origin server text followed by "local".
constexpr const char* kTemplateAddrKeySuffix = "local";

// Releases the server-data text the engine handed over and nulls the record's
// pointer, so the engine sees the text was taken.
void releaseServerDataJson(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY& record) {
  if (record.jsonText != nullptr) {
    MIRT_MemFreeSetNullD(reinterpret_cast<void**>(&record.jsonText), __LINE__, __FILE__);
  }
}

}  // namespace

void LoginKRO::qorLoginCBDownloadVekConfigResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LoginConfigResult result;
  result.result = static_cast<int32_t>(param1);
  result.m_strJson = recordText(data);
  if (param1 != 0) {
    LOGIC_LOG_INFO << "downLoad vek failed,err code :" << param1;
  }
  // Flattened here for every code: the component decides what a failure keeps.
  result.analysisJson2KeyValue();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([result]() { LoginConfig::getInst().downloadConfigResultProc(result); });
}

void LoginKRO::qorLoginCBServerDataJsonNotify(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBServerDataJsonNotify" << param1;
  // The text is the module's from arrival, whatever the code: the record is
  // written through to give it back to the allocator.
  auto* record = static_cast<tagLOGIN_S_SERVER_DATA_JSON_NOTIFY*>(const_cast<void*>(data));
  bool stored = true;
  if (param1 == 0 && record != nullptr) {
    const std::string origin = LoginManager::getInst().getOriginServerInfo();
    LOGIC_LOG_INFO << "qorLoginCBServerDataJsonNotify " << origin;
    if (record->jsonText != nullptr) {
      stored = CommonUtilPrivateManager::addConfigInfo(origin, record->jsonText);
    }
  }
  if (record != nullptr) {
    releaseServerDataJson(*record);
  }
  if (!stored) {
    LOGIC_LOG_ERR << "error to save db: " << 0;
  }
  LOGIC_LOG_INFO << "qorLoginCBServerDataJsonNotify" << param1;
}

void LoginKRO::qorLoginTemplateAddrNotify(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << param1;
  if (param1 != 0 || data == nullptr) {
    return;
  }
  const std::string key = LoginManager::getInst().getOriginServerInfo() + kTemplateAddrKeySuffix;
  const std::string address = recordText(data);
  LOGIC_LOG_INFO << "serverAddr " << key << ", result:" << address;
  if (!CommonUtilPrivateManager::addConfigInfo(key, address)) {
    LOGIC_LOG_ERR << "error to save db: " << 0;
  }
}

void LoginKRO::qorLoginDeprecatedSDKCheckResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "qorLoginDeprecatedSDKCheckResult, param1: " << param1;
  DeprecatedSDKCheckRes result;
  const auto* record = recordAs<tagLOGIN_S_DEPRECATED_SDK_CHECK_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    result.text1 = fieldText(record->text1);
    result.value1 = static_cast<int32_t>(record->value1);
    result.value2 = static_cast<int32_t>(record->value2);
    result.text2 = fieldText(record->text2);
    result.text3 = fieldText(record->text3);
  }
  LoginManager::getInst().onDeprecatedSDKCheckResult(param1, param2, result);
}

void LoginKRO::qorLoginQueryCaCertVersionResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "param1: " << param1;
  QueryCaCertVersionRes result;
  const auto* record = recordAs<tagLOGIN_S_CA_CERT_VERSION_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    result.flag1 = record->flag1 != 0;
    result.text1 = fieldText(record->text1);
    result.text2 = fieldText(record->text2);
  }
  LoginManager::getInst().onQueryCaCertVersionResult(param1, result);
}

void LoginKRO::qorLoginHandleCaVerifyExpired(unsigned int /*param1*/, unsigned int /*param2*/, const void* /*data*/) {
  LoginManager::getInst().onCaVerifyExpired();
}

}  // namespace loginlogic
