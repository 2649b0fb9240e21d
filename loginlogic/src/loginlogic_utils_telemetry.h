// Telemetry events of the module: one static operation per event, so that the
// callers only hand over values. Timed events are started under an index name
// ("ut_event_index_" and the operation) and finished under the same name with
// a record naming the event ("ut_event_sdk_" and the operation); one-shot
// events are added at once. Bodies are compact JSON objects whose members keep
// the order in which each event lists them.
//
// Every operation returns the telemetry library's result and nothing else:
// telemetry never changes the course of a login. Values that identify a person
// or a network pass a word filter before they enter a body.
//
// The operations are reached as LoginUtils::ut...; LoginUtils inherits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FwDetectItem;
struct tagBW_MULTI_SITE_DETECT_RESULT;
struct tagOPT_MULTI_DETECT_INFO;

namespace loginlogic {

// Values of "ut_event_sdk_login_vantrel".
struct UtLoginVantrelValues {
  int32_t isSuccess = 0;
  int32_t isMobile = 0;
  int32_t isSupportNuvletSSO = 0;
  std::string maaAddr;
  int32_t isVerify = 0;
  std::string clientVersion;
  int32_t isProxy = 0;
  std::string proxyAddress;  // filtered before it is written
  int32_t proxyPort = 0;
};

// Values of "ut_event_sdk_login_kro" and "ut_event_sdk_reconnect_kro". The app-id
// part is written only for the auth type 3.
struct UtLoginKroValues {
  int32_t isSuccess = 0;
  int32_t isThirdPartyAuth = 0;  // the request's auth type
  int32_t isLargeTicket = 0;
  std::string loginAddress;
  std::string finalLoginAddress;
  int32_t loginPort = 0;
  std::string userAgent;
  std::string softwareType;
  int32_t isVerify = 0;
  int32_t isProxy = 0;
  std::string proxyAddress;  // filtered before it is written
  int32_t proxyPort = 0;
  std::string delayTime;
  std::string lossPacketRate;
  std::string confMode;
  bool isCanCreateWebinar = false;
  std::string appId;
  std::string corpId;
  int32_t clientType = 0;
  std::string userId;    // filtered before it is written
  std::string userName;  // filtered before it is written
  std::string serverRequestId;
};

// Values of "ut_event_sdk_login_middleground".
struct UtLoginMiddleGroundValues {
  int32_t isSuccess = 0;
  int32_t authType = 0;
  int32_t authMode = 0;
  std::string tenantId;
  std::string middleGroundAddress;
  int32_t middleGroundPort = 0;
  std::string middleGroundUserAgent;
  int32_t isVerify = 0;
  int32_t isProxy = 0;
  std::string proxyAddress;  // filtered before it is written
  int32_t proxyPort = 0;
  std::string delayTime;
  std::string lossPacketRate;
};

// Values of "ut_event_sdk_anonymous_register".
struct UtAnonymousRegisterValues {
  int32_t isSuccess = 0;
  std::string loginAddress;
  int32_t loginPort = 0;
  std::string userAgent;
  std::string softwareType;
  int32_t isVerify = 0;
  int32_t isProxy = 0;
  std::string proxyAddress;  // filtered before it is written
  int32_t proxyPort = 0;
  std::string delayTime;
  std::string serverRequestId;
  std::string name;
  std::string user;
  std::string channelPartner;
};

// Values of "ut_event_sdk_detect_firewall"; each is written as decimal text.
struct UtDetectFirewallValues {
  int32_t sipFireWallType = 0;
  int32_t mediaFireWallType = 0;
  int32_t dataFireWallType = 0;
  int32_t detectReason = 0;
  int32_t isProxy = 0;
  int32_t isConfigQel = 0;
  int32_t pvxPort = 0;
};

// Values of "ut_event_common_feedback".
struct UtFeedbackValues {
  int32_t errorCode = 0;
  std::string errorMsg;
  std::string vekUrl;
  std::string corpName;
  int64_t logSize = 0;
  std::string content;
  std::string phone;
  std::string getUploadInfoResult;
};

// What an "ut_event_sdk_upload_key_log" event reports on.
enum UtUploadKind : int32_t {
  UT_UPLOAD_KIND_KEY_LOG = 0,
  UT_UPLOAD_KIND_AUDIO_FREQUENCY = 1,
};

class LoginUtilsTelemetry {
 public:
  // --- Generic --------------------------------------------------------------------
  static int utStartEvent(const std::string& indexName);
  // Adds `step` to an index that another module starts and finishes.
  static int utAddSubEvent(const std::string& indexName, const std::string& step);
  // A one-shot event from five texts (type, name, code, detail, body); a null
  // pointer is handed over as null.
  static int utAddUserTrack(const char* type, const char* eventName, const char* code, const char* detail,
                            const char* body);

  // --- Timed events: finished under `indexName` -----------------------------------
  // Code and detail texts are empty for the logout.
  static int utFinishEventLogout(const std::string& indexName, int32_t isSuccess, const std::string& reason);
  static int utFinishEventLoginSip(const std::string& indexName, const std::string& code, const std::string& detail,
                                   int32_t isSuccess, int32_t isQel, const std::string& userAgent,
                                   const std::string& proxyAddress, int32_t proxyPort);
  static int utFinishEventLoginVantrel(const std::string& indexName, const std::string& code,
                                       const std::string& detail, const UtLoginVantrelValues& values);
  // "ut_event_sdk_reconnect_kro" under "ut_event_index_reconnect_kro", else
  // "ut_event_sdk_login_kro".
  static int utFinishEventLoginKro(const std::string& indexName, const std::string& code, const std::string& detail,
                                   const UtLoginKroValues& values);
  // One site's measurement; `selectedIndex` is the selected site's index as text.
  static int utFinishEventSiteDetect(const std::string& indexName, const std::string& selectedIndex,
                                     const tagBW_MULTI_SITE_DETECT_RESULT& result, int32_t errorCode);
  static int utFinishEventLoginMiddleGround(const std::string& indexName, const std::string& code,
                                            const std::string& detail, const UtLoginMiddleGroundValues& values);
  static int utFinishEventAnonymousRegister(const std::string& indexName, const std::string& code,
                                            const std::string& detail, const UtAnonymousRegisterValues& values);
  static int utFinishEventCheckSlider(const std::string& indexName, const std::string& code,
                                      const std::string& detail, int32_t expire);
  static int utFinishEventRequestSlider(const std::string& indexName, const std::string& code,
                                        const std::string& detail, int32_t shadowImageLen, int32_t cutImageLen,
                                        int32_t pointY, int32_t expire, const std::string& siteDomain);
  static int utFinishEventRegRequestVerifyCode(const std::string& indexName, const std::string& code,
                                               const std::string& detail, int32_t expire);
  static int utFinishEventPwdSendVerifyCode(const std::string& indexName, const std::string& code,
                                            const std::string& detail, const std::string& bindPhone,
                                            const std::string& bindEmail);
  static int utFinishEventPwdCheckVerifyCode(const std::string& indexName, const std::string& code,
                                             const std::string& detail, int32_t expire);
  static int utFinishEventMemberPreVerify(const std::string& indexName, const std::string& code,
                                          const std::string& detail, int32_t returnCode);
  static int utFinishEventUserRegister(const std::string& indexName, const std::string& code,
                                       const std::string& detail, const std::string& token,
                                       const std::string& serverRequestId);
  static int utFinishEventRegisterCorp(const std::string& indexName, const std::string& code,
                                       const std::string& detail, const std::string& corpId,
                                       const std::string& serverRequestId);
  // No body: the record's body is null.
  static int utFinishEventResetPwd(const std::string& indexName, const std::string& code, const std::string& detail);
  static int utFinishEventSubmitNssSurvey(const std::string& indexName, const std::string& code,
                                          const std::string& detail, int32_t returnCode);
  static int utFinishEventUserMsgPush(const std::string& indexName, const std::string& code,
                                      const std::string& detail, int32_t msgType);
  // The detail text is null.
  static int utFinishEventDetectFirewall(const std::string& indexName, const std::string& code,
                                         const UtDetectFirewallValues& values);

  // --- One-shot events ---------------------------------------------------------------
  // The conference id comes from the telemetry library.
  static int utAddEventNetworkChanged(const std::string& localIp, const std::string& proxyServ, int32_t proxyPort,
                                      int32_t isProxyChange);
  static int utAddEventSwitchServiceTemplate(const std::string& userPid, const std::string& userName,
                                             const std::string& corpId, const std::string& joinCorpId);
  // With the pairing request type kept by setRequestPairType.
  static int utAddEventRequestPairResult(int32_t result);
  // With the application name kept by setUnbindThirdAppName.
  static int utAddEventUnbindThirdAppResult(int32_t result);
  // `operation`: "accept", "reject", "accept-all" or "reject-all".
  static int utAddEventDealCorpApplicantResult(int32_t result, bool isSuccess, const std::string& operation);
  // The applicant-list and invitation-code results: "result" and "isSuccess"
  // under the given event name.
  static int utAddEventQueryResult(const std::string& eventName, int32_t result, bool isSuccess);
  static int utAddEventUploadKeyLog(UtUploadKind kind, int32_t uploadResult, int32_t getUploadInfoResult,
                                    const std::string& uploadFileName, int32_t fileSize);
  // `step`: "UploadResult", "QueryResult" or "AuditResult".
  static int utAddEventAuditTask(int32_t code, const std::string& step, int32_t result, const std::string& fileId,
                                 const std::string& taskId, int32_t operation);
  static int utAddEventCommonFeedback(const UtFeedbackValues& values);
  // One measured access node of an optimal-access detection.
  static int utAddEventSiteOptDetect(const std::string& code, const std::string& detectTime,
                                     const tagOPT_MULTI_DETECT_INFO& result, const std::string& httpProxyUri);
  // Firewall types set without a probe: code from the caller, detail "0".
  static int utAddEventDetectFirewall(const std::string& code, const UtDetectFirewallValues& values);
  // The network diagnosis' completion callback (qor_fw_detect_start's
  // QorFwDetectCallback), on the network tools' thread: "ut_event_sdk_fw_detect"
  // from exactly seven filled probes; the three numbers are not read.
  static void utAddUserFWDetect(uint32_t id, uint32_t value1, uint32_t value2, std::vector<FwDetectItem>& probes);

  // --- Values kept for later events (any thread) -----------------------------------------
  static void setRequestPairType(int32_t type);
  static int32_t getRequestPairType();
  static void setUnbindThirdAppName(const std::string& name);
  static std::string getUnbindThirdAppName();
};

}  // namespace loginlogic
