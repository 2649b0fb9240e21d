// Telemetry events: the bodies and records of each event, handed to qor_track.
#include "loginlogic_utils_telemetry.h"

#include <json/writer.h>

#include <atomic>
#include <mutex>
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_utils_telemetry_body.h"
#include "qor_commonlib/log_stream.h"
#include "qor_track/qor_track.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

// The record type that utAddEventCommonFeedback hands to addEvent as its last argument. The other
// addEvent calls below leave that argument out and get its default.
constexpr const char* kTypeFeedback = "2";
// FilterWord rule for the machine's own address in the network-changed event. The proxy address
// beside it goes through rule 7, so the two numbers must not be swapped or merged.
constexpr int kFilterRuleLocalAddress = 3;
constexpr int kFilterRuleProxyAddress = 7;

using namespace ut_body;

// Both firewall events, the timed one and the one-shot one, take their body from here, so a member
// added or moved changes both alike.
UtBody firewallBody(const UtDetectFirewallValues& values) {
  UtBody body;
  // The conversions hand each number over as text: a pvxPort of 5060 goes in as the text "5060".
  // The other events pass their integers to add() unconverted, so dropping std::to_string here
  // would change the form in which these members are handed over.
  body.add("sipFireWallType", std::to_string(values.sipFireWallType))
      .add("mediaFireWallType", std::to_string(values.mediaFireWallType))
      .add("dataFireWallType", std::to_string(values.dataFireWallType))
      .add("detectReason", std::to_string(values.detectReason))
      .add("isProxy", std::to_string(values.isProxy))
      .add("isConfigQel", std::to_string(values.isConfigQel))
      .add("pvxPort", std::to_string(values.pvxPort));
  return body;
}

// Written by the facade when a request leaves, read when its result arrives on
// the login engine's thread.
std::atomic<int32_t> g_requestPairType{0};
// A string cannot be assigned on one thread while another copies it, so each access to the name
// takes this lock. The pair type above is a single integer, for which an atomic is enough.
std::mutex g_unbindThirdAppNameMutex;
// Never destroyed: the engine's thread may read it while the process exits.
std::string& g_unbindThirdAppName = *new std::string;

}  // namespace

// --- Generic ---------------------------------------------------------------------------

int LoginUtilsTelemetry::utStartEvent(const std::string& indexName) { return Track_StartEvent(indexName.c_str()); }

int LoginUtilsTelemetry::utAddSubEvent(const std::string& indexName, const std::string& step) {
  // The braces zero the record, so a field that is not set below does not reach the library with
  // an indeterminate value.
  TrackSubEventRecord record{};
  // Only a pointer into the caller's string is taken here. The string outlives the call below,
  // which is as long as this function can vouch for it.
  record.step = step.c_str();
  return Track_AddSubEvent(indexName.c_str(), &record);
}

// Passes the five texts on exactly as given: no event name prefix is added, no word filter runs
// and no JSON is built. The caller does all of that beforehand and keeps the texts alive until the
// call returns.
int LoginUtilsTelemetry::utAddUserTrack(const char* type, const char* eventName, const char* code,
                                        const char* detail, const char* body) {
  TrackEventRecord record{};
  record.type = type;
  record.eventName = eventName;
  record.code = code;
  record.detail = detail;
  record.body = body;
  return Track_AddUserTrack(&record);
}

// --- Timed events ----------------------------------------------------------------------

int LoginUtilsTelemetry::utFinishEventLogout(const std::string& indexName, int32_t isSuccess,
                                             const std::string& reason) {
  UtBody body;
  body.add("isSuccess", isSuccess).add("reason", reason);
  // The logout signature has no code or detail, so empty strings fill both places. They are empty
  // texts, not the null that the password reset uses for its missing body.
  return finishEvent(indexName, "logout", std::string(), std::string(), body);
}

int LoginUtilsTelemetry::utFinishEventLoginSip(const std::string& indexName, const std::string& code,
                                               const std::string& detail, int32_t isSuccess, int32_t isQel,
                                               const std::string& userAgent, const std::string& proxyAddress,
                                               int32_t proxyPort) {
  // Members come out in the order of the add() calls, here and in the other events, so reordering
  // a chain changes the written JSON. The proxy address is filtered on its way in.
  UtBody body;
  body.add("isSuccess", isSuccess)
      .add("isQel", isQel)
      .add("userAgent", userAgent)
      .add("proxyAddress", filterCommon(proxyAddress))
      .add("proxyPort", proxyPort);
  return finishEvent(indexName, "login_sip", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventLoginVantrel(const std::string& indexName, const std::string& code,
                                                   const std::string& detail, const UtLoginVantrelValues& values) {
  // The flags are int32_t fields, not bool, and go in through the integer form of add(). The
  // addBool() used by some one-shot events is a separate form, so changing a field's type means
  // checking which form its call picks.
  UtBody body;
  body.add("isSuccess", values.isSuccess)
      .add("isMobile", values.isMobile)
      .add("isSupportNuvletSSO", values.isSupportNuvletSSO)
      .add("maaAddr", values.maaAddr)
      .add("isVerify", values.isVerify)
      .add("clientVersion", values.clientVersion)
      .add("isProxy", values.isProxy)
      .add("proxyAddress", filterCommon(values.proxyAddress))
      .add("proxyPort", values.proxyPort);
  return finishEvent(indexName, "login_vantrel", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventLoginMiddleGround(const std::string& indexName, const std::string& code,
                                                        const std::string& detail,
                                                        const UtLoginMiddleGroundValues& values) {
  UtBody body;
  body.add("isSuccess", values.isSuccess)
      .add("authType", values.authType)
      .add("authMode", values.authMode)
      .add("tenantId", values.tenantId)
      .add("middleGroundAddress", values.middleGroundAddress)
      .add("middleGroundPort", values.middleGroundPort)
      .add("middleGroundUserAgent", values.middleGroundUserAgent);
  // addConnection returns the body, so the chain goes on after it. The loss rate is added
  // separately because the anonymous registration, which also uses the helper, has no such field.
  // After a ping that sent no packets, PingResultCallBack supplies a delay of "5000" and a loss of
  // "100" for this event, under code "10003".
  addConnection(body, values).add("lossPacketRate", values.lossPacketRate);
  return finishEvent(indexName, "login_middleground", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventAnonymousRegister(const std::string& indexName, const std::string& code,
                                                        const std::string& detail,
                                                        const UtAnonymousRegisterValues& values) {
  UtBody body;
  body.add("isSuccess", values.isSuccess)
      .add("loginAddress", values.loginAddress)
      .add("loginPort", values.loginPort)
      .add("userAgent", values.userAgent)
      .add("softwareType", values.softwareType);
  // The same helper serves the middle-ground event. What the two value structs share is isVerify,
  // isProxy, proxyAddress, proxyPort and delayTime, so renaming one of these in a single struct
  // can break the helper for that event.
  addConnection(body, values)
      .add("serverRequestId", values.serverRequestId)
      .add("name", values.name)
      .add("user", values.user)
      .add("channelPartner", values.channelPartner);
  return finishEvent(indexName, "anonymous_register", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventCheckSlider(const std::string& indexName, const std::string& code,
                                                  const std::string& detail, int32_t expire) {
  UtBody body;
  body.add("expire", expire);
  return finishEvent(indexName, "check_slider", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventRequestSlider(const std::string& indexName, const std::string& code,
                                                    const std::string& detail, int32_t shadowImageLen,
                                                    int32_t cutImageLen, int32_t pointY, int32_t expire,
                                                    const std::string& siteDomain) {
  UtBody body;
  // Of the two images only the lengths are reported; the image data itself is not a parameter and
  // stays out of the event.
  body.add("shadowImageLen", shadowImageLen)
      .add("cutImageLen", cutImageLen)
      .add("pointY", pointY)
      .add("expire", expire)
      .add("siteDomain", siteDomain);
  return finishEvent(indexName, "request_slider", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventRegRequestVerifyCode(const std::string& indexName, const std::string& code,
                                                           const std::string& detail, int32_t expire) {
  UtBody body;
  body.add("expire", expire);
  return finishEvent(indexName, "reg_request_verify_code", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventPwdSendVerifyCode(const std::string& indexName, const std::string& code,
                                                        const std::string& detail, const std::string& bindPhone,
                                                        const std::string& bindEmail) {
  UtBody body;
  body.add("bindPhone", bindPhone).add("bindEmail", bindEmail);
  return finishEvent(indexName, "pwd_send_verify_code", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventPwdCheckVerifyCode(const std::string& indexName, const std::string& code,
                                                         const std::string& detail, int32_t expire) {
  UtBody body;
  body.add("expire", expire);
  return finishEvent(indexName, "pwd_check_verify_code", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventMemberPreVerify(const std::string& indexName, const std::string& code,
                                                      const std::string& detail, int32_t returnCode) {
  UtBody body;
  body.add("returnCode", returnCode);
  return finishEvent(indexName, "member_pre_verify", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventUserRegister(const std::string& indexName, const std::string& code,
                                                   const std::string& detail, const std::string& token,
                                                   const std::string& serverRequestId) {
  UtBody body;
  // The token passes the word filter before it enters the body, while the server's request id is
  // written as it came.
  body.add("token", filterCommon(token)).add("serverRequestId", serverRequestId);
  return finishEvent(indexName, "user_register", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventRegisterCorp(const std::string& indexName, const std::string& code,
                                                   const std::string& detail, const std::string& corpId,
                                                   const std::string& serverRequestId) {
  UtBody body;
  body.add("corpId", corpId).add("serverRequestId", serverRequestId);
  return finishEvent(indexName, "register_corp", code, detail, body);
}

// Builds its record by hand because finishEvent is given a body in each of its calls, and this
// event has none: the null last argument of makeRecord says so.
int LoginUtilsTelemetry::utFinishEventResetPwd(const std::string& indexName, const std::string& code,
                                               const std::string& detail) {
  // Kept in a named variable because the record carries character pointers. A temporary would be
  // gone at the end of its own statement, before Track_FinishEvent reads the record.
  const std::string name = sdkEventName("reset_pwd");
  const TrackEventRecord record = makeRecord(kTypeDefault, name, code.c_str(), detail.c_str(), nullptr);
  return Track_FinishEvent(indexName.c_str(), &record);
}

int LoginUtilsTelemetry::utFinishEventSubmitNssSurvey(const std::string& indexName, const std::string& code,
                                                      const std::string& detail, int32_t returnCode) {
  UtBody body;
  body.add("returnCode", returnCode);
  return finishEvent(indexName, "submit_nss_survey", code, detail, body);
}

int LoginUtilsTelemetry::utFinishEventUserMsgPush(const std::string& indexName, const std::string& code,
                                                  const std::string& detail, int32_t msgType) {
  UtBody body;
  body.add("msgType", msgType);
  return finishEvent(indexName, "user_msg_push", code, detail, body);
}

// Builds the record directly so that the detail can be null; finishEvent takes the detail as a
// string, which cannot express that. The one-shot variant of this event sends "0" as its detail
// instead.
int LoginUtilsTelemetry::utFinishEventDetectFirewall(const std::string& indexName, const std::string& code,
                                                     const UtDetectFirewallValues& values) {
  const std::string name = sdkEventName("detect_firewall");
  // The text needs its own variable: the body returned by firewallBody is a temporary that ends
  // with this statement, while the record points into the text until the event is finished.
  const std::string bodyText = firewallBody(values).text();
  const TrackEventRecord record = makeRecord(kTypeDefault, name, code.c_str(), nullptr, bodyText.c_str());
  return Track_FinishEvent(indexName.c_str(), &record);
}

// --- One-shot events -------------------------------------------------------------------

int LoginUtilsTelemetry::utAddEventNetworkChanged(const std::string& localIp, const std::string& proxyServ,
                                                  int32_t proxyPort, int32_t isProxyChange) {
  UtBody body;
  // Both addresses are filtered, each by its own rule. The conference id is asked for at this
  // moment, so it belongs to the time of the report and not to an earlier time at which the
  // network changed.
  body.add("localIp", LogStream::FilterWord(localIp, kFilterRuleLocalAddress))
      .add("proxyServ", LogStream::FilterWord(proxyServ, kFilterRuleProxyAddress))
      .add("proxyPort", proxyPort)
      .add("isProxyChange", isProxyChange)
      .add("confId", MediaTrack_GetConfId());
  // Code and detail are empty texts here, whereas the pairing and unbinding results pass null for
  // both.
  return addEvent(sdkEventName("network_changed"), "", "", body.text());
}

int LoginUtilsTelemetry::utAddEventSwitchServiceTemplate(const std::string& userPid, const std::string& userName,
                                                         const std::string& corpId, const std::string& joinCorpId) {
  UtBody body;
  body.add("userPid", userPid).add("userName", filterCommon(userName)).add("corpId", corpId).add("joinCorpId",
                                                                                                 joinCorpId);
  return addEvent(sdkEventName("switch_service_template"), "", "", body.text());
}

// The result arrives without its request type, so the type is read from the kept value.
// setRequestPairType must therefore run before the request leaves. One value is kept: the last
// type set is the one reported, and it is 0 if none was set.
int LoginUtilsTelemetry::utAddEventRequestPairResult(int32_t result) {
  UtBody body;
  body.add("result", result).add("RequestPairType", getRequestPairType());
  // The text is made once, so the log line and the event carry the same body.
  const std::string bodyText = body.text();
  LOGIC_LOG_INFO << "utAddEventRequestPairResult: " << bodyText;
  return addEvent(sdkEventName("request_pair_result"), nullptr, nullptr, bodyText);
}

// Works like the pairing result, with the application name in place of the type. Reading the name
// does not clear it: a further result without a new setUnbindThirdAppName call reports the same
// name again, and before the first call the name is empty.
int LoginUtilsTelemetry::utAddEventUnbindThirdAppResult(int32_t result) {
  UtBody body;
  body.add("result", result).add("thirdAppName", getUnbindThirdAppName());
  const std::string bodyText = body.text();
  LOGIC_LOG_INFO << "utAddEventUnbindThirdAppResult: " << bodyText;
  return addEvent(sdkEventName("unbind_third_app_result"), nullptr, nullptr, bodyText);
}

int LoginUtilsTelemetry::utAddEventDealCorpApplicantResult(int32_t result, bool isSuccess,
                                                           const std::string& operation) {
  UtBody body;
  // The result and the success flag are independent inputs: neither is worked out from the other,
  // so the caller has to keep them consistent.
  body.add("result", result).addBool("isSuccess", isSuccess).add("operation", operation);
  return addEvent(sdkEventName("deal_corp_applicant_result"), "", "", body.text());
}

// The event name is used as given, without sdkEventName, so the caller must pass the complete
// name.
int LoginUtilsTelemetry::utAddEventQueryResult(const std::string& eventName, int32_t result, bool isSuccess) {
  UtBody body;
  body.add("result", result).addBool("isSuccess", isSuccess);
  return addEvent(eventName, "", "", body.text());
}

int LoginUtilsTelemetry::utAddEventUploadKeyLog(UtUploadKind kind, int32_t uploadResult, int32_t getUploadInfoResult,
                                                const std::string& uploadFileName, int32_t fileSize) {
  UtBody body;
  // The enum's numeric value is what gets reported, so renumbering UtUploadKind would change the
  // meaning of the events.
  body.add("type", static_cast<int32_t>(kind))
      .add("uploadResult", uploadResult)
      .add("getUploadInfoResult", getUploadInfoResult)
      .add("uploadFileName", uploadFileName)
      .add("fileSize", fileSize);
  // The kind is reported twice, as a number in the body and as the record's code. An audio
  // frequency upload gives type 1 and code "1", a key log gives type 0 and code "0". A kind added
  // later would get code "0" too until this line handles it.
  const char* code = kind == UT_UPLOAD_KIND_AUDIO_FREQUENCY ? "1" : "0";
  return addEvent(sdkEventName("upload_key_log"), code, "", body.text());
}

int LoginUtilsTelemetry::utAddEventAuditTask(int32_t code, const std::string& step, int32_t result,
                                             const std::string& fileId, const std::string& taskId,
                                             int32_t operation) {
  UtBody body;
  body.add("confId", MediaTrack_GetConfId())
      .add("result", result)
      .add("fileId", fileId)
      .add("taskId", taskId)
      .add("operation", operation);
  // Holds the digits while addEvent uses the pointer to them. The step travels as the record's
  // detail and does not appear in the body.
  const std::string codeText = std::to_string(code);
  return addEvent("ut_event_audit_task", codeText.c_str(), step.c_str(), body.text());
}

int LoginUtilsTelemetry::utAddEventCommonFeedback(const UtFeedbackValues& values) {
  UtBody body;
  // This "type" is a member of the body and is 0 for each feedback; the record's own type is the
  // "2" passed below. The log size has 64 bits and needs addInt64: a size of 3000000000 would not
  // fit the int32_t that the other numbers use.
  body.add("type", 0)
      .add("errorCode", values.errorCode)
      .add("errorMsg", values.errorMsg)
      .add("vekUrl", values.vekUrl)
      .add("corpName", values.corpName)
      .addInt64("logSize", values.logSize)
      .add("content", values.content)
      .add("phone", values.phone)
      .add("getUploadInfoResult", values.getUploadInfoResult);
  // The name is written out in full because this event does not carry the "ut_event_sdk_" prefix.
  return addEvent("ut_event_common_feedback", "", "", body.text(), kTypeFeedback);
}

// No named variables are needed here, unlike in the timed variant: the temporaries live until the
// end of the whole return statement, and so through the addEvent call.
int LoginUtilsTelemetry::utAddEventDetectFirewall(const std::string& code, const UtDetectFirewallValues& values) {
  return addEvent(sdkEventName("detect_firewall"), code.c_str(), "0", firewallBody(values).text());
}

// --- Kept values -------------------------------------------------------------------------

void LoginUtilsTelemetry::setRequestPairType(int32_t type) { g_requestPairType.store(type); }

// Gives 0 until a type has been set. Load and store use the default ordering, so whatever the
// setting thread wrote before the store is visible to a thread that reads the new type.
int32_t LoginUtilsTelemetry::getRequestPairType() { return g_requestPairType.load(); }

void LoginUtilsTelemetry::setUnbindThirdAppName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_unbindThirdAppNameMutex);
  // Replaces the previous name; no list of pending requests is kept.
  g_unbindThirdAppName = name;
}

// Returns a copy on purpose: it is made before the lock is released. A returned reference would be
// read outside the lock, while setUnbindThirdAppName may be changing the string.
std::string LoginUtilsTelemetry::getUnbindThirdAppName() {
  std::lock_guard<std::mutex> lock(g_unbindThirdAppNameMutex);
  return g_unbindThirdAppName;
}

}  // namespace loginlogic
