// Handlers of the engine's answers to the account operations: registration and
// its verification codes, sliders, password reset and change, enterprise
// registration and cancellation, user-information changes, account binding and
// the controller sliders.
//
// The answers the login manager finishes on its worker are copied into the
// posted command after their telemetry event is finished here, on the engine's
// thread, so the event closes before the host can start the next operation. The
// few that only carry a code or a record for the host are relayed at once.
#include <strings.h>

#include <functional>
#include <string>
#include <utility>

#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/event_records.h"

namespace loginlogic {

namespace {

// The one user-configuration item the gateway login keeps; its key matches
// exactly, its value "true" in any letter case.
constexpr const char* kOnlineLinkageKey = "onlineLinkageNotification";

std::string codeText(unsigned int param1) { return std::to_string(param1); }

int32_t signedValue(unsigned int value) { return static_cast<int32_t>(value); }

void post(std::function<void()> command) { MsgMainThreadMgr::getInst()->PushAsyncCmd(std::move(command)); }

// The token of a token answer: the record's text for a success, else empty.
WipedText tokenOf(unsigned int param1, const void* data) {
  return WipedText(param1 == 0 ? recordText(data) : std::string());
}

void applyUserConfigItems(unsigned int count, const void* data) {
  const auto* items = recordAs<tagLOGIN_S_USER_CONFIG_ITEM>(data);
  const int32_t itemCount = signedValue(count);
  for (int32_t i = 0; items != nullptr && i < itemCount; ++i) {
    if (fieldText(items[i].key) == kOnlineLinkageKey) {
      const std::string value = fieldText(items[i].value);
      LoginKRO::getInst().setOnlineLinkageNotification(strcasecmp(value.c_str(), "true") == 0);
    }
  }
}

}  // namespace

void LoginKRO::qorLoginCBRequestVerifyCodeResult(unsigned int param1, unsigned int param2, const void* data) {
  // The address comes with every code: the manager keeps it for the takeover.
  const std::string address = recordText(data);
  LoginUtilsTelemetry::utFinishEventRegRequestVerifyCode("ut_event_index_reg_request_verify_code", codeText(param1), "",
                                                         signedValue(param2));
  post([param1, param2, address]() { LoginManager::getInst().notifyRegRequestVerifyCode(param1, param2, address); });
  LOGIC_LOG_INFO << "LOGIN_E_EVT_REG_REQUEST_VERIFY_CODE_RESULT param2:" << param2;
}

void LoginKRO::qorLoginCBRegRequestSliderResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  ReqSliderResult slider;
  const auto* record = recordAs<tagLOGIN_S_REQUEST_SLIDER_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    slider.shadowImage = pointedText(record->shadowImage);
    slider.cutImage = pointedText(record->cutImage);
    slider.pointY = signedValue(record->pointY);
    slider.expire = signedValue(record->expire);
    slider.token = fieldText(record->token);
    slider.siteDomain = fieldText(record->siteDomain);
    LOGIC_LOG_INFO << "sliderRlt.cutImage.length():" << slider.cutImage.length()
                   << "  sliderRlt.shadowImage.len:" << slider.shadowImage.length();
  }
  LoginUtilsTelemetry::utFinishEventRequestSlider(
      "ut_event_index_request_slider", codeText(param1), "", static_cast<int32_t>(slider.shadowImage.length()),
      static_cast<int32_t>(slider.cutImage.length()), slider.pointY, slider.expire, slider.siteDomain);
  post([param1, slider]() { LoginManager::getInst().notifyRequestSlider(param1, slider); });
}

void LoginKRO::qorLoginCBRegCheckSliderResult(unsigned int param1, unsigned int param2, const void* data) {
  const WipedText token = tokenOf(param1, data);
  LoginUtilsTelemetry::utFinishEventCheckSlider("ut_event_index_check_slider", codeText(param1), "",
                                                signedValue(param2));
  post([param1, param2, token]() { LoginManager::getInst().notifyCheckSlider(param1, param2, token.value); });
}

void LoginKRO::qorLoginCBMemberPreVerifyResult(unsigned int param1, unsigned int param2, const void* data) {
  const WipedText token = tokenOf(param1, data);
  LoginUtilsTelemetry::utFinishEventMemberPreVerify("ut_event_index_member_pre_verify", codeText(param1), "",
                                                    signedValue(param2));
  post([param1, param2, token]() { LoginManager::getInst().notifyMemberPreVerify(param1, param2, token.value); });
}

void LoginKRO::qorLoginCBPwdCheckVerifyCodeResult(unsigned int param1, unsigned int param2, const void* data) {
  const WipedText token = tokenOf(param1, data);
  LoginUtilsTelemetry::utFinishEventPwdCheckVerifyCode("ut_event_index_pwd_check_verify_code", codeText(param1), "",
                                                       signedValue(param2));
  post([param1, param2, token]() { LoginManager::getInst().notifyPwdCheckVerifyCode(param1, param2, token.value); });
}

void LoginKRO::qorLoginCBUserRegisterResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  // Read for every code: a refused registration may still name the request.
  WipedText token;
  std::string requestId;
  if (const auto* record = recordAs<tagLOGIN_S_USER_REGISTER_RESULT>(data)) {
    token.value = fieldText(record->token);
    requestId = fieldText(record->requestId);
  }
  LoginUtilsTelemetry::utFinishEventUserRegister("ut_event_index_user_register", codeText(param1), "", token.value,
                                                 requestId);
  post([param1, token]() { LoginManager::getInst().notifyUserRegister(param1, token.value); });
}

void LoginKRO::qorLoginCBKroRegisterCorpResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  std::string value;
  std::string requestId;
  if (const auto* record = recordAs<tagLOGIN_S_REGISTER_CORP_RESULT>(data)) {
    value = fieldText(record->value);
    requestId = fieldText(record->requestId);
  }
  LoginUtilsTelemetry::utFinishEventRegisterCorp("ut_event_index_register_corp", codeText(param1), "", value,
                                                 requestId);
  post([param1, value]() { LoginManager::getInst().notifyRegisterCorp(param1, value); });
}

void LoginKRO::qorLoginCBPwdSendVerifyCodeResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  PwdReqestVerifyCodeResult sent;
  if (const auto* record = recordAs<tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT>(data)) {
    sent.expire = signedValue(record->expire);
    sent.bindPhone = fieldText(record->bindPhone);
    sent.bindEmail = fieldText(record->bindEmail);
  }
  LoginUtilsTelemetry::utFinishEventPwdSendVerifyCode("ut_event_index_pwd_send_verify_code", codeText(param1), "",
                                                      sent.bindPhone, sent.bindEmail);
  post([param1, sent]() { LoginManager::getInst().notifyPwdSendVerifyCode(param1, sent); });
}

void LoginKRO::qorLoginCBKroResetPassWordResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LoginUtilsTelemetry::utFinishEventResetPwd("ut_event_index_reset_pwd", codeText(param1), "");
  post([param1]() { LoginManager::getInst().notifyResetPassWord(param1); });
}

void LoginKRO::qorLoginCBKroCancleCorpResult(unsigned int param1, unsigned int param2, const void* /*data*/) {
  post([param1, param2]() { LoginManager::getInst().notifyCancleCrop(param1, param2); });
  LOGIC_LOG_INFO << "LOGIN_E_EVT_KRO_CANCLE_CORP_RESULT param2:" << param2;
}

void LoginKRO::qorLoginCBKroChangeUserInfoResult(unsigned int param1, unsigned int param2, const void* data) {
  if (param2 == 0) {
    post([param1]() { LoginManager::getInst().notifyChangeUserInfoResult(param1); });
    return;
  }
  if (param1 == 0) {
    // Written through the store's lock here, before the post, so the worker
    // already sees the new flag when the host hears of the change.
    applyUserConfigItems(param2, data);
    LoginKRO::getInst().getUserConfigInfo().toInfoLog();
  }
  post([param1]() { LoginManager::getInst().notifyChangeUserConfigInfoResult(param1); });
}

void LoginKRO::qorLoginBindAccountByWeChatResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  if (param1 != 0) {
    return;
  }
  // The binding re-runs the propagation, which belongs to the main worker.
  uint32_t bindStatus = 0;
  std::string name;
  if (const auto* record = recordAs<tagLOGIN_S_BIND_WECHAT_RESULT>(data)) {
    bindStatus = record->bindStatus;
    name = fieldText(record->name);
  }
  post([bindStatus, name]() {
    LoginManager::getInst().OnBindAccountByWeChatResult(0, static_cast<int>(bindStatus), name);
  });
}

void LoginKRO::qorLoginCBPasswordChangedResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LoginManager::getInst().notifyChangeRegisterPwdResult(param1);
}

void LoginKRO::qorLoginRequestControllerSliderResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginRequestControllerSliderResult, param1: " << param1;
  RequestControllerSliderRes slider;
  const auto* record = recordAs<tagLOGIN_S_CONTROLLER_SLIDER_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    slider.text1 = fieldText(record->text1);
    slider.text2 = pointedText(record->text2);
    slider.text3 = pointedText(record->text3);
    slider.value1 = signedValue(record->value1);
    slider.value2 = signedValue(record->value2);
    slider.value3 = signedValue(record->value3);
  }
  LoginManager::getInst().OnRequestControllerSliderResult(param1, "", slider);
}

void LoginKRO::qorLoginCheckControllerSliderResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCheckControllerSliderResult, param1: " << param1;
  CheckControllerSliderRes check;
  if (param1 == 0) {
    check.resultText = recordText(data);
  }
  LoginManager::getInst().OnCheckControllerSliderResult(param1, "", check);
}

void LoginKRO::qorLoginUnbindThirdAppResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LOGIC_LOG_INFO << "result: " << param1;
  LoginManager::getInst().OnUnbindThirdAppResult(param1, "");
}

}  // namespace loginlogic
