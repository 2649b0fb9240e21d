// The list of the user's devices that the presence server reports logged in.
#include <algorithm>

#include "loginlogic_log.h"
#include "loginlogic_vantrel.h"
#include "qor_commonlib/log_stream.h"

namespace loginlogic {

namespace {

// Keeps devices_, the list of clients reported online, under mutex_ and turns it into a short
// text. The login ack replaces the list whole through setTerminalStatus, later login and logout
// notices change single entries, and clearTerminalStatus empties it. The text is built from a
// copy, so the lock is not held while strings are put together.
constexpr int32_t kOptLogin = 1;
constexpr int32_t kOptLogout = 2;
constexpr int kAppIdRule = 0;

const char* clientTypeName(int32_t type) {
  switch (type) {
    case 0:
      return "PC";
    case 1:
      return "MOBILE";
    default:
      return "UNKNOW";
  }
}

const char* optTypeName(int32_t opt) {
  switch (opt) {
    case kOptLogin:
      return "login";
    case kOptLogout:
      return "logout";
    default:
      return "UNKNOW";
  }
}

// The names the status text uses; a first entry of any other type reads "BUTT".
const char* terminalName(int32_t type) {
  static const char* const kNames[] = {"PC", "MOBILE", "BUTT"};
  return type >= 0 && type <= 2 ? kNames[type] : kNames[2];
}

}  // namespace

void LoginVantrel::OnMulitDeviceOpt(const VantrelMulitDeviceOptInfo* record) {
  if (record == nullptr) {
    return;
  }
  LOGIC_LOG_INFO << "doRunStateMachine client type: " << clientTypeName(record->clientType)
                 << ", optType:" << optTypeName(record->optType)
                 << ", appId:" << LogStream::FilterWord(record->appId, kAppIdRule)
                 << ", clientType = " << record->clientType;
  {
    std::lock_guard<VantrelMutex> lock(mutex_);
    auto sameType = std::find_if(devices_.begin(), devices_.end(),
                                 [record](const VantrelDevice& d) { return d.clientType == record->clientType; });
    if (record->optType == kOptLogin) {
      // A repeated login of a type already listed refreshes its two values in place, so notices
      // alone do not add a second entry of that type. A logout of a type not listed changes
      // nothing.
      if (sameType != devices_.end()) {
        sameType->value1 = record->value1;
        sameType->value2 = record->value2;
      } else {
        devices_.push_back(VantrelDevice{record->value1, record->value2, record->clientType, 0});
      }
    } else if (record->optType == kOptLogout && sameType != devices_.end()) {
      devices_.erase(sameType);
    }
  }
  // Sent after the lock is released, and also when the list did not change, for example on an
  // unknown optType.
  NotifyStatusChange();
}

void LoginVantrel::setTerminalStatus(const VantrelDevice* devices, int32_t count) {
  std::lock_guard<VantrelMutex> lock(mutex_);
  // Cleared before the arguments are checked, so a null pointer or a count below 1 leaves an empty
  // list, not the previous one.
  devices_.clear();
  if (devices == nullptr || count < 1) {
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    VantrelDevice copy = devices[i];
    copy.reserved = 0;
    devices_.push_back(copy);
  }
}

void LoginVantrel::clearTerminalStatus() {
  std::lock_guard<VantrelMutex> lock(mutex_);
  devices_.clear();
}

std::string LoginVantrel::getTerminalStatus() const {
  std::vector<VantrelDevice> devices;
  {
    std::lock_guard<VantrelMutex> lock(mutex_);
    devices = devices_;
  }
  if (devices.empty()) {
    return std::string();
  }
  std::string text = terminalName(devices.front().clientType);
  for (size_t i = 1; i < devices.size(); ++i) {
    const int32_t type = devices[i].clientType;
    // Entries after the first count only as type 0 or 1: types 5, 0, 7 give "BUTT;PC", while 0, 1
    // give "PC;MOBILE".
    if (type == 0 || type == 1) {
      text += ";";
      text += terminalName(type);
    }
  }
  return text;
}

}  // namespace loginlogic
