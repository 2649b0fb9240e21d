// Small helpers that the components share: compact JSON text, splitting and
// rewriting of URLs and address texts, a textual IPv4 test, random numbers in a
// range and the login failures after which a login is never tried again.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "loginlogic_utils_telemetry.h"
#include "zel_utils/ping.h"

namespace loginlogic {

class LoginUtils : public LoginUtilsTelemetry {
 public:
  // Compact JSON: no line breaks, no indentation, no blank after a colon.
  static std::string jsonToString(const Json::Value& value);

  // Host and port of "scheme://authority/...". Fewer than three "/"-pieces change
  // nothing. A bracketed IPv6 host keeps its brackets. Without a port, or with a
  // port text that is not a number in 1..65535, `port` keeps its value, so the
  // caller's default applies.
  static void parseUrl(const std::string& url, std::string& host, int& port);

  // The URL with the first occurrence of `oldHost` after the scheme replaced by
  // `newHost`; unchanged when it does not occur there (or `oldHost` is empty).
  static std::string replaceUrlHost(const std::string& url, const std::string& oldHost,
                                    const std::string& newHost);

  // "host[:port]" into host and port; `port` is 0 without a usable port (1..65535).
  // IPv6 literals come back without brackets.
  static void parseIpAndPort(std::string address, std::string& ip, int& port);

  // The pieces between the delimiters, left to right, empty pieces included,
  // none after a trailing delimiter; none for an empty text; the whole text for
  // an empty delimiter.
  static std::vector<std::string> split(const std::string& text, const std::string& delimiter);

  // The text after the first occurrence of `delimiter`; empty when it does not
  // occur or nothing follows it.
  static std::string subStrAfter(const std::string& text, const std::string& delimiter);

  // A number in [min, max] (both included); a reversed range is swapped, and the
  // full 32-bit range is served too.
  static uint32_t getRandom(uint32_t min, uint32_t max);

  // Four decimal numbers 0..255 joined by dots, at most 15 characters, nothing
  // but white space after the last number.
  static bool isIPv4(const std::string& text);

  // True for a login failure that ends the login instead of being retried;
  // 412100012 does not end an anonymous login.
  static bool isInErrorCodeSet(int code);

  // Pings the addresses of the first three entries (in key order) through the
  // utility module; PingResultCallBack receives the measurement later, on the
  // utility module's thread, with `callId` (0 a failed middle-ground login,
  // 1 a failed gateway login).
  static void StartPingAddr(const std::map<int, std::string>& addresses, uint32_t callId);
};

// Completes the telemetry of the failed login that asked for the ping. One
// process-wide instance, without data of its own.
class PingResultCallBack : public commonutil::ZelPingCallBack {
 public:
  static PingResultCallBack& getInst();
  void OnPingResult(uint32_t callId, const commonutil::tagZelPingResult* results, int count) override;

  // The delay and loss texts of a measurement: no packet sent counts as
  // "5000" and "100"; no delay measured as "5000".
  static void measurementTexts(const commonutil::tagZelPingResult& result, std::string& delayTime,
                               std::string& lossPacketRate);
};

// The text a string stream writes for the value; a null C string gives "".
template <class T>
std::string valueToString(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) {
      return std::string();
    }
  }
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

}  // namespace loginlogic
