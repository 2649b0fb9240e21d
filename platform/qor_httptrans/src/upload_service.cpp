// qor_http_upload_file: the record is checked and copied and the file opened
// during the call; the transfer then runs on the download service's thread.
// The body is the file itself, or a multipart form of the record's options
// followed by the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "trelisc/securec.h"
#include "upload_job.h"

namespace {

constexpr const char* kLogModule = "qor_httptrans";
constexpr auto kProgressInterval = std::chrono::milliseconds(100);  // at most ten reports a second

// "/a/b.txt" gives "b.txt", and a path without a slash is returned whole. This keeps local folder
// names out of the form.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folds ASCII letters by hand, so the locale has no influence. The last comparison holds when both
// texts end together: "Content" does not match "Content-Type".
bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

void Wipe(std::string& text) {
  if (!text.empty()) memset_s(&text[0], text.size(), 0, text.size());
  text.clear();
}

// Owns the open file, the form fields and the mime structure for one upload. libcurl receives this
// object's address as the user data of ReadFile, so it must stay in place until the easy handle is
// gone.
class FileUpload : public qor_http::UploadJob {
 public:
  FileUpload(int method, FILE* file, uint64_t size, HttpUploadCompletionCallback onComplete,
             HttpUploadProgressCallback onProgress)
      : method_(method), file_(file), size_(size), onComplete_(onComplete), onProgress_(onProgress) {}

  ~FileUpload() override {
    // The easy handle is gone by now (the service frees it first).
    if (mime_ != nullptr) curl_mime_free(mime_);
    // The file stays open until here because ReadFile draws on it throughout the transfer.
    if (file_ != nullptr) std::fclose(file_);
    for (auto& field : fields_) Wipe(field.second);
  }

  // The texts are copied, as the transfer runs on after the caller's record may be gone. Null
  // pointers become empty texts.
  void AddField(const char* name, const char* value) {
    fields_.emplace_back(name != nullptr ? name : "", value != nullptr ? value : "");
  }
  // Setting form_ switches Configure from the bare file to a multipart body, even when there are
  // no fields.
  void SetFilePart(std::string fileName, std::string contentType) {
    form_ = true;
    fileName_ = std::move(fileName);
    partType_ = std::move(contentType);
  }

  // Runs after the shared settings and overrides their body and method. On an early return a
  // half-built form stays in mime_, and the destructor frees it.
  int Configure(CURL* easy) override {
    bool failed = false;
    auto set = [&failed](CURLcode result) { failed = failed || result != CURLE_OK; };
    // The shared settings put an empty in-memory body in place: the file replaces it.
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr)));
    if (form_) {
      mime_ = curl_mime_init(easy);
      if (mime_ == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
      for (const auto& field : fields_) {
        curl_mimepart* part = curl_mime_addpart(mime_);
        if (part == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
        set(curl_mime_name(part, field.first.c_str()));
        set(curl_mime_data(part, field.second.data(), field.second.size()));
      }
      curl_mimepart* part = curl_mime_addpart(mime_);
      if (part == nullptr) return QOR_HTTP_ERR_NO_MEMORY;
      set(curl_mime_name(part, "file"));
      set(curl_mime_filename(part, fileName_.c_str()));
      // Without a type from the record, the choice is left to libcurl.
      if (!partType_.empty()) set(curl_mime_type(part, partType_.c_str()));
      set(curl_mime_data_cb(part, static_cast<curl_off_t>(size_), ReadFile, nullptr, nullptr, this));
      set(curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime_));
      // CURLOPT_MIMEPOST implies POST, so the other two methods replace the verb and keep the form
      // as the body.
      if (method_ == QOR_HTTP_METHOD_PUT) set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"));
      if (method_ == QOR_HTTP_METHOD_GET) set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET"));
    } else {
      set(curl_easy_setopt(easy, CURLOPT_READFUNCTION, ReadFile));
      set(curl_easy_setopt(easy, CURLOPT_READDATA, this));
      // With the in-memory body removed, a POST takes its data from ReadFile. The other methods
      // use libcurl's upload mode, which also reads from there; its verb is PUT by default, so GET
      // has to be named. Both ways announce the file's size in advance.
      if (method_ == QOR_HTTP_METHOD_POST) {
        set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size_)));
      } else {
        set(curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L));
        set(curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size_)));
        set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_ == QOR_HTTP_METHOD_GET ? "GET" : "PUT"));
      }
    }
    return failed ? QOR_HTTP_ERR_GENERAL : QOR_HTTP_OK;
  }

  bool ProgressDue(uint64_t total, uint64_t sent, bool last) override {
    // Repeated counts and a count of 0 are not reported, not even for the last call. The null test
    // here is also what lets ReportProgress call the callback unchecked.
    if (onProgress_ == nullptr || sent <= reportedSent_) return false;
    auto now = std::chrono::steady_clock::now();
    // The interval runs from the last report: after one at 0 ms, a call at 60 ms is dropped and
    // one at 120 ms passes. The last call skips this wait.
    if (!last && reportedAny_ && now - reportedAt_ < kProgressInterval) return false;
    reportedAny_ = true;
    reportedAt_ = now;
    reportedSent_ = sent;
    // While the total is still unknown (0), a bare file uses its own size. A form is longer than
    // its file because of fields and boundaries, so the sent count stands in and the total does
    // not fall below it.
    reportedTotal_ = total > 0 ? total : (form_ ? sent : size_);
    return true;
  }

  // Sends the numbers stored by ProgressDue, so it belongs after a call that returned true.
  void ReportProgress(uint32_t handle) override { onProgress_(handle, reportedTotal_, reportedSent_, 0); }

  void Complete(uint32_t handle, int code, HttpUploadResponse* response) override {
    if (onComplete_ != nullptr) onComplete_(handle, code, response);
  }

 private:
  static size_t ReadFile(char* buffer, size_t size, size_t count, void* userdata) {
    auto* self = static_cast<FileUpload*>(userdata);
    size_t got = std::fread(buffer, 1, size * count, self->file_);
    // fread returns 0 both at the end and on an error, and a plain 0 would tell libcurl that the
    // body is complete. Bytes read before an error are still delivered; the abort follows on the
    // next call.
    if (got == 0 && std::ferror(self->file_)) return CURL_READFUNC_ABORT;
    return got;
  }

  int method_;
  FILE* file_;
  uint64_t size_;
  HttpUploadCompletionCallback onComplete_;
  HttpUploadProgressCallback onProgress_;
  bool form_ = false;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string fileName_;
  std::string partType_;
  curl_mime* mime_ = nullptr;
  // Marks that reportedAt_ holds a real time, so the first report does not have to wait for the
  // interval.
  bool reportedAny_ = false;
  std::chrono::steady_clock::time_point reportedAt_{};
  uint64_t reportedSent_ = 0;
  uint64_t reportedTotal_ = 0;
};

}  // namespace

int qor_http_upload_file(httpUploadParam* rec, uint32_t* handle) {
  if (rec == nullptr || handle == nullptr || rec->url == nullptr || rec->localFile == nullptr ||
      rec->localFile[0] == '\0') {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "upload without a record, handle, URL or file";
    return QOR_HTTP_ERR_PARAM;
  }
  // GET is accepted and sends the file as its body; DELETE is refused.
  if (rec->method != QOR_HTTP_METHOD_POST && rec->method != QOR_HTTP_METHOD_PUT &&
      rec->method != QOR_HTTP_METHOD_GET) {
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "upload with the unknown method code " << rec->method;
    return QOR_HTTP_ERR_PARAM;
  }
  if ((rec->headerList == nullptr && rec->headerCount > 0) ||
      (rec->pstFormOptions == nullptr && rec->formOptionCount > 0)) {
    return QOR_HTTP_ERR_PARAM;
  }
  const std::string path = rec->localFile;
  FILE* file = std::fopen(path.c_str(), "rb");
  struct stat info;
  // fstat looks at the file already opened, so the size belongs to the file that will be read.
  // Folders and pipes are refused, as the body needs a length known in advance.
  if (file == nullptr || ::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    // No job owns the file yet, so it is closed by hand.
    if (file != nullptr) std::fclose(file);
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "upload file cannot be opened: " << LogStream::FilterWord(path, 4);
    return QOR_HTTP_ERR_FILE;
  }
  // From here on the job closes the file, on the error paths as well.
  auto job = std::make_unique<FileUpload>(rec->method, file, static_cast<uint64_t>(info.st_size),
                                          rec->completionCallback, rec->progressCallback);

  // With a form the request's Content-Type is the form's (it names the
  // boundary); the record's Content-Type describes the file part instead.
  const bool form = rec->pstFormOptions != nullptr;
  std::vector<HttpHeaderItem> headers;
  std::string partType;
  for (uint32_t i = 0; i < rec->headerCount; ++i) {
    const HttpHeaderItem& item = rec->headerList[i];
    // SameName needs terminated text, so the length is tested first. An unterminated name is
    // copied along and later skipped by Load.
    if (form && strnlen(item.header_name, sizeof(item.header_name)) < sizeof(item.header_name) &&
        SameName(item.header_name, "Content-Type")) {
      size_t length = strnlen(item.header_value, sizeof(item.header_value));
      // A later Content-Type item replaces an earlier one, and a value without a terminating zero
      // is ignored.
      if (length < sizeof(item.header_value)) partType.assign(item.header_value, length);
      continue;
    }
    headers.push_back(item);
  }
  // A non-null option pointer with a count of 0 still gives a form, holding just the file.
  if (form) {
    for (uint32_t i = 0; i < rec->formOptionCount; ++i) {
      job->AddField(rec->pstFormOptions[i].name, rec->pstFormOptions[i].value);
    }
    job->SetFilePart(BaseName(path), partType);
  }

  // The body fields keep their defaults because the job supplies the body, and urlCapacity stays 0
  // because the URL is a plain terminated string.
  qor_http::TransferInput input;
  input.url = rec->url;
  input.method = rec->method;
  input.headers = headers.empty() ? nullptr : headers.data();
  input.headerCount = static_cast<uint32_t>(headers.size());
  input.tls = rec->tlsInfo;
  input.proxy = rec->proxySetting;
  input.connectTimeoutUnits = static_cast<long>(rec->tcp_timeout);
  input.totalTimeoutUnits = static_cast<long>(rec->req_timeout);
  // The job is given away here and must not be touched afterwards. input points into headers,
  // which is wiped next, so the settings have to be loaded within this call.
  int code = qor_http::StartUpload(input, std::move(job), path, handle);
  // The copies of the headers held the token: wiped before they go.
  if (!headers.empty()) memset_s(headers.data(), headers.size() * sizeof(HttpHeaderItem), 0,
                                 headers.size() * sizeof(HttpHeaderItem));
  if (!partType.empty()) Wipe(partType);
  return code;
}
