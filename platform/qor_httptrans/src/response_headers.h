// Collects the header lines of the final response of a transfer: libcurl hands
// over every line of every response (proxy CONNECT answers, 100 Continue), so a
// new status line starts the list afresh.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qor_http {

class ResponseHeaders {
 public:
  // One raw line as libcurl delivers it (with its CR LF).
  void AddLine(const char* data, size_t length);
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// libcurl's header callback; userdata is a ResponseHeaders.
size_t CollectHeaderLine(char* data, size_t size, size_t count, void* userdata);

}  // namespace qor_http
