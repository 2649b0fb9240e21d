// Helpers shared by the handlers of the engine's events (loginlogic_kro_events*.cpp)
// and by the login manager where it protects a secret in place.
//
// Engine records are read, never kept: a fixed text is copied up to its zero but
// never past its own field, so an unterminated field is cut rather than overrun;
// a record that is one text is copied whole; a pointer the engine may leave null
// reads as an empty text, so no null C text travels on towards the host.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro_result.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// Replaces a secret the engine handed over in clear by its protected form; the
// clear text is wiped where it lived.
inline void protectSecret(SecureString& secret) {
  if (secret.empty()) {
    return;
  }
  std::string protectedText = EncryptUtils::getInst()->EncryptToString(std::string_view(secret.data(), secret.size()));
  SecureWipe(secret);
  secret.assign(protectedText.begin(), protectedText.end());
  SecureWipe(protectedText);
}

// The text of a fixed field of `N` bytes, up to its zero or the field's end:
// the result record's reader, under the name these handlers use.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return kro_record::text(field);
}

// A record that is one NUL-terminated text; "" for a null record.
inline std::string recordText(const void* data) {
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data));
}

// A text the record points to; "" for a null pointer.
using kro_record::pointedText;

// A token carried by a posted command: wiped wherever a copy of the command dies.
struct WipedText {
  WipedText() = default;
  explicit WipedText(std::string text) : value(std::move(text)) {}
  WipedText(const WipedText& other) = default;
  WipedText& operator=(const WipedText& other) = delete;
  ~WipedText() { SecureWipe(value); }

  std::string value;
};

// The engine's record as its layout; null stays null.
template <class Record>
const Record* recordAs(const void* data) {
  return static_cast<const Record*>(data);
}

}  // namespace loginlogic
