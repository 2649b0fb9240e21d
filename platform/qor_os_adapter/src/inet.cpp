// Address texts over inet_pton.
#include <arpa/inet.h>

#include <cstring>

#include "qor_os_adapter/mirt_inet.h"

int MIRT_Inet_PtonEx(const char* text, MIRT_INET_ADDR* out) {
  if (text == nullptr) {
    return 0;
  }
  // Parsed into a local, so `out` stays untouched when the text is no address.
  MIRT_INET_ADDR parsed{};
  if (inet_pton(AF_INET, text, parsed.bytes) == 1) {
    parsed.family = MIRT_INET_FAMILY_V4;
  } else if (inet_pton(AF_INET6, text, parsed.bytes) == 1) {
    parsed.family = MIRT_INET_FAMILY_V6;
  } else {
    return 0;
  }
  if (out != nullptr) {
    *out = parsed;
  }
  return 1;
}

bool MIRT_IsDomain(const char* text) {
  return text != nullptr && *text != '\0' && MIRT_Inet_PtonEx(text, nullptr) == 0;
}
