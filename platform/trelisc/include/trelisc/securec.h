// Bounds-checked memory and string functions.
//
// Unlike a truncating copy, a text that does not fit is not cut: the destination
// is left as an empty text and the call returns non-zero, so a record builder can
// sum the codes of one fill and still send the record with that field empty.
#pragma once

#include <cstddef>

#define TRELISC_EOK 0
#define TRELISC_EINVAL 22
#define TRELISC_ERANGE 34

// Fills n bytes of dst (at most dstSize) with c; never optimised away, so it is
// the wipe used for secrets. Returns 0, or non-zero when dst is null or n > dstSize
// (then the first dstSize bytes are still filled).
int memset_s(void* dst, size_t dstSize, int c, size_t n);

// Copies n bytes from src; fails (and zero-fills dst) when n > dstSize or src is
// null. Overlapping ranges fail too, leaving both untouched. n == 0 copies nothing.
// Returns 0, or non-zero on failure.
int memcpy_s(void* dst, size_t dstSize, const void* src, size_t n);

// Copies src with its terminating zero. When src (with its zero) does not fit in
// dstSize, or src is null, dst becomes "" and the result is non-zero.
int strcpy_s(char* dst, size_t dstSize, const char* src);

// Formats into dst; returns the number of characters written, or -1 when the
// output does not fit (dst is then wiped, so it holds "") or an argument is invalid.
int sprintf_s(char* dst, size_t dstSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// As sscanf; returns the number of fields converted, or -1 on a null argument.
// Only the conversions that take no buffer size (%d, %u, %x, %lld, ...) are
// supported: a format with %s, %c or %[ is refused with -1.
int sscanf_s(const char* src, const char* format, ...);
