// The conversions of configuration texts: exact comparisons, atoi-like
// decimals that saturate, strict decimals that refuse what does not fit their
// target, and JSON members of unexpected types read as absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <json/json.h>

#include "loginlogic_manager_config_apply.h"

namespace loginlogic {
namespace {

// The conversion skips leading blanks, takes one sign and then digits up to the first other
// character. Text without such a number gives 0, so a caller cannot tell "abc" from "0" by the
// result.
TEST(ConfigTextTest, DecimalReadsTheLeadingNumberAndSaturates) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // The sign must touch its digits, which is why "- 7" and "--7" give 0. One step past either end
  // of the range clamps instead of wrapping: "2147483648" stays 2147483647. "0x10" stops at the x
  // and gives 0, so hexadecimal is not understood.
  const Case cases[] = {{"", 0},          {"abc", 0},          {"12ab", 12},           {"  \t-40", -40},
                        {"+7", 7},        {"- 7", 0},          {"--7", 0},             {"2147483647", 2147483647},
                        {"2147483648", 2147483647},            {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
                        {"99999999999999999999999", 2147483647}, {"0x10", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, config_text::decimal(c.text)) << "\"" << c.text << "\"";
  }
}

TEST(ConfigTextTest, StrictDecimalsRefuseWhatDoesNotFitTheirTarget) {
  struct Case {
    const char* text;
    // The expectations use 64-bit columns so that one table can hold the values of all three
    // targets, with nullopt for a refusal.
    std::optional<int64_t> int32;
    std::optional<uint64_t> uint32;
    std::optional<uint64_t> uint64;
  };
  const std::nullopt_t none = std::nullopt;
  // Blanks before and letters after the number are still accepted, as in " 15s". A negative value
  // is refused by the unsigned targets rather than wrapped, while "-0" passes as 0. The large
  // values step over one limit at a time: 4294967296 no longer fits 32 bits but still fits 64.
  const Case cases[] = {
      {"", none, none, none},
      {"x1", none, none, none},
      {" 15s", 15, 15u, 15u},
      {"-5", -5, none, none},
      {"-0", 0, 0u, 0u},
      {"2147483648", none, 2147483648u, 2147483648u},
      {"-2147483648", INT32_MIN, none, none},
      {"4294967295", none, 4294967295u, 4294967295u},
      {"4294967296", none, none, 4294967296u},
      {"18446744073709551615", none, none, UINT64_MAX},
      {"18446744073709551616", none, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto int32 = config_text::strictInt32(c.text);
    // A refusal stays nullopt through the widening, so it cannot be mistaken for an accepted 0.
    EXPECT_EQ(c.int32, int32 ? std::optional<int64_t>(*int32) : std::nullopt);
    const auto uint32 = config_text::strictUint32(c.text);
    EXPECT_EQ(c.uint32, uint32 ? std::optional<uint64_t>(*uint32) : std::nullopt);
    EXPECT_EQ(c.uint64, config_text::strictUint64(c.text));
  }
}

TEST(ConfigTextTest, SwitchesCompareExactly) {
  EXPECT_EQ(1, config_text::one("1"));
  for (const char* text : {"", " 1", "01", "1.0", "true", "2"}) EXPECT_EQ(0, config_text::one(text)) << text;
  EXPECT_EQ(0, config_text::notZero("0"));
  // Anything other than the exact text "0" counts as on, including the empty text and "00".
  for (const char* text : {"", "00", "false", " 0"}) EXPECT_EQ(1, config_text::notZero(text)) << text;
  for (const char* text : {"TRUE", "true", "tRuE"}) EXPECT_EQ(1, config_text::isTrue(text)) << text;
  for (const char* text : {"1", "", "TRUE ", "yes"}) EXPECT_EQ(0, config_text::isTrue(text)) << text;
  EXPECT_FLOAT_EQ(0.25f, config_text::real("0.25dB"));
  EXPECT_FLOAT_EQ(0.0f, config_text::real("n/a"));
}

TEST(ConfigJsonTest, MembersOfUnexpectedTypesReadAsAbsent) {
  Json::Value section(Json::objectValue);
  section["s"] = "text";
  section["i"] = 3;
  section["r"] = 1.0;
  section["b"] = true;
  section["n"] = Json::Value();
  section["a"] = Json::Value(Json::arrayValue);
  section["o"] = Json::Value(Json::objectValue);
  // 3000000000 is integral but above 2147483647, so the integer reader must return the fallback.
  section["big"] = 3000000000.0;
  EXPECT_EQ("text", config_json::text(section, "s"));
  EXPECT_EQ("3", config_json::text(section, "i"));
  EXPECT_EQ("1.0", config_json::text(section, "r"));
  EXPECT_EQ("true", config_json::text(section, "b"));
  for (const char* key : {"n", "a", "o", "missing"}) EXPECT_EQ("", config_json::text(section, key)) << key;
  EXPECT_EQ("", config_json::text(Json::Value("not an object"), "s"));
  EXPECT_EQ(3, config_json::integer(section, "i", 9));
  EXPECT_EQ(1, config_json::integer(section, "r", 9));
  // Neither the text nor the boolean is converted to a number; the fallback 9 shows that the value
  // was not used.
  for (const char* key : {"s", "b", "n", "a", "big", "missing"}) EXPECT_EQ(9, config_json::integer(section, key, 9));
  // A member that is not an object comes back as an object all the same, so nested lookups can go
  // on without a type check.
  EXPECT_TRUE(config_json::section(section, "s").isObject());
  EXPECT_TRUE(config_json::section(section, "o").isObject());
  EXPECT_TRUE(config_json::section(Json::Value(Json::arrayValue), "o").empty());
}

}  // namespace
}  // namespace loginlogic
