// Definitions shared by the bodies of the exported records: the memberwise
// special members, and the helpers that keep a secret from outliving its text.
#pragma once

#include <utility>

#include "loginlogic_record_members.h"
#include "zel_utils/secure_string.h"

#define LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(T)  \
  T::T() = default;                                 \
  T::T(const T&) = default;                         \
  T::T(T&&) noexcept = default;                     \
  T& T::operator=(const T&) = default;              \
  T& T::operator=(T&&) noexcept = default;          \
  T::~T() = default

#define LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS_COPYING_MOVE(T) \
  T::T() = default;                                             \
  T::T(const T&) = default;                                     \
  T::T(T&&) = default;                                          \
  T& T::operator=(const T&) = default;                          \
  T& T::operator=(T&&) = default;                               \
  T::~T() = default

#define LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(T) \
  T::T() = default;                                    \
  T::T(const T&) = default;                            \
  T& T::operator=(const T&) = default;                 \
  T::~T() = default

#define LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(T) \
  T::T() = default;                                \
  T::T(const T&) = default;                        \
  T& T::operator=(const T&) = default;             \
  T& T::operator=(T&&) noexcept = default

namespace loginlogic {
namespace records {

// Copy-assigns a secret. Assigning a shorter text would reuse the block and leave
// the tail of the old secret behind it, so the old text is wiped first.
template <class Text>
void AssignSecret(Text& target, const Text& source) {
  if (&target == &source) {
    return;
  }
  SecureWipe(target);
  target = source;
}

// Move-assigns a secret. The standard string hands the target's old block (or
// leaves the inline copy) in the source, so both sides are wiped around the move.
template <class Text>
void MoveSecret(Text& target, Text& source) noexcept {
  if (&target == &source) {
    return;
  }
  SecureWipe(target);
  target = std::move(source);
  SecureWipe(source);
}

// Takes a secret out of a source that is being moved from; a short text is copied
// out of the inline buffer, so the source's buffer is wiped as well.
template <class Text>
Text TakeSecret(Text& source) noexcept {
  Text taken(std::move(source));
  SecureWipe(source);
  return taken;
}

}  // namespace records
}  // namespace loginlogic
