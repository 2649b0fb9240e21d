#include <json/reader.h>

#include <cstring>
#include <memory>

#include "zel_utils/public_util.h"

namespace commonutil {

bool PublicUtil::SafeParseJson(const SecureString& text, Json::Value& out) {
  try {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Trailing bytes after the value mean the text is not the JSON its sender meant.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    const char* begin = text.data();
    // The reader takes a zero byte for the end of the text and would ignore what
    // follows it; a raw zero byte is never valid JSON anyway.
    const bool hasZeroByte = std::memchr(begin, '\0', text.size()) != nullptr;
    if (!text.empty() && !hasZeroByte && reader->parse(begin, begin + text.size(), &parsed, &errors)) {
      out.swap(parsed);
      return true;
    }
  } catch (...) {
    // jsoncpp throws past its nesting limit and on allocation failure; both are
    // just "not JSON" to the callers.
  }
  out = Json::Value(Json::nullValue);
  return false;
}

}  // namespace commonutil
