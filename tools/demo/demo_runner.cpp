/*
 * Plays a script's steps one after another on the caller's thread while a second thread polls the
 * module for its texts. The two meet in inbox_: the polling thread appends each parsed text, and a
 * waiting step searches it from windowStart_ on and marks what it takes in consumed_. inboxMutex_
 * guards all three, and consumed_ keeps one entry for each entry of inbox_. Start has to come
 * before a command goes in, and Stop joins the polling thread before draining the rest itself.
 */
#include "demo_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "loginlogic_service.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"
#include "secret_mask.h"

namespace zel_demo {
namespace {

constexpr const char* kWorkDirWord = "$DEMO_DIR";

Json::Value ParseText(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    return Json::Value();
  }
  return value;
}

// 90500 ms gives "1 min 30 s"; what is left below a second is dropped.
std::string Minutes(uint64_t ms) {
  return std::to_string(ms / 60000) + " min " + std::to_string((ms % 60000) / 1000) + " s";
}

}  // namespace

Json::Value WithWorkDir(const Json::Value& value, const std::string& workDir) {
  if (value.isString()) {
    std::string text = value.asString();
    // The search resumes behind the inserted text, so a folder path that itself holds the word is
    // not expanded again without end. With "/tmp/x", "$DEMO_DIR/a" becomes "/tmp/x/a" and the
    // search goes on at index 6.
    for (std::size_t at = text.find(kWorkDirWord); at != std::string::npos;
         at = text.find(kWorkDirWord, at + workDir.size())) {
      text.replace(at, std::char_traits<char>::length(kWorkDirWord), workDir);
    }
    return Json::Value(text);
  }
  if (value.isObject()) {
    Json::Value out(Json::objectValue);
    for (const std::string& name : value.getMemberNames()) out[name] = WithWorkDir(value[name], workDir);
    return out;
  }
  if (value.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const Json::Value& item : value) out.append(WithWorkDir(item, workDir));
    return out;
  }
  return value;
}

DemoRunner::DemoRunner(std::ostream& out, std::string workDir) : out_(out), workDir_(std::move(workDir)) {}

// Destroying a std::thread that is still joinable ends the process, so the join in Stop has to
// happen on early exits too.
DemoRunner::~DemoRunner() { Stop(); }

void DemoRunner::Print(const std::string& line) {
  // Both threads print; the lock keeps their lines whole.
  std::lock_guard<std::mutex> lock(printMutex_);
  out_ << line << '\n';
  out_.flush();
}

bool DemoRunner::Start() {
  // A second start would assign to a drainer_ that is still running, which ends the process.
  if (started_) return true;
  const uint32_t code = ServiceStartup();
  if (code != 0) {
    Print("!! ServiceStartup failed with " + std::to_string(code));
    return false;
  }
  Print("== ServiceStartup: the JSON service runs");
  // Stop leaves the flag set; without this reset a restarted thread would leave its loop at once.
  stopDraining_ = false;
  drainer_ = std::thread([this] { DrainLoop(); });
  started_ = true;
  return true;
}

void DemoRunner::Stop() {
  if (!started_) return;
  // The polling thread still runs during the shutdown, so texts queued meanwhile are taken as
  // usual.
  ServiceShutDown();
  Print("== ServiceShutDown: the service thread has ended");
  stopDraining_ = true;
  drainer_.join();
  // After the join no other thread calls DrainOnce; this takes what was queued since the last
  // poll.
  while (DrainOnce()) {
  }
  started_ = false;
}

bool DemoRunner::DrainOnce() {
  char* raw = nullptr;
  if (!SendMsgExport(&raw)) return false;
  std::string text = raw != nullptr ? raw : "";
  FreeExportMsg(raw);
  Print("<- " + MaskedOneLine(text));
  // A text that is not JSON is stored as null, which no script expectation matches, since the
  // parser admits only object patterns.
  Json::Value value = ParseText(text);
  // The printed copy is masked; this one is kept only for matching and is wiped now.
  std::fill(text.begin(), text.end(), '\0');
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inbox_.push_back(std::move(value));
    consumed_.push_back(false);
  }
  arrived_.notify_all();
  return true;
}

void DemoRunner::DrainLoop() {
  while (!stopDraining_) {
    // The pause comes only when nothing was waiting, so a backlog is taken without delay.
    if (!DrainOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<Json::Value> DemoRunner::Received() const {
  std::lock_guard<std::mutex> lock(inboxMutex_);
  return inbox_;
}

void DemoRunner::SendCommand(const Json::Value& command) {
  const Json::Value request = WithWorkDir(command, workDir_);
  std::string text = OneLine(request);
  Print("-> " + OneLine(MaskSecrets(request)));
  {
    std::lock_guard<std::mutex> lock(inboxMutex_);
    // Set before the command goes in, so that an answer arriving at once still lies inside the
    // window.
    windowStart_ = inbox_.size();
  }
  // RecvMsgImport overwrites the bytes it was given.
  std::vector<char> buffer(text.begin(), text.end());
  std::fill(text.begin(), text.end(), '\0');
  RecvMsgImport(buffer.data(), static_cast<unsigned int>(buffer.size()));
}

bool DemoRunner::AwaitPattern(const Json::Value& pattern, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(inboxMutex_);
  for (;;) {
    // The scan comes before the deadline check, so a timeout of 0 still accepts a text that is
    // already there. The earliest match is taken for good, so narrow patterns belong before broad
    // ones.
    for (std::size_t i = windowStart_; i < inbox_.size(); ++i) {
      if (!consumed_[i] && Matches(pattern, inbox_[i])) {
        consumed_[i] = true;
        return true;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Waiting releases the mutex, which lets DrainOnce append; a wake without a new text only
    // leads to another scan.
    arrived_.wait_until(lock, deadline);
  }
}

RunResult DemoRunner::RunStep(const Step& step) {
  RunResult result;
  switch (step.kind) {
    case Step::Kind::kSay:
      Print("## " + step.text);
      return result;
    case Step::Kind::kManualClock: {
      // The manual clock starts at the current reading, so the switch itself does not make time
      // jump.
      const uint64_t now = MIRT_GetSystemTime();
      mirt_testing::UseManualClock(now);
      Print("(clock) the module's clock is manual from here on: it moves only when the demo advances it");
      return result;
    }
    case Step::Kind::kAdvanceClock:
      // Each script line is parsed on its own, so a missing earlier clock step comes to light only
      // here.
      if (!mirt_testing::IsManualClock()) {
        result.exitCode = kExitBadScript;
        result.failedStep = step.name;
        result.reason = "advance_clock_ms needs {\"clock\":\"manual\"} earlier in the script";
        return result;
      }
      Print("(clock) advancing the manual clock by " + std::to_string(step.advanceMs) + " ms (" +
            Minutes(step.advanceMs) + ")");
      for (const mirt_testing::TimerInfo& timer : mirt_testing::ActiveTimers()) {
        if (timer.dueInMs <= step.advanceMs) {
          Print("(clock)   due meanwhile: timer of " + timer.name + " in " + Minutes(timer.dueInMs));
        }
      }
      {
        // What the advance sets off is answered after it: earlier texts do not count.
        std::lock_guard<std::mutex> lock(inboxMutex_);
        windowStart_ = inbox_.size();
      }
      mirt_testing::AdvanceClock(step.advanceMs);
      return result;
    case Step::Kind::kSend:
      SendCommand(step.command);
      break;
    // windowStart_ stays where it is, so this step can take texts that earlier expectations left
    // over since the last command or advance.
    case Step::Kind::kExpect:
      break;
  }
  // The patterns are awaited in turn, each with the full timeout: three patterns at 5000 ms can
  // take nearly 15 s.
  for (const Json::Value& pattern : step.expect) {
    if (!AwaitPattern(pattern, step.timeoutMs)) {
      result.exitCode = kExitExpectationFailed;
      result.failedStep = step.name;
      result.reason = "no text matching " + OneLine(MaskPattern(pattern)) + " arrived within " +
                      std::to_string(step.timeoutMs) + " ms";
      return result;
    }
  }
  if (!step.expect.empty()) Print("ok " + step.name);
  return result;
}

RunResult DemoRunner::Run(const Script& script) {
  RunResult result;
  if (!script.ok()) {
    result.exitCode = kExitBadScript;
    result.reason = script.error;
    Print("!! bad script: " + script.error);
    return result;
  }
  if (!Start()) {
    result.exitCode = kExitStartFailed;
    result.reason = "ServiceStartup failed";
    return result;
  }
  for (const Step& step : script.steps) {
    const RunResult stepResult = RunStep(step);
    if (stepResult.exitCode == kExitOk) continue;
    Print("!! FAILED at " + step.name + " (line " + std::to_string(step.line) + "): " + stepResult.reason);
    // The exit code and reason stay those of the first failure; later ones, possible after
    // keepGoing, are only added to the list.
    if (result.failures.empty()) {
      result.exitCode = stepResult.exitCode;
      result.failedStep = stepResult.failedStep;
      result.reason = stepResult.reason;
    }
    result.failures.push_back(StepFailure{step.name, step.line, stepResult.reason});
    if (!step.keepGoing) break;
    Print("   (the script goes on: this step may fail without ending it)");
  }
  return result;
}

}  // namespace zel_demo
