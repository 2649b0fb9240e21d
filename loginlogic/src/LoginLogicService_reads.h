// Typed reads of request members: the member is looked up with the inserting
// lookup (which throws when the container is neither an object nor null: the
// dispatcher turns that into the error reply) and a member of another type
// gives the default.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace service_reads {

inline std::string ReadString(Json::Value& object, const char* key, const char* fallback = "") {
  Json::Value& member = object[key];
  return member.isString() ? member.asString() : std::string(fallback);
}

// Straight into protected storage: no plain std::string copy of a credential.
inline SecureString ReadSecure(Json::Value& object, const char* key) {
  Json::Value& member = object[key];
  const char* begin = nullptr;
  const char* end = nullptr;
  if (member.isString() && member.getString(&begin, &end) && begin != nullptr) {
    return SecureString(begin, end);
  }
  return SecureString();
}

inline int32_t ReadInt(Json::Value& object, const char* key, int32_t fallback) {
  Json::Value& member = object[key];
  return member.isInt() ? member.asInt() : fallback;
}

inline uint32_t ReadUInt(Json::Value& object, const char* key, uint32_t fallback) {
  Json::Value& member = object[key];
  return member.isUInt() ? member.asUInt() : fallback;
}

inline int64_t ReadInt64(Json::Value& object, const char* key, int64_t fallback) {
  Json::Value& member = object[key];
  return member.isInt64() ? static_cast<int64_t>(member.asInt64()) : fallback;
}

}  // namespace service_reads
}  // namespace loginlogic
