// The recording stand-in of the conference module: each call is journalled and
// answered at once; events reach the login module only through the injector.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform_common/call_journal.h"
#include "platform_common/result_codes.h"
#include "platform_common/wiped_bytes.h"
#include "qor_os_adapter/mirt.h"
#include "conf_journal.h"
#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"

namespace {

// The texts behind the record's heap pointers, copied during the call: the
// pointers are the caller's and are freed once the call returns.
struct HeapTexts {
  // Empty optional means the caller's pointer was null; present but zero bytes long means it
  // pointed at "".
  std::optional<platform_common::Bytes> jwtToken;
  std::optional<platform_common::Bytes> qpaVqeParam;
};

// The closing zero is not copied: "abc" gives 3 bytes. The text must be zero-terminated, as strlen
// sets the length.
std::optional<platform_common::Bytes> CopyText(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return platform_common::CopyBytes(text, std::strlen(text));
}

// Keeps the difference CopyText made: no value for a null pointer, an empty string for "".
std::optional<std::string> AsText(const std::optional<platform_common::Bytes>& bytes) {
  if (!bytes) {
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

// A copy of a record whose memory is zeroed before it is released: the login
// parameters carry tokens and passwords.
std::shared_ptr<const tagZelLoginParam> CopyParam(const platform_common::Bytes& bytes) {
  // The copy below reads exactly sizeof(tagZelLoginParam) bytes, so a record of another size is
  // refused with a null pointer instead of being read past its end.
  if (bytes.size() != sizeof(tagZelLoginParam)) {
    return nullptr;
  }
  auto* copy = new tagZelLoginParam;
  std::memcpy(copy, bytes.data(), sizeof(tagZelLoginParam));
  // The journal's pointers are the caller's and dangle by now.
  copy->jwtToken = nullptr;
  // Readers get the two texts from LoginParamCall's own strings instead, which LoginParamCalls
  // fills from the copies made during the call.
  copy->qpaVqeParam = nullptr;
  // The custom deleter runs when the last shared owner lets go, so the wipe happens once and
  // before the memory is freed. The const_cast is valid because the object was created non-const
  // above.
  return std::shared_ptr<const tagZelLoginParam>(copy, [](const tagZelLoginParam* p) {
    auto* record = const_cast<tagZelLoginParam*>(p);
    memset_s(record, sizeof(*record), 0, sizeof(*record));
    delete record;
  });
}

// The one shared state behind the class methods, the C entries and the test controls. Calls go
// through Record into the journal, while tests set scripted answers that the queries read back.
// Two mutexes split the state, and no method holds both at once: textsMutex_ for journal entries
// with their heap texts, mutex_ for the scripted answers and the callback.
class ConfModule {
 public:
  // Deliberately leaked: module threads may still call while statics are torn down.
  static ConfModule& Instance() {
    // Initialisation of a local static is thread-safe, so threads racing to the first call still
    // share one module.
    static ConfModule* instance = new ConfModule;
    return *instance;
  }

  // Journals one call and returns its result: the forced code when a test set
  // one, else `result`.
  int Record(const char* function, platform_common::Bytes record = {},
             std::map<std::string, std::string> fields = {}, int result = 0, HeapTexts texts = {}) {
    platform_common::JournalEntry<> entry;
    entry.function = function;
    entry.thread = std::this_thread::get_id();
    entry.timeMs = MIRT_GetSysRunTimeEx();
    const std::optional<int> forced = codes_.Take(function);
    // The test is whether a code was forced, not whether it is non-zero: a forced 0 replaces a
    // scripted answer of 1.
    entry.result = forced ? *forced : result;
    entry.record = std::move(record);
    entry.fields = std::move(fields);
    // Saved now because the entry is moved into the journal before the return.
    const int returned = entry.result;
    // The texts are filed under the sequence number the journal gives; the
    // lock keeps the pair in step when calls come from several threads.
    std::lock_guard<std::mutex> lock(textsMutex_);
    const uint64_t sequence = journal_.Append(std::move(entry));
    // Calls without heap texts get no map entry; TextsOf then answers with an empty pair.
    if (texts.jwtToken || texts.qpaVqeParam) {
      heapTexts_[sequence] = std::move(texts);
    }
    return returned;
  }

  // Returns a copy, so the caller can use the texts after the lock is released and even after
  // ClearJournal.
  HeapTexts TextsOf(uint64_t sequence) {
    std::lock_guard<std::mutex> lock(textsMutex_);
    auto it = heapTexts_.find(sequence);
    return it == heapTexts_.end() ? HeapTexts() : it->second;
  }

  // Both containers are emptied under the lock that Record holds while filing, so no call can
  // leave its texts behind without its entry, or the other way round.
  void ClearJournal() {
    std::lock_guard<std::mutex> lock(textsMutex_);
    journal_.Clear();
    heapTexts_.clear();
  }

  // ClearJournal takes and releases textsMutex_ before mutex_ is locked here. The registered
  // callback is kept; ClearRegisteredCallback drops it.
  void Reset() {
    ClearJournal();
    codes_.ClearAll();
    std::lock_guard<std::mutex> lock(mutex_);
    sipRegisteredIp_.clear();
    isInConf_ = 0;
    isWorkspaceDevice_ = 0;
    isJoiningConf_ = 0;
    confMngIsOk_ = 0;
    keyLogZipName_.clear();
  }

  int IsJoiningConf() {
    std::lock_guard<std::mutex> lock(mutex_);
    return isJoiningConf_;
  }
  void SetIsJoiningConf(int joining) {
    std::lock_guard<std::mutex> lock(mutex_);
    isJoiningConf_ = joining;
  }
  int ConfMngIsOk() {
    std::lock_guard<std::mutex> lock(mutex_);
    return confMngIsOk_;
  }
  void SetConfMngIsOk(int ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    confMngIsOk_ = ok;
  }
  std::string KeyLogZipName() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyLogZipName_;
  }
  void SetKeyLogZipName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    keyLogZipName_ = name;
  }

  std::string SipRegisteredIp() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sipRegisteredIp_;
  }
  void SetSipRegisteredIp(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    sipRegisteredIp_ = address;
  }
  int IsInConf() {
    std::lock_guard<std::mutex> lock(mutex_);
    return isInConf_;
  }
  void SetIsInConf(int inConf) {
    std::lock_guard<std::mutex> lock(mutex_);
    isInConf_ = inConf;
  }
  int IsWorkspaceDevice() {
    std::lock_guard<std::mutex> lock(mutex_);
    return isWorkspaceDevice_;
  }
  void SetIsWorkspaceDevice(int isWorkspaceDevice) {
    std::lock_guard<std::mutex> lock(mutex_);
    isWorkspaceDevice_ = isWorkspaceDevice;
  }
  // The pointer is copied out under the lock, so a caller can invoke it without holding mutex_; a
  // callback that calls back into this module would otherwise deadlock.
  ZelConfNotifyCallback Callback() {
    std::lock_guard<std::mutex> lock(mutex_);
    return callback_;
  }
  void SetCallback(ZelConfNotifyCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
  }

  // Hands out the journal without taking textsMutex_. To empty it, use ClearJournal, since
  // clearing the journal alone would leave the texts in heapTexts_.
  platform_common::CallJournal<>& Journal() { return journal_; }
  platform_common::ResultCodes& Codes() { return codes_; }

 private:
  ConfModule() = default;

  platform_common::CallJournal<> journal_;
  platform_common::ResultCodes codes_;
  // Guards heapTexts_ and keeps each Append together with the filing of its texts.
  std::mutex textsMutex_;
  // Keyed by journal sequence number; entries stay until ClearJournal.
  std::map<uint64_t, HeapTexts> heapTexts_;
  // Guards the scripted answers and callback_ below.
  std::mutex mutex_;
  std::string sipRegisteredIp_;
  int isInConf_ = 0;
  int isWorkspaceDevice_ = 0;
  int isJoiningConf_ = 0;
  int confMngIsOk_ = 0;
  std::string keyLogZipName_;
  ZelConfNotifyCallback callback_ = nullptr;
};

}  // namespace

namespace zel_conf_internal {

// Callers here cannot pass heap texts, so these entries never reach heapTexts_.
int RecordCall(const char* function, platform_common::Bytes record, std::map<std::string, std::string> fields,
               int result) {
  return ConfModule::Instance().Record(function, std::move(record), std::move(fields), result);
}

int ScriptedIsInConf() { return ConfModule::Instance().IsInConf(); }
int ScriptedIsJoiningConf() { return ConfModule::Instance().IsJoiningConf(); }
int ScriptedConfMngIsOk() { return ConfModule::Instance().ConfMngIsOk(); }
std::string ScriptedKeyLogZipName() { return ConfModule::Instance().KeyLogZipName(); }

}  // namespace zel_conf_internal

// The callback is stored only when the result is 0. With a forced failure the earlier callback
// stays registered; a successful call with null clears it.
int SdkPrivateCallConfManager::InitAndSetSipCallback(ZelConfNotifyCallback callback) {
  ConfModule& module = ConfModule::Instance();
  const int result = module.Record("InitAndSetSipCallback", {}, {{"callback", callback != nullptr ? "set" : "null"}});
  if (result == 0) {
    module.SetCallback(callback);
  }
  return result;
}

// The texts are copied while the caller's pointers are still valid. The record bytes still contain
// those raw pointers, which CopyParam sets to null before a test sees the struct.
int SdkPrivateCallConfManager::ConfigAndRegisterSip(tagZelLoginParam& param) {
  HeapTexts texts;
  texts.jwtToken = CopyText(param.jwtToken);
  texts.qpaVqeParam = CopyText(param.qpaVqeParam);
  return ConfModule::Instance().Record("ConfigAndRegisterSip", platform_common::CopyBytes(&param, sizeof(param)),
                                       {{"login_flag", std::to_string(param.sip_reginfo.login_flag)},
                                        {"sno", std::to_string(param.sip_reginfo.sno)}},
                                       0, std::move(texts));
}

// The address is read once, so the journalled "answer" and the returned text agree even if a test
// changes it meanwhile. A forced code alters just the entry's result, as this method returns text.
std::string SdkPrivateCallConfManager::GetSipRegisteredIP() {
  ConfModule& module = ConfModule::Instance();
  std::string address = module.SipRegisteredIp();
  module.Record("GetSipRegisteredIP", {}, {{"answer", address}});
  return address;
}

// The scripted value is read and mutex_ released before Record runs, so a forced code can still
// replace it.
int SdkPrivateCallConfManager::IsInConf() {
  ConfModule& module = ConfModule::Instance();
  return module.Record("IsInConf", {}, {}, module.IsInConf());
}

void SdkPrivateCallConfManager::CleanLoginResult() { ConfModule::Instance().Record("CleanLoginResult"); }

void SdkPrivateCallConfManager::NotifyConfSdkIpChanged() { ConfModule::Instance().Record("NotifyConfSdkIpChanged"); }

void SdkPrivateCallConfManager::setNetworkMode(int accessType, int netConnectType) {
  ConfModule::Instance().Record("setNetworkMode", {},
                                {{"accessType", std::to_string(accessType)},
                                 {"netConnectType", std::to_string(netConnectType)}});
}

void SdkPrivateCallConfManager::SetKroServerAddr(const std::string& serverAddr) {
  ConfModule::Instance().Record("SetKroServerAddr", {}, {{"serverAddr", serverAddr}});
}

void SdkPrivateCallConfManager::SetGuaranteedIpAddresses(const std::string& addresses) {
  ConfModule::Instance().Record("SetGuaranteedIpAddresses", {}, {{"addresses", addresses}});
}

void SdkPrivateCallConfManager::SetLoginResult(int code) {
  ConfModule::Instance().Record("SetLoginResult", {}, {{"code", std::to_string(code)}});
}

// The probe is journalled before it is answered, so its entry already exists when an answer
// arrives. No lock of the module is held during AnswerMngDetect.
void SdkPrivateCallConfManager::ConfMngDetect(unsigned int gatewaySno) {
  ConfModule::Instance().Record("ConfMngDetect", {}, {{"sno", std::to_string(gatewaySno)}});
  zel_conf_internal::AnswerMngDetect(gatewaySno);
}

void SdkPrivateCallConfManager::SetLocalTakeoverModeChange(unsigned int mode) {
  ConfModule::Instance().Record("SetLocalTakeoverModeChange", {}, {{"mode", std::to_string(mode)}});
}

// Null is replaced by "(null)" because a std::string cannot be built from a null pointer.
extern "C" void zel_conf_set_local_ip(const char* addr) {
  ConfModule::Instance().Record("zel_conf_set_local_ip", {}, {{"addr", addr != nullptr ? addr : "(null)"}});
}

// The "answer" field shows the scripted value even when nothing is written, as with a null pointer
// or an answer of 0.
extern "C" void zel_conf_get_is_workspace_device(int* isWorkspaceDevice) {
  ConfModule& module = ConfModule::Instance();
  const int answer = module.IsWorkspaceDevice();
  module.Record("zel_conf_get_is_workspace_device", {}, {{"answer", std::to_string(answer)}});
  // The preset stays when the device is not a workspace device.
  if (isWorkspaceDevice != nullptr && answer != 0) {
    *isWorkspaceDevice = answer;
  }
}

extern "C" void zel_conf_set_terminal_type(const char* terminalType) {
  ConfModule::Instance().Record("zel_conf_set_terminal_type", {},
                                {{"terminalType", terminalType != nullptr ? terminalType : "(null)"}});
}

namespace zel_conf_testing {

// The probe answer is not part of ConfModule, so it is set back separately.
void Reset() {
  ConfModule::Instance().Reset();
  SetMngDetectAnswer(MngDetectAnswer::Never);
}

std::vector<ConfCall> Calls() { return ConfModule::Instance().Journal().All(); }
std::vector<ConfCall> Calls(const std::string& function) { return ConfModule::Instance().Journal().Calls(function); }
// Gives one value per journalled call, in the order Calls returns them, so positions in both lists
// match.
std::vector<std::string> FieldValues(const std::string& function, const std::string& field) {
  std::vector<std::string> values;
  for (const ConfCall& call : Calls(function)) {
    values.push_back(call.Field(field));
  }
  return values;
}
std::optional<ConfCall> LastCall(const std::string& function) {
  return ConfModule::Instance().Journal().Last(function);
}
std::size_t CallCount(const std::string& function) { return ConfModule::Instance().Journal().Count(function); }
void ClearJournal() { ConfModule::Instance().ClearJournal(); }

// Rebuilds each login call from its two halves: the struct from the entry's record bytes, and the
// texts from the map under the same sequence number. Results forced by a test are included, so
// failed calls appear too.
std::vector<LoginParamCall> LoginParamCalls() {
  ConfModule& module = ConfModule::Instance();
  std::vector<LoginParamCall> calls;
  for (const ConfCall& entry : module.Journal().Calls("ConfigAndRegisterSip")) {
    LoginParamCall call;
    call.sequence = entry.sequence;
    call.thread = entry.thread;
    call.result = entry.result;
    call.param = CopyParam(entry.record);
    const HeapTexts texts = module.TextsOf(entry.sequence);
    call.jwtToken = AsText(texts.jwtToken);
    call.qpaVqeParam = AsText(texts.qpaVqeParam);
    calls.push_back(std::move(call));
  }
  return calls;
}

// Builds all the copies and moves the last one out; the others are released with the vector, each
// struct wiped by its deleter unless a test still shares it.
std::optional<LoginParamCall> LastLoginParam() {
  std::vector<LoginParamCall> calls = LoginParamCalls();
  if (calls.empty()) {
    return std::nullopt;
  }
  return std::move(calls.back());
}

void SetSipRegisteredIP(const std::string& address) { ConfModule::Instance().SetSipRegisteredIp(address); }
void SetIsInConf(int inConf) { ConfModule::Instance().SetIsInConf(inConf); }
void SetIsWorkspaceDevice(int isWorkspaceDevice) { ConfModule::Instance().SetIsWorkspaceDevice(isWorkspaceDevice); }
void SetIsJoiningConf(int joining) { ConfModule::Instance().SetIsJoiningConf(joining); }
void SetConfMngIsOk(int ok) { ConfModule::Instance().SetConfMngIsOk(ok); }
void SetKeyLogZipName(const std::string& name) { ConfModule::Instance().SetKeyLogZipName(name); }

// The name must match the string the call passes to Record exactly, such as "ConfigAndRegisterSip"
// without its class name.
void ForceResult(const std::string& function, int code, int times) {
  ConfModule::Instance().Codes().Force(function, code, times);
}
void ClearForcedResults() { ConfModule::Instance().Codes().ClearAll(); }

ZelConfNotifyCallback RegisteredCallback() { return ConfModule::Instance().Callback(); }
void ClearRegisteredCallback() { ConfModule::Instance().SetCallback(nullptr); }

}  // namespace zel_conf_testing
