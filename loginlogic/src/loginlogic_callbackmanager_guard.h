// What every delivery of the callback manager shares: the guard around the
// host's code and the forms in which values reach the host.
#pragma once

#include <exception>
#include <string>

#include "loginlogic_log.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace callback_delivery {

// Runs one delivery. An exception thrown by a host callback ends the delivery
// (the targets after it are not called) and never reaches the caller, whose
// thread may be the login engine's: nothing may cross back into the engine.
// Returns whether the delivery ran to its end.
template <class Delivery>
bool runGuarded(const char* operation, Delivery&& delivery) {
  try {
    delivery();
    return true;
  } catch (const std::exception& e) {
    LOGIC_LOG_ERR << operation << ": host callback threw an exception: " << e.what();
  } catch (...) {
    // Nothing may cross the module boundary, not even what is no std::exception.
    LOGIC_LOG_ERR << operation << ": host callback threw an unknown exception";
  }
  return false;
}

// A C text as the host receives it: never null, since a host that reads the
// text at once must not have to test it.
inline const char* hostText(const char* text) { return text != nullptr ? text : ""; }

// Wipes a token the delivery took by value once the delivery returns, thrown
// out of or not, so the copy is not freed with the token still in it.
class WipedOnReturn {
 public:
  explicit WipedOnReturn(std::string& text) : text_(text) {}
  WipedOnReturn(const WipedOnReturn&) = delete;
  WipedOnReturn& operator=(const WipedOnReturn&) = delete;
  ~WipedOnReturn() { SecureWipe(text_); }

 private:
  std::string& text_;
};

}  // namespace callback_delivery
}  // namespace loginlogic
