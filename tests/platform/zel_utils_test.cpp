/*
 * Checks the masking of sensitive words and the device GUID that is derived from a machine id. The
 * masking tests compare a filtered text with its original and search it for a middle part that
 * must be gone. The GUID tests write a machine id into a temporary file, point the library at it
 * and read the GUID through a caller-supplied field. That source path and a fixed GUID are
 * settings that last beyond one call, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "zel_utils/common_util.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"

namespace {

// Lower-case hex GUID with the name-based version (5) and the RFC variant bits.
bool IsVersion5Guid(const std::string& guid) {
  // 36 is 32 hex digits plus four dashes. Checking the length first also guarantees that positions
  // 14 and 19 exist below.
  if (guid.size() != 36) return false;
  for (size_t i = 0; i < guid.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = guid[i];
    // One comparison catches both a dash in the wrong place and a missing one.
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Position 14 opens the third group and holds the version; position 19 opens the fourth, where
  // variant bits 10xx allow only 8, 9, a or b. In 11111111-2222-5333-8444-555555555555 these are 5
  // and 8.
  return guid[14] == '5' && std::string("89ab").find(guid[19]) != std::string::npos;
}

using commonutil::CommonUtil;
using commonutil::CommonUtilPrivateManager;
using commonutil::FILTER_WORD_TYPE;

struct FilterCase {
  FILTER_WORD_TYPE type;
  std::string text;
  std::string secretPart;  // must not survive the filter
};

TEST(ZelUtilsFilterWordTest, EveryTypeMasksDeterministically) {
  // Each secret part lies in the middle of its text, so a filter may leave some characters at
  // either end. The cast value 42 checks that an unknown type is masked too.
  const FilterCase cases[] = {
      {commonutil::FILTER_WORD_TYPE_GENERAL, "nonce-7f3a9c2e41d8b6", "7f3a9c2e41d8"},
      {commonutil::FILTER_WORD_TYPE_ACCOUNT, "alice.wonder@example.com", "wonder@example"},
      {commonutil::FILTER_WORD_TYPE_USER_NAME, "Alexandra Smithson", "xandra Smith"},
      {commonutil::FILTER_WORD_TYPE_IP, "192.168.178.203", "168.178"},
      {static_cast<FILTER_WORD_TYPE>(42), "unknown-kind-secret-value", "kind-secret-val"},
  };
  for (const auto& c : cases) {
    const std::string masked = CommonUtilPrivateManager::FilterWord(c.text, c.type);
    EXPECT_NE(c.text, masked) << c.type;
    EXPECT_EQ(std::string::npos, masked.find(c.secretPart)) << c.type << ": " << masked;
    EXPECT_EQ(masked, CommonUtilPrivateManager::FilterWord(c.text, c.type)) << "deterministic";
    EXPECT_EQ("", CommonUtilPrivateManager::FilterWord("", c.type));
  }
  const std::string path = "/home/alice/projects/certs/ca-bundle.pem";
  const std::string maskedPath = commonutil::PublicUtil::filterWordGeneral(path);
  EXPECT_NE(path, maskedPath);
  EXPECT_EQ(std::string::npos, maskedPath.find("alice/projects"));
}

class DeviceGuidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_utils_guid_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
  }
  void TearDown() override {
    commonutil::testing::Reset();
    std::filesystem::remove_all(folder_);
  }
  std::string MachineId(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << content;
    return path;
  }
  static std::string Guid() {
    char field[128];
    // The field is filled without a terminator, so the string returned below is right only if the
    // call writes its own.
    std::memset(field, 'x', sizeof(field));
    EXPECT_EQ(0, CommonUtilPrivateManager::GetDeviceGuid(field, sizeof(field)));
    return field;
  }

  std::string folder_;
};

TEST_F(DeviceGuidTest, StableGuidDerivedFromTheMachineId) {
  const std::string id = "4c1e0a9b2f3d4e5f8a7b6c5d4e3f2a1b";
  commonutil::testing::SetMachineIdPath(MachineId("a", id + "\n"));
  const std::string guid = Guid();
  EXPECT_TRUE(IsVersion5Guid(guid)) << guid;
  EXPECT_EQ(guid, Guid());
  EXPECT_EQ(std::string::npos, guid.find(id.substr(0, 8))) << "the machine id itself does not leave the machine";

  char other[128] = {};
  ASSERT_EQ(0, CommonUtil::GetDeviceGuid(other, sizeof(other)));
  EXPECT_EQ(guid, other) << "both entry points give the same GUID";

  // File name and trailing newline both differ from the first source, so the same GUID shows that
  // only the trimmed id counts.
  commonutil::testing::SetMachineIdPath(MachineId("b", id));  // same id, no newline
  EXPECT_EQ(guid, Guid());
  commonutil::testing::SetMachineIdPath(MachineId("c", "0000aaaa1111bbbb2222cccc3333dddd"));
  EXPECT_NE(guid, Guid());
}

TEST_F(DeviceGuidTest, SystemMachineIdGivesAGuidToo) {
  // No path is set here, so this reads the real source of the machine that runs the test.
  EXPECT_TRUE(IsVersion5Guid(Guid()));
}

TEST_F(DeviceGuidTest, FieldTooSmallOrNoSourceFailsWithAnEmptyField) {
  commonutil::testing::SetMachineIdPath(MachineId("a", "4c1e0a9b2f3d4e5f8a7b6c5d4e3f2a1b"));
  // 37 bytes hold the 36 characters and the terminating zero; the 36-byte field below is one short
  // and must end up empty, not with a cut-off GUID.
  char exact[37];
  EXPECT_EQ(0, CommonUtilPrivateManager::GetDeviceGuid(exact, sizeof(exact)));
  char tooSmall[36] = "stale";
  EXPECT_NE(0, CommonUtilPrivateManager::GetDeviceGuid(tooSmall, sizeof(tooSmall)));
  EXPECT_STREQ("", tooSmall);
  EXPECT_NE(0, CommonUtilPrivateManager::GetDeviceGuid(nullptr, 128));

  commonutil::testing::SetMachineIdPath(folder_ + "/absent");
  char field[128] = "stale";
  EXPECT_NE(0, CommonUtil::GetDeviceGuid(field, sizeof(field)));
  EXPECT_STREQ("", field);
}

TEST_F(DeviceGuidTest, FixedGuidOverridesDerivation) {
  commonutil::testing::SetDeviceGuid("11111111-2222-5333-8444-555555555555");
  EXPECT_EQ("11111111-2222-5333-8444-555555555555", Guid());
  commonutil::testing::SetDeviceGuid("");
  EXPECT_NE("11111111-2222-5333-8444-555555555555", Guid());
}

}  // namespace
