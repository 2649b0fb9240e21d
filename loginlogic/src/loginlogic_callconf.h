// The bridge to the conference module: the one place through which the login
// module registers its notification callback there, fills the login parameters
// for SIP (from the gateway login's request and result, the TLS and proxy
// settings and the firewall types), numbers each hand-over and logs it with its
// secrets left out.
//
// It is also the login side's end of the conference module's one callback:
// each event is copied and run by its handler on the main worker (the event
// table, loginlogic_callconf_events*.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "loginlogic_wiped_record.h"
#include "trelisc/securec.h"
#include "zel_conf/records.h"
#include "zel_conf/records_account.h"
#include "zel_conf/records_guest.h"
#include "zel_conf/records_settings.h"
#include "zel_conf/records_vek_config.h"

namespace loginlogic {

class AppIdAuthorizeInfo;
class BuffMessageObject;
class LoginCorpConfig;
class QueryRegionControlParam;
class QueryRegionControlParamEx;
class LoginUserConfig;


class CallConfManager {
 public:
  static CallConfManager& getInst();

  CallConfManager(const CallConfManager&) = delete;
  CallConfManager& operator=(const CallConfManager&) = delete;

  // Registers callConfCallBack with the conference module; its result.
  int initAndSetCallback();
  // Every event of the conference module enters here, on one of its threads.
  // Ids 4, 14 and 34 act at once; every other event is copied and posted to
  // the main worker, where callConfNotifyProc runs its handler.
  static void callConfCallBack(unsigned int msgId, int p1, int p2, void* payload, int payloadLen);
  // Runs the handler of one posted event and deletes the message; 1 when the
  // message or the bridge is missing, else 0. Main worker.
  static int callConfNotifyProc(BuffMessageObject* message, CallConfManager* bridge);
  // Event 1: stores the SIP registration state and tells the login manager.
  void sipStatusChangeProc(int status);
  void setSipStatus(int status);

  // Fills a zero-filled record from the gateway login's request and result, the
  // login manager and firewall detection. Null: nothing is done. May leave heap
  // texts in the record: release them with releaseLoginParamTexts.
  void getCallConfParam(tagZelLoginParam* param);
  // Numbers the record, logs it and hands it to the conference module; the
  // conference module's result unchanged.
  int configAndRegisterSip(tagZelLoginParam& param);
  // Wipes and frees the heap texts getCallConfParam left in the record and
  // nulls the pointers. The conference module reads them only during the call,
  // so the login side keeps them and frees them here.
  static void releaseLoginParamTexts(tagZelLoginParam& param);

  // The SIP registration state the conference module reported last (2 registered).
  int getSipStatus() const { return sipStatus_.load(); }
  // Nothing to undo on this side: the conference module deregisters itself
  // when the login parameters ask it not to register. 0.
  int sipDeregister() { return 0; }
  bool isInConf();
  // True while the conference-management link is usable (any non-zero answer).
  bool getConfMngIsOk();
  // The region-control queries asked of the conference module when the
  // management link is not usable; the module's result (loginlogic_callconf_region.cpp).
  int queryRegionControlInfo(const QueryRegionControlParam& param);
  int queryRegionControlInfoEx(const QueryRegionControlParamEx& param);
  int requestMediaSeparateLog();
  // The gateway result's SIP account; empty without a result.
  std::string getSipAccount();

  // ---- forwarders: each hands its arguments unchanged to the conference
  // module's operation of the same role (loginlogic_callconf_forwarders.cpp) ----
  void cleanLoginResult();
  void notifyConfSdkIpChanged();
  void setNetworkMode(int accessType, int netConnectType);
  void setKroServerAddr(const std::string& serverAddr);
  void SetGuaranteedIpAddresses(const std::string& addresses);
  void setLoginResult(int code);
  // Asks for the conference-management probe of gateway attempt `gatewaySno`;
  // the answer is conference event 39.
  void startConfMngDetect(uint32_t gatewaySno);
  // 0 off, 1 after a login at a local management server, 2 after a login in fault mode 2.
  void SetLocalTakeoverModeChange(uint32_t mode);

  // ---- notices, account settings and queries (loginlogic_callconf_settings*.cpp) ----
  // The user logged out (the gateway logout, the guest's template switch,
  // conference event 35); the conference module's result.
  int logOut();
  void notifyCleanChangeName();
  // A nonce login (auth type 15, asked for by conference event 18) failed.
  void notifyNonceLoginFailed(uint32_t errorCode);
  // 2 after the gateway reconnected.
  void notifyReconnectStatus(tagZelReconnectStatusType status);
  void notifySwitchTemplateFailed();
  // The host's background and foreground entries; the conference module's result.
  int notifySwitchToBackground();
  int notifySwitchToForeground();
  void resetWssDestoryAndStatus();
  // The conference module forgets its SIP registration state.
  void setSipStatusZero();
  // On entering the logged-in state: rejoin a conference left abnormally.
  void startRejoinAbnormityLeavedConf();
  void transcodeInfoDotData();
  // The key-log zip name the conference module prepared; empty when none.
  std::string GetKeyLogZipName();
  // The own account (SIP account before "@" and the third account); all zero on logout.
  void SetSelfAccountInfo(const tagZelAccountInfo& info);
  void setAccountCorpID(const std::string& corpId);
  void setUserUuid(const std::string& uuid);
  void setConfCorpID(std::string corpId);
  void setConfRegionName(std::string regionName);
  // Non-zero when the proxy address is an intranet one.
  void setHasZamvelProxy(uint32_t hasProxy);
  // The outside application's id and user id (auth types 3 and 24); the result.
  int distributeAppIdAuthInfo(const AppIdAuthorizeInfo& info);
  // The gateway result's telemetry switches and rates.
  void SetAllDotSwitch(bool enable);
  void SetMeetingSDKDotSwitch(bool enable);
  void SetEnableSuperResolution(bool enable);
  void SetDataDotFeq(uint32_t dataDotFeq);
  void SetMediaDotConfig(uint32_t qosDotCap, uint32_t qosDotFeq, uint32_t mediaDotFeq);
  // Offered to the conference side; nothing in the login module calls them.
  void notifyLogoutLeaveConf();
  void notifyUploadKeyLog(tagZelUploadKeyLogInfo* info);
  void resetAnonyConfStateSucess();
  int setIsNuvletApp(uint32_t isNuvlet);

  // ---- configuration setters (loginlogic_callconf_config.cpp): each logs its
  // input where the conference side wants a trace and forwards it unchanged ----
  // The flattened configuration; the conference module's result.
  int distributeConfigures(tagCK_CONF_S_VEK_CONFIG_RESULT& configures);
  // Builds the 676-byte resource record from the configuration; the result.
  int distributeCorpResource(const LoginCorpConfig& config);
  // The basic-call ability as the one member of the user-resource record. 0.
  int distributeUserResource(const LoginUserConfig& config);
  void OnConfigChanged();
  void setDefaultLumvestVideoConfig();
  void setEnableWin7FfmpegH264(uint32_t enable);
  void setDisableVrbk(uint32_t disableQpaVrbk, uint32_t disable360Vrbk);
  void setVqaMode(uint32_t mode);
  void setEchoDetectConfig(uint32_t enable, uint32_t timeInterval);
  void setAnomalySoundDetectConfig(uint32_t enable, uint32_t timeInterval);
  void setDisableAudioForceForwording(uint32_t disable);
  void enableLumvestQpaAdvancedAbility(uint32_t enable);
  void setDisableReconnectWhenParsePacketError(uint32_t disable);
  void setDisablePortAttackDefense(uint32_t disable);
  void setEchoAcceptabilityThreshold(float threshold);
  void setEchoDetectionNotifyInterval(int interval);
  void setMediaWatchMinBandWidth(int minBandWidth720p, int minBandWidth1080p);
  void setRecordQualityParam(const tagZelRecordQualityParam& quality);
  void setMidGatewayPath(const std::string& path);
  void setEnableVote(bool enable);
  void setEnableH264Hardware(uint32_t enable);
  void setEnableMagCapture(uint32_t enable);
  void setEnableBGMCaptureExcludeApp(uint32_t enable);
  void setRejoinAbnormityLeavedConf(uint32_t enable);
  void setSupportMusicDetectLevel(const std::string& level);
  void setCapbilityJudgeConfig(const std::string& config);
  void setMicEarphoneFilterList(const std::string& filterList);
  void setMicBlueToothFilterList(const std::string& filterList);
  void setMicExternalFilterList(const std::string& filterList);
  void setSpeakerEarphoneFilterList(const std::string& filterList);
  void setSpeakerBlueToothFilterList(const std::string& filterList);
  void setSpeakerExternalFilterList(const std::string& filterList);
  void setAudioDeviceFilterList(const std::string& filterList);
  void enableH264Hard(uint32_t enable);
  void enableCpuAutoControl(uint32_t enable);
  void setSpecialCapbilityConfig(const std::string& config);
  void setQpaMediaConfig(const std::string& config);
  void setQpaPNRDetectICosSim(int similarity);
  void setQpaPNRDetectEnable(int enable);
  void SetEnableNoMark(uint32_t enable);
  void SetBasicNetwork(std::string basicNetwork);
  void setLumvestConfig(const std::string& config);
  // `model` is one of "aires", "mos", "down_anr", "down_agc", "rawplay"; type
  // 0 or 1, or 2 when the configuration does not set it.
  void enableAudioModel(const std::string& model, int type);
  void setUploadKeyLogSwitch(int isUpload);
  void setUploadAudioFrequencyParam(uint32_t isUpload, uint32_t period);
  void setEnableCHRParam(uint32_t enable);
  void setShiMoHost(const std::string& host);
  void setAudioQualityThreshold(const std::string& key, uint32_t value);
  void setPoorNetworkQualityThreshold(const std::string& key, uint32_t value);

  // ---- guest join (loginlogic_callconf_guest_relay_out.cpp) ----
  // The guest's one-key entry; the conference module's result.
  int enterAnonymouseConf(tagZelOneKeyEnterConfParam& param);
  // The anonymous login state and its record; the conference module's result.
  int notifyAnonymousLoginResult(tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE state, tagZelAnonyLoginResult& result);
  int joinOfflineLinkConf(tagZelLinkJoinConfInfo& info);
  // The quick join's login parameters, logged with their secrets left out; the
  // conference module's result. The caller wipes the record and its heap texts.
  int ConfigServiceByQuickAnonymousJoinConf(tagZelLoginParam& param);
  // The login engine's guest-join answers turned into the conference module's
  // records. `record` is the engine's result record (null: none), valid during
  // the call; it is read by offset, never cast.
  void OnLoginAnonymousAuthConfResult(uint32_t code, const void* record);
  void OnLoginAnonymousSendSmsResult(uint32_t code);
  void OnLoginAnonymousCheckSliderResult(uint32_t code, const void* record);
  void OnLoginAnonymousGetSliderResult(uint32_t code, const void* record);
  void OnLoginAnonymousGetConfInfoResult(uint32_t code, const void* record);
  void OnLoginJoinCascadingConfResult(uint32_t code, const void* record);
  void JoinConfActionNotify(const std::string& text);

  // ---- blocks of the login parameters, each built on a fresh zeroed block ----
  // The first three return the summed codes of their bounded copies (0: all fit).
  int getConfServerParam(tagZelConfServerParam& block);
  int getProxyParam(tagZelProxyParam& block);
  int getSipTLSParam(tagZelSipTlsParam& block);
  // Empty when the block cannot be allocated.
  WipedBlock<tagZelSipPrivateNetworkParam> getSipNetworkParam();
  WipedBlock<tagZelSipRegInfo> getSipAccountParam();
  // The address SIP registers from: the gateway's local address, else the
  // conference module's, else "255.255.255.255".
  std::string getSipRegisteringIP();

  // One information line: personal values masked, secrets left out.
  void infoLogLoginParam(const tagZelLoginParam& param);

 private:
  CallConfManager() = default;
  ~CallConfManager() = default;

  // Written by the conference module's events, read on any thread.
  std::atomic<int32_t> sipStatus_{0};
  // Main worker only; atomic so that a reader elsewhere never races it.
  std::atomic<int32_t> sipSno_{0};
};

}  // namespace loginlogic
