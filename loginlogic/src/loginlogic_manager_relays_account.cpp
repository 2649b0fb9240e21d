// Relays of the account-service results: the event router posts them to the
// main worker, and the registration service calls them on the host's thread
// with 412200002 when a request lacks its input. Each logs one line and hands
// the result over; tokens appear in the log only through the token rule, the
// bound e-mail address and phone number through the rule for personal texts,
// slider images only as their lengths. The relay's copies of tokens are wiped
// once handed over.
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_commonlib/log_stream.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

// Account results pass through here on their way to the callback manager, and a failed result
// takes the same path as a successful one. Texts and records arrive by value, so a relay owns what
// it moves or wipes and the caller's originals stay untouched. The log line comes before the
// hand-over, because a moved text may be empty afterwards; where a token is wiped, that is the
// last step. Only notifyRegRequestVerifyCode goes on to call a setter of the manager.
constexpr int kRulePersonal = 0;
constexpr int kRuleToken = 8;

// One helper gives the token relays the same masking. It returns a new text and leaves its
// argument unchanged, so the full token is still there for the hand-over.
std::string token(const std::string& text) { return LogStream::FilterWord(text, kRuleToken); }

}  // namespace

// Only the result and the message are logged; the contents of info go to the host without a trace
// in the log.
void LoginManager::notifyActiveByCode(uint32_t result, std::string message, ActiveByCodeRspInfo info) {
  LOGIC_LOG_INFO << "output to ui notifyActiveByCode, result = " << result << ", message = " << message;
  m_callbackManager.OnActiveByCode(result, std::move(message), info);
}

void LoginManager::notifyCancleCrop(uint32_t result, uint32_t value) {
  LOGIC_LOG_INFO << "output to ui notifyCancleCrop, result = " << result << ", value = " << value;
  m_callbackManager.onCancleCorp(result, value);
}

void LoginManager::notifyChangeUserConfigInfoResult(uint32_t result) {
  LOGIC_LOG_INFO << "output to ui notifyChangeUserConfigInfoResult, result = " << result;
  m_callbackManager.onChangeUserConfigInfo(result);
}

void LoginManager::notifyChangeUserInfoResult(uint32_t result) {
  LOGIC_LOG_INFO << "output to ui notifyChangeUserInfoResult, result = " << result;
  m_callbackManager.onChangeUserInfo(result);
}

// The order is fixed: mask for the log, hand over, wipe. Logging after the move could show an
// empty token, and wiping before the call would give the host a blank one.
void LoginManager::notifyCheckSlider(uint32_t result, uint32_t expiry, std::string sliderToken) {
  LOGIC_LOG_INFO << "output to ui notifyCheckSlider, result = " << result << ", expire = " << expiry
                 << ", token = " << token(sliderToken);
  m_callbackManager.onCheckSlider(result, expiry, std::move(sliderToken));
  // A moved-from string is still a valid object, so it may be passed on here; the wipe works on
  // what the parameter holds after the call.
  SecureWipe(sliderToken);
}

// Two codes travel side by side, and neither is tested or merged here. Both are uint32_t, so the
// compiler would not notice if they were swapped.
void LoginManager::notifyMemberPreVerify(uint32_t result, uint32_t returnCode, std::string verifyToken) {
  LOGIC_LOG_INFO << "output to ui notifyMemberPreVerify, result = " << result << ", retCode = " << returnCode
                 << ", token = " << token(verifyToken);
  m_callbackManager.onMemberPreVerify(result, returnCode, std::move(verifyToken));
  SecureWipe(verifyToken);
}

void LoginManager::notifyPwdCheckVerifyCode(uint32_t result, uint32_t expiry, std::string resetToken) {
  // The token authorises the password reset: not even its masked form is logged.
  LOGIC_LOG_INFO << "output to ui notifyPwdCheckVerifyCode, result = " << result << ", expire = " << expiry;
  m_callbackManager.onPwdCheckVerifyCode(result, expiry, std::move(resetToken));
  // This must stay behind the callback, which needs the full token for the reset that follows.
  SecureWipe(resetToken);
}

// The masking affects the log line alone: info itself is not changed by it, so the host gets the
// bound address and number as they came.
void LoginManager::notifyPwdSendVerifyCode(uint32_t result, PwdReqestVerifyCodeResult info) {
  LOGIC_LOG_INFO << "output to ui notifyPwdSendVerifyCode, result = " << result << ", expire = " << info.expire
                 << ", bindEmail = " << LogStream::FilterWord(info.bindEmail, kRulePersonal)
                 << ", bindPhone = " << LogStream::FilterWord(info.bindPhone, kRulePersonal);
  m_callbackManager.onPwdSendVerifyCode(result, info);
}

void LoginManager::notifyQueryQrCode(uint32_t result, std::string message, QueryQrCodeRspInfo info) {
  LOGIC_LOG_INFO << "output to ui notifyQueryQrCode, result = " << result << ", message = " << message;
  m_callbackManager.OnQueryQrCode(result, std::move(message), info);
}

void LoginManager::notifyQueryQrCodeDetail(uint32_t result, std::string message, QueryQrCodeDetailRspInfo info) {
  LOGIC_LOG_INFO << "output to ui notifyQueryQrCodeDetail, result = " << result << ", message = " << message;
  m_callbackManager.OnQueryQrCodeDetail(result, std::move(message), info);
}

// The count stands in for the entries, which keeps user data out of the log. An empty list is
// logged as users = 0 and is still handed over.
void LoginManager::notifyQueryUserInfo(uint32_t result, std::vector<QueryUserInfoResult> users) {
  LOGIC_LOG_INFO << "output to ui notifyQueryUserInfo, result = " << result << ", users = " << users.size();
  m_callbackManager.onQueryUserInfo(result, users);
}

// The host gets the result and the expiry but not the address, which is logged and stored. The
// result is not tested before storing, so a failed request also replaces the address kept earlier.
void LoginManager::notifyRegRequestVerifyCode(uint32_t result, uint32_t expiry, std::string localTakeoverAddr) {
  LOGIC_LOG_INFO << "output to ui notifyRegRequestVerifyCode, result = " << result << ", expire = " << expiry
                 << ", localTakeoverAddr = " << localTakeoverAddr;
  m_callbackManager.onRegRequestVerifyCode(result, expiry);
  // Kept after the host heard of the code: the address belongs to this answer.
  setLocalTakeoverAddr(localTakeoverAddr);
}

void LoginManager::notifyRegisterCorp(uint32_t result, std::string value) {
  LOGIC_LOG_INFO << "output to ui notifyRegisterCorp, result = " << result << ", value = " << value;
  m_callbackManager.onRegisterCorp(result, std::move(value));
  // Once this line appears, the callback has returned. A log that ends with the first line of this
  // relay points to a call still busy in the host.
  LOGIC_LOG_INFO << "finish notifyRegisterCorp";
}

void LoginManager::notifyReportSipRegisterStatus(uint32_t result, std::string message) {
  LOGIC_LOG_INFO << "output to ui notifyReportSipRegisterStatus, result = " << result << ", message = " << message;
  m_callbackManager.OnReportSipRegisterStatus(result, std::move(message));
}

// The lengths are enough to tell a missing picture from a delivered one: cutImage length = 0 means
// that no image data came.
void LoginManager::notifyRequestSlider(uint32_t result, ReqSliderResult slider) {
  LOGIC_LOG_INFO << "output to ui notifyRequestSlider, result = " << result << ", siteDomain = " << slider.siteDomain
                 << ", cutImage length = " << slider.cutImage.size()
                 << ", shadowImage length = " << slider.shadowImage.size() << ", expire = " << slider.expire
                 << ", pointY = " << slider.pointY << ", token = " << token(slider.token);
  m_callbackManager.onRequestSlider(result, slider);
  // The record is passed without a move, so its token is still in this copy and has to be cleared
  // here.
  SecureWipe(slider.token);
}

void LoginManager::notifyResetPassWord(uint32_t result) {
  LOGIC_LOG_INFO << "output to ui notifyResetPassWord, result = " << result;
  m_callbackManager.onRestPassWord(result);
}

// The token follows the same steps as in notifyCheckSlider, and the move again has to come after
// the log line.
void LoginManager::notifyUserRegister(uint32_t result, std::string registerToken) {
  LOGIC_LOG_INFO << "output to ui notifyUserRegister, result = " << result << ", token = " << token(registerToken);
  m_callbackManager.onUserRegister(result, std::move(registerToken));
  SecureWipe(registerToken);
}

}  // namespace loginlogic
