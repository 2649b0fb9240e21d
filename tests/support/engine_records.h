// Reading what the facade handed the login engine: the record of a function's
// last or only call, and a fixed-size text field of such a record as a string.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "qor_login/testing.h"

namespace manager_testing {

// The field up to its first NUL, or all of it when the engine's record filled it.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The record of the last call of `function`; fails the test when there was no
// call or its record is of another type.
template <class Record>
Record LastRecord(const std::string& function) {
  const auto call = qor_login_testing::LastCall(function);
  EXPECT_TRUE(call.has_value()) << function;
  const auto record = call ? call->RecordAs<Record>() : std::nullopt;
  EXPECT_TRUE(record.has_value()) << function;
  return record.value_or(Record{});
}

// The one call of `function`; fails the test when there is not exactly one.
inline qor_login_testing::EngineCall OnlyCall(const std::string& function) {
  const auto calls = qor_login_testing::Calls(function);
  EXPECT_EQ(1u, calls.size()) << function;
  return calls.empty() ? qor_login_testing::EngineCall() : calls.back();
}

// The record of the one call of `function`; fails the test when there is not
// exactly one call or its record is of another type.
template <class Record>
Record OnlyRecord(const std::string& function) {
  auto record = OnlyCall(function).RecordAs<Record>();
  EXPECT_TRUE(record.has_value()) << function;
  return record.value_or(Record{});
}

}  // namespace manager_testing
