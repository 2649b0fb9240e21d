// Masks secrets in the texts the demo prints: a member whose name speaks of a
// token, password, pwd, auth code, secret or ticket keeps only the length of its
// value, at any depth. The host's own data stays untouched; only its printed
// copy is masked.
#pragma once

#include <json/json.h>

#include <string>

namespace zel_demo {

// True when the member name (case and underscores ignored) names a secret.
bool IsSecretName(const std::string& name);

// A copy of `value` in which every secret member is replaced by "***(N)" (N:
// the length of a string, or the size of the serialised value otherwise).
// Empty strings and nulls stay as they are: they hide nothing.
Json::Value MaskSecrets(const Json::Value& value);
// As MaskSecrets, for an expectation: its match words ("$nonempty", ...) say
// nothing secret and stay readable.
Json::Value MaskPattern(const Json::Value& pattern);

// The text parsed, masked and written back in one line; a text that does not
// parse is not shown at all, only its length.
std::string MaskedOneLine(const std::string& text);
std::string OneLine(const Json::Value& value);

}  // namespace zel_demo
