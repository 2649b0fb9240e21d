// The adapters between the facade's callbacks and the plain-record host's:
// each event is converted into plain records or texts and forwarded, on the
// thread the event fired on, to the host object registered at that moment.
// An event while no host object is registered is dropped without a word.
#include <memory>
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_obj_impl.h"
#include "loginlogic_wiped_record.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Each handler calls this once and tests and uses that one result, so a pointer swapped by the
// host's thread between the test and the call cannot turn null in between. The load returns a bare
// pointer and takes no ownership, so the host object must stay alive until the call made through
// it has returned.
GlobalCallbackObj* Host() { return LoginLogicObjImpl::instance().globalCallback(); }

// The result record of a completed login or logout; tokens only for a login.
// The summed copy results: not 0 when a text did not fit (that field stays empty).
int FillResult(const LoginCompletedResult& in, bool withTokens, LoginCompletedResultObj& out) {
  // sizeof gives the full capacity because the field is an array. The copy goes through c_str(),
  // so it ends at the first NUL inside the text. A failed copy does not stop the later ones.
  int failed = strcpy_s(out.uuid, sizeof(out.uuid), in.uuid.c_str());
  out.hasIm = in.hasIm;
  out.isBindPhone = in.isBindPhone;
  // With withTokens false the two token fields are not written at all and keep whatever the record
  // held before the call, so a logout caller must hand in a fresh record.
  if (withTokens) {
    failed += strcpy_s(out.kroToken, sizeof(out.kroToken), in.kroToken.c_str());
    failed += strcpy_s(out.refreshToken, sizeof(out.refreshToken), in.refreshToken.c_str());
  }
  // This is a sum of return codes, not a count of failed fields. If uuid is too long and both
  // tokens fit, the value is simply the code of the uuid copy, so callers can test it against 0
  // but cannot tell which field failed.
  return failed;
}

}  // namespace

// ---- the global adapter ------------------------------------------------------------

void LoginOldGlobalCallback::onError(int32_t result, std::string message) {
  // The message belongs to this call, and the host receives a pointer into it. A host that needs
  // the text after its handler returns must copy it.
  if (GlobalCallbackObj* host = Host()) host->onError(result, message.c_str());
}

// Tests for a host before building the record, so an event that nobody receives costs neither the
// allocation nor the conversion.
void LoginOldGlobalCallback::onLoginStatusInfoChange(const LoginStatusInfo& status) {
  // Read once, ahead of the conversion. If the host is replaced while the record is being filled,
  // this event still goes to the object that was registered when it fired.
  GlobalCallbackObj* host = Host();
  if (host == nullptr) {
    return;
  }
  // 12 KB with tokens: on the heap, wiped when it goes, also if the host throws.
  WipedBlock<LoginStatusInfoObj> record(new LoginStatusInfoObj);
  // Reports nothing back. Texts that do not fit are logged inside and leave empty fields, and the
  // host is called all the same.
  LoginLogicObjImpl::convertStatus(status, *record);
  // The reference is good until the handler returns. The block is wiped and freed at the end of
  // this function, so a host must copy what it wants to keep.
  host->onLoginStatusInfoChange(*record);
}

void LoginOldGlobalCallback::onKickout() {
  if (GlobalCallbackObj* host = Host()) host->onKickout();
}

void LoginOldGlobalCallback::onConfigChange(std::string configJson) {
  if (GlobalCallbackObj* host = Host()) host->onConfigChange(configJson.c_str());
}

void LoginOldGlobalCallback::onAppCfgChange(const std::string& appConfigJson) {
  // The host is given a separate string that lives until the end of this statement, so a reference
  // kept by the handler would dangle afterwards.
  if (GlobalCallbackObj* host = Host()) host->onAppCfgChange(std::string(appConfigJson));
}

void LoginOldGlobalCallback::onCorpConfigChange(const LoginCorpConfig& config) {
  GlobalCallbackObj* host = Host();
  if (host == nullptr) {
    return;
  }
  // A plain local record, unlike the status record. It lasts for the host call and is neither
  // allocated on the heap nor wiped.
  LoginCorpConfigObj record;
  LoginLogicObjImpl::convertCorpConfig(config, record);
  host->onCorpConfigChange(record);
}

void LoginOldGlobalCallback::onMaxhubPairCodeChange(std::string projectionCode, std::string temporaryKey,
                                                    int32_t validity) {
  if (GlobalCallbackObj* host = Host()) {
    // Both pointers reach into this call's own parameters and end with it. The validity number is
    // passed on without a check or a change of unit.
    host->onMaxhubPairCodeChange(projectionCode.c_str(), temporaryKey.c_str(), validity);
  }
}

void LoginOldGlobalCallback::onChangeRegisterPwdResult(uint32_t result) {
  if (GlobalCallbackObj* host = Host()) host->onChangeRegisterPwdResult(result);
}

void LoginOldGlobalCallback::onGetUploadInfoResult(uint32_t result, const tagLoginGetUploadInfoResult* info) {
  // Both interfaces use the same result type, so no record is built. The pointer is forwarded as
  // it came, null included, and the host has to test it before reading.
  if (GlobalCallbackObj* host = Host()) host->onGetUploadInfoResult(result, info);
}

void LoginOldGlobalCallback::onRegRequestVerifyCode(uint32_t result, uint32_t expiry) {
  if (GlobalCallbackObj* host = Host()) host->onRegRequestVerifyCode(result, expiry);
}

void LoginOldGlobalCallback::onRequestSlider(uint32_t result, const ReqSliderResult& slider) {
  // The slider result has the same type on both sides and goes on by reference, without a
  // conversion or a copy.
  if (GlobalCallbackObj* host = Host()) host->onRequestSlider(result, slider);
}

void LoginOldGlobalCallback::onCheckSlider(uint32_t result, uint32_t expiry, const char* token) {
  // The token is forwarded as the facade gave it, null included. The same holds for the tokens in
  // onMemberPreVerify, onPwdCheckVerifyCode and onUserRegister.
  if (GlobalCallbackObj* host = Host()) host->onCheckSlider(result, expiry, token);
}

void LoginOldGlobalCallback::onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token) {
  if (GlobalCallbackObj* host = Host()) host->onMemberPreVerify(result, returnCode, token);
}

void LoginOldGlobalCallback::onRestPassWord(uint32_t result) {
  if (GlobalCallbackObj* host = Host()) host->onRestPassWord(result);
}

void LoginOldGlobalCallback::onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info) {
  if (GlobalCallbackObj* host = Host()) host->onPwdSendVerifyCode(result, info);
}

void LoginOldGlobalCallback::onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token) {
  if (GlobalCallbackObj* host = Host()) host->onPwdCheckVerifyCode(result, expiry, token);
}

void LoginOldGlobalCallback::onUserRegister(uint32_t result, const char* token) {
  if (GlobalCallbackObj* host = Host()) host->onUserRegister(result, token);
}

void LoginOldGlobalCallback::onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) {
  if (GlobalCallbackObj* host = Host()) host->onPushUserMessage(result, type);
}

// ---- the completion adapters ---------------------------------------------------------

void LoginOldCompletedCallback::onSuccess(const LoginCompletedResult& result) {
  // The callback is looked up now, not when the login was started. If the registered pointer
  // changed from X to Y in the meantime, Y receives this result.
  if (CompletedCallbackObj* host = LoginLogicObjImpl::instance().loginCallback()) {
    // The record carries tokens: wiped before its stack slot is reused.
    WipedRecord<LoginCompletedResultObj> out;
    // A text that did not fit is logged but does not turn the success into a failure. The host
    // still gets onSuccess and has to treat an empty token field as missing.
    if (FillResult(result, true, out.record) != 0) {
      LOGIC_LOG_ERR << "secure func return err:";
    }
    host->onSuccess(out.record);
  }
  // Outside the if, so the adapter is also freed when no host is registered. It must therefore
  // have been made with new, must receive one completion and no second one, and nothing may touch
  // its members after this line.
  delete this;
}

void LoginOldCompletedCallback::onFailure(int32_t result, std::string message) {
  if (CompletedCallbackObj* host = LoginLogicObjImpl::instance().loginCallback()) {
    // The message is a parameter of this function and not a member of the adapter, and the delete
    // comes after the host call, so the pointer holds for the whole handler.
    host->onFailure(result, message.c_str());
  }
  delete this;
}

void LogoutOldCompletedCallback::onSuccess(const LoginCompletedResult& result) {
  if (CompletedCallbackObj* host = LoginLogicObjImpl::instance().logoutCallback()) {
    // The record carries tokens: wiped before its stack slot is reused.
    WipedRecord<LoginCompletedResultObj> out;
    // Passing false leaves uuid, hasIm and isBindPhone as the fields that get filled. The sum can
    // then come from the uuid copy alone.
    const int failed = FillResult(result, false, out.record);
    if (failed != 0) {
      LOGIC_LOG_INFO << "secure func return err: " << failed;
    }
    host->onSuccess(out.record);
  }
  // Same ownership rule as in the login adapter: success and failure each end the object's life,
  // so whoever started the logout must not keep or delete the pointer.
  delete this;
}

void LogoutOldCompletedCallback::onFailure(int32_t result, std::string message) {
  if (CompletedCallbackObj* host = LoginLogicObjImpl::instance().logoutCallback()) {
    host->onFailure(result, message.c_str());
  }
  delete this;
}

// ---- the host interface's empty defaults ------------------------------------------

void GlobalCallbackObj::onError(int32_t, const char*) {}
// These bodies let a host class override just the events it cares about. The adapters test for a
// registered host but not for a handled event, so an event the host does not override ends here.
void GlobalCallbackObj::onLoginStatusInfoChange(const LoginStatusInfoObj&) {}
void GlobalCallbackObj::onKickout() {}
void GlobalCallbackObj::onConfigChange(const char*) {}
void GlobalCallbackObj::onAppCfgChange(const std::string&) {}
void GlobalCallbackObj::onCorpConfigChange(const LoginCorpConfigObj&) {}
void GlobalCallbackObj::onMaxhubPairCodeChange(const char*, const char*, int32_t) {}
void GlobalCallbackObj::onChangeRegisterPwdResult(uint32_t) {}
void GlobalCallbackObj::onGetUploadInfoResult(uint32_t, const tagLoginGetUploadInfoResult*) {}
void GlobalCallbackObj::onRegRequestVerifyCode(uint32_t, uint32_t) {}
void GlobalCallbackObj::onRequestSlider(uint32_t, const ReqSliderResult&) {}
void GlobalCallbackObj::onCheckSlider(uint32_t, uint32_t, const char*) {}
void GlobalCallbackObj::onMemberPreVerify(uint32_t, uint32_t, const char*) {}
void GlobalCallbackObj::onUserRegister(uint32_t, const char*) {}
void GlobalCallbackObj::onPushUserMessage(uint32_t, LOGINLOGIC_E_PUSH_USER_MESSAGE) {}
void GlobalCallbackObj::onPwdSendVerifyCode(uint32_t, const PwdReqestVerifyCodeResult&) {}
void GlobalCallbackObj::onPwdCheckVerifyCode(uint32_t, uint32_t, const char*) {}
void GlobalCallbackObj::onRestPassWord(uint32_t) {}

}  // namespace loginlogic
