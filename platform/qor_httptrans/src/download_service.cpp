// Downloads and uploads run on one library thread that drives a libcurl multi
// handle. The caller's record is copied when the transfer starts; callbacks run
// on that thread only, so they never run inside qor_http_download_file or
// qor_http_upload_file, and never with the service's lock held.
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "response_headers.h"
#include "transfer_settings.h"
#include "upload_job.h"
#include "trelisc/securec.h"

namespace {

constexpr const char* kLogModule = "qor_httptrans";
constexpr size_t kMaxMemoryBody = 64u * 1024u * 1024u;   // no file given
constexpr size_t kMaxErrorBody = 1024u * 1024u;          // non-2xx body beside a file
constexpr size_t kMaxUploadResponseBody = 1024u * 1024u;
// How long an upload call waits, in the test mode that completes it as the call
// returns, beyond the transfer's own time-outs.
constexpr long kRaceWaitMarginMs = 5000;

// State of one transfer, shared through shared_ptr by the handle table, the queues and the
// worker's locals. libcurl holds raw pointers to it and to its fields, so it must stay at one
// address and outlive its easy handle.
struct Transfer {
  uint32_t handle = 0;
  std::string requestId;
  qor_http::TransferSettings settings;
  std::string filePath;
  std::string partPath;
  HttpDownloadResultCallback onResult = nullptr;
  HttpDownloadProgressCallback onProgress = nullptr;
  CURL* easy = nullptr;
  qor_http::ResponseHeaders headers;
  char errorText[CURL_ERROR_SIZE] = {0};

  // The body goes to the part file or to memory; decided at its first byte.
  enum class Sink { kUndecided, kFile, kMemory } sink = Sink::kUndecided;
  FILE* file = nullptr;
  // WriteBody stops libcurl in the same way for a disk error, a body over the limit and a release.
  // This flag lets Finish report the disk error as QOR_HTTP_ERR_FILE.
  bool fileFailed = false;
  std::string memory;
  bool memoryOverflow = false;
  uint64_t received = 0;
  uint64_t lastReported = 0;
  uint64_t total = 0;

  // Set under the service's mutex but also read without it in the libcurl callbacks, hence atomic.
  std::atomic<bool> released{false};

  // Set for uploads: body, progress and completion are the job's.
  std::unique_ptr<qor_http::UploadJob> upload;
  // Test mode: the starting call waits until the completion is about to run.
  bool raceWithReturn = false;
  bool completing = false;  // under the service's mutex

  // Cleans up transfers that never reach Finish, such as one refused after its easy handle was
  // made or one still pending at shutdown. Finish leaves both pointers null, so nothing is freed
  // twice.
  ~Transfer() {
    if (file != nullptr) std::fclose(file);
    qor_http::FreeEasyHandle(easy);
  }
};

// Trivially destructible, so it still reads true after the service is gone.
std::atomic<bool> g_serviceGone{false};

// Callers' threads queue transfers and wake the worker; the worker alone drives the multi handle
// and runs the callbacks. A transfer stays in handles_ until it is released, even long after its
// result was delivered, while pending_ and running_ hold it only as long as there is work left.
class DownloadService {
 public:
  static DownloadService& Instance() {
    static DownloadService service;
    return service;
  }

  int Start(HttpDownloadParam* rec, uint32_t* handle, const char* pinnedAddress);
  int StartUpload(const qor_http::TransferInput& input, std::unique_ptr<qor_http::UploadJob> job,
                  const std::string& filePath, uint32_t* handle);
  int Release(uint32_t handle);
  int LiveHandles();
  int LiveUploadHandles();
  void RepeatUploadHandle(uint32_t handle);
  void CompleteUploadsAsCallReturns(bool on);
  bool WaitIdle(int timeoutMs);

 private:
  DownloadService() = default;
  ~DownloadService();

  void EnsureWorker();  // with mutex_ held
  // The options every transfer of the service shares, on a configured handle.
  static void SetServiceOptions(Transfer* transfer);
  // Puts a configured transfer on the worker: QOR_HTTP_OK with *handle written.
  int Enqueue(const std::shared_ptr<Transfer>& transfer, uint32_t* handle, const char* kind);
  uint32_t NextHandleLocked(bool upload);
  void Run();
  void AdoptPending(CURLM* multi);
  void Finish(const std::shared_ptr<Transfer>& transfer, CURLcode code);
  void MarkDone();
  bool EnterCallback(Transfer& transfer);
  void LeaveCallback();
  void ReportProgress(Transfer& transfer);

  static size_t WriteBody(char* data, size_t size, size_t count, void* userdata);
  static int OnProgress(void* userdata, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);

  // Guards the handle table, the pending queue, callbackHandle_, the handle counters, the test
  // switches and stopping_. It is not recursive, so it must be free whenever a callback, Finish or
  // MarkDone is called.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint32_t, std::shared_ptr<Transfer>> handles_;      // not yet released
  std::deque<std::shared_ptr<Transfer>> pending_;              // not yet on the multi handle
  std::map<CURL*, std::shared_ptr<Transfer>> running_;         // worker thread only
  std::atomic<int> active_{0};                                 // pending + running
  // 0 when no callback runs, which is one reason why 0 is never given out as a handle.
  uint32_t callbackHandle_ = 0;                                // whose callback runs now
  uint32_t nextHandle_ = 1;
  uint32_t repeatedUploadHandle_ = 0;  // test mode, 0 when off
  bool uploadsRaceReturn_ = false;     // test mode
  CURLM* multi_ = nullptr;
  std::thread worker_;
  std::thread::id workerId_;
  bool stopping_ = false;
};

// The flag goes up first so that later calls turn away without touching the service. The lock is
// dropped before the join because the worker needs it to see stopping_; the wakeup ends its poll
// at once.
DownloadService::~DownloadService() {
  g_serviceGone.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
  }
  if (worker_.joinable()) worker_.join();
}

void DownloadService::EnsureWorker() {
  if (worker_.joinable()) return;
  qor_http::EnsureCurlReady();
  multi_ = curl_multi_init();
  // The new thread first takes mutex_, which the caller still holds, so it sees multi_, and
  // workerId_ is written before any callback can call Release.
  worker_ = std::thread([this] { Run(); });
  workerId_ = worker_.get_id();
}

int DownloadService::Start(HttpDownloadParam* rec, uint32_t* handle, const char* pinnedAddress) {
  if (rec == nullptr || handle == nullptr) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "download without a record or handle";
    return QOR_HTTP_ERR_PARAM;
  }
  auto transfer = std::make_shared<Transfer>();
  transfer->requestId = qor_http::NextRequestId();
  // The id goes into the caller's record before the settings are checked, so a refused download
  // can still be matched with its log line.
  strcpy_s(rec->requestId, sizeof(rec->requestId), transfer->requestId.c_str());

  qor_http::TransferInput input;
  input.url = rec->url;
  // A body pointer with length 0, or a length without a pointer, gives a GET; only a real body
  // makes it a POST.
  input.method = rec->body != nullptr && rec->body_len > 0 ? QOR_HTTP_METHOD_POST : QOR_HTTP_METHOD_GET;
  input.body = rec->body;
  input.bodyLength = rec->body_len;
  input.headers = rec->header;
  input.headerCount = rec->header_num;
  input.tls = rec->tlsParam;
  input.proxy = rec->proxyInfo;
  input.connectTimeoutUnits = static_cast<long>(rec->tcp_timeout);
  input.totalTimeoutUnits = static_cast<long>(rec->req_timeout);
  // The transfer runs on the worker after this call has returned, when the caller's buffer may be
  // gone.
  input.copyBody = true;
  input.pinnedAddress = pinnedAddress;
  int code = transfer->settings.Load(input);
  if (code != QOR_HTTP_OK) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "[reqid:" << transfer->requestId << "] download refused, code = " << code;
    return code;
  }
  if (rec->file_path != nullptr && rec->file_path[0] != '\0') {
    transfer->filePath = rec->file_path;
    // The body is written beside the target, as "/data/a.zip.part" for "/data/a.zip", and takes
    // the final name only when complete.
    transfer->partPath = transfer->filePath + ".part";
  }
  transfer->onResult = rec->rspCallback;
  transfer->onProgress = rec->progressCallback;

  transfer->easy = qor_http::NewEasyHandle();
  // On this and the later error returns the transfer was not queued: the local shared_ptr frees it
  // and no callback runs, so the return code is the only report.
  if (transfer->easy == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  code = transfer->settings.Apply(transfer->easy);
  if (code != QOR_HTTP_OK) return code;
  SetServiceOptions(transfer.get());
  code = Enqueue(transfer, handle, "download");
  if (code != QOR_HTTP_OK) return code;
  // The worker may already have finished the transfer here, or its callback may have released it;
  // the local shared_ptr keeps the fields read below alive.
  QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "[reqid:" << transfer->requestId << "] download " << transfer->handle
                                      << " " << transfer->settings.methodName() << " "
                                      << LogStream::FilterWord(transfer->settings.url(), 14)
                                      << (transfer->settings.pinnedAddress().empty() ? "" : " via ")
                                      << LogStream::FilterWord(transfer->settings.pinnedAddress(), 3)
                                      << ", file = " << LogStream::FilterWord(transfer->filePath, 4);
  return QOR_HTTP_OK;
}

int DownloadService::StartUpload(const qor_http::TransferInput& input, std::unique_ptr<qor_http::UploadJob> job,
                                 const std::string& filePath, uint32_t* handle) {
  auto transfer = std::make_shared<Transfer>();
  transfer->requestId = qor_http::NextRequestId();
  int code = transfer->settings.Load(input);
  if (code != QOR_HTTP_OK) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "[reqid:" << transfer->requestId << "] upload refused, code = " << code;
    return code;
  }
  transfer->easy = qor_http::NewEasyHandle();
  if (transfer->easy == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  code = transfer->settings.Apply(transfer->easy);
  // The job sets its options while it is still owned here. Moving the unique_ptr afterwards does
  // not move the job itself, so pointers to it that libcurl was given would stay valid.
  if (code == QOR_HTTP_OK) code = job->Configure(transfer->easy);
  if (code != QOR_HTTP_OK) return code;
  transfer->upload = std::move(job);
  // An upload's path is only logged: its body is the job's, and the response
  // goes to memory.
  SetServiceOptions(transfer.get());
  code = Enqueue(transfer, handle, "upload");
  if (code != QOR_HTTP_OK) return code;
  QOR_LOG(kLogModule, LOG_LEVEL_INFO) << "[reqid:" << transfer->requestId << "] upload " << transfer->handle << " "
                                      << transfer->settings.methodName() << " "
                                      << LogStream::FilterWord(transfer->settings.url(), 14)
                                      << ", file = " << LogStream::FilterWord(filePath, 4);
  if (transfer->raceWithReturn) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With a total time-out of 30000 ms the wait ends after 35000 ms at the latest. Finish sets
    // completing under the same mutex, so the change cannot slip in between the test and the
    // sleep.
    changed_.wait_for(lock, std::chrono::milliseconds(transfer->settings.totalTimeoutMs() + kRaceWaitMarginMs),
                      [&] { return transfer->completing || stopping_; });
  }
  return QOR_HTTP_OK;
}

uint32_t DownloadService::NextHandleLocked(bool upload) {
  if (upload && repeatedUploadHandle_ != 0) {
    // The transfer that held the handle is replaced: none of its callbacks runs.
    auto held = handles_.find(repeatedUploadHandle_);
    if (held != handles_.end()) {
      // The worker still holds the old transfer in its own queue; the flag makes AdoptPending drop
      // it on a later pass.
      held->second->released.store(true);
      handles_.erase(held);
    }
    return repeatedUploadHandle_;
  }
  // The counter becomes 0 after 4294967295 was given out, and starts again at 1.
  if (nextHandle_ == 0) nextHandle_ = 1;
  // Skips handles still in use after a wrap, and the repeated upload handle so that no download
  // takes it. With 5 and 6 live and the counter at 5, the result is 7 and the counter moves to 8.
  while (handles_.count(nextHandle_) != 0 || (nextHandle_ == repeatedUploadHandle_ && nextHandle_ != 0)) {
    if (++nextHandle_ == 0) nextHandle_ = 1;
  }
  return nextHandle_++;
}

// Everything here happens under one lock, and the worker needs that lock to take the queue. So the
// handle is written for the caller, the journal entry made and active_ raised before any callback
// of this transfer can run.
int DownloadService::Enqueue(const std::shared_ptr<Transfer>& transfer, uint32_t* handle, const char* kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return QOR_HTTP_ERR_GENERAL;
  EnsureWorker();
  if (multi_ == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
  transfer->handle = NextHandleLocked(transfer->upload != nullptr);
  transfer->raceWithReturn = transfer->upload != nullptr && uploadsRaceReturn_;
  handles_[transfer->handle] = transfer;
  pending_.push_back(transfer);
  active_.fetch_add(1);
  *handle = transfer->handle;
  // Takes the journal's mutex while mutex_ is held. The journal's code never calls the service, so
  // the two are always locked in this order.
  transfer->settings.Record(kind, transfer->requestId, transfer->filePath);
  // Without the wakeup the worker could sleep up to a second in its poll before it saw the new
  // transfer.
  curl_multi_wakeup(multi_);
  return QOR_HTTP_OK;
}

// Called after the settings and an upload's job were applied: a later setopt replaces an earlier
// one, so the service's write, header and progress callbacks are the ones in force.
void DownloadService::SetServiceOptions(Transfer* raw) {
  curl_easy_setopt(raw->easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(raw->easy, CURLOPT_WRITEDATA, raw);
  curl_easy_setopt(raw->easy, CURLOPT_HEADERFUNCTION, qor_http::CollectHeaderLine);
  curl_easy_setopt(raw->easy, CURLOPT_HEADERDATA, &raw->headers);
  // libcurl calls no progress function by default, and OnProgress is also what cancels a released
  // transfer while no data arrives.
  curl_easy_setopt(raw->easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(raw->easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(raw->easy, CURLOPT_XFERINFODATA, raw);
  curl_easy_setopt(raw->easy, CURLOPT_ERRORBUFFER, raw->errorText);
  curl_easy_setopt(raw->easy, CURLOPT_PRIVATE, raw);
  // Each transfer has its own connection and closes it when done, as an exchange
  // does: no idle connection stays open to a server between transfers.
  curl_easy_setopt(raw->easy, CURLOPT_FORBID_REUSE, 1L);
}

// Once this returns to a thread other than the worker, no callback of the handle is running and
// none will start. The flag is set under the lock that EnterCallback takes to test it, and a
// callback already running is waited for.
int DownloadService::Release(uint32_t handle) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto found = handles_.find(handle);
  // Also the answer to a second release of the same handle.
  if (found == handles_.end()) return QOR_HTTP_ERR_PARAM;
  found->second->released.store(true);
  handles_.erase(found);
  // Lets the worker drop the transfer and its connection now rather than at its next time-out.
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
  // A callback of this download running on the library thread finishes first;
  // from inside that callback there is nothing to wait for.
  if (std::this_thread::get_id() != workerId_) {
    changed_.wait(lock, [&] { return callbackHandle_ != handle; });
  }
  return QOR_HTTP_OK;
}

int DownloadService::LiveHandles() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Includes transfers that have finished but whose handle the caller has not released yet.
  return static_cast<int>(handles_.size());
}

int DownloadService::LiveUploadHandles() {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  for (const auto& entry : handles_) count += entry.second->upload != nullptr ? 1 : 0;
  return count;
}

void DownloadService::RepeatUploadHandle(uint32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  repeatedUploadHandle_ = handle;
}

void DownloadService::CompleteUploadsAsCallReturns(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  uploadsRaceReturn_ = on;
}

bool DownloadService::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return active_.load() == 0; });
}

// Claims the right to run one callback. After true the caller must call LeaveCallback, or a
// Release of this handle waits for ever; after false it must not. The lock is given up before the
// callback runs, so the callback may itself start or release transfers.
bool DownloadService::EnterCallback(Transfer& transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transfer.released.load()) return false;
  callbackHandle_ = transfer.handle;
  return true;
}

void DownloadService::LeaveCallback() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    callbackHandle_ = 0;
  }
  changed_.notify_all();
}

void DownloadService::ReportProgress(Transfer& transfer) {
  if (transfer.upload != nullptr) return;  // uploads report what they sent, in OnProgress and Finish
  // libcurl calls OnProgress also when nothing new has arrived; only a higher byte count is
  // reported.
  if (transfer.onProgress == nullptr || transfer.received <= transfer.lastReported) return;
  transfer.lastReported = transfer.received;
  if (!EnterCallback(transfer)) return;
  transfer.onProgress(transfer.handle, transfer.total, transfer.received);
  LeaveCallback();
}

// Returning fewer bytes than were offered makes libcurl end the transfer with CURLE_WRITE_ERROR,
// which Finish turns into a result code.
size_t DownloadService::WriteBody(char* data, size_t size, size_t count, void* userdata) {
  auto* transfer = static_cast<Transfer*>(userdata);
  size_t length = size * count;
  if (transfer->released.load()) return 0;
  if (transfer->sink == Transfer::Sink::kUndecided) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // The status is known here because the headers come before the body. A 404 for a download with
    // a file therefore goes to memory, and an existing target file is left alone.
    bool toFile = !transfer->filePath.empty() && status >= 200 && status < 300;
    transfer->sink = toFile ? Transfer::Sink::kFile : Transfer::Sink::kMemory;
    if (toFile) {
      transfer->file = std::fopen(transfer->partPath.c_str(), "wb");
      if (transfer->file == nullptr) {
        transfer->fileFailed = true;
        return 0;
      }
    }
  }
  if (transfer->sink == Transfer::Sink::kFile) {
    if (std::fwrite(data, 1, length, transfer->file) != length) {
      transfer->fileFailed = true;
      return 0;
    }
  } else {
    size_t limit = transfer->upload != nullptr ? kMaxUploadResponseBody
                   : transfer->filePath.empty()  ? kMaxMemoryBody
                                                 : kMaxErrorBody;
    // Tested before the append, so memory never grows past the limit. With 1040000 bytes held and
    // a limit of 1048576, a chunk of 16384 is refused and the transfer ends with
    // QOR_HTTP_ERR_GENERAL.
    if (transfer->memory.size() + length > limit) {
      transfer->memoryOverflow = true;
      return 0;
    }
    transfer->memory.append(data, length);
  }
  transfer->received += length;
  return length;
}

int DownloadService::OnProgress(void* userdata, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                curl_off_t ulNow) {
  auto* transfer = static_cast<Transfer*>(userdata);
  if (transfer->released.load()) return 1;  // cancels the transfer
  if (transfer->upload != nullptr) {
    // Sizes that are not positive are passed as 0, since a cast would turn a negative one into a
    // huge count. EnterCallback comes last in the condition so that it is entered only when a
    // report follows.
    if (transfer->upload->ProgressDue(ulTotal > 0 ? static_cast<uint64_t>(ulTotal) : 0,
                                      ulNow > 0 ? static_cast<uint64_t>(ulNow) : 0, false) &&
        Instance().EnterCallback(*transfer)) {
      transfer->upload->ReportProgress(transfer->handle);
      Instance().LeaveCallback();
    }
    return 0;
  }
  // libcurl gives 0 while the size is unknown; total then keeps its last value, so the callback
  // may see a total of 0.
  if (dlTotal > 0) transfer->total = static_cast<uint64_t>(dlTotal);
  (void)dlNow;  // the bytes that reached the sink count, not those libcurl saw
  DownloadService::Instance().ReportProgress(*transfer);
  return 0;
}

void DownloadService::AdoptPending(CURLM* multi) {
  std::deque<std::shared_ptr<Transfer>> adopted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The queue is emptied in one step because Finish below takes the mutex itself, and new
    // transfers can be queued meanwhile.
    adopted.swap(pending_);
  }
  for (auto& transfer : adopted) {
    // The refusal is delivered through Finish like any network failure, so the caller gets it in
    // the callback and not from the starting call. The easy handle never reaches libcurl's multi
    // handle, so no name is looked up.
    if (transfer->settings.resolveRefused()) {
      Finish(transfer, CURLE_COULDNT_RESOLVE_HOST);
      continue;
    }
    if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
      Finish(transfer, CURLE_OUT_OF_MEMORY);
      continue;
    }
    // Added only after libcurl accepted the handle, so the shutdown loop in Run removes just what
    // was added.
    running_[transfer->easy] = transfer;
  }
  // Released downloads leave without a callback.
  for (auto it = running_.begin(); it != running_.end();) {
    if (!it->second->released.load()) {
      ++it;
      continue;
    }
    // Release has already taken the transfer out of handles_, so running_ may hold the last
    // reference; this copy keeps it alive through the cleanup.
    std::shared_ptr<Transfer> gone = it->second;
    // An easy handle must leave the multi handle before it is freed.
    curl_multi_remove_handle(multi, it->first);
    it = running_.erase(it);
    if (gone->file != nullptr) {
      std::fclose(gone->file);
      gone->file = nullptr;
    }
    if (!gone->partPath.empty()) ::unlink(gone->partPath.c_str());
    qor_http::FreeEasyHandle(gone->easy);
    gone->easy = nullptr;
    MarkDone();
  }
}

void DownloadService::MarkDone() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the mutex, although atomic, so that WaitIdle cannot miss it between testing
    // the count and going to sleep.
    active_.fetch_sub(1);
  }
  changed_.notify_all();
}

// Runs on the worker with the easy handle off the multi handle and mutex_ free. The order is:
// settle the file, build the response, give the last progress, give the result, free the
// transfer's resources, then count it as done.
void DownloadService::Finish(const std::shared_ptr<Transfer>& transfer, CURLcode curlCode) {
  Transfer& t = *transfer;
  CURL* easy = t.easy;

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  int code = qor_http::MapCurlCode(curlCode);
  if (curlCode == CURLE_WRITE_ERROR) code = t.fileFailed ? QOR_HTTP_ERR_FILE : QOR_HTTP_ERR_GENERAL;
  // A disk error comes after the server has answered, so the callback still gets the status and
  // headers with QOR_HTTP_ERR_FILE. After a network failure or an oversized body it gets a null
  // response.
  bool responded = curlCode == CURLE_OK || t.fileFailed;

  bool success2xx = status >= 200 && status < 300;
  if (code == QOR_HTTP_OK && !t.filePath.empty() && success2xx) {
    if (t.file == nullptr) t.file = std::fopen(t.partPath.c_str(), "wb");  // an empty body
    // Buffered bytes may reach the disk only at fclose, so its result decides whether the file is
    // complete; a failed close prevents the rename.
    bool closed = t.file != nullptr && std::fclose(t.file) == 0;
    t.file = nullptr;
    if (!closed || std::rename(t.partPath.c_str(), t.filePath.c_str()) != 0) code = QOR_HTTP_ERR_FILE;
  }
  if (t.file != nullptr) {
    std::fclose(t.file);
    t.file = nullptr;
  }
  // Removes what a failed transfer left behind. After a successful rename the part name no longer
  // exists and the call has no effect.
  if (!t.partPath.empty()) ::unlink(t.partPath.c_str());

  // The response record and its header list live in this frame until the callback returns.
  std::vector<std::string> texts;
  std::vector<HttpResponseHeaderNode> nodes(t.headers.items().size());
  // Reserved in full because the nodes point into these strings; a reallocation would leave the
  // pointers dangling. Header i uses entries 2i and 2i+1, so the second header has its name at 2
  // and its value at 3.
  texts.reserve(t.headers.items().size() * 2);
  for (size_t i = 0; i < nodes.size(); ++i) {
    texts.push_back(t.headers.items()[i].first);
    texts.push_back(t.headers.items()[i].second);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].name = &texts[2 * i][0];
    nodes[i].value = &texts[2 * i + 1][0];
    nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  HttpDownloadResponse response;
  response.ulStatusCode = static_cast<uint32_t>(status);
  response.headerList = nodes.empty() ? nullptr : &nodes[0];
  response.stHttpBody = t.memory.empty() ? nullptr : &t.memory[0];
  // The memory limits keep the size at 67108864 or less, which fits in 32 bits. A body saved to a
  // file is not in memory, so its length here is 0 and its pointer null.
  response.bodyLen = static_cast<int32_t>(t.memory.size());

  QOR_LOG(kLogModule, code == QOR_HTTP_OK ? LOG_LEVEL_INFO : LOG_LEVEL_ERROR)
      << "[reqid:" << t.requestId << "] " << (t.upload != nullptr ? "upload " : "download ") << t.handle << " result = " << code << ", status = " << status
      << ", bytes = " << static_cast<unsigned long long>(t.received) << ", curl = " << static_cast<int>(curlCode)
      << (t.errorText[0] != '\0' ? ", " : "") << t.errorText;

  // Bytes that arrived after the last OnProgress call are reported before the result.
  ReportProgress(t);
  if (t.upload != nullptr) {
    curl_off_t sent = 0;
    curl_off_t total = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
    if (t.upload->ProgressDue(total > 0 ? static_cast<uint64_t>(total) : 0, sent > 0 ? static_cast<uint64_t>(sent) : 0,
                              true) &&
        EnterCallback(t)) {
      t.upload->ReportProgress(t.handle);
      LeaveCallback();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set before Complete is called, so in the test mode StartUpload wakes and returns while the
      // completion starts.
      t.completing = true;
    }
    changed_.notify_all();
    // Entered anew for the completion: if the progress callback just above released the handle,
    // the completion no longer runs.
    if (EnterCallback(t)) {
      t.upload->Complete(t.handle, code, responded ? &response : nullptr);
      LeaveCallback();
    }
  } else if (t.onResult != nullptr && EnterCallback(t)) {
    t.onResult(t.handle, code, responded ? &response : nullptr);
    LeaveCallback();
  }
  // Nothing of the transfer but its handle entry outlives the result.
  qor_http::FreeEasyHandle(t.easy);
  t.easy = nullptr;
  if (!t.memory.empty()) memset_s(&t.memory[0], t.memory.size(), 0, t.memory.size());
  // The swap gives the buffer back, which clear() need not do; the transfer itself may stay in
  // handles_ for as long as the caller keeps the handle.
  std::string().swap(t.memory);
  // Comes last, so when WaitIdle reports idle the easy handle is already freed and LiveTransfers
  // no longer counts it.
  MarkDone();
}

void DownloadService::Run() {
  MIRT_PthreadSetName("qor_http_dl");
  CURLM* multi = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    multi = multi_;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
    }
    // Done before the perform, so new transfers start in this pass and those already released are
    // gone before their libcurl callbacks could run.
    AdoptPending(multi);
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = running_.find(message->easy_handle);
      if (found == running_.end()) continue;
      // Keeps the transfer alive after the erase, since its handle may have been released during
      // the perform.
      std::shared_ptr<Transfer> done = found->second;
      running_.erase(found);
      curl_multi_remove_handle(multi, message->easy_handle);
      Finish(done, message->data.result);
    }
    // Sleeps until a socket is ready, a wakeup comes from Enqueue, Release or the destructor, or
    // at most one second passes.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // At shutdown the transfers still running are dropped without a result callback. Their easy
  // handles are taken off and freed before the multi handle is cleaned up.
  for (auto& entry : running_) {
    curl_multi_remove_handle(multi, entry.first);
    qor_http::FreeEasyHandle(entry.second->easy);
    entry.second->easy = nullptr;
  }
  running_.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pending transfers were never added to the multi handle; their destructor frees them when the
    // last reference goes.
    pending_.clear();
    handles_.clear();
  }
  curl_multi_cleanup(multi);
}

}  // namespace

// Calls that come after the service was torn down at exit find nothing to do.
int qor_http_download_file(HttpDownloadParam* rec, uint32_t* handle) {
  if (g_serviceGone.load()) return QOR_HTTP_ERR_GENERAL;
  return DownloadService::Instance().Start(rec, handle, nullptr);
}

int qor_http_download_file_pinned(HttpDownloadParam* rec, uint32_t* handle, const char* address) {
  if (g_serviceGone.load()) return QOR_HTTP_ERR_GENERAL;
  return DownloadService::Instance().Start(rec, handle, address);
}

int qor_http::StartUpload(const qor_http::TransferInput& input, std::unique_ptr<qor_http::UploadJob> job,
                          const std::string& filePath, uint32_t* handle) {
  if (g_serviceGone.load()) return QOR_HTTP_ERR_GENERAL;
  return DownloadService::Instance().StartUpload(input, std::move(job), filePath, handle);
}

int qor_http_release_handle(uint32_t handle) {
  // The same answer as for an unknown handle, since the worker emptied the table when it ended.
  if (g_serviceGone.load()) return QOR_HTTP_ERR_PARAM;
  return DownloadService::Instance().Release(handle);
}

namespace qor_http_testing {
int LiveDownloadHandles() { return g_serviceGone.load() ? 0 : DownloadService::Instance().LiveHandles(); }
int LiveUploadHandles() { return g_serviceGone.load() ? 0 : DownloadService::Instance().LiveUploadHandles(); }
void RepeatUploadHandle(uint32_t handle) {
  if (!g_serviceGone.load()) DownloadService::Instance().RepeatUploadHandle(handle);
}
void CompleteUploadsAsCallReturns(bool on) {
  if (!g_serviceGone.load()) DownloadService::Instance().CompleteUploadsAsCallReturns(on);
}
bool WaitDownloadsIdle(int timeoutMs) {
  // After the teardown the worker has been joined, so there is nothing left to wait for.
  return g_serviceGone.load() || DownloadService::Instance().WaitIdle(timeoutMs);
}
}  // namespace qor_http_testing
