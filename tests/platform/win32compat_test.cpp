// The Windows stand-ins: adapter list with its buffer-size protocol, machine
// GUID text, CPUID text, random GUIDs and the performance counter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qor_os_adapter/testing.h"
#include "win32compat/guid.h"
#include "win32compat/identity.h"
#include "win32compat/perfcounter.h"
#include "win32compat/testing.h"

namespace {

// The overrides are set through free functions and would carry over into the next test, so they
// are reset on both sides of each one. The clock is a separate control and needs its own call to
// return to real time.
class Win32CompatTest : public ::testing::Test {
 protected:
  void SetUp() override { win32compat_testing::Reset(); }
  void TearDown() override {
    win32compat_testing::Reset();
    mirt_testing::UseRealClock();
  }
};

TEST_F(Win32CompatTest, AdapterListAsksForALargerBufferThenFillsItInOrder) {
  win32compat_testing::SetAdapters({{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5}});
  // One adapter record is too small for two: the size needed comes back.
  std::vector<Win32AdapterInfo> one(1);
  // The size goes in as the bytes available and comes out as the bytes needed. The second call
  // passes the same variable on, now worth two records.
  uint32_t size = sizeof(Win32AdapterInfo);
  ASSERT_EQ(WIN32COMPAT_ERROR_BUFFER_OVERFLOW, GetAdaptersInfo(one.data(), &size));
  ASSERT_EQ(2 * sizeof(Win32AdapterInfo), size);

  std::vector<Win32AdapterInfo> two(2);
  ASSERT_EQ(WIN32COMPAT_NO_ERROR, GetAdaptersInfo(two.data(), &size));
  // Next points into the caller's own array, so the list is usable only while that vector keeps
  // its storage.
  ASSERT_EQ(&two[1], two[0].Next);
  EXPECT_EQ(nullptr, two[1].Next);
  EXPECT_EQ(6u, two[0].AddressLength);
  EXPECT_EQ(0x5E, two[0].Address[5]);
  EXPECT_EQ(0xF0, two[1].Address[0]);

  win32compat_testing::SetAdapters({});
  // Having no adapters is reported with its own code, not as success with an empty list.
  EXPECT_EQ(WIN32COMPAT_ERROR_NO_DATA, GetAdaptersInfo(two.data(), &size));
  EXPECT_EQ(WIN32COMPAT_ERROR_INVALID_PARAMETER, GetAdaptersInfo(two.data(), nullptr));
}

TEST_F(Win32CompatTest, SystemAdaptersNeverIncludeLoopbackOrEmptyAddresses) {
  // No adapters are set here, so the result depends on the machine and an empty list passes too.
  // Linux gives the loopback interface an all-zero hardware address, which is why one check covers
  // both cases.
  for (const auto& mac : win32compat::AdapterMacAddresses()) {
    bool allZero = true;
    for (uint8_t byte : mac) allZero = allZero && byte == 0;
    EXPECT_FALSE(allZero);
  }
}

TEST_F(Win32CompatTest, MachineGuidIsTheMachineIdInGuidForm) {
  char buffer[1024];
  // The id mixes upper and lower case, while the result is all lower case with hyphens after
  // digits 8, 12, 16 and 20.
  win32compat_testing::SetMachineId(std::string("0123456789ABCDEF0123456789abcdef"));
  ASSERT_EQ(WIN32COMPAT_NO_ERROR, win32compat::ReadMachineGuid(buffer, sizeof(buffer)));
  EXPECT_STREQ("01234567-89ab-cdef-0123-456789abcdef", buffer);

  // The text has 32 digits and 4 hyphens, so it needs 37 bytes with its zero; this buffer is one
  // short.
  char tooSmall[36];
  EXPECT_EQ(WIN32COMPAT_ERROR_BUFFER_OVERFLOW, win32compat::ReadMachineGuid(tooSmall, sizeof(tooSmall)));
  // Refused in turn: no text, too few digits, 32 characters ending in the non-hex letter g, and 33
  // digits.
  for (const char* invalid : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    SCOPED_TRACE(invalid);
    win32compat_testing::SetMachineId(std::string(invalid));
    EXPECT_EQ(WIN32COMPAT_ERROR_FILE_NOT_FOUND, win32compat::ReadMachineGuid(buffer, sizeof(buffer)));
  }
  win32compat_testing::SetMachineId(std::nullopt);
  EXPECT_EQ(WIN32COMPAT_ERROR_FILE_NOT_FOUND, win32compat::ReadMachineGuid(buffer, sizeof(buffer)));
}

TEST_F(Win32CompatTest, CpuIdTextIsEdxThenEaxInUpperCaseHex) {
  // EAX is passed first but printed last. It keeps its leading zeros, as 000906EA, so the text is
  // 16 characters long whatever the values.
  win32compat_testing::SetCpuId(0x000906EA, 0xBFEBFBFF);
  EXPECT_EQ("BFEBFBFF000906EA", win32compat::CpuIdText());
  win32compat_testing::Reset();
  // After the reset the value is no longer scripted, so only its form can be checked.
  EXPECT_TRUE(std::regex_match(win32compat::CpuIdText(), std::regex("[0-9A-F]{16}")));
}

TEST_F(Win32CompatTest, GuidsAreRandomVersionFourAndFailuresCanBeForced) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid;
    ASSERT_EQ(WIN32COMPAT_S_OK, CoCreateGuid(&guid));
    // The version sits in the top four bits of Data3 and the variant in the top two bits of
    // Data4[0]; the masks drop the random bits beside them.
    EXPECT_EQ(0x4000, guid.Data3 & 0xF000);
    EXPECT_EQ(0x80, guid.Data4[0] & 0xC0);
    // The length is given explicitly because a GUID may contain zero bytes, which would otherwise
    // end the string early.
    seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
  }
  EXPECT_EQ(64u, seen.size());

  // Each call uses up one forced failure, so the third succeeds again. The first failure must also
  // leave Data1 at zero.
  win32compat_testing::FailNextGuids(2);
  GUID guid;
  EXPECT_EQ(WIN32COMPAT_E_FAIL, CoCreateGuid(&guid));
  EXPECT_EQ(0u, guid.Data1);
  EXPECT_NE(WIN32COMPAT_S_OK, CoCreateGuid(&guid));
  EXPECT_EQ(WIN32COMPAT_S_OK, CoCreateGuid(&guid));
  EXPECT_EQ(WIN32COMPAT_E_POINTER, CoCreateGuid(nullptr));
}

TEST_F(Win32CompatTest, PerformanceCounterFollowsTheManualClock) {
  LARGE_INTEGER frequency;
  ASSERT_NE(0, QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(1000000000, frequency.QuadPart);

  mirt_testing::UseManualClock(1700000000000ull);
  LARGE_INTEGER before, after;
  ASSERT_NE(0, QueryPerformanceCounter(&before));
  mirt_testing::AdvanceClock(250);
  ASSERT_NE(0, QueryPerformanceCounter(&after));
  // The manual clock counts milliseconds and the counter nanoseconds: 250 * 1000000000 / 1000
  // gives 250000000 ticks.
  EXPECT_EQ(250 * frequency.QuadPart / 1000, after.QuadPart - before.QuadPart);

  win32compat_testing::SetPerformanceFrequency(0);
  EXPECT_EQ(0, QueryPerformanceFrequency(&frequency));
  // The variable held 1000000000 from the earlier query, so a zero here shows that the failed
  // query wrote to it.
  EXPECT_EQ(0, frequency.QuadPart);
}

}  // namespace
