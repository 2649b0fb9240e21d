// Test controls of the conference IM stand-in: the journal of every call, typed
// copies of what the connect and login records pointed to during the call, the
// answers scripted per address, forced results, a connect held until released,
// and the library's three callbacks fired on its own thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform_common/call_journal.h"
#include "qor_conf_im/qor_conf_im.h"
#include "zel_utils/secure_string.h"

namespace qor_conf_im_testing {

// One call of any entry point: function name, thread, sequence, result, and as
// fields its scalar arguments ("path", "level", "fileSizeKb", "fileCount" of
// ConfImSetLogParams; "address", "port", "isGrayUser" of ConfImConnectToServer;
// "errorCode" of ConfImLogin; "callback" = "1" or "0" of the registrations).
using ConfImCall = platform_common::JournalEntry<>;

// One ConfImConnectToServer with the texts its records pointed to, copied during the call.
struct ConnectCall {
  uint64_t sequence = 0;
  std::thread::id thread;
  int result = 0;
  std::string address;
  int port = 0;
  int isGrayUser = 0;
  bool proxyGiven = false;
  // Every member of the proxy record 0: null pointers, port and reserved word 0.
  bool proxyAllZero = false;
  std::optional<std::string> proxyServer;
  uint16_t proxyPort = 0;
  uint16_t proxyReserved = 0;
  std::optional<std::string> proxyAccount;
  std::optional<SecureString> proxyPassword;  // the clear password as it arrived
  bool tlsGiven = false;
  std::optional<std::string> caFilePattern;   // nothing for a null pointer
};

// One ConfImLogin with the texts its record pointed to.
struct LoginCall {
  uint64_t sequence = 0;
  std::thread::id thread;
  int result = 0;
  int32_t errorCode = 0;        // what the call wrote
  int32_t errorCodeBefore = 0;  // what the caller's word held when the call began
  std::string address;          // of the connection the login ran on ("" without one)
  std::optional<std::string> uuid;
  std::optional<SecureString> accessToken;
  bool reservedAllZero = false;
};

// The code an unscripted address gets from ConfImConnectToServer.
constexpr int kConnectRefused = -1;
// The result and error code of a login without a connection.
constexpr int kNotConnected = -2;

// Journal, scripts, forced results and holds back to their start; held
// connects are let go. The registered callbacks stay: the module registers
// them once per process.
void Reset();

std::vector<ConfImCall> Calls();
std::vector<ConfImCall> Calls(const std::string& function);
std::optional<ConfImCall> LastCall(const std::string& function);
std::size_t CallCount(const std::string& function);
// Waits until `function` was called `count` times in all; false on time-out.
bool WaitForCallCount(const std::string& function, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
std::vector<ConnectCall> ConnectCalls();
std::vector<LoginCall> LoginCalls();
void ClearJournal();

// What a connect to `address` returns, and what a login on that connection
// returns with its error code. Unscripted addresses refuse the connect.
void ScriptAddress(const std::string& address, int connectResult, int loginResult = 0, int32_t loginErrorCode = 0);

// The next `times` calls of `function` return `code` (-1: every call until
// cleared); a forced ConfImLogin also writes `code` as its error code.
void ForceResult(const std::string& function, int code, int times = -1);
void ClearForcedResults();

// From now on every ConfImConnectToServer waits, after being journalled, until
// ReleaseConnects (or Reset).
void HoldConnects();
void ReleaseConnects();
// True once a connect is waiting in a hold; false on time-out.
bool WaitForHeldConnect(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Calls the registered callback on the stand-in's own thread (nothing when none
// is registered). `desc` may be null, as the library may pass.
void FireHeartBeat();
void FireStopHeartBeat();
void FireTlsError(int errorNo, const char* desc);
// Waits until every fired callback has returned; false on time-out.
bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
// The thread the callbacks run on.
std::thread::id CallbackThreadId();

ConfImHeartBeatCallback RegisteredHeartBeat();
ConfImStopHeartBeatCallback RegisteredStopHeartBeat();
ConfImTlsErrorCallback RegisteredTlsError();

}  // namespace qor_conf_im_testing
