// Notifications 10 and 11 of a command-10 download, in the order the host can
// use them: the reply that tells the host the download's handle comes first.
// The HTTP library may report progress, or even the end, before the one-shot
// thread has queued that reply; such a notice is parked (copied, nobody waits)
// and queued right after the reply, so the library's transfer thread never
// waits for the one-shot thread.
#include <json/json.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "LoginLogicService.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/records.h"

namespace loginlogic {

namespace {

struct ParkedNotice {
  int code;
  Json::Value param;
};

struct DownloadNoticeGate {
  std::mutex mutex;
  // Handles whose reply is queued and whose result notice has not come yet.
  std::set<uint32_t> answered;
  // Notices of handles whose reply is not queued yet, in arrival order.
  std::map<uint32_t, std::vector<ParkedNotice>> parked;
};

// Reached from the library's thread until the last download ends, also at exit.
DownloadNoticeGate& Gate() {
  static DownloadNoticeGate* gate = new DownloadNoticeGate;
  return *gate;
}

constexpr int kProgressNotice = 10;
constexpr int kResultNotice = 11;

const char* Description(int code) {
  return code == kResultNotice ? loginLogicNotify::kDownloadResultDescription
                               : loginLogicNotify::kDownloadProgressDescription;
}

}  // namespace

void LoginLogicService::DeliverOrParkDownloadNotice(uint32_t handle, int code, Json::Value param) {
  DownloadNoticeGate& gate = Gate();
  std::lock_guard<std::mutex> lock(gate.mutex);
  if (gate.answered.count(handle) != 0) {
    NotifyTarget(code, Description(code), param);
    if (code == kResultNotice) {
      gate.answered.erase(handle);
    }
    return;
  }
  gate.parked[handle].push_back(ParkedNotice{code, std::move(param)});
}

void LoginLogicService::DownloadProgressInOrder(uint32_t handle, uint64_t total, uint64_t received) {
  DeliverOrParkDownloadNotice(handle, kProgressNotice, DownloadProgressParam(handle, total, received));
}

int LoginLogicService::DownloadResultInOrder(uint32_t handle, int result, HttpDownloadResponse* response) {
  // The response lives only during this call: its notice is built now.
  DeliverOrParkDownloadNotice(handle, kResultNotice, DownloadRspParam(handle, result, response));
  qor_http_release_handle(handle);
  return 0;
}

void LoginLogicService::ReleaseParkedDownloadNotices(uint32_t handle) {
  DownloadNoticeGate& gate = Gate();
  std::lock_guard<std::mutex> lock(gate.mutex);
  bool ended = false;
  auto parked = gate.parked.find(handle);
  if (parked != gate.parked.end()) {
    for (const ParkedNotice& notice : parked->second) {
      NotifyTarget(notice.code, Description(notice.code), notice.param);
      ended = ended || notice.code == kResultNotice;
    }
    gate.parked.erase(parked);
  }
  // A download that did not start (handle 0) reports nothing further.
  if (!ended && handle != 0) {
    gate.answered.insert(handle);
  }
}

}  // namespace loginlogic
