// The feedback-log upload. Built so far: the operations-server address that the
// downloaded client configuration names; the archive and its upload come with
// the uploads.
#pragma once

#include <mutex>
#include <string>

namespace loginlogic {

class FeedbackLog {
 public:
  static FeedbackLog& getInst();

  FeedbackLog(const FeedbackLog&) = delete;
  FeedbackLog& operator=(const FeedbackLog&) = delete;

  // Main worker, at every application of the client configuration: the value
  // of "feedbackToOpsAddress". The uploads never use it: their address comes
  // from the upload-info query.
  void onOpsServerAddrChange(const std::string& address);
  std::string getOpsServerAddr() const;

 private:
  FeedbackLog() = default;
  ~FeedbackLog() = default;

  // Upload threads will read what the main worker writes.
  mutable std::mutex mutex_;
  std::string opsServerAddr_;
};

}  // namespace loginlogic
