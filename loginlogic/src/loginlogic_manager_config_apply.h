// The conversions with which the login manager turns configuration texts into
// the values it hands on, and the test door of the state the application
// keeps. Every conversion is total: a malformed text gives its documented
// value or, for the strict forms, no value, never an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <json/json.h>

namespace loginlogic {

namespace config_text {

// 1 for exactly "1", else 0: a blank, a leading zero or "true" give 0.
int32_t one(const std::string& text);
// 0 for exactly "0", else 1 (also for an empty text).
int32_t notZero(const std::string& text);
// As the C library's atoi where long has 32 bits: leading blanks and one sign,
// digits up to the first other character, 0 without digits; a value beyond
// the signed 32-bit range saturates.
int32_t decimal(const std::string& text);
// Leading blanks and one sign, digits up to the first other character. No
// value without digits or outside the target's range; a negative value for an
// unsigned target is outside it.
std::optional<int32_t> strictInt32(const std::string& text);
std::optional<uint32_t> strictUint32(const std::string& text);
std::optional<uint64_t> strictUint64(const std::string& text);
// The C library's atof, narrowed to single precision.
float real(const std::string& text);
// 1 when the text is "TRUE" in any letter case, else 0.
int32_t isTrue(const std::string& text);

}  // namespace config_text

namespace config_json {

// The member `name` of `parent` when it is an object; an empty object when it
// is absent, null or of any other type, so that every key below reads absent.
Json::Value section(const Json::Value& parent, const char* name);
// jsoncpp's own text of a string, number or boolean member; empty for an
// absent or null member and for an array or object (read as absent).
std::string text(const Json::Value& section, const char* key);
// The member when jsoncpp reads it as a signed 32-bit integer, else `def`.
int32_t integer(const Json::Value& section, const char* key, int32_t def);

}  // namespace config_json

// Puts back what the configuration application remembers for the life of the
// process: the block values and the domain-strategy state. Tests only.
class ConfigApplyTestDoor {
 public:
  static void reset();
};

}  // namespace loginlogic
