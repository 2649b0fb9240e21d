#include <cstring>

#include "qor_os_adapter/mirt.h"

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// A null text compares below every text and equal to another null, so callers
// holding an unset field never crash.
int MIRT_StrCmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  return std::strcmp(a, b);
}

int MIRT_StriCmp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(LowerAscii(*a));
    const unsigned char cb = static_cast<unsigned char>(LowerAscii(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
}

size_t MIRT_StrLen(const char* s) { return s == nullptr ? 0 : std::strlen(s); }

const char* MIRT_StrStr(const char* haystack, const char* needle) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  return std::strstr(haystack, needle);
}
