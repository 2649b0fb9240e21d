// Relays of the SDK host's feedback upload: its result, on the request's own
// thread, and its progress, on the HTTP library's thread.
#include "loginlogic_log.h"
#include "loginlogic_manager.h"

namespace loginlogic {

void LoginManager::onUploadFileCallBack(int32_t result) {
  LOGIC_LOG_INFO << "onUploadFileCallBack";
  getInst().onUploadFileResult(result);
}

void LoginManager::onUploadFileResult(int32_t result) {
  LOGIC_LOG_INFO << "onUploadFileResult";
  m_callbackManager.onCompressAndUploadFileResult(static_cast<uint32_t>(result));
}

void LoginManager::onUploadFileTransProgressCallBack(uint32_t handle, uint64_t total, uint64_t sent) {
  LOGIC_LOG_INFO << "onUploadFileTransProgressCallBack";
  getInst().onUploadFileTransProgressNotify(handle, total, sent);
}

void LoginManager::onUploadFileTransProgressNotify(uint32_t handle, uint64_t total, uint64_t sent) {
  LOGIC_LOG_INFO << "onUploadFileTransProgressNotify";
  // The callback manager relays the library's four words; the fourth is always 0.
  m_callbackManager.onUploadFileTransProgressNotify(handle, total, sent, 0);
}

}  // namespace loginlogic
