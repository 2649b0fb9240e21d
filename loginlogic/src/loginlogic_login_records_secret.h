// Copy and move steps for members that hold a secret.
//
// A plain assignment of a shorter text reuses the old storage and leaves the old
// secret's tail behind; a move leaves the moved text in the source's inline
// buffer (only its first byte is cleared) and may hand the target's old block
// to the source. These helpers wipe at each of those points, for secure and
// ordinary strings alike.
#pragma once

#include <utility>

#include "zel_utils/secure_string.h"

namespace loginlogic {
namespace secret {

template <class Text>
inline void Assign(Text& target, const Text& source) {
  if (&target == &source) {
    return;
  }
  SecureWipe(target);
  target = source;
}

template <class Text>
inline void MoveAssign(Text& target, Text& source) noexcept {
  if (&target == &source) {
    return;
  }
  SecureWipe(target);
  target = std::move(source);
  SecureWipe(source);
}

// For the source of a move construction, after its text has been taken.
template <class Text>
inline void WipeMovedFrom(Text& source) noexcept {
  SecureWipe(source);
}

}  // namespace secret
}  // namespace loginlogic
