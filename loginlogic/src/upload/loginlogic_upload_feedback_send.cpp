// The feedback archive's zip, its upload address, the form and the upload with
// its hand-over from the HTTP library's thread to the request's thread.
#include <json/json.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/zip.h"
#include "qor_httptrans/qor_http.h"
#include "upload/loginlogic_upload_feedback.h"
#include "upload/loginlogic_upload_utils.h"

namespace loginlogic {

namespace {

// Packs the listed logs into one archive, gets an upload address for it and sends it there
// together with a JSON form. uploadFeedBack takes these steps in order on its caller's thread and
// then blocks until httpcallback has stored uploadResult_ and set uploadDone_ under uploadMutex_.
// Each of its exits calls release(), records telemetry and gives the callback the same value that
// it returns.
constexpr int kDefaultZipLevel = -1;
constexpr int kUrlMaskRule = 14;
// The telemetry code of the two exits that come before an address is known: an archive over the
// limit and an empty url.
constexpr int32_t kNoUploadInfo = -1;
constexpr const char* kFormFieldName = "feedbackDTO";

// Masking rules of the logging library for the form's personal data.
constexpr int kRuleEnterprise = 0;
constexpr int kRuleUserName = 2;
constexpr int kRuleAccount = 10;
constexpr int kRulePhone = 11;
constexpr int kRuleEmail = 13;

void AddIfNotEmpty(Json::Value& object, const char* key, const std::string& value) {
  if (!value.empty()) object[key] = value;
}

// The sent form and the logged one are both built here, so a new field needs its masking added in
// MaskedFeedbackJson as well.
Json::Value FeedbackForm(const UserFeedBackInfo& feedback, const std::string& account) {
  Json::Value description(Json::objectValue);
  AddIfNotEmpty(description, "detail", feedback.detailContent);
  description["summary"] = "user feed back";
  Json::Value terminal(Json::objectValue);
  terminal["model"] = "PC";
  terminal["type"] = "SOFT";
  Json::Value user(Json::objectValue);
  AddIfNotEmpty(user, "account", account);
  AddIfNotEmpty(user, "corpName", feedback.corpName);
  AddIfNotEmpty(user, "email", feedback.email);
  AddIfNotEmpty(user, "name", feedback.userName);
  AddIfNotEmpty(user, "phone", feedback.phone);

  Json::Value form(Json::objectValue);
  form["description"] = description;
  form["terminalInfo"] = terminal;
  // With all five user fields empty, userInfo is null rather than {}; with only an email it is an
  // object with that one key.
  form["userInfo"] = user.empty() ? Json::Value(Json::nullValue) : user;
  return form;
}

// The part of the upload name after its last separator; "" without one.
std::string UploadFileName(const std::string& uploadName) {
  // A name that ends in the separator also gives "": slash + 1 then equals the length, which
  // substr accepts.
  const size_t slash = uploadName.rfind(kUploadPathSeparator[0]);
  return slash == std::string::npos ? std::string() : uploadName.substr(slash + 1);
}

void Telemetry(const UserUploadInfo& info, int32_t code, const std::string& message, const std::string& url,
               uint64_t size, bool gotUploadInfo) {
  UtFeedbackValues values;
  values.errorCode = code;
  values.errorMsg = message;
  values.vekUrl = url;
  values.corpName = info.feedBack.corpName;
  values.logSize = static_cast<int64_t>(size);
  values.content = info.feedBack.detailContent;
  values.phone = info.feedBack.phone;
  values.getUploadInfoResult = gotUploadInfo ? "true" : "false";
  LoginUtilsTelemetry::utAddEventCommonFeedback(values);
}

}  // namespace

std::string FeedbackLog::BuildFeedbackJson(const UserFeedBackInfo& feedback, const std::string& account) {
  return FeedbackForm(feedback, account).toStyledString();
}

// The masks go on a copy, so the caller's record keeps the plain values that BuildFeedbackJson
// sends.
std::string FeedbackLog::MaskedFeedbackJson(const UserFeedBackInfo& feedback, const std::string& account) {
  UserFeedBackInfo shown = feedback;
  shown.userName = LogStream::FilterWord(feedback.userName, kRuleUserName);
  shown.corpName = LogStream::FilterWord(feedback.corpName, kRuleEnterprise);
  shown.email = LogStream::FilterWord(feedback.email, kRuleEmail);
  shown.phone = LogStream::FilterWord(feedback.phone, kRulePhone);
  return FeedbackForm(shown, LogStream::FilterWord(account, kRuleAccount)).toStyledString();
}

int FeedbackLog::ConstructHTTPParams(httpUploadParam* param, const std::string& json) {
  if (param == nullptr) return 1;
  // calloc: UploadUtils::ClearParam wipes and frees the options with the rest.
  auto* option = static_cast<FormOption*>(std::calloc(1, sizeof(FormOption)));
  if (option == nullptr) {
    LOGIC_LOG_ERR << "new param.pstFormOptions failed";
    return 1;
  }
  option->name = kFormFieldName;
  // Only the pointer is stored: the caller's string must stay alive and unchanged while the
  // parameters are in use. uploadFeedBack keeps it in its local `form`.
  option->value = json.c_str();
  param->pstFormOptions = option;
  param->formOptionCount = 1;
  return 0;
}

// Returns 0 after a completed upload, kResultTooLarge or kResultRefused when it stops early, and
// otherwise the code of the failed start or of the completion.
int FeedbackLog::uploadFeedBack(const UserUploadInfo& info, ResultCallback callback, const std::string& zipPath,
                                const std::string& fileList, const std::string& uploadName) {
  auto answer = [callback](int32_t result) {
    if (callback != nullptr) callback(result);
    return result;
  };

  LOGIC_LOG_INFO << "[uploadFeedBack] start, filepath num: " << info.fileCount;
  int zipError = 0;
  QOR_ZIP_HANDLE archive = zip_open(zipPath.c_str(), 0, &zipError);
  LOGIC_LOG_INFO << "[uploadFeedBack] zip open end";
  bool logged = false;
  size_t start = 0;
  // Splits the list at '|' and skips empty parts: "a.txt||b.log" gives parts at 0 to 5 and 7 to
  // 12, and the empty one at 6 adds nothing. The `<=` lets an empty list or a trailing '|' through
  // once more, where end equals start and the break ends the loop.
  while (start <= fileList.size()) {
    const size_t bar = fileList.find('|', start);
    const size_t end = bar == std::string::npos ? fileList.size() : bar;
    if (end > start) {
      if (!logged) {
        LOGIC_LOG_INFO << "[uploadFeedBack] doCompress";
        logged = true;
      }
      UploadUtils::doCompress(archive, fileList.substr(start, end - start), kDefaultZipLevel);
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  LOGIC_LOG_INFO << "[uploadFeedBack] zip close";
  zip_close(archive);

  // Measured after zip_close, so that the size is that of the finished archive. An archive of
  // exactly kMaxArchiveBytes still goes on.
  const uint64_t size = UploadUtils::GetFileSize(zipPath);
  if (size > kMaxArchiveBytes) {
    release();
    if (callback != nullptr) callback(kResultTooLarge);
    LOGIC_LOG_ERR << "[FeedbackLog] file too large: " << size;
    Telemetry(info, kNoUploadInfo, "file size too large", "-", size, false);
    return kResultTooLarge;
  }

  LoginKRO::UploadFileRequest request;
  request.fileName = UploadFileName(uploadName);
  request.firstValue = 1;
  request.value1 = 1;
  request.value2 = 0;
  LoginKRO::UploadInfoTexts texts;
  LoginKRO::getInst().KroGetUploadFileInfo(request, texts);
  // The order matters: the three texts fill url, contentType and method by position.
  const UploadUrlInfo address{texts[0], texts[1], texts[2]};
  LOGIC_LOG_INFO << "upload_server_url = " << LogStream::FilterWord(address.url, kUrlMaskRule);
  if (address.url.empty()) {
    release();
    Telemetry(info, kNoUploadInfo, "get upload url failed!", address.url, size, false);
    return answer(kResultRefused);
  }

  httpUploadParam param{};
  const std::string form = BuildFeedbackJson(info.feedBack, LoginKRO::getInst().getLoginUserName());
  LOGIC_LOG_INFO << "feedBackData: " << MaskedFeedbackJson(info.feedBack, LoginKRO::getInst().getLoginUserName());
  // Both builders run even when one fails, and a sum of 0 stands for success. C++ does not fix
  // which operand is evaluated first, so neither may rely on fields the other sets.
  const int built = UploadUtils::ConstructHTTPParams(&param, zipPath, address, &FeedbackLog::httpcallback, false) +
                    ConstructHTTPParams(&param, form);
  if (built != 0) {
    release();
    UploadUtils::ClearParam(&param);
    Telemetry(info, built, "ConstructHTTPParams error!", address.url, size, true);
    return answer(kResultRefused);
  }

  std::unique_lock<std::mutex> lock(uploadMutex_);
  // Held from before the start until the result is read: a completion that
  // comes at once waits for the wait to begin.
  uploadDone_ = false;
  uploadHandle_ = 0;
  // Set before the start, because progress may be reported as soon as the upload runs. A null
  // callback is stored too and replaces the target of an earlier upload.
  progressTarget_.store(info.progressCallback);
  if (info.progressCallback != nullptr) param.progressCallback = &FeedbackLog::httpProgress;
  const int started = qor_http_upload_file(&param, &uploadHandle_);
  UploadUtils::ClearParam(&param);
  if (started != 0) {
    // Called with uploadMutex_ held, here and after the wait, so release() must not lock that
    // mutex itself.
    release();
    LOGIC_LOG_ERR << "[FeedbackLog] upload failed, request error, status code: " << started;
    Telemetry(info, started, "upload file error!", address.url, size, true);
    // Unlocked before the callback runs: a callback that sends another feedback would otherwise
    // block on this non-recursive mutex.
    lock.unlock();
    return answer(started);
  }
  // The predicate keeps a spurious wake-up from ending the wait. It depends on uploadDone_ having
  // been cleared before the start, else the true left by an earlier upload would end it at once.
  uploadCv_.wait(lock, [this] { return uploadDone_; });
  release();
  // Copied while the lock is held, since a later upload may overwrite the member once it is free.
  const int32_t result = uploadResult_;
  lock.unlock();
  Telemetry(info, result, "-", address.url, size, true);
  return answer(result);
}

uint32_t FeedbackLog::httpcallback(uint32_t handle, int32_t error, HttpUploadResponse* response) {
  const UploadCompletion completion = UploadUtils::ReadCompletion("[FeedbackLog] ", error, response);
  // An error 0 without a response has no code of its own: reported as refused.
  const int32_t result = completion.succeeded ? 0 : (completion.code != 0 ? completion.code : kResultRefused);
  qor_http_release_handle(handle);
  FeedbackLog& self = getInst();
  {
    std::lock_guard<std::mutex> lock(self.uploadMutex_);
    // Flag and result change under one lock, so a waiter that sees true also reads the result that
    // belongs to it.
    self.uploadDone_ = true;
    self.uploadResult_ = result;
  }
  self.uploadCv_.notify_all();
  return static_cast<uint32_t>(result);
}

// Runs without uploadMutex_; the target is atomic and loaded once, so the pointer tested is also
// the one called.
void FeedbackLog::httpProgress(uint32_t handle, uint64_t total, uint64_t sent, uint32_t /*reserved*/) {
  // The caller's progress has three words; the library's fourth has no place there.
  if (UploadProgressCallback target = getInst().progressTarget_.load()) target(handle, total, sent);
}

}  // namespace loginlogic
