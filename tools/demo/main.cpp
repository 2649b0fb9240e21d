// zel_login_demo: a host of the login module that speaks to it only through the
// JSON message service. Without arguments it walks a login on the simulated
// access gateway with the demo account compiled in; --script runs a file of
// commands with their expected answers. The exit code is 0 only when every
// expectation was met.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "demo_runner.h"
#include "embedded.h"
#include "gateway_setup.h"
#include "script.h"
#include "zel_utils/testing.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: zel_login_demo [--script FILE|-] [--account FILE] [--keep-dir]\n"
         "  without --script: the default walk (initialise, refused login, login, status,\n"
         "  token refresh, logout, shutdown) on the simulated gateway with the demo account\n"
         "  --script FILE  JSON commands one per line with optional expectations; - reads stdin\n"
         "  --account FILE accounts of the simulated gateway instead of the demo account\n"
         "  --keep-dir     keep the work folder (module log, configuration database)\n";
}

// Leaves *text untouched when the file cannot be opened, so a caller's default survives until the
// new content is there.
bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

std::string MakeWorkDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel_login_demo_XXXXXX").string();
  // mkdtemp creates the folder and writes its final name over the X characters in place, so
  // pattern then holds the real path. An empty result tells the caller that it failed.
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

// Ends the process without running the destructors of the module's
// process-wide objects, whose worker threads are still alive.
[[noreturn]] void Finish(int code) {
  // _Exit flushes no streams, so output still buffered in std::cout or the C streams would be lost
  // without these two calls.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  std::string accountPath;
  bool keepDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value, such as a final "--script", fails this test and ends in the
    // usage branch with kExitBadScript.
    if (arg == "--script" && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (arg == "--account" && i + 1 < argc) {
      accountPath = argv[++i];
    } else if (arg == "--keep-dir") {
      keepDir = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return zel_demo::kExitOk;
    } else {
      Usage(std::cerr);
      return zel_demo::kExitBadScript;
    }
  }

  zel_demo::Script script;
  if (scriptPath.empty()) {
    script = zel_demo::ParseScriptText(zel_demo::DefaultWalkScript());
  } else if (scriptPath == "-") {
    script = zel_demo::ParseScript(std::cin);
  } else {
    std::string text;
    if (!ReadFile(scriptPath, &text)) {
      std::cerr << "zel_login_demo: cannot read " << scriptPath << "\n";
      return zel_demo::kExitBadScript;
    }
    script = zel_demo::ParseScriptText(text);
  }
  // Run checks this as well, but stopping here means that a bad script creates no work folder and
  // starts no service.
  if (!script.ok()) {
    std::cerr << "zel_login_demo: " << (scriptPath.empty() ? "default walk" : scriptPath) << ": " << script.error
              << "\n";
    return zel_demo::kExitBadScript;
  }

  // The compiled-in accounts are the default; the file replaces them only when --account was
  // given.
  std::string accountText = zel_demo::DemoAccountFile();
  if (!accountPath.empty() && !ReadFile(accountPath, &accountText)) {
    std::cerr << "zel_login_demo: cannot read " << accountPath << "\n";
    return zel_demo::kExitBadScript;
  }

  const std::string workDir = MakeWorkDir();
  if (workDir.empty()) {
    std::cerr << "zel_login_demo: cannot create a work folder\n";
    return zel_demo::kExitStartFailed;
  }
  if (!zel_demo::InstallSimulatedGateway(accountText, std::cout)) {
    // The work folder exists from here on, so this early return has to remove it. The error_code
    // overload keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
    return zel_demo::kExitBadScript;
  }
  // The path has to be set before the runner starts the service, so that the configuration
  // database lands in the work folder.
  commonutil::testing::SetConfigDbPath(workDir + "/config.db");

  zel_demo::RunResult result;
  {
    // The inner block destroys the runner before the process ends, because Finish runs no
    // destructors, not even those of main's locals.
    zel_demo::DemoRunner runner(std::cout, workDir);
    result = runner.Run(script);
    // Stopping here puts the texts of the shutdown above the summary and ends the service before
    // its folder is removed.
    runner.Stop();
  }
  if (result.exitCode == zel_demo::kExitOk) {
    // A step that failed with keep_going still set the exit code, so this line appears only when
    // no step failed.
    std::cout << "== every expectation was met\n";
  } else if (result.failures.empty()) {
    // A nonzero code without a listed step means that the run ended before its first step, as when
    // the service did not start.
    std::cout << "== FAILED: " << result.reason << "\n";
  } else {
    for (const zel_demo::StepFailure& failure : result.failures) {
      std::cout << "== FAILED: " << failure.step << " (line " << failure.line << "): " << failure.reason << "\n";
    }
  }
  if (keepDir) {
    std::cout << "== work folder kept: " << workDir << "\n";
  } else {
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
  }
  Finish(result.exitCode);
}
