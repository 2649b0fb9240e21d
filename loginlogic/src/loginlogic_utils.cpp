// JSON text, URL and address splitting and the IPv4 test of LoginUtils.
#include "loginlogic_utils.h"

#include <json/writer.h>

#include <cstdio>
#include <cstring>

#include "loginlogic_log.h"
#include "qor_commonlib/string_helper.h"

namespace loginlogic {

std::string LoginUtils::jsonToString(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  const std::string text = Json::writeString(builder, value);
  // A string value may carry a zero; what follows it never reaches a C reader.
  return std::string(text.c_str());
}

void LoginUtils::parseUrl(const std::string& url, std::string& host, int& port) {
  const std::vector<std::string> parts = split(url, "/");
  if (parts.size() < 3) {
    return;
  }
  const std::string& authority = parts[2];
  std::string parsedHost;
  int parsedPort = 0;
  StringHelper::ParseIpAndPortV2(authority, parsedHost, parsedPort);
  if (!authority.empty() && authority.front() == '[') {
    // The brackets belong to the host: callers put it back into URLs as it is.
    const size_t close = authority.find(']');
    host = close == std::string::npos ? authority : authority.substr(0, close + 1);
  } else {
    host = parsedHost;
  }
  if (parsedPort != 0) {
    port = parsedPort;
  }
}

std::string LoginUtils::replaceUrlHost(const std::string& url, const std::string& oldHost,
                                       const std::string& newHost) {
  if (oldHost.empty()) {
    return url;
  }
  // A host may spell part of the scheme ("http" in "https://http.example"); only
  // the part after the scheme can hold the host.
  const size_t scheme = url.find("://");
  const size_t searchFrom = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t at = url.find(oldHost, searchFrom);
  if (at == std::string::npos) {
    return url;
  }
  return url.substr(0, at) + newHost + url.substr(at + oldHost.size());
}

void LoginUtils::parseIpAndPort(std::string address, std::string& ip, int& port) {
  StringHelper::ParseIpAndPortV2(address, ip, port);
}

std::vector<std::string> LoginUtils::split(const std::string& text, const std::string& delimiter) {
  return StringHelper::Split(text, delimiter);
}

std::string LoginUtils::subStrAfter(const std::string& text, const std::string& delimiter) {
  const size_t at = text.find(delimiter);
  if (at == std::string::npos) {
    return std::string();
  }
  return text.substr(at + delimiter.size());
}

bool LoginUtils::isIPv4(const std::string& text) {
  if (text.size() > 15) {
    return false;
  }
  int a = -1;
  int b = -1;
  int c = -1;
  int d = -1;
  char tail[16] = {};
  // The width keeps the tail inside its buffer; the text is at most 15 characters.
  const int fields = std::sscanf(text.c_str(), "%d.%d.%d.%d%15s", &a, &b, &c, &d, tail);
  if (fields <= 0) {
    LOGIC_LOG_ERR << "isIPv4 scan read no field, ret = " << fields;
  }
  const auto inRange = [](int value) { return static_cast<unsigned int>(value) <= 255u; };
  return inRange(a) && inRange(b) && inRange(c) && inRange(d) && tail[0] == '\0';
}

}  // namespace loginlogic
