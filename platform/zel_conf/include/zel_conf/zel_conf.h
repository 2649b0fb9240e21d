// The conference module as the login module sees it.
//
// Calls are synchronous and run on the caller's thread. Records passed in stay
// the caller's: the conference module copies what it needs during the call and
// keeps no reference. It reports back through the one callback registered with
// InitAndSetSipCallback, at any time from then on, on threads of its own; the
// payload is valid only during the callback.
#pragma once

#include <cstdint>
#include <string>

#include "zel_conf/records.h"
#include "zel_conf/records_account.h"
#include "zel_conf/records_guest.h"
#include "zel_conf/records_region.h"
#include "zel_conf/records_settings.h"
#include "zel_conf/records_vek_config.h"

// How the conference module numbers the server that hosts a conference:
// 0 is an MCU conference, every other value an RTC conference.
enum ZEL_CONF_E_SERVER_TYPE : int32_t {
  ZEL_CONF_E_SERVER_TYPE_MCU = 0,
  ZEL_CONF_E_SERVER_TYPE_RTC = 1,
  ZEL_CONF_E_SERVER_TYPE_RTC_5 = 5,  // the second RTC kind that a quick join treats like 1
};

// The conference module's notification: event id, two parameters, a payload and
// its length in bytes.
typedef void (*ZelConfNotifyCallback)(unsigned int msgId, int p1, int p2, void* payload, int payloadLen);

class SdkPrivateCallConfManager {
 public:
  // Readable name of a conference server type, for log lines only. Never empty:
  // an unknown value is named with its number, so a log always shows what came in.
  static std::string ConfServerTypeToStr(int32_t confServerType);

  // Registers the one callback; a later registration replaces it. 0 on success.
  static int InitAndSetSipCallback(ZelConfNotifyCallback callback);

  // Configures SIP from the login parameters and registers or deregisters as
  // `login_flag` says. The heap texts the record points to are read during the
  // call only.
  static int ConfigAndRegisterSip(tagZelLoginParam& param);

  // The address the SIP stack registered from; empty or "0.0.0.0" when it has none.
  static std::string GetSipRegisteredIP();

  // Non-zero while a conference is in progress.
  static int IsInConf();

  // ---- region control and media logs (conf_region_stand_in.cpp) ----
  // Non-zero while the conference-management link is usable (the stand-in
  // answers with its forced result, 0 otherwise).
  static int GetConfMngIsOk();
  // The region-control queries of the conference module; the records are read
  // during the call only. Answered by events 40 and 51.
  static int QueryRegionControlInfo(tagZelQueryRegionControlParam& param);
  static int QueryRegionControlInfoEx(tagZelQueryRegionControlExParam& param);
  // Asks for the media's separate log; answered by event 43.
  static int RequestMediaSeparateLog();

  // ---- notices and settings the login module forwards, without a result ----
  // Forget the login result the conference side holds.
  static void CleanLoginResult();
  // The local address changed: the conference side re-reads it.
  static void NotifyConfSdkIpChanged();
  static void setNetworkMode(int accessType, int netConnectType);
  static void SetKroServerAddr(const std::string& serverAddr);
  static void SetGuaranteedIpAddresses(const std::string& addresses);
  // The gateway login's result code (412100044 when the management probe failed).
  static void SetLoginResult(int code);
  // Probes the conference-management server for gateway attempt `gatewaySno`;
  // the answer is event 39 of the callback.
  static void ConfMngDetect(unsigned int gatewaySno);
  // 0 off, 1 logged in at a local management server, 2 logged in in fault mode 2.
  static void SetLocalTakeoverModeChange(unsigned int mode);

  // ---- configuration settings (conf_settings_stand_in.cpp) ----
  // The flattened server configuration, the enterprise's and the user's
  // resources; the records are read during the call only. 0 on success.
  static int DistributeConfigures(tagCK_CONF_S_VEK_CONFIG_RESULT& configures);
  static int DistributeCorpResource(tagZelCorpResourceParam& resource);
  static int DistributeUserResource(tagZelUserResourceParam& resource);
  // A configuration was applied: the conference side re-reads what it keeps.
  static void OnConfigChanged();
  static void SetDefaultLumvestVideoConfig();
  // Switches and numbers, passed as the login side decided them.
  static void setEnableWin7FfmpegH264(unsigned int enable);
  static void setVqaMode(unsigned int mode);
  static void setDisableAudioForceForwording(unsigned int disable);
  static void EnableLumvestQpaAdvancedAbility(unsigned int enable);
  static void setDisableReconnectWhenParsePacketError(unsigned int disable);
  static void setDisablePortAttackDefense(unsigned int disable);
  static void SetEchoDetectNotifyInterval(int interval);
  static void setEnableH264Hardware(unsigned int enable);
  static void setEnableMagCapture(unsigned int enable);
  static void setEnableBGMCaptureExcludeApp(unsigned int enable);
  static void setRejoinAbnormityLeavedConf(unsigned int enable);
  static void SetEnableCHRParam(unsigned int enable);
  static void SetQpaPNRDetectICosSim(int similarity);
  static void SetQpaPNRDetectEnable(int enable);
  static void EnableH264Hard(unsigned int enable);
  static void EnableCpuAutoControl(unsigned int enable);
  static void SetEnableNoMark(unsigned int enable);
  static void setDisableVrbk(unsigned int disableQpaVrbk, unsigned int disable360Vrbk);
  static void setEchoDetectConfig(unsigned int enable, unsigned int timeInterval);
  static void setAnomalySoundDetectConfig(unsigned int enable, unsigned int timeInterval);
  static void SetMediaWatchMinBandWidth(int minBandWidth720p, int minBandWidth1080p);
  static void setUploadAudioFrequencyParam(unsigned int isUpload, unsigned int period);
  static void SetAudioQualityThreshold(const std::string& key, unsigned int value);
  static void SetPoorNetworkQualityThreshold(const std::string& key, unsigned int value);
  static void SetEchoAcceptabilityThreshold(float threshold);
  static void setRecordQualityParam(const tagZelRecordQualityParam& quality);
  // Texts: filter lists, media and capability configuration, hosts.
  static void SetMicEarphoneFilterList(const std::string& filterList);
  static void SetMicBlueToothFilterList(const std::string& filterList);
  static void SetMicExternalFilterList(const std::string& filterList);
  static void SetSpeakerEarphoneFilterList(const std::string& filterList);
  static void SetSpeakerBlueToothFilterList(const std::string& filterList);
  static void SetSpeakerExternalFilterList(const std::string& filterList);
  static void SetAudioDeviceFilterList(const std::string& filterList);
  static void SetSpecialCapbilityConfig(const std::string& config);
  static void SetQpaMediaConfig(const std::string& config);
  static void SetCapbilityJudgeConfig(const std::string& config);
  static void setSupportMusicDetectLevel(const std::string& level);
  static void SetShiMoHost(const std::string& host);
  static void SetLumvestConfig(const std::string& config);
  static void SetBasicNetwork(std::string basicNetwork);
  // The gateway's telemetry switches and rates, taken from its login result.
  static void SetAllDotSwitch(bool enable);
  static void SetMeetingSDKDotSwitch(bool enable);
  static void SetEnableSuperResolution(bool enable);
  static void SetDataDotFeq(unsigned int dataDotFeq);
  static void SetMediaDotConfig(unsigned int qosDotCap, unsigned int qosDotFeq, unsigned int mediaDotFeq);

  // ---- login state, account and notices (conf_account_stand_in.cpp) ----
  // The gateway login's state as the conference side tracks it (0 to 3).
  static void setKroLoginStatus(Zel_LOGINLOGIC_E_KRO_STATUS status);
  // 0: the conference side forgets its SIP registration state.
  static void SetSipStatus(int status);
  // Re-runs the SIP configuration from what the conference side holds; no result.
  static void ConfigAndRegSip();
  static void resetWssDestoryAndStatus();
  static void resetWssToken();
  // The user logged out; 0 on success.
  static int NotifyLogOut();
  static void notifyCleanChangeName();
  // A nonce login (the conference side's own request) failed with `errorCode`.
  static void notifyNonceLoginFailed(unsigned int errorCode);
  static void notifyReconnectStatus(tagZelReconnectStatusType status);
  static void notifySwitchTemplateFailed();
  static int SwitchToBackground();
  static int SwitchToForeground();
  static void startRejoinAbnormityLeavedConf();
  static void transcodeInfoDotData();
  static void notifyLogoutLeaveConf();
  // The record stays the caller's; read during the call only.
  static void notifyUploadKeyLog(tagZelUploadKeyLogInfo* info);
  static void resetAnonyConfStateSucess();
  static int SetIsNuvletApp(unsigned int isNuvlet);
  // The own account: all zero after a logout.
  static void SetSelfAccountInfo(tagZelAccountInfo& info);
  static void setAccountCorpID(const std::string& corpId);
  static void setUserUuid(const std::string& uuid);
  static void setConfCorpID(const std::string& corpId);
  static void setConfRegionName(const std::string& regionName);
  // Non-zero when the login goes through the intranet proxy.
  static void setHasZamvelProxy(unsigned int hasProxy);
  // The outside application's login: its id and the user id there, NUL-terminated.
  static int DistributeAppAuthInfo(const char* appId, const char* userId);
  // Non-zero while a conference is being joined.
  static int IsJoiningConf();
  // The name of the key-log zip file the conference side prepared; empty when none.
  static std::string GetKeyLogZipName();

  // ---- guest join (conf_guest_stand_in.cpp); the records are read during
  // the call only and hold secrets the caller wipes afterwards ----
  static int EnterAnonymouseConf(tagZelOneKeyEnterConfParam& param);
  static int NotifyAnonymousLoginStatus(tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE state, tagZelAnonyLoginResult& result);
  static int JoinOfflineLinkConf(tagZelLinkJoinConfInfo& info);
  // The quick join's login parameters; the heap texts are read during the call.
  static int ConfigServiceByQuickAnonymousJoinConf(tagZelLoginParam& param);
  // The login engine's guest-join answers, in the conference module's records.
  static void OnAnonymousAuthConfResult(unsigned int code, tagZelAnonymousAuthResult& result);
  static void OnAnonymousSendSmsResult(unsigned int code);
  static void OnAnonymousCheckSliderResult(unsigned int code, tagZelAnonymousCheckSliderResult& result);
  static void OnAnonymousGetSliderResult(unsigned int code, tagZelAnonymousGetSliderResult& result);
  static void OnAnonymousGetConfInfoResult(unsigned int code, tagZelAnonymousGetConfInfoResultFromServer& result);
  static void OnJoinCascadingConfResult(unsigned int code, tagZelJoinCascadingConfResult& result);
  static void JoinConfActionNotify(const std::string& text);
};

extern "C" {
// The host's new local address, before the login module posts the change.
void zel_conf_set_local_ip(const char* addr);
// Sets *isWorkspaceDevice non-zero on a workspace (cloud desktop) device; the
// caller presets it to 0.
void zel_conf_get_is_workspace_device(int* isWorkspaceDevice);
void zel_conf_set_terminal_type(const char* terminalType);
// Audio model switches: a model name ("aires", "mos", "down_anr", "down_agc",
// "rawplay") and 0, 1 or 2 (not configured).
void zel_conf_enable_audio_model(const char* model, int type);
void zel_conf_set_upload_key_log(int isUpload, int reserved);
// Blocked websocket connections: how long they stay blocked, how long a
// reconnection waits, and the interval of the timer that checks them.
void zel_conf_update_block_time(uint64_t blockTime);
void zel_conf_update_delay_time(uint64_t delayTime);
void zel_start_block_timer(uint32_t intervalMs);
// ---- the SDK's network service and conference entries (conf_network_stand_in.cpp) ----
// Non-zero while a conference is in progress (the answer IsInConf gives).
int zel_conf_is_inconf(void);
void zel_conf_set_proxy_dot_data(void);
void zel_conf_set_has_proxy(int hasProxy);
// The DSCP and modem slots of the network service, passed through unchanged.
int32_t zel_conf_get_pri_dscp(uint32_t* dscp);
int32_t zel_conf_get_modem_threshold(uint32_t* lowThreshold, uint32_t* highThreshold);
int32_t zel_conf_modem_threshold_event(int32_t event, uint32_t value, uint32_t threshold);
int32_t zel_conf_notify_get_modem_buf(void);
int32_t zel_conf_response_modem_buf(const char* buffer, uint32_t length, int32_t result);
}  // extern "C"
