// The feedback-log upload: the user's log files zipped into one archive and
// uploaded with a small JSON form that describes the feedback and the user.
//
// One request is worked on at a time, on a detached thread of its own; a
// request that arrives meanwhile is refused with 1 at once. The upload address
// comes from the gateway login's upload-info question; the HTTP library's
// completion hands its result over to the waiting request thread, which alone
// calls the caller's result callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_pairing_records.h"
#include "qor_httptrans/records.h"

namespace loginlogic {

// The two paths of one feedback request.
struct FeedbackZipNames {
  std::string zipPath;     // where the archive is written and read for the upload
  std::string uploadName;  // its last part is the file name of the upload-info question
};

// What the two paths are made of, read once per request.
struct FeedbackNameParts {
  std::string destPath;
  std::string productName;  // as given; URL-encoded by the naming
  bool anonymous = false;
  std::string account;       // ucLoginAccount for a user login, the login's account for an anonymous one
  std::string nickname;      // the guest join's nickname ("" when none)
  std::string zipTime;       // time texts of the two names
  std::string uploadTime;
};

class FeedbackLog {
 public:
  // Result callback of the facade's entries (null: nobody is told).
  using ResultCallback = void (*)(int32_t result);

  static constexpr uint64_t kMaxArchiveBytes = 52428800;
  static constexpr int32_t kResultRefused = 1;
  static constexpr int32_t kResultTooLarge = 2;

  static FeedbackLog& getInst();

  FeedbackLog(const FeedbackLog&) = delete;
  FeedbackLog& operator=(const FeedbackLog&) = delete;

  // Main worker, at every application of the client configuration: the value
  // of "feedbackToOpsAddress". The uploads never use it: their address comes
  // from the upload-info query.
  void onOpsServerAddrChange(const std::string& address);
  std::string getOpsServerAddr() const;

  // --- Thread bodies (the request's own thread) ------------------------------------
  // Zips the '|'-separated list and uploads it with the form; the code given
  // to the callback. `info` carries no path table (the list replaces it).
  int compressAndUpload(const std::string& fileList, const UserUploadInfo& info, ResultCallback callback);
  // Only zips the list into zipPath: 1 while another request runs (nothing is
  // written), else the zip's result.
  int compressFiles(const std::string& fileList, const std::string& zipPath, ResultCallback callback);

  // True from the moment a request is taken until its result is known.
  bool busy() const { return inCompressAndUploading_.load(); }

  // --- Pieces, public for their tests ------------------------------------------------
  // The styled JSON text of the form field "feedbackDTO", with its final line
  // feed; `account` is the user name of the gateway login's request.
  static std::string BuildFeedbackJson(const UserFeedBackInfo& feedback, const std::string& account);
  // The same text with the user's name, account, e-mail, phone and company
  // masked: the form's log line.
  static std::string MaskedFeedbackJson(const UserFeedBackInfo& feedback, const std::string& account);
  // The zip path and the upload name. Separators in the account and nickname
  // parts become "x", as does every "*" of the parts, so no archive leaves
  // the destination folder.
  static FeedbackZipNames MakeZipNames(const FeedbackNameParts& parts);
  // The nickname masking of the upload name, on UTF-8 text counted in UTF-16
  // code units; text that is not UTF-8 masks as "***".
  static std::string MaskWideString(const std::string& utf8);
  // Adds the one form option to a record that UploadUtils::ConstructHTTPParams
  // filled; `json` must outlive the record's use. 0, or 1 when the option
  // cannot be allocated.
  static int ConstructHTTPParams(httpUploadParam* param, const std::string& json);

  // The completion of a feedback upload (HTTP library's thread): releases the
  // handle and hands the result to the waiting request. Returns the result.
  static uint32_t httpcallback(uint32_t handle, int32_t error, HttpUploadResponse* response);
  // The library's progress, passed on to the running request's three-word callback.
  static void httpProgress(uint32_t handle, uint64_t total, uint64_t sent, uint32_t reserved);

 private:
  FeedbackLog() = default;
  ~FeedbackLog() = default;

  // The atomic test-and-set shared by both thread bodies.
  bool tryClaim();
  void release() { inCompressAndUploading_.store(false); }

  int uploadFeedBack(const UserUploadInfo& info, ResultCallback callback, const std::string& zipPath,
                     const std::string& fileList, const std::string& uploadName);
  static FeedbackNameParts ReadNameParts(const std::string& productName);

  std::atomic<bool> inCompressAndUploading_{false};
  // The three-word progress callback of the running upload (null: none).
  std::atomic<UploadProgressCallback> progressTarget_{nullptr};

  // Hand-over from the completion to the waiting request.
  std::mutex uploadMutex_;
  std::condition_variable uploadCv_;
  bool uploadDone_ = false;     // guarded by uploadMutex_
  int32_t uploadResult_ = 0;    // guarded by uploadMutex_
  uint32_t uploadHandle_ = 0;   // guarded by uploadMutex_

  // Upload threads will read what the main worker writes.
  mutable std::mutex mutex_;
  std::string opsServerAddr_;
};

}  // namespace loginlogic
