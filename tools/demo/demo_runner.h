// Runs a script against the module through its six exported JSON functions:
// the commands go in with RecvMsgImport, a thread of the runner's own drains
// SendMsgExport, prints every text (secrets masked) and keeps it for the
// expectations of the script.
#pragma once

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "script.h"

namespace zel_demo {

enum ExitCode : int {
  kExitOk = 0,
  kExitExpectationFailed = 1,
  kExitBadScript = 2,
  kExitStartFailed = 3,
};

struct StepFailure {
  std::string step;
  int line = 0;
  std::string reason;
};

struct RunResult {
  int exitCode = kExitOk;
  std::string failedStep;  // name of the first step that did not get its answer
  std::string reason;
  std::vector<StepFailure> failures;  // every failed step, in order
};

class DemoRunner {
 public:
  // `workDir` replaces "$DEMO_DIR" in the strings of every command sent.
  DemoRunner(std::ostream& out, std::string workDir);
  ~DemoRunner();
  DemoRunner(const DemoRunner&) = delete;
  DemoRunner& operator=(const DemoRunner&) = delete;

  // ServiceStartup and the draining thread; false (and printed) when the
  // service does not start.
  bool Start();
  RunResult Run(const Script& script);
  // ServiceShutDown, then the texts still queued are drained and the
  // draining thread ends. Called by the destructor when not called before.
  void Stop();

  // Every text taken so far, parsed (null for a text that is not JSON).
  std::vector<Json::Value> Received() const;
  void Print(const std::string& line);

 private:
  RunResult RunStep(const Step& step);
  void SendCommand(const Json::Value& command);
  bool AwaitPattern(const Json::Value& pattern, uint32_t timeoutMs);
  void DrainLoop();
  bool DrainOnce();

  std::ostream& out_;
  std::string workDir_;
  std::mutex printMutex_;

  mutable std::mutex inboxMutex_;
  std::condition_variable arrived_;
  std::vector<Json::Value> inbox_;
  std::vector<bool> consumed_;
  std::size_t windowStart_ = 0;  // texts before this came before the last command or clock advance

  std::atomic<bool> stopDraining_{false};
  std::thread drainer_;
  bool started_ = false;
};

// Replaces "$DEMO_DIR" in every string of the value, keys excepted.
Json::Value WithWorkDir(const Json::Value& value, const std::string& workDir);

}  // namespace zel_demo
