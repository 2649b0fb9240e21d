// Start-up, callback registration, the engine's log and shut-down.
#include <string>

#include "engine.h"

using qor_login_engine::Engine;
using qor_login_engine::EngineState;
using qor_login_engine::PlainRequest;
using qor_login_engine::Request;
using qor_login_engine::TextRecord;

namespace {

// With this limit TextRecord gives nothing only for a null text.
constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

}  // namespace

// The arguments cannot cause a refusal: null is replaced by an empty text and the length is
// unlimited, so value() always finds a record.
extern "C" int qor_login_init(const char* configText, int flags, const char* initText) {
  Request request;
  request.function = "qor_login_init";
  // Both texts may be empty; a null text is taken as an empty one.
  request.record = TextRecord(initText != nullptr ? initText : "", kUnbounded).value();
  request.fields["configText"] = configText != nullptr ? configText : "";
  request.fields["flags"] = std::to_string(flags);
  // Delivery has to be switched on again here because an accepted qor_login_uninit switches it
  // off.
  request.apply = [](EngineState& state) {
    ++state.initCount;
    state.delivering = true;
  };
  return Engine::Instance().Handle(std::move(request));
}

// A null callback is refused, so the one registered before stays in place. An accepted
// registration also resumes delivery.
extern "C" int qor_login_register_process_notifiy_ex(QorLoginEventCb callback) {
  Request request;
  request.function = "qor_login_register_process_notifiy_ex";
  request.valid = callback != nullptr;
  request.apply = [callback](EngineState& state) {
    state.callback = callback;
    state.delivering = true;
  };
  return Engine::Instance().Handle(std::move(request));
}

extern "C" int qor_login_log_start(int logLevel, int fileSizeKb, int fileCount, const char* logPath) {
  Request request;
  request.function = "qor_login_log_start";
  auto path = TextRecord(logPath, kUnbounded);
  request.valid = path.has_value();
  if (path) {
    request.record = std::move(*path);
  }
  request.fields["level"] = std::to_string(logLevel);
  request.fields["fileSizeKb"] = std::to_string(fileSizeKb);
  request.fields["fileCount"] = std::to_string(fileCount);
  const std::string pathText = logPath != nullptr ? logPath : "";
  request.apply = [=](EngineState& state) {
    state.settings.log = qor_login_testing::LogSettings{logLevel, fileSizeKb, fileCount, pathText};
  };
  return Engine::Instance().Handle(std::move(request));
}

// The effect runs inside Handle, so delivery is already off when the queue is emptied. With a
// non-zero code the queue is left alone. The registered callback is not cleared here.
extern "C" int qor_login_uninit(void) {
  const int code = PlainRequest("qor_login_uninit", {}, [](EngineState& state) {
    ++state.uninitCount;
    state.delivering = false;
  });
  if (code == 0) {
    // An ended engine answers nothing that was still pending.
    Engine::Instance().DropQueued();
  }
  return code;
}

extern "C" int qor_login_control_global_fault_check_timer(int code) {
  return PlainRequest("qor_login_control_global_fault_check_timer", {{"code", std::to_string(code)}},
                      [code](EngineState& state) { state.settings.globalFaultCheckCode = code; });
}
