// Deliveries that both interface generations know: the ui callback first, then
// the winui callback, each with the operation's own arguments, then the newer
// interface, with "" where it wants a description the operation does not carry.
#include <string>
#include <vector>

#include "loginlogic_account_records.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbackmanager_guard.h"
#include "loginlogic_config_records.h"
#include "loginlogic_query_records.h"

namespace loginlogic {

using callback_delivery::runGuarded;

namespace {

// Calls `call` on the ui and then the winui callback, whichever is registered,
// with one log line before each.
template <class Call>
void toBothGlobals(GlobalCallback* ui, GlobalCallback* winui, const char* operation, Call&& call) {
  // Both pointers were read by the caller before this call, so a host that registers or clears a
  // callback from inside its ui call does not change who else is told here. The two are not
  // compared with each other: one object registered as both ui and winui gets the call twice.
  if (ui != nullptr) {
    LOGIC_LOG_INFO << "output to ui " << operation;
    // May be followed by a second run of the same callable for winui, so a callable passed in must
    // not move out of what it captures. The ones in this file capture by reference and pass
    // lvalues, which leaves the values whole for winui and for the newer interface.
    call(*ui);
  }
  // Reached only if the ui call returned normally. An exception from it leaves this function and
  // the caller's lambda as well, so neither winui nor the newer interface hears of that event.
  if (winui != nullptr) {
    LOGIC_LOG_INFO << "output to winui " << operation;
    call(*winui);
  }
}

}  // namespace

// One guard spans all the targets, so the first host exception ends the whole delivery rather than
// one target's share of it.
void LoginCallbackManager::onAppCfgChange(const std::string& config) {
  runGuarded("onAppCfgChange", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onAppCfgChange",
                  [&](GlobalCallback& target) { target.onAppCfgChange(config); });
    // Loading into a local makes the null test and the call use the same pointer, even if another
    // thread clears the registration in between. This load comes after the ui and winui calls, so
    // a change those calls make to this registration already counts.
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnAppConfigChanged";
      notify->OnAppConfigChanged(config.c_str());
    }
  });
}

// The text is held by value, so the pointer handed to OnConfigInfoChanged stays valid until this
// method returns and no longer. A host that wants the text later has to copy it during the call.
void LoginCallbackManager::onConfigChange(std::string config) {
  runGuarded("onConfigChange", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onConfigChange",
                  [&](GlobalCallback& target) { target.onConfigChange(config); });
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnConfigInfoChanged";
      notify->OnConfigInfoChanged(config.c_str());
    }
  });
}

// A change of configuration goes to the notification interface, whereas answers to requests
// further down go to the result interface. With neither generation registered the event is
// dropped; nothing is queued for a later registration.
void LoginCallbackManager::onCorpConfigChange(const LoginCorpConfig& config) {
  runGuarded("onCorpConfigChange", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onCorpConfigChange",
                  [&](GlobalCallback& target) { target.onCorpConfigChange(config); });
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnCorpConfigInfoChanged";
      notify->OnCorpConfigInfoChanged(config);
    }
  });
}

void LoginCallbackManager::onUserConfigChange(const LoginUserConfig& config) {
  runGuarded("onUserConfigChange", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onUserConfigChange",
                  [&](GlobalCallback& target) { target.onUserConfigChange(config); });
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnUserConfigInfoChanged";
      notify->OnUserConfigInfoChanged(config);
    }
  });
}

void LoginCallbackManager::onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) {
  runGuarded("onPushUserMessage", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onPushUserMessage",
                  [&](GlobalCallback& target) { target.onPushUserMessage(result, type); });
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      // The cast logs the message type as its number; the host still receives the enum value
      // itself.
      LOGIC_LOG_INFO << "output to OnPushUserMessageNotify, result = " << result
                     << ", type = " << static_cast<int>(type);
      notify->OnPushUserMessageNotify(result, type);
    }
  });
}

void LoginCallbackManager::onCancleCorp(uint32_t result, uint32_t value) {
  runGuarded("onCancleCorp", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onCancleCorp",
                  [&](GlobalCallback& target) { target.onCancleCorp(result, value); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnCancleCorpResult, result = " << result;
      // The empty description goes between the two numbers, so the arguments do not line up with
      // those of the older call.
      results->OnCancleCorpResult(result, "", value);
    }
  });
}

void LoginCallbackManager::onCheckSlider(uint32_t result, uint32_t expiry, std::string token) {
  // Declared outside the guarded block, so the token is wiped only after the last target has
  // returned, and also when a host throws. The hosts get pointers into this same string, so wiping
  // any earlier would hand later targets a destroyed token.
  const callback_delivery::WipedOnReturn wipeToken(token);
  runGuarded("onCheckSlider", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onCheckSlider",
                  [&](GlobalCallback& target) { target.onCheckSlider(result, expiry, token.c_str()); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnCheckSliderResult, result = " << result;
      // The newer interface takes the token before the expiry, the older one after it. With result
      // 0, expiry 300 and token "abc", ui and winui get (0, 300, "abc") and this call passes (0,
      // "", "abc", 300).
      results->OnCheckSliderResult(result, "", token.c_str(), expiry);
    }
  });
}

void LoginCallbackManager::onMemberPreVerify(uint32_t result, uint32_t returnCode, std::string token) {
  const callback_delivery::WipedOnReturn wipeToken(token);
  runGuarded("onMemberPreVerify", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onMemberPreVerify",
                  [&](GlobalCallback& target) { target.onMemberPreVerify(result, returnCode, token.c_str()); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnUserRegisterPreVerifyResult, result = " << result;
      // Unlike the slider check, the number stays ahead of the token here: return code first, then
      // the text.
      results->OnUserRegisterPreVerifyResult(result, "", returnCode, token.c_str());
    }
  });
}

void LoginCallbackManager::onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, std::string token) {
  const callback_delivery::WipedOnReturn wipeToken(token);
  runGuarded("onPwdCheckVerifyCode", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onPwdCheckVerifyCode",
                  [&](GlobalCallback& target) { target.onPwdCheckVerifyCode(result, expiry, token.c_str()); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnPwdCheckVerifyCodeResult, result = " << result;
      // Token first and expiry last, as in onCheckSlider and the reverse of the older call above.
      results->OnPwdCheckVerifyCodeResult(result, "", token.c_str(), expiry);
    }
  });
}

void LoginCallbackManager::onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info) {
  runGuarded("onPwdSendVerifyCode", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onPwdSendVerifyCode",
                  [&](GlobalCallback& target) { target.onPwdSendVerifyCode(result, info); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      // The older callbacks get one call whatever the outcome; the newer interface splits it. Zero
      // selects the success method, which takes no code, and any other value selects the failure
      // method, which still receives the record.
      if (result == 0) {
        LOGIC_LOG_INFO << "output to OnPwdSendReqVerifyCodeSuccess";
        results->OnPwdSendReqVerifyCodeSuccess(info);
      } else {
        LOGIC_LOG_INFO << "output to OnPwdSendReqVerifyCodeFailed, result = " << result;
        results->OnPwdSendReqVerifyCodeFailed(result, "", info);
      }
    }
  });
}

void LoginCallbackManager::onRegRequestVerifyCode(uint32_t result, uint32_t expiry) {
  runGuarded("onRegRequestVerifyCode", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onRegRequestVerifyCode",
                  [&](GlobalCallback& target) { target.onRegRequestVerifyCode(result, expiry); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      // With expiry 60, result 0 becomes OnRegisterRequestVerifyCodeSuccess(60), while result 5
      // becomes OnRegisterRequestVerifyCodeFailed(5, "", 60). Exactly one of the two is called.
      if (result == 0) {
        LOGIC_LOG_INFO << "output to OnRegisterRequestVerifyCodeSuccess, expiry = " << expiry;
        results->OnRegisterRequestVerifyCodeSuccess(expiry);
      } else {
        LOGIC_LOG_INFO << "output to OnRegisterRequestVerifyCodeFailed, result = " << result;
        results->OnRegisterRequestVerifyCodeFailed(result, "", expiry);
      }
    }
  });
}

void LoginCallbackManager::onRegisterCorp(uint32_t result, std::string value) {
  runGuarded("onRegisterCorp", [&] {
    // Written out instead of using toBothGlobals because the ui call has a second log line after
    // it. Each pointer is therefore loaded just before its own use, so a winui registration
    // changed during the ui call takes effect in this same delivery.
    if (GlobalCallback* ui = pGlobalCallback_.load()) {
      LOGIC_LOG_INFO << "output to ui onRegisterCorp";
      ui->onRegisterCorp(result, value.c_str());
      // Logged only when the ui callback returns normally; an exception skips this line and the
      // targets below.
      LOGIC_LOG_INFO << "finish onRegisterCorp";
    }
    if (GlobalCallback* winui = pUICallback_.load()) {
      LOGIC_LOG_INFO << "output to winui onRegisterCorp";
      winui->onRegisterCorp(result, value.c_str());
    }
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnRegisterCorpResult, result = " << result;
      results->OnRegisterCorpResult(result, "", value.c_str());
    }
  });
}

void LoginCallbackManager::onRequestSlider(uint32_t result, const ReqSliderResult& slider) {
  // The images are large and say nothing in a log: their lengths suffice.
  LOGIC_LOG_INFO << "onRequestSlider, cutImage.len = " << slider.cutImage.size()
                 << ", shadowImage.len = " << slider.shadowImage.size();
  // The sizes above are logged before any target is looked up, so they appear even when no host is
  // registered.
  runGuarded("onRequestSlider", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onRequestSlider",
                  [&](GlobalCallback& target) { target.onRequestSlider(result, slider); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnRequestSliderResult, result = " << result;
      results->OnRequestSliderResult(result, "", slider);
    }
  });
}

void LoginCallbackManager::onRestPassWord(uint32_t result) {
  runGuarded("onRestPassWord", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onRestPassWord",
                  [&](GlobalCallback& target) { target.onRestPassWord(result); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnResetPasswordResult, result = " << result;
      // A failed reset uses this same method; the host tells the outcomes apart by the code alone.
      results->OnResetPasswordResult(result, "");
    }
  });
}

void LoginCallbackManager::onUserRegister(uint32_t result, std::string token) {
  // Covers the one copy that all three targets read through c_str(), so none of them may keep the
  // pointer after its call.
  const callback_delivery::WipedOnReturn wipeToken(token);
  runGuarded("onUserRegister", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onUserRegister",
                  [&](GlobalCallback& target) { target.onUserRegister(result, token.c_str()); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnUserRegisterResult, result = " << result;
      results->OnUserRegisterResult(result, "", token.c_str());
    }
  });
}

// The list is delivered as it came, even when it is empty or the result is not zero, so hosts must
// check the result as well as the size.
void LoginCallbackManager::onQueryUserInfo(uint32_t result, const std::vector<QueryUserInfoResult>& users) {
  runGuarded("onQueryUserInfo", [&] {
    toBothGlobals(pGlobalCallback_.load(), pUICallback_.load(), "onQueryUserInfo",
                  [&](GlobalCallback& target) { target.onQueryUserInfo(result, users); });
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      // Only the number of users is logged, which keeps their details out of the log.
      LOGIC_LOG_INFO << "output to OnQueryUserInfoResult, result = " << result << ", users = " << users.size();
      results->OnQueryUserInfoResult(result, "", users);
    }
  });
}

}  // namespace loginlogic
