/*
 * Checks two parts of PublicUtil: JSON parsing, which accepts exactly one complete value and
 * leaves a null output on failure, and lookups of flat keys in a JSON config file, which give text
 * or an empty string. The parse tests hand their text straight to the parser. The lookup tests
 * write a file into a fresh temporary folder, point the library at it and read keys back. The
 * configured path outlives a single call, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"

namespace {

using commonutil::PublicUtil;

// The text is a std::string because one case holds a zero byte: five bytes "{}", zero, "{}". As a
// C string it would end after two bytes and pass for a valid "{}".
struct ParseCase {
  const char* name;
  std::string text;
  bool valid;
};

TEST(SafeParseJsonTest, AcceptsJsonAndRefusesEverythingElse) {
  const ParseCase cases[] = {
      {"object", R"({"a":1,"b":[true,null,"x"]})", true},
      {"array at top", "[1, 2, 3]", true},
      {"scalar at top", "42", true},
      {"surrounding white space", "  \n{\"a\":\"\\u00e9\"}\n\t", true},
      {"empty", "", false},
      {"white space only", "   ", false},
      {"unclosed object", "{\"a\":1", false},
      {"missing value", "{\"a\":}", false},
      {"plain text", "not json", false},
      {"trailing garbage", "{\"a\":1} trailing", false},
      {"two values", "{}{}", false},
      {"embedded zero byte", std::string("{}\0{}", 5), false},
  };
  for (const auto& c : cases) {
    Json::Value out(Json::objectValue);
    out["stale"] = 1;
    const bool parsed = PublicUtil::SafeParseJson(SecureString(c.text.begin(), c.text.end()), out);
    EXPECT_EQ(c.valid, parsed) << c.name;
    if (!c.valid) {
      EXPECT_TRUE(out.isNull()) << c.name << ": a failed parse leaves no stale value";
    }
  }
}

TEST(SafeParseJsonTest, ParsedValueIsComplete) {
  Json::Value out;
  ASSERT_TRUE(PublicUtil::SafeParseJson(SecureString(R"({"user":{"id":"u1","n":[1,2]}})"), out));
  EXPECT_EQ("u1", out["user"]["id"].asString());
  EXPECT_EQ(2, out["user"]["n"][1].asInt());
}

TEST(SafeParseJsonTest, DeepNestingIsRefusedWithoutCrashing) {
  // A parser that recurses for each bracket would need 200000 nested calls here, so the refusal
  // has to come before the stack runs out.
  const std::string unclosed(200000, '[');
  Json::Value out;
  EXPECT_FALSE(PublicUtil::SafeParseJson(SecureString(unclosed.begin(), unclosed.end()), out));

  // This text is well formed, so only a depth limit can refuse it. Together with the next case it
  // places that limit between 100 and 5000 levels.
  const std::string deepValid = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_FALSE(PublicUtil::SafeParseJson(SecureString(deepValid.begin(), deepValid.end()), out));

  const std::string moderate = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(PublicUtil::SafeParseJson(SecureString(moderate.begin(), moderate.end()), out));
}

class CommonConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_utils_common_cfg_XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern has to be a writable array and is
    // copied to folder_ only afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    path_ = folder_ + "/sdkCommonConfig.json";
  }
  void TearDown() override {
    commonutil::testing::Reset();
    std::filesystem::remove_all(folder_);
  }
  void Write(const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is on file before
    // the next lookup.
    std::ofstream(path_, std::ios::trunc) << content;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(CommonConfigFileTest, LooksUpFlatKeys) {
  Write(R"({"kdy_domain":"cloud.example.net","zel_intranet":".corp.example","port":443,"nested":{"a":"b"}})");
  commonutil::testing::SetCommonConfigPath(path_);

  EXPECT_EQ("cloud.example.net", PublicUtil::GetUrlFromCommonConfig("kdy_domain"));
  EXPECT_EQ(".corp.example", PublicUtil::GetUrlFromCommonConfig("zel_intranet"));
  EXPECT_EQ("443", PublicUtil::GetUrlFromCommonConfig("port"));
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("nested"));
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("dns_backup_ip"));
}

TEST_F(CommonConfigFileTest, ChangedFileIsSeenAtTheNextLookup) {
  Write(R"({"dqe_domain":"old.example"})");
  PublicUtil::SetCommonConfigPath(path_);
  EXPECT_EQ("old.example", PublicUtil::GetUrlFromCommonConfig("dqe_domain"));
  // Both contents have the same length, so a cache that compared only file sizes would still
  // answer old.example.
  Write(R"({"dqe_domain":"new.example"})");
  EXPECT_EQ("new.example", PublicUtil::GetUrlFromCommonConfig("dqe_domain"));
}

TEST_F(CommonConfigFileTest, MissingOrBrokenFileGivesEmptyValues) {
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("kdy_domain")) << "no path set";

  commonutil::testing::SetCommonConfigPath(path_);
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("kdy_domain")) << "file absent";

  Write(R"({"kdy_domain":"cloud.example.net")");
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("kdy_domain")) << "not JSON";

  // This is valid JSON, so the parser lets it through and the lookup itself has to check for an
  // object.
  Write(R"(["kdy_domain","cloud.example.net"])");
  EXPECT_EQ("", PublicUtil::GetUrlFromCommonConfig("kdy_domain")) << "not an object";
}

}  // namespace
