/*
 * Asks the login engine for a projection code and keeps asking on a periodic timer until it is
 * closed. A start stores the mode, marks the refresh as running and starts the timer, then sends
 * the first request itself; a timer tick only posts the next one to the main worker. A reported
 * validity restarts the timer with a new period. The running mark and the timer's starts and stops
 * share one mutex, which is not held during the engine call.
 */
#include "loginlogic_maxhub_pair.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "qor_login/qor_login_account.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

constexpr const char* kTimerName = "loginlogic::MaxhubPair::MaxhubPair";
constexpr uint32_t kInitialPeriodMs = 300000;
constexpr const char* kLocalAddress = "0.0.0.0";
constexpr uint32_t kProjectionFlag = 1;

}  // namespace

MaxhubPair& MaxhubPair::getInst() {
  static MaxhubPair* const instance = new MaxhubPair();
  return *instance;
}

// The timer is only created here; requestPairCode starts it. A failed creation leaves 0, which is
// checked before each start or stop, so the first request still works but no periodic ones follow.
MaxhubPair::MaxhubPair() : timer_(MIRT_CreateRelTimerM(&MaxhubPair::pairCodeTimerProc, MIRT_TIMER_PERIODIC, kTimerName)) {
  if (timer_ == 0) {
    LOGIC_LOG_ERR << "create pair code timer failed";
  }
}

int32_t MaxhubPair::requestPairCode(uint32_t mode) {
  // The mode first: the timer may fire as soon as it is started, and its
  // refresh must already ask in this mode.
  mode_.store(mode);
  {
    // The inner block releases the mutex before the engine call below. std::mutex is not
    // recursive, so a result that reached restartTimer on this thread during the call would
    // otherwise block on it.
    std::lock_guard<std::mutex> lock(timerMutex_);
    refreshing_.store(true);
    if (timer_ != 0) {
      MIRT_StartRelTimer(timer_, kInitialPeriodMs, 0);
    }
  }
  return pairCodeUpdateProc();
}

std::string MaxhubPair::sipNumberOf(const std::string& sipImpi) {
  static constexpr std::string_view kScheme = "sip:";
  const std::size_t schemeAt = sipImpi.find(kScheme);
  const std::size_t start = schemeAt == std::string::npos ? 0 : schemeAt + kScheme.size();
  std::size_t end = sipImpi.find('@');
  // For "sip:1001@domain" start is 4 and '@' is at 8, so four characters, "1001", are taken.
  // Without '@', or with one before the number's start, the rest of the text from start is taken,
  // and the length cannot go negative.
  if (end == std::string::npos || end < start) {
    end = sipImpi.size();
  }
  return sipImpi.substr(start, end - start);
}

int32_t MaxhubPair::pairCodeUpdateProc() {
  const LoginKRO& gateway = LoginKRO::getInst();
  tagLOGIN_S_GET_PROJECTION_CODE request;
  memset_s(&request, sizeof(request), 0, sizeof(request));
  request.gatewayPort = static_cast<uint32_t>(gateway.getKroServerPortFromQor());
  // Read without timerMutex_, since the worker may be here while another thread stores a new mode;
  // the atomic makes that enough.
  request.mode = mode_.load();
  request.flag = kProjectionFlag;
  std::string token = gateway.getKroToken();
  const int copyErrors =
      strcpy_s(request.gatewayAddress, sizeof(request.gatewayAddress), gateway.getKroServerUriFromQor().c_str()) +
      strcpy_s(request.userId, sizeof(request.userId), gateway.getUuid().c_str()) +
      strcpy_s(request.sipNumber, sizeof(request.sipNumber), sipNumberOf(gateway.getSipImpi()).c_str()) +
      strcpy_s(request.localAddress, sizeof(request.localAddress), kLocalAddress) +
      strcpy_s(request.token, sizeof(request.token), token.c_str()) +
      strcpy_s(request.userAgent, sizeof(request.userAgent), gateway.getLoginUserAgent().c_str());
  SecureWipe(token);
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyErrors;
  }
  const int code = qor_login_get_projection_code(&request);
  // The record carries the gateway access token.
  memset_s(&request, sizeof(request), 0, sizeof(request));
  LOGIC_LOG_INFO << "qor_login_get_projection_code ret:" << code;
  return code;
}

void MaxhubPair::pairCodeTimerProc(uint32_t /*param*/) {
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() { MaxhubPair::getInst().pairCodeUpdateProc(); });
}

uint32_t MaxhubPair::periodForValidity(uint32_t validSeconds) {
  // In 64 bits: a long validity must not wrap into a short period.
  constexpr uint64_t kLongestMs = UINT32_MAX;
  // A validity of 600 s gives 600000 ms and a period of 300000 ms. One of 5000000 s is capped at
  // 4294967295 ms and gives 2147483647 ms.
  const uint64_t validityMs = std::min<uint64_t>(static_cast<uint64_t>(validSeconds) * 1000u, kLongestMs);
  return static_cast<uint32_t>(validityMs / 2);
}

void MaxhubPair::restartTimer(uint32_t validSeconds) {
  std::lock_guard<std::mutex> lock(timerMutex_);
  if (!refreshing_.load()) {
    LOGIC_LOG_INFO << "pair code refresh closed, validTime " << validSeconds << " not applied";
    return;
  }
  if (timer_ != 0) {
    MIRT_StopRelTimer_Safe(timer_);
    MIRT_StartRelTimer(timer_, periodForValidity(validSeconds), 0);
  }
}

// The caller must hold timerMutex_, as closePair and stopTimer do; locking it again here would
// deadlock.
void MaxhubPair::stopLocked() {
  refreshing_.store(false);
  if (timer_ != 0) {
    MIRT_StopRelTimer_Safe(timer_);
  }
}

void MaxhubPair::closePair() {
  LOGIC_LOG_INFO << "closePair";
  std::lock_guard<std::mutex> lock(timerMutex_);
  stopLocked();
}

void MaxhubPair::stopTimer() {
  std::lock_guard<std::mutex> lock(timerMutex_);
  stopLocked();
}

}  // namespace loginlogic
