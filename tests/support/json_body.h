// The JSON body of a request or reply that a test server saw: the parsed
// value, or null when the text is not JSON.
#pragma once

#include <json/reader.h>
#include <json/value.h>

#include <sstream>
#include <string>

namespace zel_test {

inline Json::Value ParseJsonBody(const std::string& body) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  std::istringstream stream(body);
  if (!Json::parseFromStream(builder, stream, &value, &errors)) {
    return Json::Value();
  }
  return value;
}

}  // namespace zel_test
