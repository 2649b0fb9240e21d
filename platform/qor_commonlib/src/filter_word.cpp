// Masking of single values for log lines. The rules (see log_stream.h) keep just
// enough of a value to tell two values apart in a log, never enough to reuse it.
#include <algorithm>

#include "qor_commonlib/log_stream.h"

namespace {

// Keeps `keep` characters at each end (fewer for short texts) and stars the rest;
// a text of `minVisible` characters or less is starred whole.
std::string KeepEnds(const std::string& text, size_t keep, size_t minVisible) {
  std::string out(text.size(), '*');
  if (text.size() <= minVisible) return out;
  // Never more than a quarter of the text visible at each end: at least half stays hidden.
  size_t shown = std::min(keep, text.size() / 4);
  std::copy(text.begin(), text.begin() + shown, out.begin());
  std::copy(text.end() - shown, text.end(), out.end() - shown);
  return out;
}

// Tokens and other secrets: one eighth at each end, at most 3, nothing below 8.
std::string MaskSecret(const std::string& text) {
  std::string out(text.size(), '*');
  if (text.size() < 8) return out;
  size_t shown = std::min<size_t>(3, text.size() / 8);
  std::copy(text.begin(), text.begin() + shown, out.begin());
  std::copy(text.end() - shown, text.end(), out.end() - shown);
  return out;
}

bool IsDottedIpv4(const std::string& text) {
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

// Addresses: IPv4 keeps its first and last number ("10.*.*.7"); IPv6 its first
// and last group; a host name or an address list falls back to the ends.
std::string MaskAddress(const std::string& text) {
  if (IsDottedIpv4(text)) {
    size_t first = text.find('.');
    size_t last = text.rfind('.');
    return text.substr(0, first) + ".*.*" + text.substr(last);
  }
  if (std::count(text.begin(), text.end(), ':') >= 2 && text.find_first_of("./ ;") == std::string::npos) {
    size_t first = text.find(':');
    size_t last = text.rfind(':');
    return text.substr(0, first) + ":*:" + text.substr(last + 1);
  }
  return KeepEnds(text, 3, 4);
}

// Paths: the file name stays, the folders (which name users) do not.
std::string MaskPath(const std::string& text) {
  size_t slash = text.find_last_of("/\\");
  if (slash == std::string::npos) return KeepEnds(text, 2, 4);
  return "***" + text.substr(slash);
}

// URLs: scheme and host stay; path and query (where tickets travel) are starred.
std::string MaskUrl(const std::string& text) {
  size_t scheme = text.find("://");
  size_t hostStart = (scheme == std::string::npos) ? 0 : scheme + 3;
  size_t pathStart = text.find_first_of("/?#", hostStart);
  if (pathStart == std::string::npos) return text.substr(0, hostStart) + MaskAddress(text.substr(hostStart));
  return text.substr(0, pathStart + 1) + "***";
}

// E-mail: first character of the local part, then the domain.
std::string MaskMail(const std::string& text) {
  size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0) return KeepEnds(text, 2, 4);
  return text.substr(0, 1) + std::string(at - 1, '*') + text.substr(at);
}

}  // namespace

std::string LogStream::FilterWord(const std::string& text, int rule) {
  if (text.empty()) return text;
  try {
    switch (rule) {
      case 2:  // user names
        return KeepEnds(text, 1, 2);
      case 1:   // ids
      case 5:   // SIP private ids and numbers
      case 10:  // SIP, paid and outside accounts
      case 11:  // phone numbers
        return KeepEnds(text, 3, 4);
      case 3:  // local addresses
      case 6:  // proxy addresses
      case 7:
        return MaskAddress(text);
      case 4:
        return MaskPath(text);
      case 13:
        return MaskMail(text);
      case 14:
        return MaskUrl(text);
      case 0:  // app ids, signatures, enterprise names
      case 8:  // tokens
      default:
        return MaskSecret(text);
    }
  } catch (...) {
    return "***";
  }
}
