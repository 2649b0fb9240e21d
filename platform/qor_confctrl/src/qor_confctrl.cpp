// The recording stand-in of conference control. Nothing here calls back, so it
// needs no thread: each call is journalled and answered at once.
#include "qor_confctrl/qor_confctrl.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "platform_common/call_journal.h"
#include "platform_common/result_codes.h"
#include "qor_confctrl/testing.h"
#include "qor_os_adapter/mirt.h"

namespace {

// Each exported function turns its argument, if it has one, into record bytes or a text field,
// picks a default result and passes them to Record on the one Confctrl object. Record lets a
// forced code replace the default, appends the journal entry and returns the result. The functions
// in qor_confctrl_testing read the journal and steer results through that same object, so history,
// forced codes and link states are shared by the whole process and last until cleared.
constexpr int kLinkUp = 5;
constexpr int kLinkCount = 2;

class Confctrl {
 public:
  // Deliberately leaked: module threads may still call while statics are torn down.
  static Confctrl& Instance() {
    // The language runs this initialisation once even when several threads arrive first together.
    // Only the pointer is static, so no destructor of the object runs at exit.
    static Confctrl* instance = new Confctrl;
    return *instance;
  }

  // Journals one call and returns its result: the forced code when a test set
  // one, else `result`.
  int Record(const char* function, platform_common::Bytes record,
             std::map<std::string, std::string> fields = {}, int result = 0) {
    platform_common::JournalEntry<> entry;
    entry.function = function;
    entry.thread = std::this_thread::get_id();
    entry.timeMs = MIRT_GetSysRunTimeEx();
    // Looked up once per call under the name passed in, so a name given to ForceResult must match
    // the exported function's name exactly. A forced code also replaces a default of -1.
    const std::optional<int> forced = codes_.Take(function);
    entry.result = forced ? *forced : result;
    entry.record = std::move(record);
    entry.fields = std::move(fields);
    // Kept aside because the entry is moved into the journal before the return.
    const int returned = entry.result;
    journal_.Append(std::move(entry));
    return returned;
  }

  // Valid links are 0 and 1; link 2 or -1 yields -1. A stored status of -1 looks the same to the
  // caller.
  int LinkStatus(int link) {
    std::lock_guard<std::mutex> lock(mutex_);
    return (link < 0 || link >= kLinkCount) ? -1 : linkStatus_[static_cast<size_t>(link)];
  }

  // An index out of range is ignored without notice, while the status itself is stored unchecked.
  void SetLinkStatus(int link, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (link >= 0 && link < kLinkCount) {
      linkStatus_[static_cast<size_t>(link)] = status;
    }
  }

  // The journal and the codes are cleared before the mutex is taken, so this is not one atomic
  // step: a call recorded by another thread after the first line stays in the journal.
  void Reset() {
    journal_.Clear();
    codes_.ClearAll();
    std::lock_guard<std::mutex> lock(mutex_);
    linkStatus_.fill(kLinkUp);
  }

  platform_common::CallJournal<>& Journal() { return journal_; }
  platform_common::ResultCodes& Codes() { return codes_; }

 private:
  // The array's own initialiser gives zeros, so the links must be filled here to start as kLinkUp,
  // the same state Reset restores.
  Confctrl() { linkStatus_.fill(kLinkUp); }

  platform_common::CallJournal<> journal_;
  platform_common::ResultCodes codes_;
  // Guards linkStatus_ only; the journal and the codes are used without it.
  std::mutex mutex_;
  std::array<int, kLinkCount> linkStatus_{};
};

// The text "abc" gives 4 bytes and an empty text gives 1, so the journal can tell an empty text
// from a null pointer.
platform_common::Bytes TextBytes(const char* text) {
  // The terminating zero is kept so that RecordText reads exactly the text; a
  // null pointer leaves the record empty.
  return text == nullptr ? platform_common::Bytes() : platform_common::CopyBytes(text, std::strlen(text) + 1);
}

// Copies the object's raw bytes, so a pointer inside T would be kept as an address and not
// followed. A null record is copied with length 0.
template <class T>
platform_common::Bytes RecordBytes(const T* record) {
  return platform_common::CopyBytes(record, record == nullptr ? 0 : sizeof(T));
}

// The number goes into the fields as decimal text, 42 becoming "42", and the record stays empty.
// The result is 0 unless a code is forced.
int RecordValue(const char* function, int value) {
  return Confctrl::Instance().Record(function, {}, {{"value", std::to_string(value)}});
}

}  // namespace

// A null argument is journalled too, with an empty record and -1 as the default result.
extern "C" int qor_confctrl_set_terminal_public_sdk_param(const tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM* param) {
  return Confctrl::Instance().Record("qor_confctrl_set_terminal_public_sdk_param", RecordBytes(param), {},
                                     param == nullptr ? -1 : 0);
}

extern "C" int qor_confctrl_set_tls_param(const tagCONFCTRL_S_TLS_PARAM* param) {
  return Confctrl::Instance().Record("qor_confctrl_set_tls_param", RecordBytes(param), {},
                                     param == nullptr ? -1 : 0);
}

// The status becomes the default result, so the journal holds what the caller got: link 7 is
// entered with the field "7" and the result -1. LinkStatus releases the mutex before Record runs.
extern "C" int qor_confctrl_get_link_status(int link) {
  return Confctrl::Instance().Record("qor_confctrl_get_link_status", {}, {{"link", std::to_string(link)}},
                                     Confctrl::Instance().LinkStatus(link));
}

extern "C" int qor_confctrl_update_global_access(const char* desc) {
  return Confctrl::Instance().Record("qor_confctrl_update_global_access", TextBytes(desc), {},
                                     desc == nullptr ? -1 : 0);
}

extern "C" int qor_confctrl_report_site_detect_result(const char* text) {
  return Confctrl::Instance().Record("qor_confctrl_report_site_detect_result", TextBytes(text), {},
                                     text == nullptr ? -1 : 0);
}

extern "C" int qor_confctrl_close_auto_hangup(int value) {
  return RecordValue("qor_confctrl_close_auto_hangup", value);
}

extern "C" int qor_confctrl_config_switch_region_duration(int value) {
  return RecordValue("qor_confctrl_config_switch_region_duration", value);
}

extern "C" int qor_confctrl_destroy_websocket(void) {
  return Confctrl::Instance().Record("qor_confctrl_destroy_websocket", {});
}

extern "C" int qor_confctrl_unsubscribe_conf_list(void) {
  return Confctrl::Instance().Record("qor_confctrl_unsubscribe_conf_list", {});
}

extern "C" int qor_confctrl_clean_token(void) { return Confctrl::Instance().Record("qor_confctrl_clean_token", {}); }

extern "C" int qor_confctrl_set_enable_vote(bool enable) {
  return Confctrl::Instance().Record("qor_confctrl_set_enable_vote", {}, {{"enable", enable ? "1" : "0"}});
}

extern "C" int qor_confctrl_set_mid_gateway_path(const char* path) {
  return Confctrl::Instance().Record("qor_confctrl_set_mid_gateway_path", TextBytes(path), {},
                                     path == nullptr ? -1 : 0);
}

extern "C" int qor_confctrl_http_set_proxy(const tagCONFCTRL_S_HTTP_PROXY_PARAM* param) {
  // The journal's bytes are wiped when freed, so the password in the copy does
  // not outlive the entry.
  return Confctrl::Instance().Record("qor_confctrl_http_set_proxy", RecordBytes(param), {},
                                     param == nullptr ? -1 : 0);
}

namespace qor_confctrl_testing {

void Reset() { Confctrl::Instance().Reset(); }

std::vector<ConfctrlCall> Calls() { return Confctrl::Instance().Journal().All(); }

std::vector<ConfctrlCall> Calls(const std::string& function) { return Confctrl::Instance().Journal().Calls(function); }

std::optional<ConfctrlCall> LastCall(const std::string& function) {
  return Confctrl::Instance().Journal().Last(function);
}

std::size_t CallCount(const std::string& function) { return Confctrl::Instance().Journal().Count(function); }

// Forced codes and link states stay as they are, which lets a test drop its set-up calls and keep
// its set-up; Reset clears all three.
void ClearJournal() { Confctrl::Instance().Journal().Clear(); }

void SetLinkStatus(int link, int status) { Confctrl::Instance().SetLinkStatus(link, status); }

void ForceResult(const std::string& function, int code, int times) {
  Confctrl::Instance().Codes().Force(function, code, times);
}

void ClearForcedResults() { Confctrl::Instance().Codes().ClearAll(); }

}  // namespace qor_confctrl_testing
