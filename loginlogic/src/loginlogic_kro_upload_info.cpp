// The feedback upload's synchronous question where to upload. The engine
// answers with an event on its own thread, which fills the upload-information
// slot (loginlogic_kro_events_upload.cpp); the question waits for that slot.
//
// The wait is bounded: an engine that refuses the request is believed at once,
// and one that never answers releases the caller after kUploadInfoWaitMs of the
// platform clock. Either way the caller gets three empty texts, so the upload
// takes its path for a missing address. The answer names no request, so a late
// answer can still release the next caller: the slot is cleared before each
// request, never after it.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_login/qor_login_kro.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr char kIntranetKey[] = "zel_intranet";
// How often the waiter looks at the platform clock; the clock may be a test's
// manual one, which real time does not move.
constexpr std::chrono::milliseconds kClockLookInterval{50};

// One question at a time: the slot holds one answer.
std::mutex& uploadQuestionMutex() {
  static std::mutex mutex;
  return mutex;
}

// 1 for a proxy on the intranet list. No proxy is never intranet; an absent
// list value matches every proxy, as a search for an empty text does.
uint32_t isIntranetProxy(const std::string& proxyServer) {
  if (proxyServer.empty()) {
    return 0;
  }
  const std::string intranet = commonutil::PublicUtil::GetUrlFromCommonConfig(kIntranetKey);
  return proxyServer.find(intranet) != std::string::npos ? 1 : 0;
}

}  // namespace

int LoginKRO::KroGetUploadFileInfo(const UploadFileRequest& request, UploadInfoTexts& out) {
  out = UploadInfoTexts{};
  // The answer comes on the engine's thread and is posted nowhere; waiting on
  // either of these threads would wait for itself.
  if (MsgMainThreadMgr::OnWorkerThread() || inEngineCallback()) {
    LOGIC_LOG_ERR << "upload info must not be waited for on the main worker or the engine's thread";
    return 1;
  }
  std::lock_guard<std::mutex> question(uploadQuestionMutex());

  tagLOGIN_S_REQUEST_UPLOAD_INFO record;
  memset_s(&record, sizeof(record), 0, sizeof(record));
  int failed = strcpy_s(record.fileName, sizeof(record.fileName), request.fileName.c_str());
  record.isIntranet = isIntranetProxy(getProxyInfo().m_strProxyServer);
  record.value1 = request.value1;
  failed += strcpy_s(record.text1, sizeof(record.text1), request.text1.c_str());
  record.value2 = request.value2;
  failed += strcpy_s(record.text2, sizeof(record.text2), request.text2.c_str());
  if (failed != 0) {
    LOGIC_LOG_ERR << "security func error " << failed;
  }

  resetUploadInfo();
  // Fixed before the request goes out, so that an answer can never be missed
  // between the request and the first look at the clock.
  const uint64_t deadline = MIRT_GetSysRunTimeEx() + kUploadInfoWaitMs;
  const int code = qor_login_get_upload_info(&record);
  if (code != 0) {
    LOGIC_LOG_ERR << "qor_login_get_upload_info ret = " << code;
    return code;
  }
  UploadInfoTexts answer;
  while (!waitUploadInfo(kClockLookInterval, answer)) {
    if (MIRT_GetSysRunTimeEx() >= deadline) {
      LOGIC_LOG_ERR << "no upload info within " << kUploadInfoWaitMs << " ms";
      return 1;
    }
  }
  out = answer;
  return 0;
}

}  // namespace loginlogic
