// The gateway login's state machine: three states, a fixed table of rows, and
// the engine that runs one event through it. Only the main worker runs it.
#include <cstddef>
#include <memory>
#include <mutex>

#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_types.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr int kNoRowForEvent = 412200008;
constexpr int kMachineBusy = 1;

// Guards against an action whose call chain leads back into the machine on the
// worker; not a lock against other threads.
bool machineRunning = false;

struct EventName {
  unsigned int id;
  const char* name;
};

// The retry-login event has no name on purpose: it is logged as "unknow".
constexpr EventName kEventNames[] = {
    {KRO_EVENT_START_LOGIN, "KRO_EVENT_START_LOGIN"},
    {KRO_EVENT_TIVRANE_302, "KRO_EVENT_TIVRANE_302"},
    {KRO_EVENT_LOGIN_SUCCESS, "KRO_EVENT_LOGIN_SUCCESS"},
    {KRO_EVENT_LOGIN_FAIL, "KRO_EVENT_LOGIN_FAIL"},
    {KRO_EVENT_QOR_RETURN_ERROR, "KRO_EVENT_QOR_RETURN_ERROR"},
    {KRO_EVENT_START_LOGOUT, "KRO_EVENT_START_LOGOUT"},
    {KRO_EVENT_LOGOUT_SUCCESS, "KRO_EVENT_LOGOUT_SUCCESS"},
    {KRO_EVENT_START_RECONNECT, "KRO_EVENT_START_RECONNECT"},
    {KRO_EVENT_RECONNECT_FAIL, "KRO_EVENT_RECONNECT_FAIL"},
    {KRO_EVENT_RECONNECT_SUCCESS, "KRO_EVENT_RECONNECT_SUCCESS"},
    {KRO_EVENT_RECONNECT_WHEN_LOGINING, "KRO_EVENT_RECONNECT_WHEN_LOGINING"},
    {KRO_EVENT_REFRESH_QEL_TOKEN_SUCCESS, "KRO_EVENT_REFRESH_QEL_TOKEN_SUCCESS"},
};

}  // namespace

// Describes the machine as data: a Node for each state, and in each Node the Jumps that state
// accepts. doRunStateMachine takes the first Jump that fits, so where one event has several rows,
// the guarded row must stand before the unguarded one.
struct KroStateTable {
  using Entry = int (LoginKRO::*)(void*, bool);
  using Guard = bool (LoginKRO::*)(void*);
  using Action = int (LoginKRO::*)(void*);

  // Staying is not the same as doing nothing: the state's exit and entry still run, with their
  // flag set to false.
  static constexpr int kStay = -1;

  struct Jump {
    unsigned int event;
    // Null means the row applies unconditionally. A guard may be called without its row being
    // taken, so it should only answer the question.
    Guard guard;
    Action action;
    int next;  // a state id, or kStay
    // Runs last, once the new state is stored and its entry has returned 0; its result becomes the
    // result of the whole run.
    Action after;
  };

  struct Node {
    // Must equal the node's position in kNodes, because state ids are used directly as indexes.
    int state;
    Entry entry;
    const Jump* jumps;
    std::size_t jumpCount;
    Entry exit;
  };

  static const Jump kUnloginJumps[];
  static const Jump kLoginingJumps[];
  static const Jump kLoginedJumps[];
  static const Node kNodes[];
  static const std::size_t kNodeCount;
};

// A refused start of a login is reported as the failure it is in every state,
// and leaves the gateway logged out: the QOR_RETURN_ERROR rows of states 0 and 2
// make sure no host waits for a login that never went out.
const KroStateTable::Jump KroStateTable::kUnloginJumps[] = {
    {KRO_EVENT_START_LOGIN, nullptr, &LoginKRO::startAuth, LOGINLOGIC_E_KRO_STATUS_LOGINING, &LoginKRO::utLoginBegin},
    {KRO_EVENT_START_RECONNECT, nullptr, &LoginKRO::startReconnect, LOGINLOGIC_E_KRO_STATUS_LOGINING,
     &LoginKRO::utReconnectBegin},
    {KRO_EVENT_START_LOGOUT, nullptr, &LoginKRO::logoutProcess, kStay, nullptr},
    {KRO_EVENT_QOR_RETURN_ERROR, nullptr, &LoginKRO::qorReturnErrorProc, kStay, nullptr},
};

// LOGIN_FAIL and RECONNECT_FAIL each have two rows, and the guard decides between them. If
// needReTry holds, a failed login stays here and runs loginFailReTry; otherwise the second row
// runs loginFail and ends logged out. Both retry steps stand in the last column because
// loginingExit stops retryTimer_ and clears retryPending_ after the action: anything an action set
// on those two would be undone at once.
const KroStateTable::Jump KroStateTable::kLoginingJumps[] = {
    {KRO_EVENT_RETRY_LOGIN, nullptr, &LoginKRO::startAuth, kStay, nullptr},
    {KRO_EVENT_START_LOGIN, nullptr, &LoginKRO::startAuth, kStay, &LoginKRO::utLoginBegin},
    {KRO_EVENT_QOR_RETURN_ERROR, nullptr, &LoginKRO::qorReturnErrorProc, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, nullptr},
    {KRO_EVENT_TIVRANE_302, nullptr, &LoginKRO::tivrane302Proc, kStay, nullptr},
    {KRO_EVENT_LOGIN_SUCCESS, nullptr, &LoginKRO::loginSuccessProc, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED,
     &LoginKRO::loginSuccessAfterProc},
    {KRO_EVENT_LOGIN_FAIL, &LoginKRO::needReTry, nullptr, kStay, &LoginKRO::loginFailReTry},
    {KRO_EVENT_LOGIN_FAIL, nullptr, &LoginKRO::loginFail, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, &LoginKRO::loginFailAfterProc},
    {KRO_EVENT_RECONNECT_WHEN_LOGINING, nullptr, &LoginKRO::startReconnect, kStay, nullptr},
    {KRO_EVENT_START_RECONNECT, nullptr, &LoginKRO::startReconnect, kStay, &LoginKRO::utReconnectBegin},
    {KRO_EVENT_RECONNECT_SUCCESS, nullptr, &LoginKRO::reconnectSuccessProc, LOGINLOGIC_E_KRO_STATUS_LOGIN_ED,
     &LoginKRO::reconnectSuccessAfterProc},
    {KRO_EVENT_RECONNECT_FAIL, &LoginKRO::needLogout, &LoginKRO::reconnectFailProc, LOGINLOGIC_E_KRO_STATUS_UNLOGIN,
     nullptr},
    {KRO_EVENT_RECONNECT_FAIL, nullptr, nullptr, kStay, &LoginKRO::reconnectFailReTry},
    {KRO_EVENT_START_LOGOUT, nullptr, &LoginKRO::startLogout, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, nullptr},
};

// There is no row for login or reconnect results, so a late LOGIN_SUCCESS arriving in this state
// gets kNoRowForEvent and changes nothing.
const KroStateTable::Jump KroStateTable::kLoginedJumps[] = {
    {KRO_EVENT_START_LOGIN, nullptr, &LoginKRO::startAuth, LOGINLOGIC_E_KRO_STATUS_LOGINING, &LoginKRO::utLoginBegin},
    {KRO_EVENT_START_LOGOUT, nullptr, &LoginKRO::startLogout, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, nullptr},
    {KRO_EVENT_START_RECONNECT, nullptr, &LoginKRO::startReconnect, LOGINLOGIC_E_KRO_STATUS_LOGINING,
     &LoginKRO::utReconnectBegin},
    {KRO_EVENT_QOR_RETURN_ERROR, nullptr, &LoginKRO::qorReturnErrorProc, LOGINLOGIC_E_KRO_STATUS_UNLOGIN, nullptr},
};

// Keep the rows in the order of the state ids: doRunStateMachine indexes this array with the
// current state and with a Jump's next.
const KroStateTable::Node KroStateTable::kNodes[] = {
    {LOGINLOGIC_E_KRO_STATUS_UNLOGIN, &LoginKRO::noLoginEnter, kUnloginJumps, std::size(kUnloginJumps), nullptr},
    {LOGINLOGIC_E_KRO_STATUS_LOGINING, &LoginKRO::loginingEnter, kLoginingJumps, std::size(kLoginingJumps),
     &LoginKRO::loginingExit},
    {LOGINLOGIC_E_KRO_STATUS_LOGIN_ED, &LoginKRO::loginedEnter, kLoginedJumps, std::size(kLoginedJumps), nullptr},
};

const std::size_t KroStateTable::kNodeCount = std::size(KroStateTable::kNodes);

std::string LoginKRO::getEventName(unsigned int event) {
  for (const EventName& entry : kEventNames) {
    if (entry.id == event) {
      return entry.name;
    }
  }
  return "unknow";
}

bool LoginKRO::isStateMachineRunning() { return machineRunning; }

// A nested event is refused, not queued: the inner caller gets kMachineBusy and the event is gone.
// An action that needs a follow-up event must have it run after this call has returned.
int LoginKRO::runStateMachine(unsigned int event, void* param) {
  if (machineRunning) {
    LOGIC_LOG_ERR << "Recursive is Forbeddon ulEvent = " << event;
    return kMachineBusy;
  }
  machineRunning = true;
  const int result = doRunStateMachine(event, param);
  machineRunning = false;
  return result;
}

int LoginKRO::doRunStateMachine(unsigned int event, void* param) {
  int stateId = getKroState();
  // A stored state outside the table is treated as logged out, which keeps the index below within
  // bounds.
  if (stateId < 0 || static_cast<std::size_t>(stateId) >= KroStateTable::kNodeCount) {
    stateId = LOGINLOGIC_E_KRO_STATUS_UNLOGIN;
  }
  const KroStateTable::Node& current = KroStateTable::kNodes[stateId];
  const std::string name = getEventName(event);

  const KroStateTable::Jump* row = nullptr;
  for (std::size_t i = 0; i < current.jumpCount; ++i) {
    const KroStateTable::Jump& jump = current.jumps[i];
    // The event is compared first, so a guard runs only for its own event.
    if (jump.event == event && (jump.guard == nullptr || (this->*jump.guard)(param))) {
      row = &jump;
      break;
    }
  }
  if (row == nullptr) {
    LOGIC_LOG_WARN << "state change warn. no match event. ulEvent = " << name << " [" << event
                   << "], currenState=" << current.state;
    return kNoRowForEvent;
  }

  const KroStateTable::Node& next = row->next == KroStateTable::kStay ? current : KroStateTable::kNodes[row->next];
  // Compares nodes, so it is false for kStay and would be false for a row that names its own
  // state.
  const bool changed = &next != &current;

  if (row->action != nullptr) {
    // The action can veto the jump. If startAuth returns nonzero while logged out, the state stays
    // as it was, exit, entry and the last step are skipped, and the caller gets that code.
    const int result = (this->*row->action)(param);
    if (result != 0) {
      LOGIC_LOG_ERR << "state change fail. ulEvent = " << name << " [" << event << "], currenState=" << current.state
                    << ", >> pstNextState=" << next.state << " beforjump fail.";
      return result;
    }
  }
  if (current.exit != nullptr) {
    // A failing exit also keeps the old state, but the action has already run and is not rolled
    // back.
    const int result = (this->*current.exit)(param, changed);
    if (result != 0) {
      LOGIC_LOG_ERR << "state change fail. ulEvent = " << name << " [" << event << "], currenState=" << current.state
                    << ", >> pstNextState=" << next.state << " exit fail.";
      return result;
    }
  }
  LOGIC_LOG_INFO << "state change success. ulEvent = " << name << " [" << event << "], currenState=" << current.state
                 << ", >> pstNextState=" << next.state;
  // Stored before the entry runs, so whatever asks getKroState during the entry or the last step
  // sees the new state.
  setKroState(next.state);

  // The state is already stored here, so a failing entry does not undo the jump: it is logged, the
  // last step is skipped and the caller gets 0.
  if (next.entry != nullptr && (this->*next.entry)(param, changed) != 0) {
    LOGIC_LOG_ERR << "funEntry enCallState = " << next.state;
    return 0;
  }
  return row->after != nullptr ? (this->*row->after)(param) : 0;
}

// ---- entry and exit actions ------------------------------------------------------

int LoginKRO::noLoginEnter(void* /*param*/, bool /*changed*/) {
  // With the login intent still set, the stored request, the login result and the refresh timers
  // survive the logged-out state; only the local address is cleared and the change reported.
  if (!LoginManager::getInst().getLoginIntent()) {
    LOGIC_LOG_INFO << "clear login kroInfo, clear login result";
    // Nothing keeps a login fresh once nobody wants to be logged in.
    stopRefreshTimers();
    resetLoginResult();
    {
      // The lock covers just the replacement of the request and is released before the
      // configuration and manager calls below.
      std::lock_guard<std::mutex> lock(kroInfoMutex);
      loginKroInfo = LoginKroInfo();
    }
    // The mode has to be read before it is reset to 0 below, as only a mode of 1 leads to the
    // timer call.
    if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0) == 1) {
      qor_login_control_global_fault_check_timer(2);
    }
    QorSetGlobalInt32Cfg(QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE, 0);
  }
  clearLocalIp();
  LoginManager::getInst().onKroLoginResultChange();
  LOGIC_LOG_INFO << "clear localIp, login state change";
  return 0;
}

int LoginKRO::loginingEnter(void* /*param*/, bool /*changed*/) {
  clearLocalIp();
  LoginManager::getInst().onKroLoginResultChange();
  return 0;
}

int LoginKRO::loginingExit(void* /*param*/, bool /*changed*/) {
  // Runs for rows that stay in this state too, so each event whose row's action succeeds, or that
  // has no action, cancels a pending retry.
  MIRT_StopRelTimer_Safe(retryTimer_);
  retryPending_ = false;
  return 0;
}

int LoginKRO::loginedEnter(void* /*param*/, bool /*changed*/) {
  LoginManager::getInst().onKroLoginResultChange();
  CallConfManager::getInst().startRejoinAbnormityLeavedConf();
  return 0;
}

void LoginKRO::stopRefreshTimers() {
  // A handle of 0 means there is no timer to stop. retryTimer_ is not handled here because
  // loginingExit stops it.
  if (tokenTimer_ != 0) {
    MIRT_StopRelTimer_Safe(tokenTimer_);
  }
  if (userDataTimer_ != 0) {
    MIRT_StopRelTimer_Safe(userDataTimer_);
  }
  if (siteDetectTimer_ != 0) {
    MIRT_StopRelTimer_Safe(siteDetectTimer_);
  }
}

}  // namespace loginlogic
