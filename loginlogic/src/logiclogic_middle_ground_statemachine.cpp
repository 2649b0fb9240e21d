// The middle-ground login's state machine: the table of its three states, the
// engine that runs one event through it, and its guards, actions, entries,
// exits and timers. Everything here runs on the main worker; the timers only
// post events to it.
//
// The login manager reads the getters while it reacts to what it is told here,
// so mutex_ is held only to copy the state, the input or the result, and never
// across a call into the manager or the request side.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

// Nonzero, so runTimerEvent takes it as a refusal and may start the timer again. It stands for a
// nested run, an event without a matching row, a refresh asked too soon, and an action that needs
// a reply but got none.
constexpr int kNotHandled = 1;
// Used twice: as the pause after a failed reconnect, and as the delay before a refused reconnect
// timer event is tried again.
constexpr uint32_t kReconnectDelayMs = 5000;
// Floor of the refresh period and also the delay after a refused refresh timer event. It has to
// stay above kMinRefreshSpacingS, or the timer's own refreshes would be turned away as too
// frequent.
constexpr int32_t kMinRefreshPeriodS = 30;
// Two refreshes closer than this are one too many (the timer never asks that often).
constexpr int64_t kMinRefreshSpacingS = 20;
constexpr const char* kLoginEventIndex = "ut_event_index_login_middleground";
constexpr const char* kCloudDomainKey = "kdy_domain";
// Fills the last two telemetry values when the event is finished without a ping.
constexpr const char* kNotMeasured = "NA";
constexpr uint32_t kPingCallIdMiddleGround = 0;

struct EventName {
  int id;
  const char* name;
};

// Serves log text only; no transition depends on it. An id missing here still runs through the
// machine and is logged as "unknow".
constexpr EventName kEventNames[] = {
    {MIDDLEGROUND_EVENT_START_LOGIN, "MIDDLEGROUND_EVENT_START_LOGIN"},
    {MIDDLEGROUND_EVENT_START_LOGOUT, "MIDDLEGROUND_EVENT_START_LOGOUT"},
    {MIDDLEGROUND_EVENT_LOGIN_SUCCESS, "MIDDLEGROUND_EVENT_LOGIN_SUCCESS"},
    {MIDDLEGROUND_EVENT_LOGIN_FAIL, "MIDDLEGROUND_EVENT_LOGIN_FAIL"},
    {MIDDLEGROUND_EVENT_QOR_RETURN_ERROR, "MIDDLEGROUND_EVENT_QOR_RETURN_ERROR"},
    {MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, "MIDDLEGROUND_EVENT_START_REFRESH_TOKEN"},
    {MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS, "MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS"},
    {MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, "MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL"},
    {MIDDLEGROUND_EVENT_START_RECONNECT, "MIDDLEGROUND_EVENT_START_RECONNECT"},
    {MIDDLEGROUND_EVENT_RECONNECT_SUCCESS, "MIDDLEGROUND_EVENT_RECONNECT_SUCCESS"},
    {MIDDLEGROUND_EVENT_RECONNECT_FAIL, "MIDDLEGROUND_EVENT_RECONNECT_FAIL"},
    {MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING, "MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING"},
    {MIDDLEGROUND_EVENT_BUTT, "MIDDLEGROUND_EVENT_BUTT"},
};

// The result code of the reply an event carries, with the server's message;
// false for an event without a reply.
bool replyCode(void* data, bool withLog, int& code, std::string& message) {
  // Timer events carry no data, so null is a normal input here. The cast below is unchecked: call
  // this only for events whose data is an HttpRsp, not for a login start, whose data is a
  // LoginMiddleGroundInfo.
  if (data == nullptr) {
    return false;
  }
  // The reply is parsed anew on each call, since guards and actions share nothing but the data
  // pointer. The guards pass withLog as false, loginFail passes true.
  code = LoginMiddleGround::parseRequestResult(*static_cast<const HttpRsp*>(data), message, withLog);
  return true;
}

}  // namespace

// Set while an event is being run. It is a plain bool without a lock, which holds only as long as
// events are run on the main worker alone.
bool LoginMiddleGround::inStateMachine_ = false;
// Clock reading, in seconds, of the last refresh request that was accepted. Starting from 0, the
// first refresh passes the spacing check once the clock reads 20 or more.
uint32_t LoginMiddleGround::lastRefreshTime_ = 0;

// --- The table ----------------------------------------------------------------------------

const LoginMiddleGround::MiddleGroundStateTable* LoginMiddleGround::stateTable(uint32_t state) {
  using M = LoginMiddleGround;
  using Row = MiddleGroundTransition;
  // Replies, timer events and a logout have no row here. A reply that arrives after a logout
  // therefore ends as "no match event" and cannot bring the login back.
  static constexpr Row kIdle[] = {
      {MIDDLEGROUND_EVENT_START_LOGIN, nullptr, &M::startAuth, MIDDLEGROUND_STATE_LOGINING, &M::loginStartAfterProc},
      {MIDDLEGROUND_EVENT_START_RECONNECT, nullptr, &M::startReconnectAction, MIDDLEGROUND_STATE_LOGINING, nullptr},
  };
  // Rows are tried from top to bottom and the first match wins, so a guarded row must stand before
  // the unguarded row of the same event. A failed login with retry switched on and a code outside
  // the error set takes the retry row and stays; otherwise it falls through to loginFail and goes
  // idle. A failed reconnect works the other way round: a code in the set ends in idle, any other
  // waits for the next try.
  static constexpr Row kLogining[] = {
      {MIDDLEGROUND_EVENT_START_LOGIN, nullptr, &M::startAuth, kStayInState, &M::loginStartAfterProc},
      {MIDDLEGROUND_EVENT_LOGIN_SUCCESS, nullptr, &M::loginSuccessProc, MIDDLEGROUND_STATE_LOGINED,
       &M::loginSuccessAfterProc},
      {MIDDLEGROUND_EVENT_LOGIN_FAIL, &M::needLoginReTryGuard, &M::loginFailReTry, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_LOGIN_FAIL, nullptr, &M::loginFail, MIDDLEGROUND_STATE_IDLE, nullptr},
      {MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING, nullptr, &M::startReconnectAction, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_START_RECONNECT, nullptr, &M::startReconnectAction, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_RECONNECT_SUCCESS, nullptr, &M::reconnectSuccessProc, MIDDLEGROUND_STATE_LOGINED, nullptr},
      {MIDDLEGROUND_EVENT_RECONNECT_FAIL, &M::isInErrorCodeSetGuard, &M::failToLogout, MIDDLEGROUND_STATE_IDLE,
       nullptr},
      {MIDDLEGROUND_EVENT_RECONNECT_FAIL, nullptr, &M::reconnectFailReTry, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_START_LOGOUT, nullptr, &M::startLogoutProc, MIDDLEGROUND_STATE_IDLE, nullptr},
  };
  // A refresh that fails with a code in the error set ends the login. Any other failure sends a
  // reconnect and moves to logining, because only that state has rows for the reconnect's reply.
  static constexpr Row kLogined[] = {
      {MIDDLEGROUND_EVENT_START_LOGIN, nullptr, &M::startAuth, MIDDLEGROUND_STATE_LOGINING, &M::loginStartAfterProc},
      {MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr, &M::startRefreshToken, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS, nullptr, &M::loginOrRefreshtokenSuccessProc, kStayInState, nullptr},
      {MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, &M::isInErrorCodeSetGuard, &M::failToLogout, MIDDLEGROUND_STATE_IDLE,
       nullptr},
      {MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL, nullptr, &M::refreshTokenFail, MIDDLEGROUND_STATE_LOGINING, nullptr},
      {MIDDLEGROUND_EVENT_START_RECONNECT, nullptr, &M::startReconnectAction, MIDDLEGROUND_STATE_LOGINING, nullptr},
      {MIDDLEGROUND_EVENT_START_LOGOUT, nullptr, &M::startLogoutProc, MIDDLEGROUND_STATE_IDLE, nullptr},
  };
  // Idle has no exit, which the engine allows for. The tables are static, so the pointer returned
  // from here stays valid for the whole run of the process.
  static constexpr MiddleGroundStateTable kStates[] = {
      {MIDDLEGROUND_STATE_IDLE, &M::idleEnter, kIdle, std::size(kIdle), nullptr},
      {MIDDLEGROUND_STATE_LOGINING, &M::loginingEnter, kLogining, std::size(kLogining), &M::loginingExit},
      {MIDDLEGROUND_STATE_LOGINED, &M::loginedEnter, kLogined, std::size(kLogined), &M::loginedExit},
  };
  for (const MiddleGroundStateTable& entry : kStates) {
    if (entry.state == state) {
      return &entry;
    }
  }
  // The engine treats an unknown state like a state without rows: the event is not handled.
  return nullptr;
}

const char* LoginMiddleGround::eventName(int event) {
  for (const EventName& entry : kEventNames) {
    if (entry.id == event) {
      return entry.name;
    }
  }
  return "unknow";
}

// --- The engine -----------------------------------------------------------------------------

int LoginMiddleGround::runStateMachine(int event, void* data) {
  // Actions and entries call into the login manager, which could raise another event in the same
  // call. A nested run would change the state while the outer one still works with the current and
  // next state it has already chosen. The nested event is dropped, not queued.
  if (inStateMachine_) {
    LOGIC_LOG_ERR << "Recursive is Forbeddon ulEvent = " << event;
    return kNotHandled;
  }
  inStateMachine_ = true;
  const int result = doRunStateMachine(event, data);
  inStateMachine_ = false;
  return result;
}

// Runs one event in a fixed order: guard, row action, exit of the old state, state change, entry
// of the new state, after-step. A nonzero result from the action or the exit stops the run with
// the state unchanged, though what the action has done so far, such as a raised sequence number,
// is not undone.
int LoginMiddleGround::doRunStateMachine(int event, void* data) {
  const uint32_t current = getMiddleGroundState();
  const MiddleGroundStateTable* currentTable = stateTable(current);
  const char* name = eventName(event);
  const MiddleGroundTransition* row = nullptr;
  if (currentTable != nullptr) {
    for (size_t i = 0; i < currentTable->transitionCount; ++i) {
      const MiddleGroundTransition& candidate = currentTable->transitions[i];
      // The guard is asked only once the event matches, so it can rely on the kind of data that
      // this event carries.
      if (candidate.event == event && (candidate.guard == nullptr || (this->*candidate.guard)(data))) {
        row = &candidate;
        break;
      }
    }
  }
  if (row == nullptr) {
    LOGIC_LOG_WARN << "state change warn. no match event. ulEvent = " << name << " [" << event
                   << "], currenState=" << current;
    return kNotHandled;
  }

  // A row that stays still runs exit and entry, with changed set to false. That is how a
  // successful refresh in logined gets its timer started again from the new validity.
  const uint32_t next = row->nextState == kStayInState ? current : row->nextState;
  if (row->beforeJump != nullptr) {
    // The action still runs in the old state: a manager that reads the state from inside
    // onAccessLoginSuccess sees logining, not logined.
    const int result = (this->*row->beforeJump)(data);
    if (result != 0) {
      LOGIC_LOG_ERR << "middleGround change fail. ulEvent = " << name << " [" << event << "], currenState=" << current
                    << ", >> pstNextState=" << next << " beforjump fail.";
      return result;
    }
  }
  const bool changed = next != current;
  // currentTable cannot be null here, as a row is found only through it.
  if (currentTable->exit != nullptr) {
    const int result = (this->*currentTable->exit)(data, changed);
    if (result != 0) {
      LOGIC_LOG_ERR << "middleGround change fail.  ulEvent = " << name << " [" << event << "], currenState=" << current
                    << ", >> pstNextState=" << next << " exit fail.";
      return result;
    }
  }
  LOGIC_LOG_INFO << "middleGround change success.  ulEvent = " << name << " [" << event
                 << "], currenState=" << current << ", >> pstNextState=" << next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    middleGroundState_ = next;
  }
  const MiddleGroundStateTable* nextTable = stateTable(next);
  // The state is already written at this point, so a failing entry is only logged: the after-step
  // is skipped and the caller still gets 0.
  if (nextTable != nullptr && nextTable->entry != nullptr && (this->*nextTable->entry)(data, changed) != 0) {
    LOGIC_LOG_ERR << "funEntry enCallState = " << next;
    return 0;
  }
  // An after-step's nonzero result reaches the caller although the transition has taken place.
  return row->afterStep != nullptr ? (this->*row->afterStep)(data) : 0;
}

// --- Replies and timers ----------------------------------------------------------------------

int LoginMiddleGround::loginResultProc(HttpRsp& rsp) {
  const int32_t kind = rsp.connectType;
  // Unknown kinds have to be turned away here, because the switch below treats whatever is neither
  // login nor refresh as a reconnect. The number is checked per kind: if reconnect 4 is under way
  // and a new login raises the counter to 5, the reply to 4 is dropped.
  const bool knownKind = kind == MIDDLEGROUND_CONNECT_LOGIN || kind == MIDDLEGROUND_CONNECT_REFRESH_TOKEN ||
                         kind == MIDDLEGROUND_CONNECT_RECONNECT;
  if (!knownKind || !checkIsLastSno(kind, static_cast<uint32_t>(rsp.sno))) {
    LOGIC_LOG_WARN << "checkIsLastSno false. httpRsp.sno = " << rsp.sno << ", enCode = " << rsp.enCode
                   << ", httpStatusCode = " << rsp.httpStatusCode;
    return 0;
  }
  LOGIC_LOG_INFO << "sno = " << rsp.sno << ", enCode = " << rsp.enCode << ", httpStatusCode = " << rsp.httpStatusCode
                 << ", connectType = " << kind;
  std::string message;
  // Any code other than success counts as a failure. The text in message is not used here; an
  // action that reports it parses the reply again.
  const bool success = parseRequestResult(rsp, message, true) == kMiddleGroundReplySuccess;
  int event = MIDDLEGROUND_EVENT_BUTT;
  switch (kind) {
    case MIDDLEGROUND_CONNECT_LOGIN:
      event = success ? MIDDLEGROUND_EVENT_LOGIN_SUCCESS : MIDDLEGROUND_EVENT_LOGIN_FAIL;
      break;
    case MIDDLEGROUND_CONNECT_REFRESH_TOKEN:
      event = success ? MIDDLEGROUND_EVENT_REFRESH_TOKEN_SUCCESS : MIDDLEGROUND_EVENT_REFRESH_TOKEN_FAIL;
      break;
    default:
      event = success ? MIDDLEGROUND_EVENT_RECONNECT_SUCCESS : MIDDLEGROUND_EVENT_RECONNECT_FAIL;
      break;
  }
  // The reply is passed by address and read by guards and actions within this call, so none of
  // them may keep the pointer. The result is ignored, since a reply without a matching row needs
  // no further handling.
  runStateMachine(event, &rsp);
  return 0;
}

void LoginMiddleGround::onRefreshTimer(uint32_t /*param*/) {
  // The state may change before this command runs. If a logout comes first, idle has no row for
  // the refresh, and the timer is not started again because the state is no longer logined.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() {
    return LoginMiddleGround::getInst().runTimerEvent(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, MIDDLEGROUND_STATE_LOGINED,
                                                      getInst().refreshTimer_, kMinRefreshPeriodS * 1000u);
  });
}

void LoginMiddleGround::onReconnectTimer(uint32_t /*param*/) {
  // The timer uses an event of its own instead of MIDDLEGROUND_EVENT_START_RECONNECT. Only
  // logining has a row for it, so a late timer does nothing in idle or logined, where a
  // start-reconnect would send a request.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() {
    return LoginMiddleGround::getInst().runTimerEvent(MIDDLEGROUND_EVENT_RECONNECT_WHEN_LOGINING,
                                                      MIDDLEGROUND_STATE_LOGINING, getInst().reconnectTimer_,
                                                      kReconnectDelayMs);
  });
}

int LoginMiddleGround::runTimerEvent(int event, uint32_t armedInState, uint32_t timer, uint32_t retryMs) {
  const int result = runStateMachine(event, nullptr);
  // The timers fire once per start, and a refused action leaves the state's
  // exit and entry (which arm them again) unrun: without a new start here the
  // login would never refresh or reconnect again while it stays in that state.
  if (result != 0 && getMiddleGroundState() == armedInState) {
    // Only a refused event in the state that armed the timer gets here. If the state has changed,
    // that state's entry and exit are in charge of the timers.
    const int started = MIRT_StartRelTimer(timer, retryMs, 0);
    LOGIC_LOG_WARN << "timer event " << eventName(event) << " not done, ret = " << result << ", again in " << retryMs
                   << " ms, MIRT_StartRelTimer ret = " << started;
  }
  return result;
}

// --- Guards ------------------------------------------------------------------------------------

bool LoginMiddleGround::isInErrorCodeSetGuard(void* data) {
  int code = 0;
  std::string message;
  // Without a reply this is false, so the event goes to the unguarded row that follows.
  return replyCode(data, false, code, message) && LoginUtils::isInErrorCodeSet(code);
}

bool LoginMiddleGround::needLoginReTryGuard(void* data) {
  int32_t autoRetry = 0;
  {
    // The lock ends with this block, before the reply is parsed.
    std::lock_guard<std::mutex> lock(mutex_);
    autoRetry = info_.autoReTryWhenLoginTimeout;
  }
  int code = 0;
  std::string message;
  // The option must be on, a reply must be present, and its code must lie outside the error set,
  // since a code in that set ends the login instead of being tried again.
  return autoRetry != 0 && replyCode(data, false, code, message) && !LoginUtils::isInErrorCodeSet(code);
}

// --- Row actions ---------------------------------------------------------------------------------

int LoginMiddleGround::startAuth(void* data) {
  // A new login has an outcome of its own; an earlier one still waiting for
  // its reconnects is superseded.
  firstLoginOutcomePending_ = false;
  // Raising all three counters makes each earlier request stale, whatever its kind. Its reply is
  // dropped by loginResultProc, and checkNeedStop ends a send still under way, so the new login is
  // not held up behind it. The refresh and reconnect numbers are used only for the log line.
  const uint32_t loginSno = ++lastLoginSno_;
  const uint32_t refreshSno = ++lastRefreshtokenSno_;
  const uint32_t reconnectSno = ++lastReconnectSno_;
  LOGIC_LOG_INFO << "startAuth sno = " << loginSno << ", lastRefreshtokenSno = " << refreshSno
                 << ", lastReconnectSno = " << reconnectSno;
  // The caller's input applies to this request alone. Later refreshes and reconnects read the
  // stored input through getMiddleGroundInfo.
  const LoginMiddleGroundInfo info =
      data != nullptr ? *static_cast<const LoginMiddleGroundInfo*>(data) : getMiddleGroundInfo();
  return request(info, MIDDLEGROUND_CONNECT_LOGIN, loginSno);
}

int LoginMiddleGround::startRefreshToken(void* /*data*/) {
  const uint32_t now = MIRT_GetSysTimeSec();
  // Widened to signed 64 bits so that a clock set back gives a negative spacing instead of a huge
  // unsigned one. With a last refresh at 1000, a call at 1010 gives 10 and is refused, a call at
  // 1020 passes, and a clock set back to 900 gives -100 and passes too, so it cannot block
  // refreshes for long.
  const int64_t spacing = static_cast<int64_t>(now) - static_cast<int64_t>(lastRefreshTime_);
  if (std::llabs(spacing) < kMinRefreshSpacingS) {
    LOGIC_LOG_WARN << "startRefreshToken too frequent warn. now = " << now << ", lasttime = " << lastRefreshTime_
                   << ", now - lasttime = " << spacing;
    // Returns before the sequence number is raised, so the reply to a refresh already under way
    // still counts. As the exit does not run either, a pending refresh timer is left alone.
    return kNotHandled;
  }
  const uint32_t sno = ++lastRefreshtokenSno_;
  const int result = request(getMiddleGroundInfo(), MIDDLEGROUND_CONNECT_REFRESH_TOKEN, sno);
  if (result == 0) {
    // Recorded only for an accepted request, so a failed one does not make the next try look too
    // frequent.
    lastRefreshTime_ = now;
    LOGIC_LOG_INFO << "startRefreshToken request ret = " << result;
  } else {
    LOGIC_LOG_ERR << "startRefreshToken request ret = " << result;
  }
  return result;
}

// Shared by the start, retry and refresh-failure actions. Only the reconnect counter is raised, so
// an older reconnect becomes stale while the login and refresh numbers stay valid.
int LoginMiddleGround::sendReconnect() {
  const uint32_t sno = ++lastReconnectSno_;
  LOGIC_LOG_INFO << "startReconnect sno = " << sno;
  return request(getMiddleGroundInfo(), MIDDLEGROUND_CONNECT_RECONNECT, sno);
}

int LoginMiddleGround::startReconnectAction(void* /*data*/) { return sendReconnect(); }

// The reconnect is sent while the state is still logined. If the request is refused, the nonzero
// result keeps it there; otherwise the row moves on to logining to wait for the reply.
int LoginMiddleGround::refreshTokenFail(void* /*data*/) {
  LOGIC_LOG_INFO << "refreshTokenFail relogin";
  return sendReconnect();
}

int LoginMiddleGround::loginFailReTry(void* /*data*/) {
  LOGIC_LOG_INFO << "loginFailReTry";
  // The host still waits for this login: the reconnects now owe it the answer.
  firstLoginOutcomePending_ = true;
  return sendReconnect();
}

// Together with onReconnectTimer this forms the retry loop: failure, 5000 ms pause, reconnect, and
// so on. It ends with a success, with a code in the error set, or with a new login or a logout.
// Stopping first leaves one pending start at most.
int LoginMiddleGround::reconnectFailReTry(void* /*data*/) {
  const int stopped = MIRT_StopRelTimer_Safe(reconnectTimer_);
  const int started = MIRT_StartRelTimer(reconnectTimer_, kReconnectDelayMs, 0);
  LOGIC_LOG_INFO << "MIRT_StopRelTimer ret = " << stopped << ", MIRT_StartRelTimer ret = " << started;
  return started;
}

int LoginMiddleGround::loginSuccessProc(void* data) {
  // This has to succeed before the manager hears of the login. On a nonzero result the state stays
  // logining and nothing is reported.
  const int result = loginOrRefreshtokenSuccessProc(data);
  if (result != 0) {
    return result;
  }
  firstLoginOutcomePending_ = false;
  LoginManager::getInst().onAccessLoginSuccess();
  return 0;
}

int LoginMiddleGround::reconnectSuccessProc(void* data) {
  const int result = loginOrRefreshtokenSuccessProc(data);
  // A reconnect that follows a lost or refused session, rather than a failed first login, ends
  // here without a login report, because the host already has its answer to that login.
  if (result != 0 || !firstLoginOutcomePending_) {
    return result;
  }
  firstLoginOutcomePending_ = false;
  LOGIC_LOG_INFO << "reconnect ends the first login: success";
  LoginManager::getInst().onAccessLoginSuccess();
  // The attempt's telemetry event is still open since the first login failed.
  finishLoginEvent("0", 1);
  return 0;
}

int LoginMiddleGround::loginFail(void* data) {
  int code = 0;
  std::string message;
  // Without a reply there is no code to report, so the transition is refused and the state stays
  // as it is.
  if (!replyCode(data, true, code, message)) {
    return kNotHandled;
  }
  firstLoginOutcomePending_ = false;
  LoginManager::getInst().onAccessLoginFailureWithMessage(code, message);
  // A network failure leaves the telemetry event open for the ping's callback. Other codes finish
  // it at once.
  if (code == kMiddleGroundNetworkFailure) {
    // The ping's callback finishes the event with the measured delay and loss,
    // later, on another thread; by then entering idle may have reset the
    // stored input, so the callback reads this copy of it.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failedLoginInfo_ = info_;
    }
    const std::string address = commonutil::PublicUtil::GetUrlFromCommonConfig(kCloudDomainKey);
    LoginUtils::StartPingAddr({{0, address}}, kPingCallIdMiddleGround);
  } else {
    finishLoginEvent(std::to_string(code), 0);
  }
  return 0;
}

int LoginMiddleGround::failToLogout(void* data) {
  int code = 0;
  std::string message;
  // Serves failed refreshes in logined and failed reconnects in logining. Its rows are guarded by
  // isInErrorCodeSetGuard, which has already parsed the same reply.
  if (!replyCode(data, false, code, message)) {
    return kNotHandled;
  }
  if (code == kMiddleGroundReplySuccess) {
    return 0;
  }
  if (firstLoginOutcomePending_) {
    // The reconnects of a first login end with its failure, reported as the
    // login's own outcome.
    firstLoginOutcomePending_ = false;
    LoginManager::getInst().onAccessLoginFailureWithMessage(code, message);
    finishLoginEvent(std::to_string(code), 0);
  } else {
    // No first login is waiting here, so the host is told that its session has ended, not that a
    // login has failed.
    LoginManager::getInst().onMiddleGroundFailToLogout(code, message);
  }
  return 0;
}

int LoginMiddleGround::startLogoutProc(void* /*data*/) {
  firstLoginOutcomePending_ = false;
  LoginMiddleGroundInfo info;
  MiddleGroundLoginResult result;
  {
    // The copies must be taken in this action: idleEnter runs after it and may reset info_ and
    // drop the crypt_token that the logout request sends as a header.
    std::lock_guard<std::mutex> lock(mutex_);
    info = info_;
    result = result_;
  }
  // The copies travel with the command, which wipes them when it is done.
  MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd([info, result]() mutable {
    return LoginMiddleGroundRequest::logoutProc(info, result);
  });
  return 0;
}

// --- After-steps -----------------------------------------------------------------------------

int LoginMiddleGround::loginStartAfterProc(void* /*data*/) {
  // As an after-step this runs only if startAuth has succeeded, so a login request that could not
  // be issued opens no telemetry event.
  LoginUtils::utStartEvent(kLoginEventIndex);
  return 0;
}

int LoginMiddleGround::loginSuccessAfterProc(void* /*data*/) {
  // The event is finished after loginedEnter has run, when the new state is already visible to the
  // getters.
  finishLoginEvent("0", 1);
  return 0;
}

void LoginMiddleGround::finishLoginEvent(const std::string& code, int32_t success) const {
  // Reads the stored input at the time of the call. The failure paths therefore call this from
  // their row action, before idleEnter can reset that input.
  const LoginMiddleGroundInfo info = getMiddleGroundInfo();
  LoginUtils::utFinishEventLoginMiddleGround(kLoginEventIndex, code, std::string(),
                                             middleGroundTelemetryValues(info, success, kNotMeasured, kNotMeasured));
}

// --- Entries and exits ------------------------------------------------------------------------

int LoginMiddleGround::idleEnter(void* /*data*/, bool /*changed*/) {
  // With the login intent still set, as after a failure the host has not given up on, input and
  // result are kept, so a reconnect from idle still has something to send. The manager is asked
  // before the lock is taken.
  if (!LoginManager::getInst().getLoginIntent()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // What lets the next login of the same auth code renew instead of
    // presenting the code again survives the logout.
    MiddleGroundLoginResult kept;
    // Only these three fields carry over; the other members return to their defaults, including
    // the crypt_token and expires_in.
    kept.authCode = result_.authCode;
    kept.refresh_token = result_.refresh_token;
    kept.refresh_expires_in = result_.refresh_expires_in;
    result_ = kept;
    info_ = LoginMiddleGroundInfo();
  }
  // Told in both cases, and after the lock has been released, since the manager may read the
  // getters in response.
  LoginManager::getInst().onMiddleGroundLoginResultChange();
  return 0;
}

int LoginMiddleGround::loginingEnter(void* /*data*/, bool /*changed*/) {
  LoginManager::getInst().onMiddleGroundLoginResultChange();
  return 0;
}

int LoginMiddleGround::loginingExit(void* /*data*/, bool changed) {
  // The exit runs after the row action. On a row that stays, reconnectFailReTry has just started
  // this timer, and stopping it regardless of changed would end the retry loop.
  if (changed) {
    MIRT_StopRelTimer_Safe(reconnectTimer_);
  }
  return 0;
}

int LoginMiddleGround::loginedEnter(void* /*data*/, bool /*changed*/) {
  LoginManager::getInst().onMiddleGroundLoginResultChange();
  int32_t expiresIn = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    expiresIn = result_.expires_in;
  }
  // Refreshing at half the validity leaves the other half for further tries. A validity of 7200
  // gives 3600 seconds, 40 gives 30 instead of 20, and zero or a negative value also gives 30.
  const int32_t period = std::max(expiresIn / 2, kMinRefreshPeriodS);
  // A validity beyond what the timer counts in milliseconds waits as long as it can.
  const uint64_t periodMs = std::min<uint64_t>(static_cast<uint64_t>(period) * 1000u, UINT32_MAX);
  const int stopped = MIRT_StopRelTimer_Safe(refreshTimer_);
  const int started = MIRT_StartRelTimer(refreshTimer_, static_cast<uint32_t>(periodMs), 0);
  LOGIC_LOG_INFO << "time = " << period << ", MIRT_StopRelTimer ret1 = " << stopped
                 << ", MIRT_StartRelTimer ret2 = " << started;
  return 0;
}

int LoginMiddleGround::loginedExit(void* /*data*/, bool /*changed*/) {
  // Unlike loginingExit, this stops the timer even when the state stays, because loginedEnter
  // follows and starts it afresh from the stored validity.
  const int stopped = MIRT_StopRelTimer_Safe(refreshTimer_);
  LOGIC_LOG_INFO << "MIRT_StopRelTimer ret = " << stopped;
  return 0;
}

}  // namespace loginlogic
