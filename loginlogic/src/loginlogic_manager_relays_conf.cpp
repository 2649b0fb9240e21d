// Relays of the conference module's notices (posted to the main worker by the
// conference bridge), of the account binding, the site switch and the network
// dial test. These carry the manager's own side effects: a kick-out logs the
// user out, a status push changes the stored user status, a corporate event
// changes the stored corporate type or invitation setting, and a successful
// binding runs the propagation again.
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_commonlib/log_stream.h"

namespace loginlogic {

namespace {

// Message types of a conference push, as the registration service converts them.
constexpr LOGINLOGIC_E_PUSH_USER_MESSAGE kPushKickout = LOGINLOGIC_E_PUSH_USER_MESSAGE_3;
constexpr LOGINLOGIC_E_PUSH_USER_MESSAGE kPushZuvNotice = LOGINLOGIC_E_PUSH_USER_MESSAGE_CONF_NOTICE;
constexpr LOGINLOGIC_E_PUSH_USER_MESSAGE kPushJoinCorpAuditing = LOGINLOGIC_E_PUSH_USER_MESSAGE_5;
constexpr LOGINLOGIC_E_PUSH_USER_MESSAGE kPushUserStatus0 = LOGINLOGIC_E_PUSH_USER_MESSAGE_9;
constexpr LOGINLOGIC_E_PUSH_USER_MESSAGE kPushUserStatus1 = LOGINLOGIC_E_PUSH_USER_MESSAGE_10;

constexpr uint32_t kHighestKnownCorpType = 6;
constexpr uint32_t kUnknownCorpTypeStored = 5;

// The name of a failed binding may be the server's message, which can carry
// the bind token: it is logged as user names are.
constexpr int kRuleUserName = 2;

}  // namespace

void LoginManager::notifyPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type,
                                         tagConfNoticeNotifyInfo* notice) {
  LOGIC_LOG_INFO << "output to ui notifyPushUserMessage, result = " << result
                 << ", msgType = " << static_cast<int32_t>(type);
  switch (type) {
    case kPushKickout:
      LOGIC_LOG_INFO << "input from server. wss kickout";
      LoginUtilsTelemetry::utAddUserTrack("1", "ut_event_sdk_onkickout", "wss kickout", "", "");
      doLogout(0);
      // The result is the kick-out reason: 0 another login, 1 a changed password.
      m_callbackManager.onKickout(static_cast<int32_t>(result));
      return;
    case kPushZuvNotice:
      LOGIC_LOG_INFO << "recv zuv message";
      m_callbackManager.onPushUserZuvMessage(result, notice);
      return;
    case kPushJoinCorpAuditing:
      LOGIC_LOG_INFO << "input from server. join corp auditing";
      m_callbackManager.onJoinCorpAuditing();
      return;
    case kPushUserStatus0:
    case kPushUserStatus1: {
      // Stored in both places before the host hears, so that a status query
      // made from inside its callback already sees the new value.
      const uint32_t status = type == kPushUserStatus0 ? 0 : 1;
      LoginKRO::getInst().setLoginResultUserStatus(static_cast<int>(status));
      m_callbackManager.setLoginResultUserStatus(status);
      m_callbackManager.onPushUserMessage(result, type);
      return;
    }
    default:
      m_callbackManager.onPushUserMessage(result, type);
      return;
  }
}

void LoginManager::notifyConfCorpEventUpdateCorpType(uint32_t corpType) {
  LOGIC_LOG_INFO << "update corpType: " << corpType;
  uint32_t stored = corpType;
  if (corpType > kHighestKnownCorpType) {
    LOGIC_LOG_ERR << "no match corp type";
    stored = kUnknownCorpTypeStored;
  }
  m_callbackManager.updateCorpType(stored);
  // The host hears the type as the server sent it.
  m_callbackManager.OnCorpTypeInfoChanged(corpType);
}

void LoginManager::notifyConfCorpEventShareVmrChange(uint32_t value) {
  getInst().m_callbackManager.OnShareVmrChanged(value != 0);
}

void LoginManager::notifyCorpInvitationSettingChange(uint32_t enabled, int32_t rule) {
  LOGIC_LOG_INFO << "input from server. corp invitation setting change";
  const bool invitationEnabled = LoginKRO::getInst().setCorpInvitationSetting(enabled != 0, rule);
  getInst().m_callbackManager.onInvitationSettingChange(invitationEnabled);
}

void LoginManager::OnRequestMediaSeparateLogNotify(uint32_t result, const char* message) {
  LOGIC_LOG_INFO << "OnRequestMediaSeparateLogNotify, result = " << result;
  m_callbackManager.OnRequestMediaSeparateLogNotify(result, message);
}

void LoginManager::OnBindAccountByWeChatResult(int code, int bindStatus, const std::string& name) {
  LOGIC_LOG_INFO << "OnBindAccountByWeChatResult result : " << code << " bindStatus: " << bindStatus
                 << " name: " << LogStream::FilterWord(name, kRuleUserName);
  m_callbackManager.OnBindAccountByWeChatResult(static_cast<uint32_t>(code), static_cast<uint32_t>(bindStatus),
                                                name.c_str());
  if (code != 0) {
    return;
  }
  // The account is bound and the login goes on. The propagation steps belong to
  // the main worker, and the engine's thread calls this relay too: they always
  // run there as one command, after the host has heard of the binding.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([]() {
    LoginManager& manager = LoginManager::getInst();
    manager.notifyFireWallDetectInfoChange();
    manager.notifyVantrelInfoChange();
    manager.notifyConfImInfoChange();
    LOGIC_LOG_INFO << "[callconf] do login";
    manager.notifyCallConfInfoChange(true, false, false);
    manager.notifyConfigChange();
    manager.notifyUIInfoChange();
  });
}

void LoginManager::OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress) {
  LOGIC_LOG_INFO << "OnNetDialTestProgressNotify, result = " << result;
  m_callbackManager.OnNetDialTestProgressNotify(result, progress);
}

void LoginManager::OnSiteSwitchNotify(const std::string& site) {
  LOGIC_LOG_INFO << "OnSiteSwitchNotify, site = " << site;
  m_callbackManager.OnSiteSwitchNotify(site.c_str());
}

}  // namespace loginlogic
