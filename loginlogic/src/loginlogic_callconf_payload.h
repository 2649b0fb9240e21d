// One bounded reader for the byte records the conference module and the login
// engine hand over: every field is read by its offset from the start of the
// copy, and only what lies inside the copy is ever touched. Records are never
// cast to a struct: the sender's layout and ours could differ in padding, and a
// short record would let a cast read past its end.
//
// Integers are 32-bit little-endian. A text ends at its NUL, at its width, or at
// the end of the copy, whichever comes first, so an unterminated text in a
// short record still yields what was sent and nothing beyond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "trelisc/securec.h"

namespace loginlogic {

class ConfPayloadReader {
 public:
  // A width for texts that run to the end of the copy (a layout's last field).
  static constexpr size_t kToEnd = static_cast<size_t>(-1);

  ConfPayloadReader(const void* data, int32_t length)
      : data_(static_cast<const unsigned char*>(data)),
        length_((data == nullptr || length < 1) ? 0 : static_cast<size_t>(length)) {}

  // A copy to read at all: non-null and at least one byte.
  bool present() const { return length_ > 0; }
  size_t length() const { return length_; }
  // The copy holds at least `minLength` bytes: every fixed field a handler
  // reads lies inside it.
  bool holds(size_t minLength) const { return present() && length_ >= minLength; }
  // The field [offset, offset + width) lies wholly inside the copy.
  bool covers(size_t offset, size_t width) const {
    return offset <= length_ && width <= length_ - offset;
  }

  // The 32-bit value at `offset`; `fallback` when it does not lie wholly inside.
  int32_t int32At(size_t offset, int32_t fallback = 0) const {
    return static_cast<int32_t>(uint32At(offset, static_cast<uint32_t>(fallback)));
  }
  uint32_t uint32At(size_t offset, uint32_t fallback = 0) const {
    if (!covers(offset, 4)) {
      return fallback;
    }
    const unsigned char* at = data_ + offset;
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  }

  // The text at `offset`, at most `width` bytes (kToEnd: up to the copy's end);
  // empty when the offset lies outside the copy. A secret is read straight
  // into a wiping string type (textAt<SecureString>), so no plain copy of it
  // is left on the heap.
  template <class String = std::string>
  String textAt(size_t offset, size_t width = kToEnd) const {
    const size_t span = textSpan(offset, width);
    return span == 0 ? String() : String(reinterpret_cast<const char*>(data_ + offset), span);
  }

  // The bytes of the text at `offset` (bounded as textAt) copied into a fixed
  // field of `destSize` bytes and terminated there; the bounded copy's code (0:
  // it fit). A text that does not fit leaves the field empty, as the bounded
  // copy does, and reports its code.
  int copyTextTo(size_t offset, size_t width, char* dest, size_t destSize) const {
    if (dest == nullptr || destSize == 0) {
      return -1;
    }
    const size_t span = textSpan(offset, width);
    if (span >= destSize) {
      dest[0] = '\0';
      return -1;
    }
    const int code = memcpy_s(dest, destSize, data_ + offset, span);
    dest[span] = '\0';
    return code;
  }

  // Address of the bytes at `offset` when [offset, offset + width) lies inside
  // the copy, else null; for callers that hand a contiguous block on unchanged.
  const unsigned char* bytesAt(size_t offset, size_t width) const {
    return (present() && covers(offset, width)) ? data_ + offset : nullptr;
  }

 private:
  // Length of the text at `offset`: up to its NUL, its width or the copy's end.
  size_t textSpan(size_t offset, size_t width) const {
    if (!present() || offset >= length_) {
      return 0;
    }
    const size_t room = length_ - offset;
    const size_t bound = width < room ? width : room;
    size_t span = 0;
    while (span < bound && data_[offset + span] != 0) {
      ++span;
    }
    return span;
  }

  const unsigned char* data_;
  size_t length_;
};

}  // namespace loginlogic
