#include "trelisc/securec.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the compiler from proving the filled bytes dead and dropping the fill:
// the wipe of a secret right before its buffer is freed must really happen.
void FillNotElided(void* dst, int c, size_t n) {
  if (n == 0) return;
  if (c == 0) {
    explicit_bzero(dst, n);
    return;
  }
  std::memset(dst, c, n);
  __asm__ __volatile__("" : : "r"(dst) : "memory");
}

bool Overlaps(const void* a, size_t aSize, const void* b, size_t bSize) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  return pa < pb + bSize && pb < pa + aSize;
}

// The buffer-taking conversions of the bounded scan family expect a size after
// each buffer; plain vsscanf would read that size as the next pointer, so such
// formats are refused rather than half-supported.
bool HasBufferConversion(const char* format) {
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("*0123456789hljztLqm'", *p) != nullptr) ++p;
    if (*p == 's' || *p == 'c' || *p == '[' || *p == 'S' || *p == 'C') return true;
    if (*p == '\0') break;
  }
  return false;
}

}  // namespace

int memset_s(void* dst, size_t dstSize, int c, size_t n) {
  if (dst == nullptr) return TRELISC_EINVAL;
  if (n > dstSize) {
    FillNotElided(dst, c, dstSize);
    return TRELISC_ERANGE;
  }
  FillNotElided(dst, c, n);
  return TRELISC_EOK;
}

int memcpy_s(void* dst, size_t dstSize, const void* src, size_t n) {
  if (dst == nullptr) return TRELISC_EINVAL;
  if (n == 0) return TRELISC_EOK;
  if (src == nullptr) {
    FillNotElided(dst, 0, dstSize);
    return TRELISC_EINVAL;
  }
  if (n > dstSize) {
    FillNotElided(dst, 0, dstSize);
    return TRELISC_ERANGE;
  }
  if (Overlaps(dst, n, src, n)) {
    // Zero-filling would destroy the source as well; leave both untouched.
    return TRELISC_EINVAL;
  }
  std::memcpy(dst, src, n);
  return TRELISC_EOK;
}

int strcpy_s(char* dst, size_t dstSize, const char* src) {
  if (dst == nullptr || dstSize == 0) return TRELISC_EINVAL;
  if (src == nullptr) {
    dst[0] = '\0';
    return TRELISC_EINVAL;
  }
  const size_t length = strnlen(src, dstSize);
  if (length >= dstSize) {
    dst[0] = '\0';
    return TRELISC_ERANGE;
  }
  std::memmove(dst, src, length + 1);
  return TRELISC_EOK;
}

int sprintf_s(char* dst, size_t dstSize, const char* format, ...) {
  if (dst == nullptr || dstSize == 0) return -1;
  if (format == nullptr) {
    dst[0] = '\0';
    return -1;
  }
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(dst, dstSize, format, args);
  va_end(args);
  if (written < 0 || static_cast<size_t>(written) >= dstSize) {
    // The cut output may hold part of a secret that was being formatted.
    FillNotElided(dst, 0, dstSize);
    return -1;
  }
  return written;
}

int sscanf_s(const char* src, const char* format, ...) {
  if (src == nullptr || format == nullptr) return -1;
  if (HasBufferConversion(format)) return -1;
  va_list args;
  va_start(args, format);
  const int converted = std::vsscanf(src, format, args);
  va_end(args);
  return converted;
}
