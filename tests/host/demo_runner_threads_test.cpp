// The demo host's runner against the module's JSON service in this process
// (its draining thread, the service thread and the module's workers), and the
// program's exit codes for a script on standard input.
#include <gtest/gtest.h>

#if __has_include("demo_runner.h")

#include <json/json.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "demo_runner.h"
#include "manager_fixture.h"
#include "script.h"

namespace {

using zel_demo::ParseScriptText;

// The runner against the module in this process.
class DemoRunnerTest : public manager_testing::ManagerFixture {
 protected:
  zel_demo::RunResult Run(const std::string& scriptText) {
    output_.str(std::string());
    zel_demo::DemoRunner runner(output_, tempDir());
    const zel_demo::RunResult result = runner.Run(ParseScriptText(scriptText));
    runner.Stop();
    received_ = runner.Received();
    return result;
  }
  std::ostringstream output_;
  std::vector<Json::Value> received_;
};

TEST_F(DemoRunnerTest, AScriptWhoseAnswersAllArriveSucceedsAndPrintsThem) {
  const zel_demo::RunResult result = Run(
      "{\"step\":\"init\",\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},"
      "\"expect\":{\"rsp\":1,\"sno\":1,\"result\":0,\"description\":\"init\"}}\n"
      "{\"cmd\":2,\"sno\":2}\n"
      "{\"cmd\":2,\"sno\":3}\n"
      // a step without a command waits for texts that came after the last command
      "{\"expect\":{\"rsp\":2,\"sno\":3}}\n"
      "{\"step\":\"malformed\",\"send\":{\"cmd\":3,\"sno\":4,\"param\":{\"password\":\"Hunter-2-Secret\","
      "\"appid_auth_info\":5}},\"expect\":{\"rsp\":3,\"sno\":4,\"result\":1,\"reason\":\"$nonempty\"}}\n");
  EXPECT_EQ(zel_demo::kExitOk, result.exitCode) << result.reason << "\n" << output_.str();
  const std::string out = output_.str();
  EXPECT_NE(std::string::npos, out.find("ok init"));
  EXPECT_NE(std::string::npos, out.find("ok malformed"));
  EXPECT_NE(std::string::npos, out.find("<- {\"description\":\"init\",\"result\":0,\"rsp\":1,\"sno\":1}"));
  EXPECT_NE(std::string::npos, out.find("\"log_path\":\"" + tempDir() + "\""));
  // The secret was sent, echoed in the error reply's "src_req", and printed twice: never in clear.
  EXPECT_EQ(std::string::npos, out.find("Hunter-2-Secret")) << out;
  EXPECT_NE(std::string::npos, out.find("***(15)")) << out;
  EXPECT_EQ(4u, received_.size());
}

TEST_F(DemoRunnerTest, AnAnswerThatDoesNotComeNamesTheStepAndStopsTheScript) {
  const zel_demo::RunResult result = Run(
      "{\"step\":\"init\",\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},\"expect\":{\"rsp\":1}}\n"
      // one reply cannot satisfy two expectations
      "{\"step\":\"twice\",\"timeout_ms\":0,\"send\":{\"cmd\":2,\"sno\":2},\"expect\":[{\"rsp\":2},{\"rsp\":2}]}\n"
      "{\"step\":\"never reached\",\"send\":{\"cmd\":2,\"sno\":3}}\n");
  EXPECT_EQ(zel_demo::kExitExpectationFailed, result.exitCode);
  EXPECT_EQ("twice", result.failedStep);
  EXPECT_NE(std::string::npos, result.reason.find("no text matching {\"rsp\":2}")) << result.reason;
  EXPECT_NE(std::string::npos, output_.str().find("!! FAILED at twice (line 2)"));
  EXPECT_EQ(std::string::npos, output_.str().find("\"sno\":3")) << output_.str();
}

TEST_F(DemoRunnerTest, AStepThatMayFailIsReportedAndTheScriptGoesOn) {
  const zel_demo::RunResult result = Run(
      "{\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},\"expect\":{\"rsp\":1}}\n"
      "{\"step\":\"optional\",\"keep_going\":true,\"timeout_ms\":0,\"expect\":{\"notify\":99}}\n"
      "{\"step\":\"after\",\"send\":{\"cmd\":2,\"sno\":2},\"expect\":{\"rsp\":2,\"sno\":2}}\n"
      "{\"step\":\"last\",\"timeout_ms\":0,\"expect\":{\"rsp\":2,\"sno\":2}}\n");
  EXPECT_EQ(zel_demo::kExitExpectationFailed, result.exitCode);
  EXPECT_EQ("optional", result.failedStep);
  ASSERT_EQ(2u, result.failures.size());
  EXPECT_EQ("optional", result.failures[0].step);
  EXPECT_EQ(2, result.failures[0].line);
  EXPECT_EQ("last", result.failures[1].step);  // the reply was taken by "after"
  EXPECT_NE(std::string::npos, output_.str().find("ok after"));
}

TEST_F(DemoRunnerTest, AnAnswerFromBeforeTheCommandDoesNotCount) {
  const zel_demo::RunResult result = Run(
      "{\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},\"expect\":{\"rsp\":1}}\n"
      "{\"send\":{\"cmd\":2,\"sno\":2},\"expect\":{\"rsp\":2}}\n"
      "{\"step\":\"late\",\"timeout_ms\":0,\"send\":{\"cmd\":25},\"expect\":{\"rsp\":2}}\n");
  EXPECT_EQ(zel_demo::kExitExpectationFailed, result.exitCode);
  EXPECT_EQ("late", result.failedStep);
}

TEST_F(DemoRunnerTest, ClockStepsNeedTheManualClockFirst) {
  const zel_demo::RunResult result = Run("{\"step\":\"advance\",\"advance_clock_ms\":10}\n");
  EXPECT_EQ(zel_demo::kExitBadScript, result.exitCode);
  EXPECT_EQ("advance", result.failedStep);
}

#if defined(ZEL_DEMO_BINARY)
// Runs the program with `script` on its standard input; returns its exit code
// (-1 when it did not end normally) and what it printed.
int RunDemo(const std::string& script, std::string* output) {
  char path[] = "/tmp/zel_demo_script_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "w");
  std::fputs(script.c_str(), file);
  std::fclose(file);
  const std::string command = std::string(ZEL_DEMO_BINARY " --script - <") + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, got);
  const int status = pclose(pipe);
  std::remove(path);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program with a script on standard input: its exit code says whether every
// expectation was met.
TEST(DemoProgram, ExitCodeTellsWhetherTheScriptGotItsAnswers) {
  struct Case {
    const char* script;
    int exitCode;
  };
  const Case cases[] = {
      {"{\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},\"expect\":{\"rsp\":1,\"result\":0}}", 0},
      {"{\"send\":{\"cmd\":1,\"sno\":1,\"param\":{\"log_path\":\"$DEMO_DIR\"}},\"timeout_ms\":0,"
       "\"expect\":{\"rsp\":1,\"result\":5}}",
       1},
      {"{\"cmd\":1", 2},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(c.exitCode, RunDemo(c.script, &output)) << c.script << "\n" << output;
  }
}

// Every shipped example runs to its end in a fresh process of the program, on
// the simulated gateway with the demo account; no password it sent is printed.
TEST(DemoProgram, TheShippedExamplesGetEveryAnswerTheyExpect) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZEL_DEMO_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".jsonl") continue;
    ++examples;
    std::ifstream in(entry.path());
    std::ostringstream script;
    script << in.rdbuf();
    std::string output;
    EXPECT_EQ(0, RunDemo(script.str(), &output)) << entry.path() << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("Demo-Passw0rd!")) << output;
    EXPECT_EQ(std::string::npos, output.find("\"nope\"")) << output;
  }
  EXPECT_LT(0, examples);
}
#endif

}  // namespace

#else

TEST(DemoRunner, NeedsTheDemoBuild) { GTEST_SKIP() << "built without the demo host"; }

#endif
