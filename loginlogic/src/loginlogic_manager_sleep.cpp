// Sleep and wake of the device. A wake counts only 30000 ms after the host
// reported it (a sleep reported meanwhile cancels it), and a wake after a long
// sleep, or with a conference link down, renews the login as a return to the
// foreground does.
#include <atomic>
#include <cstdint>

#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_os_adapter/mirt.h"

namespace loginlogic {

namespace {

constexpr uint32_t kWakeDelayMs = 30000;
// A sleep longer than this may have let the server drop the login.
constexpr uint64_t kLongSleepMs = 120000;
constexpr char kSleepDelayTimerName[] = "loginlogic::LoginManager::setDeviceSleepState";

// When the host last reported a sleep (wall-clock ms), 0 when none is pending.
// Hosts may report from several threads, so it is atomic.
std::atomic<uint64_t> g_lastSleepTime{0};

bool linkIsUp(int state) { return state == 5 || state == 6; }

}  // namespace

void LoginLogic::SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE state) {
  LoginManager& manager = LoginManager::getInst();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, state]() {
    manager.setDeviceSleepState(state, true);
    return 0;
  });

  const uint64_t now = MIRT_GetSystemTime();
  const int confCtrlStatus = qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_CTRL);
  const int kroMngStatus = qor_confctrl_get_link_status(QOR_CONFCTRL_LINK_CONF_MNG);
  LOGIC_LOG_INFO << "currTime: " << now << ", s_lastSleepTime: " << g_lastSleepTime.load()
                 << ", confCtrlStatus: " << confCtrlStatus << ", kroMngStatus: " << kroMngStatus
                 << ", state: " << state;
  if (state != LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE) {
    g_lastSleepTime.store(now);
    return;
  }
  const uint64_t lastSleep = g_lastSleepTime.exchange(0);
  const bool shortOrNoSleep = lastSleep == 0 || now <= lastSleep || now - lastSleep <= kLongSleepMs;
  if (!(linkIsUp(confCtrlStatus) && linkIsUp(kroMngStatus) && shortOrNoSleep)) {
    enterForeground(false);
  }
}

void LoginManager::setDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE state, bool bDelay) {
  const int current = m_deviceSleepState.load();
  const bool wake = state == LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE;
  if (wake && (current == LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE || (bDelay && m_sleepDelayTimer != 0))) {
    LOGIC_LOG_INFO << "input state:" << state << ", curr state:" << current;
    return;
  }
  LOGIC_LOG_INFO << "deviceSleepState:" << current << ", bDelay:" << bDelay;

  if (bDelay && wake) {
    const uint32_t timer = MIRT_CreateRelTimerM(&LoginManager::UpdateDeviceSleepState, MIRT_TIMER_ONCE,
                                                kSleepDelayTimerName);
    if (timer == 0) {
      LOGIC_LOG_ERR << "create timer error.";
      return;
    }
    // A timer that never fires would leave every later wake ignored: it is
    // only kept once it runs.
    const int started =
        MIRT_StartRelTimer(timer, kWakeDelayMs, static_cast<uint32_t>(LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE));
    if (started != 0) {
      LOGIC_LOG_ERR << "start timer error. ret = " << started;
      MIRT_FreeRelTimer(timer);
      return;
    }
    m_sleepDelayTimer = timer;
    return;
  }
  if (m_sleepDelayTimer != 0) {
    MIRT_StopRelTimer_Safe(m_sleepDelayTimer);
    MIRT_FreeRelTimer(m_sleepDelayTimer);
    m_sleepDelayTimer = 0;
  }
  LOGIC_LOG_INFO << "set device sleep state success.";
  m_deviceSleepState.store(state);
}

void LoginManager::UpdateDeviceSleepState(uint32_t state) {
  LOGIC_LOG_INFO << "in. state:" << state;
  LoginManager& manager = LoginManager::getInst();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, state]() {
    manager.setDeviceSleepState(static_cast<LOGINLOGIC_E_DEVICE_SLEEP_STATE>(state), false);
    return 0;
  });
}

}  // namespace loginlogic
