// Handlers of the engine's guest-join answers and conference-link events.
//
// The two temporary-account answers (temporary user, quick anonymous join) are
// posted to the anonymous join on the main worker; their secrets are in their
// protected form before the command exists, so no posted copy holds one in
// clear. The anonymous-login, slider, conference-information, cascading and
// join-action answers go to the conference bridge on the engine's thread,
// which converts them for the conference module.
#include <cstring>
#include <memory>
#include <string>

#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"
#include "loginlogic_temp_account.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/event_records.h"

namespace loginlogic {

namespace {

void protectCredentials(TempAccountInfo& account) {
  protectSecret(account.accountPwd);
  protectSecret(account.confPwd);
}

// Puts the record's token in place of the user data's: the old one is wiped
// first, and the new one is copied straight from the record, so no other copy
// of either is left behind.
template <std::size_t N>
void replaceToken(std::string& target, const char (&field)[N]) {
  SecureWipe(target);
  target.assign(field, strnlen(field, N));
}

}  // namespace

void LoginKRO::qorLoginCBGetTempUserResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  auto account = std::make_shared<TempAccountInfo>(param1, recordAs<tagLOGIN_S_TEMP_USER_RESULT>(data));
  protectCredentials(*account);
  std::shared_ptr<const TempAccountInfo> posted = std::move(account);
  MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [posted]() { AnonymousJoinConf::getInst().getTempAccountResultProc(*posted); });
}

void LoginKRO::qorLoginCBQuickAnonymousJoinConfResult(unsigned int param1, unsigned int /*param2*/,
                                                      const void* data) {
  LoginUtilsTelemetry::utAddSubEvent("ut_index_join_conf_time_statistics", "GetTempUser");
  LOGIC_LOG_INFO << "quick anonymous join conf, result: " << param1;
  const auto* record = recordAs<tagLOGIN_S_QUICK_JOIN_RESULT>(data);

  auto account = std::make_shared<TempAccountInfo>(param1, record);
  protectCredentials(*account);

  // A null record gives the defaults with 412100000, whatever param1 says.
  std::shared_ptr<LoginResultInfo> result =
      resultFromEngineUserData(static_cast<int32_t>(param1), record == nullptr ? nullptr : &record->userData);
  // Derived for this result only: the engine's record is never written.
  result->confServerType = knownConfServerType(account->confServerType);
  if (record != nullptr) {
    replaceToken(result->kroToken, record->kroToken);
    replaceToken(result->refreshToken, record->refreshToken);
    result->refreshValidPeriod = record->refreshValidPeriod;
  }
  LoginKRO::SaveMrcTimeoutSecs();

  std::shared_ptr<const TempAccountInfo> postedAccount = std::move(account);
  std::shared_ptr<const LoginResultInfo> postedResult = std::move(result);
  MsgMainThreadMgr::getInst()->PushAsyncCmd([postedAccount, postedResult]() {
    AnonymousJoinConf::getInst().doQuickAnonymousJoinConf(*postedAccount, *postedResult);
  });
}

void LoginKRO::qorLoginAnonymousAuthConfResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().OnLoginAnonymousAuthConfResult(param1, data);
}

void LoginKRO::qorLoginAnonymousSendSmsResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  CallConfManager::getInst().OnLoginAnonymousSendSmsResult(param1);
}

void LoginKRO::qorLoginAnonymousCheckSliderResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().OnLoginAnonymousCheckSliderResult(param1, data);
}

void LoginKRO::qorLoginAnonymousGetSliderResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().OnLoginAnonymousGetSliderResult(param1, data);
}

void LoginKRO::qorLoginAnonymousGetConfInfoResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().OnLoginAnonymousGetConfInfoResult(param1, data);
}

void LoginKRO::qorLoginJoinCascadingConfResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().OnLoginJoinCascadingConfResult(param1, data);
}

void LoginKRO::qorLoginJoinConfActionNotify(unsigned int /*param1*/, unsigned int /*param2*/, const void* data) {
  CallConfManager::getInst().JoinConfActionNotify(recordText(data));
}

}  // namespace loginlogic
