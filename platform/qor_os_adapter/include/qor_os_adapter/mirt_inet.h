// Address texts: whether a text is a host name, and its parsed address.
#pragma once

#include <cstdint>

#define MIRT_INET_FAMILY_V4 4
#define MIRT_INET_FAMILY_V6 6

struct MIRT_INET_ADDR {
  int32_t family;     // MIRT_INET_FAMILY_*
  uint8_t bytes[16];  // network order; an IPv4 address uses the first four
};

// True for a non-empty text that is neither an IPv4 nor an IPv6 address literal.
bool MIRT_IsDomain(const char* text);
// 1 when `text` is an IPv4 or IPv6 address literal (`out` filled), else 0.
int MIRT_Inet_PtonEx(const char* text, MIRT_INET_ADDR* out);
