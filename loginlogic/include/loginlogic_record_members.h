// Special members of the exported request and result records.
//
// They are declared here and defined inside the module (never inline), so every
// host links against the one implementation the module was built with, and a
// record that has to wipe a secret does so whoever copies or destroys it.
#pragma once

// Default, copy and move construction, copy and move assignment, destruction.
// Moves are noexcept so that vectors of records move their elements on growth.
#define LOGINLOGIC_VALUE_RECORD_MEMBERS(T) \
  T();                                     \
  T(const T& other);                       \
  T(T&& other) noexcept;                   \
  T& operator=(const T& other);            \
  T& operator=(T&& other) noexcept;        \
  ~T()

// The same for a record that holds a copy-only record: moving it copies that
// member, which may allocate, so its moves cannot promise not to throw.
#define LOGINLOGIC_VALUE_RECORD_MEMBERS_COPYING_MOVE(T) \
  T();                                                  \
  T(const T& other);                                    \
  T(T&& other);                                         \
  T& operator=(const T& other);                         \
  T& operator=(T&& other);                              \
  ~T()

// Copy-only records: an rvalue source is copied and keeps its value.
#define LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(T) \
  T();                                         \
  T(const T& other);                           \
  T& operator=(const T& other);                \
  ~T()

// Records of numbers and flags only, copied byte for byte. Declaring the move
// assignment would delete the implicit copy constructor, so it is declared too;
// an rvalue source is constructed from by copy.
#define LOGINLOGIC_PLAIN_RECORD_MEMBERS(T) \
  T();                                     \
  T(const T& other);                       \
  T& operator=(const T& other);            \
  T& operator=(T&& other) noexcept
