// Shared steps of the registration service's operations: bounded copies whose
// codes are summed, the masked input line, and the error lines after the call.
#pragma once

#include <cstddef>
#include <string>

#include "loginlogic_log.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace register_support {

constexpr uint32_t kMissingInput = 412200002;
constexpr int kStopped = 1;
constexpr char kParamError[] = "input from ui. param error!";

// Copies the text bounded by the field; the code of the bounded copy (0 when it fitted).
template <std::size_t N>
int copyInto(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}
template <std::size_t N>
int copyInto(char (&field)[N], const SecureString& text) {
  return strcpy_s(field, N, text.c_str());
}

// The account as sent: the country code (the request's, else the default) first.
std::string withCountryCode(const std::string& countryCode, const std::string& account);

// The word filters of the utility module: mode 0 for ids, codes and tokens, mode 2 for names.
inline std::string masked(const std::string& text) {
  return commonutil::CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_GENERAL);
}
inline std::string maskedName(const std::string& text) {
  return commonutil::CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_USER_NAME);
}

// Step 6: the engine's refusal and the copy sum, each at error level.
inline void logOutcome(const char* function, int engineCode, int copySum) {
  if (engineCode != 0) {
    LOGIC_LOG_ERR << function << " ret = " << engineCode;
  }
  if (copySum != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copySum;
  }
}

// Wipes the record once the engine has read it; the wipe's code.
template <class Record>
int wipe(Record& record) {
  return memset_s(&record, sizeof(record), 0, sizeof(record));
}

}  // namespace register_support
}  // namespace loginlogic
