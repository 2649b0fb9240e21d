// What a host saw, in order: the tests hand these recorders to the login
// manager as the host's callbacks and compare the journal with the entries
// they expect. Callbacks may run on the main worker, the engine's thread or a
// platform thread, so the journal locks itself and keeps the thread of every
// entry.
//
// JournalResults and JournalGlobal record the login road only. The Recording*
// recorders below record every operation of their interface, one entry each:
//   "<target> <Operation>(<arguments>)"
// with target "ui", "winui", "result" or "notify"; numbers in decimal, texts
// quoted, a null C text as null, booleans as true/false, a record as
// {<its class>} (a null record pointer as null). A copy of each record and its
// address are kept per operation (record<T>, recordAddress).
#pragma once

#include <any>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loginlogic_account_records.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_config_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_login_records.h"
#include "loginlogic_message.h"
#include "loginlogic_notice_records.h"
#include "loginlogic_pairing_records.h"
#include "loginlogic_query_records.h"
#include "loginlogic_sdk_callbacks.h"
#include "qor_login/testing.h"

namespace manager_testing {

// One entry and the thread it was written on.
struct Delivery {
  // The text exactly as add() received it, so it can be compared directly with an element of
  // entries().
  std::string entry;
  // The thread that called HostJournal::add, which for a recorder is the thread the callback ran
  // on. threadOf translates it into a name.
  std::thread::id thread;
};

// Every public operation takes mutex_ for itself, and the getters return copies, so a test can
// walk a result while callbacks keep writing. The recorders hold plain references to the journal,
// so it has to outlive each of them, including a JournalCallback that has not fired yet.
class HostJournal {
 public:
  void add(const std::string& entry) {
    // Both lists grow under one lock, so element i of entries_ and element i of deliveries_
    // describe the same event. Anything that appends to or clears one must do the same to the
    // other.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    deliveries_.push_back(Delivery{entry, std::this_thread::get_id()});
  }
  std::vector<Delivery> deliveries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
  }
  // Names a thread for threadOf; see NameModuleThreads.
  void nameThread(std::thread::id thread, const std::string& name) {
    // A second name for the same thread replaces the first, and clear() keeps the names. The
    // standard library may reuse the id of a finished thread, so name a thread again when it has
    // been replaced by a new one.
    std::lock_guard<std::mutex> lock(mutex_);
    threadNames_[thread] = name;
  }
  // The name of the thread that wrote the first entry equal to `entry`: the
  // name given with nameThread, "unnamed" for another thread, "none" when no
  // such entry was written.
  std::string threadOf(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The scan runs from the oldest entry and stops at the first equal text. If "ui onKickout()"
    // was written first on the engine's thread and later on the main worker, the answer is the
    // engine's name.
    for (const Delivery& delivery : deliveries_) {
      if (delivery.entry == entry) {
        auto name = threadNames_.find(delivery.thread);
        return name != threadNames_.end() ? name->second : "unnamed";
      }
    }
    return "none";
  }

  // The recorders' side: an entry of `target` and `operation` with its arguments.
  struct Arg {
    // The finished text of one argument. deliver joins these without looking at the original types
    // again.
    std::string shown;
    // The constructors are deliberately implicit, so that a recorder can pass a braced list such
    // as {result, description}. Signed and unsigned 32-bit values have their own overloads: a
    // uint32_t of 4294967295 is shown as 4294967295, where a conversion to int32_t would show -1.
    Arg(int32_t value) : shown(std::to_string(value)) {}
    Arg(uint32_t value) : shown(std::to_string(value)) {}
    Arg(uint64_t value) : shown(std::to_string(value)) {}
    // Without its own overload a bool would be promoted to an integer and shown as 1 or 0 instead
    // of true or false.
    Arg(bool value) : shown(value ? "true" : "false") {}
    // The null test has to come before the std::string is built, because constructing one from a
    // null pointer is undefined. A null pointer gives null, an empty text gives "" and the text
    // null gives "null" in quotes, so the three stay distinct in the journal.
    Arg(const char* text) : shown(text != nullptr ? "\"" + std::string(text) + "\"" : "null") {}
    // The text goes between the quotes unchanged, with no escaping, so an expected entry must
    // contain any inner quotes or line breaks just as they are.
    Arg(const std::string& text) : shown("\"" + text + "\"") {}
    // A record, shown by its class; a record pointer that is null as null.
    static Arg record(const char* className) {
      // Arg has no default constructor, so this starts from a number and overwrites it. The
      // literal 0 is an int and matches the int32_t overload exactly, which the compiler prefers
      // to the null pointer conversion for const char*.
      Arg arg(0);
      arg.shown = "{" + std::string(className) + "}";
      return arg;
    }
    // For records the interface passes by pointer. Only the pointer's value is tested; it is never
    // followed, so the contents have to be kept separately with keep().
    static Arg record(const char* className, const void* pointer) {
      Arg arg = record(className);
      if (pointer == nullptr) arg.shown = "null";
      return arg;
    }
  };
  // Writes the entry, then throws when a test asked for it (throwIn).
  void deliver(const std::string& target, const char* operation, std::initializer_list<Arg> args) {
    // The entry is put together on local data before any lock is taken. With target "ui",
    // operation "onError" and arguments 5 and the text x, the loop gives ui onError(5, "x"); an
    // empty list gives ui onKickout() for that operation.
    std::string entry = target + " " + operation + "(";
    bool first = true;
    for (const Arg& arg : args) {
      entry += (first ? "" : ", ") + arg.shown;
      first = false;
    }
    entry += ")";
    // add() takes mutex_ itself and std::mutex is not recursive, so this call must stay outside
    // the locked block below. Writing first also means that the journal shows the call even when
    // the callback then throws.
    add(entry);
    bool throwNow = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const std::string& prefix : throwing_) {
        // Only the start of the entry is compared, so "ui onError" does not match "winui
        // onError(5, ...)". A prefix longer than the entry does not match, and an empty prefix
        // matches every entry.
        if (entry.compare(0, prefix.size(), prefix) == 0) throwNow = true;
      }
    }
    // Thrown after the block above has released the lock, from the callback's own thread, so the
    // exception leaves through the recorder into whoever called it. The message repeats the full
    // entry, which tells a test which call it came from.
    if (throwNow) throw std::runtime_error("host throws in " + entry);
  }
  // Keeps a copy of the record `operation` received, and its address.
  template <class Record>
  void keep(const char* operation, const Record& record) {
    // A later call for the same operation replaces both the copy and the address, so only the
    // latest record can be read back. The copy goes into a std::any, so Record must be copy
    // constructible.
    std::lock_guard<std::mutex> lock(mutex_);
    records_[operation] = record;
    // The host's record may be gone once the callback returns. Use this pointer only for
    // comparison, and read the contents from the copy.
    addresses_[operation] = &record;
  }
  // Stores an address without a copy. A null address is stored as well and replaces an earlier
  // one, unlike the recorders that skip keep() for a null record.
  void keepAddress(const char* operation, const void* address) {
    std::lock_guard<std::mutex> lock(mutex_);
    addresses_[operation] = address;
  }
  // The copy of the record that `operation` received last; empty when none did.
  template <class Record>
  std::optional<Record> record(const std::string& operation) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto kept = records_.find(operation);
    if (kept == records_.end()) return std::nullopt;
    // The pointer form of any_cast gives null instead of throwing when the stored type differs.
    // Record must therefore be exactly the type that was kept, for example
    // std::vector<loginlogic::QueryUserInfoResult> for a list; with another type the result is
    // empty, as if nothing had come.
    const Record* copy = std::any_cast<Record>(&kept->second);
    return copy != nullptr ? std::optional<Record>(*copy) : std::nullopt;
  }
  // Where the record of `operation` lay during the call (null when none came).
  const void* recordAddress(const std::string& operation) {
    // Null has two meanings here: the operation stored no address, or keepAddress stored a null
    // one. The entry text tells them apart, because a null record pointer is written there as
    // null.
    std::lock_guard<std::mutex> lock(mutex_);
    auto kept = addresses_.find(operation);
    return kept != addresses_.end() ? kept->second : nullptr;
  }
  // Every later entry that begins with `entryPrefix` ("result OnQueryNonceResult")
  // throws a std::runtime_error out of the host's callback once it is written.
  void throwIn(const std::string& entryPrefix) {
    // Prefixes add up and stay in force until clear(). Only deliver() looks at them, so they
    // affect the Recording* recorders, while JournalCallback, JournalResults and JournalGlobal
    // write through add() and do not throw. End the prefix with "(" to pick one operation: "result
    // OnQueryRegionControlInfo" matches both OnQueryRegionControlInfoResult and
    // OnQueryRegionControlInfoExResult.
    std::lock_guard<std::mutex> lock(mutex_);
    throwing_.push_back(entryPrefix);
  }
  // Access statuses as the host saw them change, repeats folded.
  void status(int accessStatus) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only neighbours are compared, so a return to an earlier status is kept: 1, 1, 2, 2, 1 is
    // stored as 1, 2, 1. The empty test comes first because back() on an empty vector is
    // undefined.
    if (statuses_.empty() || statuses_.back() != accessStatus) {
      statuses_.push_back(accessStatus);
    }
  }
  // Kept apart from the entries, so a test can check the fields of a successful login without
  // having them in the text. Each success overwrites the one before.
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
  // Returns a default constructed result when no success has come since the start or the last
  // clear(). Check the entries first if that difference matters.
  loginlogic::LoginCompletedResult lastSuccess() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSuccess_;
  }
  // The result the result interface received last with OnLoginResultExt.
  void resultExt(const loginlogic::LoginCompletedResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastResultExt_ = result;
  }
  // Like lastSuccess(), this gives a default constructed result when nothing has been stored, and
  // a login result that came with a null record leaves the earlier value in place.
  loginlogic::LoginCompletedResult lastResultExt() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastResultExt_;
  }
  // Resets everything except the thread names, so threadOf keeps working for the next phase of a
  // test. Pending throwIn prefixes go too and must be set again. With statuses_ empty, the next
  // status is recorded even if it equals the last one before the clear.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    deliveries_.clear();
    records_.clear();
    addresses_.clear();
    throwing_.clear();
    statuses_.clear();
    lastSuccess_ = loginlogic::LoginCompletedResult();
    lastResultExt_ = loginlogic::LoginCompletedResult();
  }

 private:
  // Guards every member below. It is not recursive, so a method that holds it must not call
  // another public method of the journal.
  std::mutex mutex_;
  std::vector<std::string> entries_;
  std::vector<Delivery> deliveries_;
  std::map<std::thread::id, std::string> threadNames_;
  // One map holds records of many types, which is why the value is a std::any. RecordingResults
  // and RecordingNotify use the bare operation name as key, RecordingGlobal puts its target in
  // front, as in "ui onCorpConfigChange".
  std::map<std::string, std::any> records_;
  std::map<std::string, const void*> addresses_;
  std::vector<std::string> throwing_;
  std::vector<int> statuses_;
  loginlogic::LoginCompletedResult lastSuccess_;
  loginlogic::LoginCompletedResult lastResultExt_;
};

// A one-shot completion callback that writes "<name> onSuccess" or
// "<name> onFailure <code>" and deletes itself; what else it writes is chosen
// by the test, so that each journal shows only what its test looks at.
class JournalCallback : public loginlogic::CompletedCallback {
 public:
  // Bits to be combined with |, so new values must be powers of two. kDestroyed | kMessage is 5
  // and gives both the failure text and the destruction entry. The constructor takes a plain
  // unsigned because such a combination has no conversion back to the enum.
  enum Detail : unsigned {
    kPlain = 0,
    kDestroyed = 1,  // "<name> destroyed" when it goes, fired or not
    kUuid = 2,       // " <uuid>" after onSuccess
    kMessage = 4,    // " <message>" after the failure code
  };
  JournalCallback(HostJournal& journal, std::string name, unsigned details = kPlain)
      : journal_(journal), name_(std::move(name)), details_(details) {}
  ~JournalCallback() override {
    // Runs for the delete in onSuccess and onFailure and also when an owner deletes a callback
    // that never fired. After a result the order in the journal is therefore "<name> onSuccess",
    // then "<name> destroyed".
    if ((details_ & kDestroyed) != 0) journal_.add(name_ + " destroyed");
  }
  void onSuccess(const loginlogic::LoginCompletedResult& result) override {
    // The result is stored before the entry, so a test waiting on another thread for the onSuccess
    // entry finds lastSuccess() already filled.
    journal_.success(result);
    journal_.add(name_ + " onSuccess" + ((details_ & kUuid) != 0 ? " " + result.uuid : std::string()));
    // The object must have been created with new, and nothing may touch it after this line.
    // Whoever fires the callback must drop its pointer, since a second call would reach a deleted
    // object.
    delete this;
  }
  void onFailure(int32_t code, std::string message) override {
    journal_.add(name_ + " onFailure " + std::to_string(code) +
                 ((details_ & kMessage) != 0 ? " " + message : std::string()));
    // The same ending as in onSuccess: exactly one of the two may be called, once. The message has
    // already been copied into the entry at this point.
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
  // Bits as well: kLogout | kWeChatBinding is 3 and turns both on. Login results have no bit
  // because they are written in any case.
  enum Extra : unsigned {
    kLoginOnly = 0,
    kLogout = 1,
    kWeChatBinding = 2,
  };
  explicit JournalResults(HostJournal& journal, unsigned extras = kLoginOnly) : journal_(journal), extras_(extras) {}
  void OnLoginResultExt(uint32_t result, const char* description,
                        const loginlogic::LoginCompletedResult* completed) override {
    // Skipped for a null record, so lastResultExt() then still returns the previous one. It comes
    // before the entry so that the record is there once the entry can be seen.
    if (completed != nullptr) journal_.resultExt(*completed);
    // The texts here are not quoted, unlike in the Recording* entries. A null description counts
    // as empty and leaves the separating space at the end: result 0 with null gives
    // "OnLoginResultExt 0 ".
    journal_.add("OnLoginResultExt " + std::to_string(result) + " " + (description ? description : ""));
  }
  void OnLogoutResult(uint32_t result, const char* description) override {
    if ((extras_ & kLogout) != 0) {
      journal_.add("OnLogoutResult " + std::to_string(result) + " " + (description ? description : ""));
    }
  }
  // The binding status and the description are left out of the entry; only the result code is
  // compared. RecordingResults writes all three.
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
    // With the message switched on, the separating space is written even when the message is
    // empty, so an expected entry must end in that space.
    journal_.add("onError " + std::to_string(result) + (withMessage_ ? " " + message : std::string()));
  }
  void onLoginStatusInfoChange(const loginlogic::LoginStatusInfo& status) override {
    // Writes no entry. The change shows up only in statuses(), where repeats are folded.
    journal_.status(status.accessStatus);
  }

 private:
  HostJournal& journal_;
  bool withMessage_;
};

// The older interface, every operation recorded; `target` is "ui" or "winui".
class RecordingGlobal : public loginlogic::GlobalCallback {
 public:
  using Arg = HostJournal::Arg;
  RecordingGlobal(HostJournal& journal, std::string target) : journal_(journal), target_(std::move(target)) {}
  // Each element of the braced list is converted by the matching Arg constructor, so the types of
  // the parameters decide how they are shown. The order in the entry is that of the list.
  void onError(int32_t result, std::string message) override { put("onError", {result, message}); }
  void onLoginStatusInfoChange(const loginlogic::LoginStatusInfo& status) override {
    putKept("onLoginStatusInfoChange", status, {Arg::record("LoginStatusInfo")});
  }
  void onKickout() override { put("onKickout", {}); }
  void onConfigChange(std::string configJson) override { put("onConfigChange", {configJson}); }
  void onAppCfgChange(const std::string& appConfigJson) override { put("onAppCfgChange", {appConfigJson}); }
  void onUserConfigChange(const loginlogic::LoginUserConfig& config) override {
    putKept("onUserConfigChange", config, {Arg::record("LoginUserConfig")});
  }
  void onCorpConfigChange(const loginlogic::LoginCorpConfig& config) override {
    putKept("onCorpConfigChange", config, {Arg::record("LoginCorpConfig")});
  }
  void onMaxhubPairCodeChange(std::string projectionCode, std::string temporaryKey, int32_t validity) override {
    put("onMaxhubPairCodeChange", {projectionCode, temporaryKey, validity});
  }
  void onChangeRegisterPwdResult(uint32_t result) override { put("onChangeRegisterPwdResult", {result}); }
  void onGetUploadInfoResult(uint32_t result, const loginlogic::tagLoginGetUploadInfoResult* info) override {
    // Only the address is kept for this operation, including a null one. record<T>() therefore
    // stays empty for it, and a test can look only at recordAddress("ui onGetUploadInfoResult")
    // and the entry.
    keepAddress("onGetUploadInfoResult", info);
    put("onGetUploadInfoResult", {result, Arg::record("tagLoginGetUploadInfoResult", info)});
  }
  void onRegRequestVerifyCode(uint32_t result, uint32_t expiry) override {
    put("onRegRequestVerifyCode", {result, expiry});
  }
  void onRequestSlider(uint32_t result, const loginlogic::ReqSliderResult& slider) override {
    putKept("onRequestSlider", slider, {result, Arg::record("ReqSliderResult")});
  }
  // The expiry stands before the token here, while OnCheckSliderResult in RecordingResults has the
  // token first. Each entry follows its own interface, so expected entries cannot be carried over
  // from one to the other.
  void onCheckSlider(uint32_t result, uint32_t expiry, const char* token) override {
    put("onCheckSlider", {result, expiry, token});
  }
  void onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token) override {
    put("onMemberPreVerify", {result, returnCode, token});
  }
  void onRestPassWord(uint32_t result) override { put("onRestPassWord", {result}); }
  void onPwdSendVerifyCode(uint32_t result, const loginlogic::PwdReqestVerifyCodeResult& info) override {
    putKept("onPwdSendVerifyCode", info, {result, Arg::record("PwdReqestVerifyCodeResult")});
  }
  void onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token) override {
    put("onPwdCheckVerifyCode", {result, expiry, token});
  }
  void onRegisterCorp(uint32_t result, const char* value) override { put("onRegisterCorp", {result, value}); }
  void onCancleCorp(uint32_t result, uint32_t value) override { put("onCancleCorp", {result, value}); }
  void onUserRegister(uint32_t result, const char* token) override { put("onUserRegister", {result, token}); }
  void onPushUserMessage(uint32_t result, loginlogic::LOGINLOGIC_E_PUSH_USER_MESSAGE type) override {
    // The cast picks the int32_t overload of Arg, so the entry holds the enum's decimal value and
    // not a name.
    put("onPushUserMessage", {result, static_cast<int32_t>(type)});
  }
  void onQueryUserInfo(uint32_t result, const std::vector<loginlogic::QueryUserInfoResult>& users) override {
    // The entry shows only {list}, whatever the number of users. Size and contents have to be
    // checked on the kept copy of the vector.
    putKept("onQueryUserInfo", users, {result, Arg::record("list")});
  }
  void OnQueryNonceResult(uint32_t result, const char* description, const char* text1, const char* text2) override {
    put("OnQueryNonceResult", {result, description, text1, text2});
  }
  void OnQueryNonceInfoByTypeResult(uint32_t result, const char* description,
                                    const loginlogic::NonceInfoResult& info) override {
    putKept("OnQueryNonceInfoByTypeResult", info, {result, description, Arg::record("NonceInfoResult")});
  }

 private:
  // Records are kept per target: ui and winui receive the same operations.
  template <class Record>
  void keep(const char* operation, const Record& record) {
    // The key starts with the target, so a test reads record<T>("winui onCorpConfigChange"). The
    // temporary string lives until the call has finished, and the journal's map makes its own
    // std::string from it, so the c_str() pointer does not outlast its buffer.
    journal_.keep((target_ + " " + operation).c_str(), record);
  }
  void keepAddress(const char* operation, const void* address) {
    journal_.keepAddress((target_ + " " + operation).c_str(), address);
  }
  void put(const char* operation, std::initializer_list<Arg> args) { journal_.deliver(target_, operation, args); }
  // Keeps the record for the test to read, then writes the entry.
  template <class Record>
  void putKept(const char* operation, const Record& record, std::initializer_list<Arg> args) {
    // Keep before put for two reasons: a thread that sees the entry can already read the record,
    // and put() may throw on a test's request, which would otherwise lose the record.
    keep(operation, record);
    put(operation, args);
  }

  HostJournal& journal_;
  // Serves both as the first word of each entry and as the start of the record keys, so the two
  // recorders of this class must be given different targets.
  std::string target_;
};

// The newer result interface, every operation recorded under "result".
class RecordingResults : public loginlogic::ILoginResultCallback {
 public:
  using Arg = HostJournal::Arg;
  explicit RecordingResults(HostJournal& journal) : journal_(journal) {}
  void OnLogoutResult(uint32_t result, const char* description) override {
    put("OnLogoutResult", {result, description});
  }
  void OnLoginResultExt(uint32_t result, const char* description,
                        const loginlogic::LoginCompletedResult* login) override {
    // The pointer is followed only when it is set. After a null record, record() still returns the
    // copy from an earlier call; the entry with null in place of {LoginCompletedResult} shows that
    // this call brought none.
    if (login != nullptr) keep("OnLoginResultExt", *login);
    put("OnLoginResultExt", {result, description, Arg::record("LoginCompletedResult", login)});
  }
  void OnQueryNonceResult(uint32_t result, const char* description, const char* text1, const char* text2) override {
    put("OnQueryNonceResult", {result, description, text1, text2});
  }
  void OnQueryNonceInfoByTypeResult(uint32_t result, const char* description,
                                    const loginlogic::NonceInfoResult& info) override {
    putKept("OnQueryNonceInfoByTypeResult", info, {result, description, Arg::record("NonceInfoResult")});
  }
  void OnModifyPasswordResult(uint32_t result, const char* description) override {
    put("OnModifyPasswordResult", {result, description});
  }
  void OnChangeRegisterPwdResult(uint32_t result, const char* description) override {
    put("OnChangeRegisterPwdResult", {result, description});
  }
  // The success variant has no result code, so its entry holds only the expiry, for example result
  // OnRegisterRequestVerifyCodeSuccess(60).
  void OnRegisterRequestVerifyCodeSuccess(uint32_t expiry) override {
    put("OnRegisterRequestVerifyCodeSuccess", {expiry});
  }
  void OnRegisterRequestVerifyCodeFailed(uint32_t result, const char* description, uint32_t expiry) override {
    put("OnRegisterRequestVerifyCodeFailed", {result, description, expiry});
  }
  void OnResetPasswordResult(uint32_t result, const char* description) override {
    put("OnResetPasswordResult", {result, description});
  }
  void OnChangeUserInfoResult(uint32_t result, const char* description) override {
    put("OnChangeUserInfoResult", {result, description});
  }
  void OnChangeUserConfigInfoResult(uint32_t result, const char* description) override {
    put("OnChangeUserConfigInfoResult", {result, description});
  }
  void OnUserRegisterPreVerifyResult(uint32_t result, const char* description, uint32_t returnCode,
                                     const char* token) override {
    put("OnUserRegisterPreVerifyResult", {result, description, returnCode, token});
  }
  void OnUserRegisterResult(uint32_t result, const char* description, const char* token) override {
    put("OnUserRegisterResult", {result, description, token});
  }
  void OnActiveByCodeResult(uint32_t result, const char* description,
                            const loginlogic::ActiveByCodeRspInfo& info) override {
    putKept("OnActiveByCodeResult", info, {result, description, Arg::record("ActiveByCodeRspInfo")});
  }
  void OnQueryActiveQrCodeResult(uint32_t result, const char* description,
                                 const loginlogic::QueryQrCodeRspInfo& info) override {
    putKept("OnQueryActiveQrCodeResult", info, {result, description, Arg::record("QueryQrCodeRspInfo")});
  }
  void OnReportSipRegisterStatusResult(uint32_t result, const char* description) override {
    put("OnReportSipRegisterStatusResult", {result, description});
  }
  void OnQueryActiveQrCodeDetailSuccess(const loginlogic::QueryQrCodeDetailRspInfo& info) override {
    putKept("OnQueryActiveQrCodeDetailSuccess", info, {Arg::record("QueryQrCodeDetailRspInfo")});
  }
  // Success and failure are separate operations with separate keys. A failed query does not
  // overwrite the record kept under OnQueryActiveQrCodeDetailSuccess, and its own record is kept
  // even though the query failed.
  void OnQueryActiveQrCodeDetailFailed(uint32_t result, const char* description,
                                       const loginlogic::QueryQrCodeDetailRspInfo& info) override {
    putKept("OnQueryActiveQrCodeDetailFailed", info, {result, description, Arg::record("QueryQrCodeDetailRspInfo")});
  }
  void OnPwdSendReqVerifyCodeSuccess(const loginlogic::PwdReqestVerifyCodeResult& info) override {
    putKept("OnPwdSendReqVerifyCodeSuccess", info, {Arg::record("PwdReqestVerifyCodeResult")});
  }
  void OnPwdSendReqVerifyCodeFailed(uint32_t result, const char* description,
                                    const loginlogic::PwdReqestVerifyCodeResult& info) override {
    putKept("OnPwdSendReqVerifyCodeFailed", info, {result, description, Arg::record("PwdReqestVerifyCodeResult")});
  }
  void OnPwdCheckVerifyCodeResult(uint32_t result, const char* description, const char* token,
                                  uint32_t expiry) override {
    put("OnPwdCheckVerifyCodeResult", {result, description, token, expiry});
  }
  void OnRegisterCorpResult(uint32_t result, const char* description, const char* value) override {
    put("OnRegisterCorpResult", {result, description, value});
  }
  void OnCancleCorpResult(uint32_t result, const char* description, uint32_t value) override {
    put("OnCancleCorpResult", {result, description, value});
  }
  void OnQueryUserInfoResult(uint32_t result, const char* description,
                             const std::vector<loginlogic::QueryUserInfoResult>& users) override {
    putKept("OnQueryUserInfoResult", users, {result, description, Arg::record("list")});
  }
  void OnRequestSliderResult(uint32_t result, const char* description,
                             const loginlogic::ReqSliderResult& slider) override {
    putKept("OnRequestSliderResult", slider, {result, description, Arg::record("ReqSliderResult")});
  }
  void OnCheckSliderResult(uint32_t result, const char* description, const char* token, uint32_t expiry) override {
    put("OnCheckSliderResult", {result, description, token, expiry});
  }
  void OnCancelDownloadUpgradeResult(uint32_t result, const char* description) override {
    put("OnCancelDownloadUpgradeResult", {result, description});
  }
  void OnDownloadUpgradeFileResult(uint32_t result, const char* description) override {
    put("OnDownloadUpgradeFileResult", {result, description});
  }
  void OnFirewallDetectResult(uint32_t result, const char* description, uint32_t value) override {
    put("OnFirewallDetectResult", {result, description, value});
  }
  void OnQueryVersionInfoResult(uint32_t result, const char* description,
                                const loginlogic::QueryVersionResult& info) override {
    putKept("OnQueryVersionInfoResult", info, {result, description, Arg::record("QueryVersionResult")});
  }
  void OnRequestUploadInfoResult(uint32_t result, const char* description,
                                 const loginlogic::RequestUploadResult& info) override {
    putKept("OnRequestUploadInfoResult", info, {result, description, Arg::record("RequestUploadResult")});
  }
  void OnGetDeviceInfoResult(uint32_t result, const char* description,
                             const loginlogic::DeviceInfoResult& info) override {
    putKept("OnGetDeviceInfoResult", info, {result, description, Arg::record("DeviceInfoResult")});
  }
  void OnCompressAndUploadFileResult(uint32_t result, const char* description) override {
    put("OnCompressAndUploadFileResult", {result, description});
  }
  // The binding status comes before the description here, unlike the usual order in this
  // interface, so an entry reads result OnBindAccountByWeChatResult(0, 1, "ok").
  void OnBindAccountByWeChatResult(uint32_t result, uint32_t bindStatus, const char* description) override {
    put("OnBindAccountByWeChatResult", {result, bindStatus, description});
  }
  void OnRemoveDeviceBindingResult(uint32_t result, const char* description) override {
    put("OnRemoveDeviceBindingResult", {result, description});
  }
  void OnGetSSOAuthorizeUrlResult(uint32_t result, const char* description, const char* url) override {
    put("OnGetSSOAuthorizeUrlResult", {result, description, url});
  }
  void OnQueryInvitationCodeResult(uint32_t result, const char* description,
                                   const loginlogic::InvitationCodeResult* info) override {
    // A null record leaves the last kept copy and its address untouched, as in OnLoginResultExt.
    if (info != nullptr) keep("OnQueryInvitationCodeResult", *info);
    put("OnQueryInvitationCodeResult", {result, description, Arg::record("InvitationCodeResult", info)});
  }
  void OnQueryCorpApplicantListResult(uint32_t result, const char* description,
                                      const loginlogic::CorpApplicantListResult* list) override {
    if (list != nullptr) keep("OnQueryCorpApplicantListResult", *list);
    put("OnQueryCorpApplicantListResult", {result, description, Arg::record("CorpApplicantListResult", list)});
  }
  void OnDealCorpApplicantResult(uint32_t result, const char* description, bool value) override {
    put("OnDealCorpApplicantResult", {result, description, value});
  }
  void OnDealCorpApplicantAllResult(uint32_t result, const char* description, bool value) override {
    put("OnDealCorpApplicantAllResult", {result, description, value});
  }
  void OnQueryDeviceResourceResult(uint32_t result, const char* description,
                                   const loginlogic::QueryDeviceResourceResult& info) override {
    putKept("OnQueryDeviceResourceResult", info, {result, description, Arg::record("QueryDeviceResourceResult")});
  }
  void OnQueryRegionInfoResult(uint32_t result, const char* description, const loginlogic::RegionInfo& info) override {
    putKept("OnQueryRegionInfoResult", info, {result, description, Arg::record("RegionInfo")});
  }
  void OnQueryRegionControlInfoResult(uint32_t result, const char* description,
                                      const loginlogic::RegionControlInfo& info) override {
    putKept("OnQueryRegionControlInfoResult", info, {result, description, Arg::record("RegionControlInfo")});
  }
  // Has the same record type as OnQueryRegionControlInfoResult but its own key, so a test can hold
  // the answers of both and compare them.
  void OnQueryRegionControlInfoExResult(uint32_t result, const char* description,
                                        const loginlogic::RegionControlInfo& info) override {
    putKept("OnQueryRegionControlInfoExResult", info, {result, description, Arg::record("RegionControlInfo")});
  }
  void OnScanPairCodeForJoinResult(uint32_t result, const char* description) override {
    put("OnScanPairCodeForJoinResult", {result, description});
  }
  void OnSubmitNssSurveyResult(uint32_t result, const char* description) override {
    put("OnSubmitNssSurveyResult", {result, description});
  }
  void OnRequestControllerSliderResult(uint32_t result, const char* description,
                                       const loginlogic::RequestControllerSliderRes& slider) override {
    putKept("OnRequestControllerSliderResult", slider,
            {result, description, Arg::record("RequestControllerSliderRes")});
  }
  void OnCheckControllerSliderResult(uint32_t result, const char* description,
                                     const loginlogic::CheckControllerSliderRes& check) override {
    putKept("OnCheckControllerSliderResult", check, {result, description, Arg::record("CheckControllerSliderRes")});
  }
  void OnRequestPairResult(uint32_t result, const char* description,
                           const loginlogic::RequestOfflinePairRes& pair) override {
    putKept("OnRequestPairResult", pair, {result, description, Arg::record("RequestOfflinePairRes")});
  }
  void OnReportPairLinkResult(uint32_t result, const char* description) override {
    put("OnReportPairLinkResult", {result, description});
  }
  void OnUnbindPairLinkResult(uint32_t result, const char* description) override {
    put("OnUnbindPairLinkResult", {result, description});
  }
  void OnQuerySSOSchemaConfigResult(uint32_t result, const char* description,
                                    const loginlogic::SSOSchemaConfigRes& config) override {
    putKept("OnQuerySSOSchemaConfigResult", config, {result, description, Arg::record("SSOSchemaConfigRes")});
  }
  void OnUnbindThirdAppResult(uint32_t result, const char* description) override {
    put("OnUnbindThirdAppResult", {result, description});
  }
  void OnQueryCaCertVersionResult(uint32_t result, const char* description,
                                  const loginlogic::QueryCaCertVersionRes& info) override {
    putKept("OnQueryCaCertVersionResult", info, {result, description, Arg::record("QueryCaCertVersionRes")});
  }

 private:
  template <class Record>
  void keep(const char* operation, const Record& record) {
    // The operation name alone is the key, shared with RecordingNotify in the same journal. This
    // works as long as the two interfaces have no operation name in common.
    journal_.keep(operation, record);
  }
  void put(const char* operation, std::initializer_list<Arg> args) { journal_.deliver("result", operation, args); }
  // Keeps the record for the test to read, then writes the entry.
  template <class Record>
  void putKept(const char* operation, const Record& record, std::initializer_list<Arg> args) {
    // The same order as in RecordingGlobal: the record must be stored before put() makes the entry
    // visible or throws.
    keep(operation, record);
    put(operation, args);
  }

  HostJournal& journal_;
};

// The newer notification interface, every operation recorded under "notify".
class RecordingNotify : public loginlogic::ILoginNotifyCallback {
 public:
  using Arg = HostJournal::Arg;
  explicit RecordingNotify(HostJournal& journal) : journal_(journal) {}
  void OnLoginStateInfoChanged(const loginlogic::LoginStatusInfo& status) override {
    putKept("OnLoginStateInfoChanged", status, {Arg::record("LoginStatusInfo")});
  }
  void OnToBeLogout(uint32_t reason, const char* description) override { put("OnToBeLogout", {reason, description}); }
  // A null text remains visible as null here, whereas RecordingGlobal::onConfigChange receives a
  // std::string and can show nothing but a quoted text.
  void OnConfigInfoChanged(const char* configJson) override { put("OnConfigInfoChanged", {configJson}); }
  void OnAppConfigChanged(const char* appConfigJson) override { put("OnAppConfigChanged", {appConfigJson}); }
  void OnUserConfigInfoChanged(const loginlogic::LoginUserConfig& config) override {
    putKept("OnUserConfigInfoChanged", config, {Arg::record("LoginUserConfig")});
  }
  void OnCorpConfigInfoChanged(const loginlogic::LoginCorpConfig& config) override {
    putKept("OnCorpConfigInfoChanged", config, {Arg::record("LoginCorpConfig")});
  }
  void OnPushUserMessageNotify(uint32_t result, loginlogic::LOGINLOGIC_E_PUSH_USER_MESSAGE type) override {
    put("OnPushUserMessageNotify", {result, static_cast<int32_t>(type)});
  }
  void OnConfNoticeNotify(uint32_t result, const loginlogic::tagConfNoticeNotifyInfo* notice) override {
    // Kept only when a notice came; otherwise the entry shows null and the earlier copy stays
    // readable.
    if (notice != nullptr) keep("OnConfNoticeNotify", *notice);
    put("OnConfNoticeNotify", {result, Arg::record("tagConfNoticeNotifyInfo", notice)});
  }
  void OnLoginErrorNotify(uint32_t result, const char* description) override {
    put("OnLoginErrorNotify", {result, description});
  }
  void OnUserVmrConfigInfoChanged(const std::vector<loginlogic::UserVmrCfgInfo>& rooms) override {
    putKept("OnUserVmrConfigInfoChanged", rooms, {Arg::record("list")});
  }
  // The two 64-bit numbers have their own Arg overload, so values beyond 4294967295 are written in
  // full.
  void OnUploadFileTransProgressNotify(uint32_t value, uint64_t number1, uint64_t number2) override {
    put("OnUploadFileTransProgressNotify", {value, number1, number2});
  }
  void OnDownloadUpgradeFileProgressNotify(uint32_t value,
                                           const loginlogic::DownloadProgressInfoResult& progress) override {
    putKept("OnDownloadUpgradeFileProgressNotify", progress, {value, Arg::record("DownloadProgressInfoResult")});
  }
  void OnStunNotify(uint32_t value1, uint32_t value2) override { put("OnStunNotify", {value1, value2}); }
  void OnNetDialTestProgressNotify(uint32_t value, const loginlogic::NetDialProgressInfoResult& progress) override {
    putKept("OnNetDialTestProgressNotify", progress, {value, Arg::record("NetDialProgressInfoResult")});
  }
  void OnRequestPairCodeNotify(const loginlogic::PairCodeResult& pairCode) override {
    putKept("OnRequestPairCodeNotify", pairCode, {Arg::record("PairCodeResult")});
  }
  void OnJoinCorpAuditing() override { put("OnJoinCorpAuditing", {}); }
  void OnInvitationSettingChanged(bool value) override { put("OnInvitationSettingChanged", {value}); }
  void OnCorpTypeInfoChanged(uint32_t corpType) override { put("OnCorpTypeInfoChanged", {corpType}); }
  void OnShareVmrChanged(uint32_t value) override { put("OnShareVmrChanged", {value}); }
  void OnServerDomainNameStrategyChanged(const loginlogic::LoginServerDomainStrategy& strategy) override {
    putKept("OnServerDomainNameStrategyChanged", strategy, {Arg::record("LoginServerDomainStrategy")});
  }
  void OnDeprecatedSDKCheckNotify(uint32_t result, const loginlogic::DeprecatedSDKCheckRes& info) override {
    putKept("OnDeprecatedSDKCheckNotify", info, {result, Arg::record("DeprecatedSDKCheckRes")});
  }
  void OnRequestMediaSeparateLogNotify(uint32_t result, const char* description) override {
    put("OnRequestMediaSeparateLogNotify", {result, description});
  }
  void OnSiteSwitchNotify(const char* text) override { put("OnSiteSwitchNotify", {text}); }
  void OnCaVerifyExpired() override { put("OnCaVerifyExpired", {}); }

 private:
  template <class Record>
  void keep(const char* operation, const Record& record) {
    journal_.keep(operation, record);
  }
  void put(const char* operation, std::initializer_list<Arg> args) { journal_.deliver("notify", operation, args); }
  // Keeps the record for the test to read, then writes the entry.
  template <class Record>
  void putKept(const char* operation, const Record& record, std::initializer_list<Arg> args) {
    // Stored first, so that a notification which throws by throwIn still leaves its record for the
    // test.
    keep(operation, record);
    put(operation, args);
  }

  HostJournal& journal_;
};

// Registers the four recorders with the callback manager and takes them away
// again when the test ends (the manager outlives every test).
class RecordingHost {
 public:
  // Construction registers nothing: a test has to call registerTargets or registerAll before a
  // callback can reach the recorders. All four write into the same journal, so their entries show
  // one common order.
  RecordingHost(HostJournal& journal, loginlogic::LoginCallbackManager& callbacks)
      : ui(journal, "ui"), winui(journal, "winui"), results(journal), notify(journal), callbacks_(callbacks) {}
  // The destructor body runs before the members are destroyed, so the manager's pointers are
  // replaced by null while the recorders still exist.
  ~RecordingHost() { unregisterAll(); }
  // The manager is given the addresses of this object's own members. A copy would have recorders
  // of its own that were never registered, and its destructor would clear the targets the first
  // object had set.
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;
  // Each target registered when its flag is set, cleared otherwise.
  void registerTargets(bool withUi, bool withWinui, bool withResults, bool withNotify) {
    // Mind the pairing: the recorder called ui goes to setGlobalCallback and winui to
    // setUICallback. A false flag actively sets null, so each call replaces the complete
    // registration: registerTargets(true, false, false, false) after registerAll() leaves only ui.
    callbacks_.setGlobalCallback(withUi ? &ui : nullptr);
    callbacks_.setUICallback(withWinui ? &winui : nullptr);
    callbacks_.setLoginResultCallback(withResults ? &results : nullptr);
    callbacks_.setLoginNotifyCallback(withNotify ? &notify : nullptr);
  }
  void registerAll() { registerTargets(true, true, true, true); }
  void unregisterAll() { registerTargets(false, false, false, false); }

  // Public so that a test can also call a recorder directly or register it by hand. Their
  // addresses must stay fixed while registered.
  RecordingGlobal ui;
  RecordingGlobal winui;
  RecordingResults results;
  RecordingNotify notify;

 private:
  loginlogic::LoginCallbackManager& callbacks_;
};

// The main worker's thread, as the worker reports it.
inline std::thread::id MainWorkerThreadId() {
  std::thread::id id;
  // The lambda writes to a local through a reference, so this relies on PushSyncCmd returning only
  // after the command has run. A queued command that returned at once would leave id unset and
  // later write to a dead variable.
  loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([&id] {
    id = std::this_thread::get_id();
    return 0;
  });
  return id;
}

// Names the threads a delivery may run on: "main worker", "engine" (the login
// engine's callback thread) and "test" (the thread calling this).
inline void NameModuleThreads(HostJournal& journal) {
  // Call this before looking at threadOf, not necessarily before the deliveries, since names are
  // looked up only when asked for. The calling thread is named last, so "test" wins if it is also
  // one of the other two.
  journal.nameThread(MainWorkerThreadId(), "main worker");
  journal.nameThread(qor_login_testing::EngineThreadId(), "engine");
  journal.nameThread(std::this_thread::get_id(), "test");
}

}  // namespace manager_testing
