// General helpers of the utility module: JSON parsing, the SDK's common
// configuration file and the path filter for log lines.
#pragma once

#include <json/value.h>

#include <string>

#include "zel_utils/secure_string.h"

namespace commonutil {

class PublicUtil {
 public:
  // Parses `text` as one JSON value. False (and `out` set to null) when the text
  // is empty, is not JSON, carries anything but white space after the value, or
  // nests deeper than the parser allows. Never throws.
  static bool SafeParseJson(const SecureString& text, Json::Value& out);

  // The value stored under `key` in the SDK's common configuration file, a flat
  // JSON object ({"kdy_domain": "...", ...}). Empty when the file or the key is
  // missing or the value is not a string or number. The file is read on each call.
  static std::string GetUrlFromCommonConfig(const std::string& key);
  // Names the common configuration file (the host sets it at start).
  static void SetCommonConfigPath(const std::string& path);

  // A file or folder path masked for the log.
  static std::string filterWordGeneral(const std::string& path);

  // Percent-encodes every byte but letters, digits and "-_.~" ("%2F" for "/").
  static std::string urlEncode(const std::string& text);
};

}  // namespace commonutil
