// What a host saw, in order: the road tests hand these recorders to the login
// manager as the host's callbacks and compare the journal with the entries
// they expect. Callbacks may run on the main worker or the engine's thread, so
// the journal locks itself.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_callbacks.h"
#include "loginlogic_login_records.h"
#include "loginlogic_sdk_callbacks.h"

namespace manager_testing {

class HostJournal {
 public:
  void add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
  }
  // Access statuses as the host saw them change, repeats folded.
  void status(int accessStatus) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (statuses_.empty() || statuses_.back() != accessStatus) {
      statuses_.push_back(accessStatus);
    }
  }
  void success(const loginlogic::LoginCompletedResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastSuccess_ = result;
  }
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  std::vector<int> statuses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return statuses_;
  }
  loginlogic::LoginCompletedResult lastSuccess() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSuccess_;
  }
  // The result the result interface received last with OnLoginResultExt.
  void resultExt(const loginlogic::LoginCompletedResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastResultExt_ = result;
  }
  loginlogic::LoginCompletedResult lastResultExt() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastResultExt_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    statuses_.clear();
    lastSuccess_ = loginlogic::LoginCompletedResult();
    lastResultExt_ = loginlogic::LoginCompletedResult();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
  std::vector<int> statuses_;
  loginlogic::LoginCompletedResult lastSuccess_;
  loginlogic::LoginCompletedResult lastResultExt_;
};

// A one-shot completion callback that writes "<name> onSuccess" or
// "<name> onFailure <code>" and deletes itself; what else it writes is chosen
// by the test, so that each journal shows only what its test looks at.
class JournalCallback : public loginlogic::CompletedCallback {
 public:
  enum Detail : unsigned {
    kPlain = 0,
    kDestroyed = 1,  // "<name> destroyed" when it goes, fired or not
    kUuid = 2,       // " <uuid>" after onSuccess
    kMessage = 4,    // " <message>" after the failure code
  };
  JournalCallback(HostJournal& journal, std::string name, unsigned details = kPlain)
      : journal_(journal), name_(std::move(name)), details_(details) {}
  ~JournalCallback() override {
    if ((details_ & kDestroyed) != 0) journal_.add(name_ + " destroyed");
  }
  void onSuccess(const loginlogic::LoginCompletedResult& result) override {
    journal_.success(result);
    journal_.add(name_ + " onSuccess" + ((details_ & kUuid) != 0 ? " " + result.uuid : std::string()));
    delete this;
  }
  void onFailure(int32_t code, std::string message) override {
    journal_.add(name_ + " onFailure " + std::to_string(code) +
                 ((details_ & kMessage) != 0 ? " " + message : std::string()));
    delete this;
  }

 private:
  HostJournal& journal_;
  std::string name_;
  unsigned details_;
};

// The host's result interface: login results always, logout and binding
// results when the test asks for them.
class JournalResults : public loginlogic::ILoginResultCallback {
 public:
  enum Extra : unsigned {
    kLoginOnly = 0,
    kLogout = 1,
    kWeChatBinding = 2,
  };
  explicit JournalResults(HostJournal& journal, unsigned extras = kLoginOnly) : journal_(journal), extras_(extras) {}
  void OnLoginResultExt(uint32_t result, const char* description,
                        const loginlogic::LoginCompletedResult* completed) override {
    if (completed != nullptr) journal_.resultExt(*completed);
    journal_.add("OnLoginResultExt " + std::to_string(result) + " " + (description ? description : ""));
  }
  void OnLogoutResult(uint32_t result, const char* description) override {
    if ((extras_ & kLogout) != 0) {
      journal_.add("OnLogoutResult " + std::to_string(result) + " " + (description ? description : ""));
    }
  }
  void OnBindAccountByWeChatResult(uint32_t result, uint32_t, const char*) override {
    if ((extras_ & kWeChatBinding) != 0) journal_.add("OnBindAccountByWeChatResult " + std::to_string(result));
  }

 private:
  HostJournal& journal_;
  unsigned extras_;
};

// The host's global callback: errors ("onError <code>", with " <message>"
// when asked) and the access status.
class JournalGlobal : public loginlogic::GlobalCallback {
 public:
  explicit JournalGlobal(HostJournal& journal, bool withMessage = false)
      : journal_(journal), withMessage_(withMessage) {}
  void onError(int32_t result, std::string message) override {
    journal_.add("onError " + std::to_string(result) + (withMessage_ ? " " + message : std::string()));
  }
  void onLoginStatusInfoChange(const loginlogic::LoginStatusInfo& status) override {
    journal_.status(status.accessStatus);
  }

 private:
  HostJournal& journal_;
  bool withMessage_;
};

}  // namespace manager_testing
