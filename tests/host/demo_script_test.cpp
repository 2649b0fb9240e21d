// The demo host's script lines, its expectation patterns, and the masking of
// what it prints.
#include <gtest/gtest.h>

#if __has_include("demo_runner.h")

#include <json/json.h>

#include <sstream>
#include <string>

#include "demo_runner.h"
#include "embedded.h"
#include "script.h"
#include "secret_mask.h"

namespace {

using zel_demo::Matches;
using zel_demo::ParseScriptText;
using zel_demo::Step;

// Checks the demo host's text handling without running a command: script text is parsed into steps
// or a single error, patterns are compared with received texts, and values are masked or have
// their folder placeholder filled in. The tests share no state, and most build their JSON through
// this helper, whose stream operator throws on malformed text, so a typo in a test literal fails
// the test instead of comparing a null value. Expected numbers such as line numbers and masked
// lengths are counted from the literals, so editing a literal means recounting them.
Json::Value Json(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  in >> value;
  return value;
}

TEST(DemoScript, EachLineBecomesOneStepOfItsKind) {
  const zel_demo::Script script = ParseScriptText(
      "# a comment\n"
      "\n"
      "{\"cmd\":2,\"sno\":1}\n"
      "{\"send\":{\"cmd\":1},\"expect\":{\"rsp\":1},\"timeout_ms\":70,\"step\":\"init\",\"keep_going\":true}\n"
      "{\"expect\":[{\"notify\":2},{\"notify\":1}]}\n"
      "{\"say\":\"hello\"}\n"
      "{\"clock\":\"manual\"}\n"
      "{\"advance_clock_ms\":1801000}\n");
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_EQ(6u, script.steps.size());

  const Step& bare = script.steps[0];
  EXPECT_EQ(Step::Kind::kSend, bare.kind);
  // With "cmd" at the top level the whole object is the command, "sno" included; with "send" only
  // the inner object is.
  EXPECT_EQ(Json("{\"cmd\":2,\"sno\":1}"), bare.command);
  EXPECT_TRUE(bare.expect.empty());
  EXPECT_EQ("line 3", bare.name);
  // A step that sets no "timeout_ms" waits up to 5000 by default, and a failure stops the script
  // unless "keep_going" is set.
  EXPECT_EQ(5000u, bare.timeoutMs);
  EXPECT_FALSE(bare.keepGoing);

  const Step& send = script.steps[1];
  EXPECT_EQ(Step::Kind::kSend, send.kind);
  EXPECT_EQ(Json("{\"cmd\":1}"), send.command);
  // A lone "expect" object is stored as a list of one, so code that reads a step handles one form
  // only; the next step gives an array of two.
  ASSERT_EQ(1u, send.expect.size());
  EXPECT_EQ(Json("{\"rsp\":1}"), send.expect[0]);
  EXPECT_EQ(70u, send.timeoutMs);
  EXPECT_EQ("init", send.name);
  EXPECT_EQ(4, send.line);
  EXPECT_TRUE(send.keepGoing);

  EXPECT_EQ(Step::Kind::kExpect, script.steps[2].kind);
  EXPECT_EQ(2u, script.steps[2].expect.size());
  EXPECT_EQ(Step::Kind::kSay, script.steps[3].kind);
  EXPECT_EQ("hello", script.steps[3].text);
  EXPECT_EQ(Step::Kind::kManualClock, script.steps[4].kind);
  EXPECT_EQ(Step::Kind::kAdvanceClock, script.steps[5].kind);
  EXPECT_EQ(1801000u, script.steps[5].advanceMs);
}

TEST(DemoScript, ABadLineIsReportedWithItsNumberAndNoStepsAreKept) {
  struct Case {
    const char* line;
    const char* problem;
  };
  // Types are strict: "10" as text is not read as a number, nor 1 as a bool. Each problem is just
  // a fragment of the message, so the rest of the wording may change.
  const Case cases[] = {
      {"{\"cmd\":1", "not JSON"},
      {"[1,2]", "a step is a JSON object"},
      {"{\"sno\":1}", "neither a command"},
      {"{\"send\":5}", "\"send\" must be a JSON object"},
      {"{\"send\":{\"cmd\":1},\"expect\":[3]}", "each expectation is a JSON object"},
      {"{\"send\":{\"cmd\":1},\"timeout_ms\":-1}", "\"timeout_ms\""},
      {"{\"clock\":\"real\"}", "\"clock\" knows only"},
      {"{\"advance_clock_ms\":\"10\"}", "\"advance_clock_ms\""},
      {"{\"cmd\":1,\"keep_going\":1}", "\"keep_going\""},
  };
  for (const Case& c : cases) {
    const zel_demo::Script script = ParseScriptText(std::string("{\"cmd\":1}\n# note\n") + c.line + "\n");
    EXPECT_FALSE(script.ok()) << c.line;
    EXPECT_EQ(0u, script.error.find("line 3: ")) << c.line << " -> " << script.error;
    EXPECT_NE(std::string::npos, script.error.find(c.problem)) << c.line << " -> " << script.error;
    EXPECT_TRUE(script.steps.empty()) << c.line;
  }
}

TEST(DemoScript, TheCompiledInWalkParsesAndWalksTheLoginInOrder) {
  const zel_demo::Script script = ParseScriptText(zel_demo::DefaultWalkScript());
  ASSERT_TRUE(script.ok()) << script.error;
  std::vector<std::string> named;
  for (const Step& step : script.steps) {
    // Steps without a "step" member are named "line N" by the parser, so this filter keeps just
    // the names written in the script. A given name that began with "line " would be dropped here
    // as well.
    if (step.name.rfind("line ", 0) != 0) named.push_back(step.name);
  }
  const std::vector<std::string> expected = {"initialise",           "refused login",        "successful login",
                                             "status notifications", "server configuration", "token refresh",
                                             "logout"};
  EXPECT_EQ(expected, named);
}

TEST(DemoScript, PatternsMatchMembersNumbersAndMatchWords) {
  struct Case {
    const char* pattern;
    const char* actual;
    bool matches;
  };
  // Some pairs guard against loose comparison. -1 and 4294967295 share the same 32 bits, so
  // comparing through a cast would wrongly match them; an empty object as pattern still demands an
  // object, so 7 fails; "$any" accepts an empty string but neither null nor a missing member.
  const Case cases[] = {
      // extra members of the text do not matter, nested objects match member by member
      {"{\"rsp\":1,\"result\":0}", "{\"description\":\"init\",\"result\":0,\"rsp\":1,\"sno\":7}", true},
      {"{\"param\":{\"uuid\":\"u1\"}}", "{\"param\":{\"uuid\":\"u1\",\"has_im\":0}}", true},
      {"{\"param\":{\"uuid\":\"u1\"}}", "{\"param\":{\"uuid\":\"u2\"}}", false},
      {"{\"rsp\":1}", "{\"result\":0}", false},
      {"{\"param\":{}}", "{\"param\":7}", false},
      // numbers by value, whatever their JSON form; a bool is no number
      {"{\"rsp\":3}", "{\"rsp\":3.0}", true},
      {"{\"notify\":2399141910}", "{\"notify\":2399141910}", true},
      {"{\"result\":-1}", "{\"result\":4294967295}", false},
      {"{\"result\":1}", "{\"result\":true}", false},
      {"{\"result\":0}", "{\"result\":\"0\"}", false},
      // arrays item by item and of the same length
      {"{\"a\":[1,{\"b\":2}]}", "{\"a\":[1,{\"b\":2,\"c\":3}]}", true},
      {"{\"a\":[1]}", "{\"a\":[1,2]}", false},
      // match words
      {"{\"param\":{\"message\":\"$any\"}}", "{\"param\":{\"message\":\"\"}}", true},
      {"{\"param\":{\"message\":\"$any\"}}", "{\"param\":{\"message\":null}}", false},
      {"{\"param\":{\"message\":\"$any\"}}", "{\"param\":{}}", false},
      {"{\"kro_token\":\"$nonempty\"}", "{\"kro_token\":\"abc\"}", true},
      {"{\"kro_token\":\"$nonempty\"}", "{\"kro_token\":\"\"}", false},
      {"{\"result\":\"$nonzero\"}", "{\"result\":412200004}", true},
      {"{\"result\":\"$nonzero\"}", "{\"result\":0}", false},
      {"{\"result\":\"$nonzero\"}", "{\"result\":\"7\"}", false},
  };
  for (const Case& c : cases) {
    // The pattern goes first and the order matters: in the first case the text has four members
    // and the pattern two, so swapped arguments would look for members that are not there.
    EXPECT_EQ(c.matches, Matches(Json(c.pattern), Json(c.actual))) << c.pattern << " vs " << c.actual;
  }
}

TEST(DemoMask, SecretMembersKeepOnlyTheirLengthAtAnyDepth) {
  // The secrets sit at the top of "param", inside "src_req", in a nested object and in array
  // items, so masking has to walk objects and arrays alike. The number in "***(n)" is the length
  // of the hidden value: "abcdef" gives 6.
  const Json::Value masked = zel_demo::MaskSecrets(Json(
      "{\"rsp\":3,\"param\":{\"kro_token\":\"abcdef\",\"uuid\":\"u1\",\"message\":\"m\"},"
      "\"src_req\":{\"param\":{\"password\":\"hunter22\",\"proxy_pwd\":\"pp\",\"middle_ground_auth_code\":\"ac\","
      "\"authCodeAuthInfo\":{\"authCode\":\"code1\"},\"newPassWord\":\"np\",\"clientSecret\":{\"k\":1},"
      "\"list\":[{\"refresh_token\":\"r1\"},{\"ticket\":\"t\"}],\"register_token\":\"\",\"login_token\":null}}}"));
  const Json::Value& param = masked["src_req"]["param"];
  EXPECT_EQ("***(6)", masked["param"]["kro_token"].asString());
  // Neighbours of a secret keep their value and type, so the printed text stays useful for
  // diagnosis.
  EXPECT_EQ("u1", masked["param"]["uuid"].asString());
  EXPECT_EQ("m", masked["param"]["message"].asString());
  EXPECT_EQ(3, masked["rsp"].asInt());
  EXPECT_EQ("***(8)", param["password"].asString());
  EXPECT_EQ("***(2)", param["proxy_pwd"].asString());
  EXPECT_EQ("***(2)", param["middle_ground_auth_code"].asString());
  // A member named as a secret is hidden whole, whatever it holds.
  EXPECT_EQ("***(20)", param["authCodeAuthInfo"].asString());
  EXPECT_EQ("***(2)", param["newPassWord"].asString());
  // The serialised form is compact: {"k":1} is 7 characters, with no spaces or line end counted.
  EXPECT_EQ("***(7)", param["clientSecret"].asString());  // a non-string secret: its serialised size
  EXPECT_EQ("***(2)", param["list"][0]["refresh_token"].asString());
  EXPECT_EQ("***(1)", param["list"][1]["ticket"].asString());
  // Nothing to hide in an empty or absent value; the reader sees it was empty.
  EXPECT_EQ("", param["register_token"].asString());
  EXPECT_TRUE(param["login_token"].isNull());

  // An expectation keeps its match words readable but masks a literal secret.
  const Json::Value pattern = zel_demo::MaskPattern(Json("{\"param\":{\"kro_token\":\"$nonempty\",\"password\":\"pw\"}}"));
  EXPECT_EQ("$nonempty", pattern["param"]["kro_token"].asString());
  EXPECT_EQ("***(2)", pattern["param"]["password"].asString());
}

TEST(DemoMask, ATextThatIsNotJsonIsNotShown) {
  const std::string shown = zel_demo::MaskedOneLine("password=hunter22");
  EXPECT_EQ(std::string::npos, shown.find("hunter22"));
  // "password=hunter22" is 8 + 1 + 8 = 17 bytes. Without a parsed structure no member can be
  // picked out for masking, so just the size is reported.
  EXPECT_NE(std::string::npos, shown.find("17 bytes"));
  // Members come out in name order, "pwd" before "rsp" although the input has them the other way
  // round, and the trailing newline is gone. Comparisons with printed lines depend on both.
  EXPECT_EQ("{\"pwd\":\"***(3)\",\"rsp\":1}", zel_demo::MaskedOneLine("{\"rsp\":1,\"pwd\":\"abc\"}\n"));
}

TEST(DemoWorkDir, ThePlaceholderIsReplacedInEveryStringValue) {
  const Json::Value out =
      zel_demo::WithWorkDir(Json("{\"$DEMO_DIR\":1,\"a\":[\"$DEMO_DIR/x\",\"$DEMO_DIR$DEMO_DIR\"],\"n\":2}"), "/w");
  // Member names are left as they are, even one equal to the placeholder, and the number in "n"
  // passes through unchanged.
  EXPECT_EQ(1, out["$DEMO_DIR"].asInt());
  EXPECT_EQ("/w/x", out["a"][0].asString());
  // Two placeholders in one string are both replaced, so the search must go on after the first
  // hit.
  EXPECT_EQ("/w/w", out["a"][1].asString());
  EXPECT_EQ(2, out["n"].asInt());
}

}  // namespace

#else

// Takes the place of the tests above when demo_runner.h cannot be found, so the run reports a skip
// instead of silently having no demo tests.
TEST(DemoScript, NeedsTheDemoBuild) { GTEST_SKIP() << "built without the demo host"; }

#endif
