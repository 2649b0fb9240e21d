/*
 * Builds masked copies of JSON values for printing. Masked walks objects and arrays, and the
 * member name alone decides whether a value is replaced by its length or walked further.
 * MaskSecrets and MaskPattern differ only in the flag that leaves match words readable, and the
 * input is never changed.
 */
#include "secret_mask.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace zel_demo {
namespace {

// Entries have to be lower case without '_' or '-', because they are searched for in names that
// Normalised has already reduced to that form.
const char* const kSecretWords[] = {"token", "password", "pwd", "authcode", "secret", "ticket"};

std::string Normalised(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c != '_' && c != '-') {
      // The cast matters: std::tolower is undefined for a negative char other than EOF.
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return out;
}

bool IsMatchWord(const Json::Value& value) { return value.isString() && value.asString().rfind('$', 0) == 0; }

Json::Value Masked(const Json::Value& value, bool keepMatchWords);

Json::Value MaskedValue(const Json::Value& value, bool keepMatchWords) {
  if (value.isNull() || (value.isString() && value.asString().empty()) || (keepMatchWords && IsMatchWord(value))) {
    return value;
  }
  // A string counts its own bytes and other values their serialised form: "abc" gives "***(3)" and
  // 12345 gives "***(5)".
  const std::size_t size = value.isString() ? value.asString().size() : OneLine(value).size();
  return Json::Value("***(" + std::to_string(size) + ")");
}

Json::Value Masked(const Json::Value& value, bool keepMatchWords) {
  if (value.isObject()) {
    Json::Value out(Json::objectValue);
    for (const std::string& name : value.getMemberNames()) {
      // An object or array under a secret name is replaced whole, so nothing inside it is printed,
      // not even its member names.
      out[name] = IsSecretName(name) ? MaskedValue(value[name], keepMatchWords) : Masked(value[name], keepMatchWords);
    }
    return out;
  }
  if (value.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const Json::Value& item : value) {
      out.append(Masked(item, keepMatchWords));
    }
    return out;
  }
  return value;
}

}  // namespace

bool IsSecretName(const std::string& name) {
  const std::string normal = Normalised(name);
  // A word may stand anywhere in the name: "Access-Token" becomes "accesstoken" and is found
  // through "token".
  return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                     [&normal](const char* word) { return normal.find(word) != std::string::npos; });
}

Json::Value MaskSecrets(const Json::Value& value) { return Masked(value, false); }

Json::Value MaskPattern(const Json::Value& pattern) { return Masked(pattern, true); }

std::string OneLine(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

std::string MaskedOneLine(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    // Without parsed member names there is no telling which part is secret, so only the size is
    // given.
    return "(text of " + std::to_string(text.size()) + " bytes that is not JSON, not shown)";
  }
  return OneLine(MaskSecrets(value));
}

}  // namespace zel_demo
