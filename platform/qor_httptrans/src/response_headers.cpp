/*
 * Turns raw header lines from libcurl's callback into trimmed name and value pairs, kept in
 * arrival order, so a repeated name stays as separate items.
 */
#include "response_headers.h"

namespace qor_http {
namespace {
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}
}  // namespace

void ResponseHeaders::AddLine(const char* data, size_t length) {
  std::string line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {
    items_.clear();
    return;
  }
  if (line.empty()) return;
  if ((line[0] == ' ' || line[0] == '\t') && !items_.empty()) {
    // An obsolete folded line continues the previous value.
    items_.back().second += " " + Trim(line);
    return;
  }
  // The first colon splits: "Host: a:80" gives "Host" and "a:80". A line without a colon or a name
  // is dropped.
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return;
  items_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
}

size_t CollectHeaderLine(char* data, size_t size, size_t count, void* userdata) {
  static_cast<ResponseHeaders*>(userdata)->AddLine(data, size * count);
  // libcurl takes any other count as a failed write, so dropped lines also report their full
  // length.
  return size * count;
}

}  // namespace qor_http
