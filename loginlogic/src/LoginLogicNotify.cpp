/*
 * Turns login, configuration, account and download callbacks into JSON notifications with a
 * description, a numeric code and a param member, and queues them for the host. Callbacks build
 * param and hand it to one of two senders: NotifyOwn queues on this object, NotifyTarget on the
 * object published in g_pstNotifyTarget, which may be another one or none. Both senders copy param
 * and wipe their copy after queuing, so a callback that puts tokens or keys in param has to wipe
 * its own afterwards.
 */
#include "LoginLogicNotify.h"

#include <string>

#include "loginlogic_account_records.h"
#include "loginlogic_config_records.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/records.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// Shared by all NotifyTarget calls. It starts as null, and until a target is stored those
// notifications are dropped. The atomic covers the pointer only: the object must stay alive while
// a call that loaded it is still using it.
std::atomic<loginLogicNotify*> g_pstNotifyTarget{nullptr};

namespace {

// A text member of a record that should hold JSON; absent when it does not parse.
bool ParseEmbedded(const std::string& text, Json::Value& out) {
  // The parser gets its own copy, which is wiped whether or not parsing succeeds; the caller's
  // text stays as it was. Callers add the member only on true, so text that does not parse leaves
  // its key out of the notification.
  SecureString copy(text.begin(), text.end());
  const bool parsed = commonutil::PublicUtil::SafeParseJson(copy, out);
  SecureWipe(copy);
  return parsed;
}

// A Json::Value must not be built from a null C string, so optional tokens and header texts pass
// through here and a missing one becomes "".
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Shared by the download and the feedback upload notifications, so both give the host the same
// three keys.
Json::Value ProgressParam(uint32_t handle, uint64_t total, uint64_t now) {
  Json::Value param(Json::objectValue);
  param["handle"] = handle;
  param["total"] = static_cast<Json::UInt>(total);
  param["now"] = static_cast<Json::UInt>(now);
  return param;
}

}  // namespace

loginLogicNotify::loginLogicNotify() = default;

loginLogicNotify::~loginLogicNotify() = default;

// Returns the code as it is. Only NotifyOwn passes its codes through here; those given to
// NotifyTarget go out directly.
int loginLogicNotify::adjustNotifyCode(int code) { return code; }

void loginLogicNotify::NotifyOwn(uint32_t code, const char* description, const Json::Value& param) {
  Json::Value notify(Json::objectValue);
  notify["description"] = description;
  // The code makes a round trip through int and is stored unsigned, so large codes stay positive
  // in the JSON: 2399141910 becomes -1895825386 as a 32-bit int and 2399141910 again as UInt.
  notify["notify"] = static_cast<Json::UInt>(adjustNotifyCode(static_cast<int>(code)));
  notify["param"] = param;
  // QueueNotify has to be finished with this value when it returns, because the next step wipes
  // it.
  QueueNotify(notify);
  // The copy of the parameters dies here; the caller wipes its own.
  WipeSecrets(notify);
}

void loginLogicNotify::NotifyTarget(int code, const char* description, const Json::Value& param) {
  // Loaded once into a local, so the null test and the call use the same pointer even if another
  // thread stores a new one in between.
  loginLogicNotify* target = g_pstNotifyTarget.load();
  if (target == nullptr) {
    return;
  }
  Json::Value notify(Json::objectValue);
  notify["description"] = description;
  notify["notify"] = code;
  notify["param"] = param;
  target->QueueNotify(notify);
  WipeSecrets(notify);
}

void loginLogicNotify::onError(int32_t result, std::string message) {
  Json::Value param(Json::objectValue);
  param["error_code"] = result;
  param["message"] = message;
  NotifyOwn(1, "LOGINLOGIC_ON_ERROR", param);
}

void loginLogicNotify::onLoginStatusInfoChange(const LoginStatusInfo& s) {
  Json::Value p(Json::objectValue);
  p["access_status"] = s.accessStatus;
  p["is_middleground_enable"] = s.isMiddleGroundEnable;
  p["is_kro_enable"] = s.isKroEnable;
  p["has_im"] = s.hasIm;
  p["is_im_enable"] = s.isImEnable;
  p["terminal_login_info_array"] = s.imTerminalStatus;
  p["is_call_enable"] = s.isCallEnable;
  p["server_uri"] = s.serverUri;
  p["server_port"] = s.serverPort;
  p["login_token"] = s.kroToken;
  p["corp_id"] = s.corpId;
  p["is_free_user"] = s.isFreeUser;
  p["uuid"] = s.uuid;
  p["conf_uri"] = s.confUri;
  p["druvel_address"] = s.druvelAddress;
  p["push_url"] = s.pushUrl;
  p["sip_number"] = s.sipNumber;
  p["middle_ground_token"] = s.middleGroundToken;
  p["ctd_url"] = s.ctdUrl;
  p["ctd_port"] = s.ctdPort;
  p["loginIntent"] = s.loginIntent;
  p["middle_ground_sso_login_url"] = s.middleGroundSsoLoginUrl;
  p["middle_ground_tenant_admin_portal"] = s.middleGroundTenantAdminPortal;
  p["middle_ground_phone_number"] = s.middleGroundPhoneNumber;
  p["confServerType"] = s.confServerType;
  p["privacyVersion"] = s.privacyVersion;
  p["maa_uri"] = s.maaUri;
  p["corp_type"] = s.corpType;
  p["is_can_create_webinar"] = s.isCanCreateWebinar;
  p["refresh_token"] = s.refreshToken;
  p["first_success_login"] = s.firstSuccessLogin;
  Json::Value menus;
  // The menus arrive as JSON text and are sent as a nested value, not as a quoted string. When the
  // text does not parse, the host sees no "tavrol" key at all.
  if (ParseEmbedded(s.menus, menus)) {
    p["tavrol"] = menus;
  }
  NotifyOwn(2, "LOGINLOGIC_ON_LOGIN_STATUS_CHANGE", p);
  // NotifyOwn wiped only its copy. This object still holds the login, refresh and middle ground
  // tokens, so it needs its own wipe, and only after the send.
  WipeSecrets(p);
}

// There is nothing to report beyond the event, so param goes out as JSON null, not as an empty
// object.
void loginLogicNotify::onKickout() { NotifyOwn(5, "LOGINLOGIC_ON_KICKOUT", Json::Value()); }

void loginLogicNotify::onConfigChange(std::string configJson) {
  // The host receives whatever the parser made of the text, even when it did
  // not parse: that is the notification's documented form.
  Json::Value config;
  SecureString copy(configJson.begin(), configJson.end());
  commonutil::PublicUtil::SafeParseJson(copy, config);
  SecureWipe(copy);
  NotifyOwn(6, "LOGINLOGIC_ON_ACCESS_CONFIG_CHANGE", config);
}

void loginLogicNotify::onAppCfgChange(const std::string& /*appConfigJson*/) {}

void loginLogicNotify::onUserConfigChange(const LoginUserConfig& config) {
  Json::Value p(Json::objectValue);
  p["onlineLinkageNotification"] = config.onlineLinkageNotification;
  p["serverCodec"] = config.serverCodec;
  p["basicCallAbility"] = config.basicCallAbility;
  NotifyOwn(24, "LOGINLOGIC_ON_USER_CONFIG_CHANGE", p);
}

// Key names do not always follow the field names: videoType, for instance, goes out as
// "corp_enable_high_resolution". The host reads the keys, so renaming a field must leave them
// alone.
void loginLogicNotify::onCorpConfigChange(const LoginCorpConfig& c) {
  Json::Value p(Json::objectValue);
  p["has_record_perm"] = c.hasRecordPerm;
  p["enable_pstn"] = c.enablePstn;
  p["enable_ai_conf_record"] = c.enableAiConfRecord;
  p["enable_sms"] = c.isSMSEnable;
  p["corp_enable_high_resolution"] = c.videoType;
  p["pstn_number"] = c.pstnNumber;
  p["enable_waiting_room"] = c.supportWaitingRoom;
  p["enable_vad"] = c.supportVad;
  p["share_programe_type"] = c.shareProgrameType;
  p["barrage_switch"] = c.barrageSwitch;
  p["enableShiMoDocsApplication"] = c.enableShiMoDocsApplication;
  p["isDisplayShiMoDocument"] = c.isDisplayShiMoDocument;
  p["enable_request_annotation"] = c.enableRequestAnnotation;
  p["enable_ar_assist"] = c.enableArAssist;
  p["serverCodec"] = static_cast<Json::UInt>(c.serverCodec);
  Json::Value words;
  if (ParseEmbedded(c.sensitiveWord, words)) {
    p["sensitive_word"] = words;
  }
  NotifyOwn(7, "LOGINLOGIC_ON_CORP_CONFIG_CHANGE", p);
}

void loginLogicNotify::onMaxhubPairCodeChange(std::string projectionCode, std::string temporaryKey,
                                              int32_t validity) {
  // For the temporary key only the length is logged, never the text.
  LOGIC_LOG_INFO << "onMaxhubPairCodeChange result. projectCode = " << projectionCode
                 << ", tmpKey = " << temporaryKey.size() << ", validTime = " << validity;
  Json::Value result(Json::objectValue);
  result["project_code"] = projectionCode;
  result["tmpKey"] = temporaryKey;
  result["valid_time"] = validity;
  Json::Value p(Json::objectValue);
  p["projection_code_result"] = result;
  NotifyOwn(2399141910u, "LOGIN_E_EVT_GET_PROJECTION_CODE_RESULT", p);
  // Assigning result into p made a second copy of the key, so both objects are wiped, and then the
  // by-value argument, which is this function's own copy as well.
  WipeSecrets(result);
  WipeSecrets(p);
  SecureWipe(temporaryKey);
}

void loginLogicNotify::onChangeRegisterPwdResult(uint32_t /*result*/) {}

void loginLogicNotify::onGetUploadInfoResult(uint32_t /*result*/, const tagLoginGetUploadInfoResult* /*info*/) {}

void loginLogicNotify::onRegRequestVerifyCode(uint32_t result, uint32_t expiry) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["expire"] = expiry;
  NotifyTarget(15, "LOGINLOGIC_ON_REG_REQUEST_VERIFY_CODE", p);
}

void loginLogicNotify::onRequestSlider(uint32_t result, const ReqSliderResult& slider) {
  LOGIC_LOG_INFO << "sliderInfo.shadowImage len:" << slider.shadowImage.size();
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["shadow_image"] = slider.shadowImage;
  p["cut_image"] = slider.cutImage;
  p["token"] = slider.token;
  p["point_y"] = slider.pointY;
  p["expire"] = slider.expire;
  NotifyTarget(16, "LOGINLOGIC_ON_REQUEST_SLIDER", p);
  Json::Value shown(Json::objectValue);
  shown["description"] = "LOGINLOGIC_ON_REQUEST_SLIDER";
  shown["notify"] = 16;
  WipeSecrets(p);
  // The token comes out only after the send, because the host needs it. What remains of p becomes
  // the param of the logged message, which therefore has no token key.
  p.removeMember("token");
  shown["param"] = p;
  LOGIC_LOG_INFO << "msg:" << shown.toStyledString();
}

void loginLogicNotify::onCheckSlider(uint32_t result, uint32_t expiry, const char* token) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["expire"] = expiry;
  p["token"] = OrEmpty(token);
  NotifyTarget(17, "LOGINLOGIC_ON_CHECK_SLIDER", p);
  WipeSecrets(p);
}

void loginLogicNotify::onMemberPreVerify(uint32_t result, uint32_t returnCode, const char* token) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["return_code"] = returnCode;
  p["token"] = OrEmpty(token);
  NotifyTarget(18, "LOGINLOGIC_ON_MEMBER_PRE_VERIFY", p);
  WipeSecrets(p);
}

void loginLogicNotify::onRestPassWord(uint32_t result) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  NotifyTarget(23, "LOGINLOGIC_ON_RESET_PASSWORD", p);
}

void loginLogicNotify::onPwdSendVerifyCode(uint32_t result, const PwdReqestVerifyCodeResult& info) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["expire"] = static_cast<Json::UInt>(info.expire);
  p["bindEmail"] = info.bindEmail;
  p["bindPhone"] = info.bindPhone;
  NotifyTarget(21, "LOGINLOGIC_ON_PWD_REQUEST_VERIFY_CODE", p);
}

void loginLogicNotify::onPwdCheckVerifyCode(uint32_t result, uint32_t expiry, const char* token) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["expire"] = expiry;
  p["token"] = OrEmpty(token);
  NotifyTarget(22, "LOGINLOGIC_ON_PWD_CHECK_VERIFY_CODE", p);
  WipeSecrets(p);
}

void loginLogicNotify::onUserRegister(uint32_t result, const char* token) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["token"] = OrEmpty(token);
  NotifyTarget(19, "LOGINLOGIC_ON_USER_REGISTER", p);
  WipeSecrets(p);
}

void loginLogicNotify::onPushUserMessage(uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  p["message_type"] = static_cast<Json::UInt>(type);
  NotifyTarget(20, "LOGINLOGIC_ON_PUSH_USER_MESSAGE", p);
}

void loginLogicNotify::DownloadMiddleGroundProgressNotify(uint32_t handle, uint64_t total, uint64_t now) {
  NotifyTarget(10, kDownloadProgressDescription, DownloadProgressParam(handle, total, now));
}

int loginLogicNotify::DownloadMiddleGroundRspNotify(uint32_t handle, int result, HttpDownloadResponse* response) {
  // The response is turned into JSON before the handle is released, and nothing here reads it
  // afterwards. The release also happens when there is no target, so a dropped notification does
  // not keep the handle. The caller must not use the handle after this returns.
  NotifyTarget(11, kDownloadResultDescription, DownloadRspParam(handle, result, response));
  qor_http_release_handle(handle);
  return 0;
}

Json::Value loginLogicNotify::DownloadProgressParam(uint32_t handle, uint64_t total, uint64_t now) {
  return ProgressParam(handle, total, now);
}

// Builds the result without sending it. "handle" and "ret" are present in every case; "rsp_body"
// appears only with a response, and inside it "rsp_msg" and "header" only when there is a body or
// a header list.
Json::Value loginLogicNotify::DownloadRspParam(uint32_t handle, int result, const HttpDownloadResponse* response) {
  Json::Value p(Json::objectValue);
  p["handle"] = handle;
  p["ret"] = result;
  if (response != nullptr) {
    LOGIC_LOG_INFO << "DownloadMiddleGroundRspNotify result. handle = " << handle << ", enCode = " << result
                   << ", statusCode = " << response->ulStatusCode << ", bodyLen = " << response->bodyLen;
    Json::Value body(Json::objectValue);
    body["rsp_code"] = response->ulStatusCode;
    if (response->stHttpBody != nullptr && response->bodyLen > 0) {
      const size_t limit = static_cast<size_t>(response->bodyLen);
      size_t length = 0;
      // Stops at the first NUL or at bodyLen, whichever comes first, so the body need not be
      // terminated. With bodyLen 10 and the bytes "ok" followed by a NUL, length ends at 2; with
      // no NUL it ends at 10.
      while (length < limit && response->stHttpBody[length] != '\0') {
        ++length;
      }
      body["rsp_msg"] = std::string(response->stHttpBody, length);
    }
    if (response->headerList != nullptr) {
      Json::Value headers(Json::arrayValue);
      // Headers go into an array of name and value pairs in list order, so a name that occurs
      // twice keeps both entries, which an object keyed by name could not do.
      for (const HttpResponseHeaderNode* node = response->headerList; node != nullptr; node = node->next) {
        Json::Value item(Json::objectValue);
        item["name"] = OrEmpty(node->name);
        item["value"] = OrEmpty(node->value);
        headers.append(item);
      }
      body["header"] = headers;
    }
    p["rsp_body"] = body;
  } else {
    LOGIC_LOG_ERR << "DownloadMiddleGroundRspNotify error. handle = " << handle << ", enCode = " << result;
  }
  return p;
}

void loginLogicNotify::FeedBackLogNotify(int result) {
  LOGIC_LOG_INFO << "onUserFeedBack result = " << result;
  Json::Value p(Json::objectValue);
  p["return_code"] = result;
  NotifyTarget(12, "LOGINLOGIC_ON_FEED_BACK_LOG", p);
}

void loginLogicNotify::FeedBackUploadProgressNotify(uint32_t handle, uint64_t total, uint64_t now) {
  NotifyTarget(13, "LOGINLOGIC_ON_USER_FEED_BACK_UPLOAD_PROGRESS", ProgressParam(handle, total, now));
}

void loginLogicNotify::onRegSetServerInfo(uint32_t result) {
  Json::Value p(Json::objectValue);
  p["result_code"] = result;
  NotifyTarget(14, "LOGINLOGIC_ON_REG_SET_SERVER_INFO", p);
}

}  // namespace loginlogic
