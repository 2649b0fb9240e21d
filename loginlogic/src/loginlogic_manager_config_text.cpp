// Conversions of configuration texts and reads of JSON members that never
// throw: the configuration comes from the server and may hold anything.
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "loginlogic_manager_config_apply.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace config_text {

namespace {

// The leading number of a text: blanks, one sign, then digits. Beyond the
// 64-bit maximum the magnitude stays at it and `overflow` is set.
struct LeadingNumber {
  // Set by the first digit seen, so an empty text, blanks alone or a bare sign can be told apart
  // from a real zero; in both cases `magnitude` is 0.
  bool hasDigits = false;
  bool negative = false;
  bool overflow = false;
  uint64_t magnitude = 0;
};

// Reading stops at the first character that is not a digit and the rest is ignored, so " -12ab"
// gives negative with magnitude 12. The callers below inherit this.
LeadingNumber scan(const std::string& text) {
  LeadingNumber number;
  std::size_t i = 0;
  // The cast matters: `isspace` is undefined for negative values, which a plain char above 127 may
  // have.
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
    ++i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.negative = text[i] == '-';
    ++i;
  }
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number.hasDigits = true;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // The limit is tested before multiplying, as the product itself would wrap. With
    // 1844674407370955161 read so far, a next digit 5 still fits and lands exactly on the maximum,
    // while 6 sets `overflow`.
    if (number.overflow || number.magnitude > (kMax - digit) / 10) {
      number.overflow = true;
      number.magnitude = kMax;
    } else {
      number.magnitude = number.magnitude * 10 + digit;
    }
  }
  return number;
}

}  // namespace

int32_t one(const std::string& text) { return text == "1" ? 1 : 0; }

int32_t notZero(const std::string& text) { return text == "0" ? 0 : 1; }

// Clamps instead of failing: "3000000000" gives 2147483647, "-3000000000" gives -2147483648, and a
// text without digits gives 0.
int32_t decimal(const std::string& text) {
  const LeadingNumber number = scan(text);
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (!number.negative) {
    return number.magnitude > kMaxPositive ? std::numeric_limits<int32_t>::max()
                                           : static_cast<int32_t>(number.magnitude);
  }
  // The negative side reaches one further, to 2147483648. Negating in 64 bits keeps that value
  // representable on the way.
  return number.magnitude > kMaxPositive + 1 ? std::numeric_limits<int32_t>::min()
                                             : static_cast<int32_t>(-static_cast<int64_t>(number.magnitude));
}

// Out of range means no value here, not a clamped one. `overflow` needs no test, since the
// magnitude then stays far above the limit.
std::optional<int32_t> strictInt32(const std::string& text) {
  const LeadingNumber number = scan(text);
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (!number.hasDigits || number.magnitude > kMaxPositive + (number.negative ? 1 : 0)) {
    return std::nullopt;
  }
  return number.negative ? static_cast<int32_t>(-static_cast<int64_t>(number.magnitude))
                         : static_cast<int32_t>(number.magnitude);
}

std::optional<uint64_t> strictUint64(const std::string& text) {
  const LeadingNumber number = scan(text);
  // Here `overflow` must be tested, because the saturated magnitude is itself a valid 64-bit
  // value. "-0" is accepted as 0, "-1" is not.
  if (!number.hasDigits || number.overflow || (number.negative && number.magnitude != 0)) {
    return std::nullopt;
  }
  return number.magnitude;
}

std::optional<uint32_t> strictUint32(const std::string& text) {
  const std::optional<uint64_t> wide = strictUint64(text);
  if (!wide || *wide > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(*wide);
}

float real(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

int32_t isTrue(const std::string& text) { return MIRT_StriCmp(text.c_str(), "TRUE") == 0 ? 1 : 0; }

}  // namespace config_text

namespace config_json {

// Returns a copy, and an empty object when the member is missing or no object, so calls can be
// nested without checks in between.
Json::Value section(const Json::Value& parent, const char* name) {
  if (parent.isObject()) {
    const Json::Value* member = parent.find(name, name + std::char_traits<char>::length(name));
    if (member != nullptr && member->isObject()) {
      return *member;
    }
  }
  return Json::Value(Json::objectValue);
}

// Numbers and booleans are converted to their text; an empty result may also mean a missing key.
std::string text(const Json::Value& section, const char* key) {
  if (!section.isObject()) {
    return std::string();
  }
  const Json::Value* member = section.find(key, key + std::char_traits<char>::length(key));
  if (member == nullptr || member->isNull() || member->isArray() || member->isObject()) {
    return std::string();
  }
  try {
    return member->asString();
  } catch (const Json::Exception&) {
    return std::string();
  }
}

// A number inside quotes is not converted: "5" as a string gives `def`.
int32_t integer(const Json::Value& section, const char* key, int32_t def) {
  if (!section.isObject()) {
    return def;
  }
  const Json::Value* member = section.find(key, key + std::char_traits<char>::length(key));
  if (member == nullptr || !member->isInt()) {
    return def;
  }
  return member->asInt();
}

}  // namespace config_json

}  // namespace loginlogic
