// The facade of the login module: the one login object as the host sees it.
//
// `LoginLogic` and `LoginLogicPrivate` are two views of the same process-wide
// object (the module's login manager); both getters return it. Neither class
// holds data: every operation is carried out by the login manager inside the
// module. The one virtual operation, setLogPath, keeps its slot: a host built
// against this header finds it there.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_account_records.h"
#include "loginlogic_callbacks.h"
#include "loginlogic_config_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_change_pwd_record.h"
#include "loginlogic_export.h"
#include "loginlogic_login_records.h"
#include "loginlogic_notice_records.h"
#include "loginlogic_pairing_records.h"
#include "loginlogic_query_records.h"
#include "loginlogic_sdk_callbacks.h"
#include "loginlogic_types.h"
#include "loginlogic_upload_info_param.h"

// Records of the platform that some operations take as they are.
struct tagZelSupportCapability;
struct tagLoginChangePwdParam;
struct tagZelUploadKeyLogInfo;

// One path entry of a feedback zip list: a NUL-terminated UTF-8 path.
struct tagFeedbackFilePath {
  char path[1024];
};

namespace loginlogic {

class LOGINLOGIC_API LoginLogic {
 public:
  // The one login object; created on first use, never fails.
  static LoginLogic& getInst();

  // Slot 0. Names the calling thread "ui", configures logging and telemetry and
  // starts the login engine's and the IM clients' logs; the size limit and the
  // file count are fixed by the module, so the last two values are not used.
  // Returns the login engine's result of starting its log.
  virtual int32_t setLogPath(const std::string& logPath, uint32_t logLevel, uint32_t fileSizeKb,
                             uint32_t fileCount) = 0;

  // Registers the host's general callback and initialises the components, once
  // per process: 0; 412200002 for a null callback (which does not count as the
  // one call); 412200007 on every later call, which changes nothing.
  int32_t init(GlobalCallback* callback);
  // Initialises the components without a callback, once per process: 0, then 1.
  int32_t initNativeSDK(const std::string& engineInitText);
  // Registers the second ("winui") general callback once: 0, 412200002 for a
  // null callback, 412200007 on later calls.
  int32_t setWinUICallback(GlobalCallback* callback);
  void setLoginResultCallbackImpl(ILoginResultCallback* callback);
  void setLoginNotifyCallbackImpl(ILoginNotifyCallback* callback);

  // Stops the main worker (it ends at its next check; later commands never run)
  // and uninitialises the login engine. Any thread.
  void stopMsgThread();
  // Posts the conference bridge's SIP deregistration; the result of posting.
  int32_t sipDeregister();

  // The last login status delivered to the host. Any thread.
  LoginStatusInfo getLoginStateInfo();
  LoginStatusInfo getLoginStatusInfo();

  // --- Login and logout ---------------------------------------------------------
  // The outcome arrives once through the callback and the result interface.
  int32_t login(AuthorizeInfo& authInfo, ProxyInfo& proxyInfo, CompletedCallback* callback);
  int32_t login(AuthorizeInfo& authInfo, CompletedCallback* callback);
  int32_t logout(CompletedCallback* callback);

  // --- Network, foreground and tokens ---------------------------------------------
  int32_t networkChange(std::string localIp);
  int32_t networkChange(std::string localIp, ProxyInfo& proxyInfo);
  int32_t enterForeground(bool keepConfLoginResult);
  int32_t enterBackground();
  void SetDeviceSleepState(LOGINLOGIC_E_DEVICE_SLEEP_STATE state);
  int32_t handlerAccessToken();
  int32_t refreshAccessToken(uint32_t byTimer);
  int32_t refreshUserDataInfo();
  int32_t refreshUserDataAfterConf(uint32_t needRefresh);
  int32_t NotifyJwtTokenOutOfDate();

  // --- Network settings -------------------------------------------------------------
  int32_t SetSignalProxy(const char* address);
  int32_t SetNetworkMode(const NetworkModeParam* mode);
  void GetNetworkModeInfo(LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE type, NetworkModeParam& mode);
  std::string GetLocalTakeoverAddr();
  int32_t SetGuaranteedIpAddresses(const char* addresses);
  int32_t SetGlobalGuaranteedIpAddresses(const unsigned char* addresses);
  void SetInnerHttpProxy(const ProxyInfo& proxyInfo);
  void SetOriginServerInfo(const std::string& serverInfo);
  void SetSinkServerInfo(const std::string& serverInfo);
  int32_t SetServerDomainStrategyMode(int32_t mode);
  // Takes over the mode the host set at the network service, without telling
  // the host of it again. 0.
  int32_t SyncServerDomainStrategyMode(tagServerDomainStrategyMode mode);
  int32_t setDomainIpPair(LoginDomainIpPair& pair);

  // --- Client settings ----------------------------------------------------------------
  void setCfgClientType(const std::string& cfgClientType);
  int32_t setChannelPartner(const std::string& channelPartner);
  void setClientType(int32_t clientType);
  void setClientCapability(const tagZelSupportCapability* capability);
  void setHasImInConf(bool hasIm);
  void setIsInConf(int32_t isInConf);
  void setIsSupportMultiAppLogin(bool isSupport);
  void setIsNuvlet(bool isNuvlet);
  void setPublishTimestamp(uint64_t publishTimestamp);
  void trackSetDeployMode(int32_t mode);
  int32_t setKroHttpHeader(KroReqHeader& header);
  void SetCertInfo(const CertInfoParam& certInfo);

  // --- Requests answered through the result interface ------------------------------------
  int32_t AnonymousAuthConf(const LoginAnonymousAuthParam& param);
  int32_t AnonymousCheckSlider(const LoginAnonymousCheckSliderParam& param);
  int32_t AnonymousGetConfInfo(const LoginAnonymousGetConfInfoParam& param);
  int32_t AnonymousGetSlider(const LoginAnonymousGetSliderParam& param);
  int32_t AnonymousSendSms(const LoginAnonymousSendSmsParam& param);
  int32_t AnonymousSetServerParam(const LoginAnonymousServerParam& param);
  int32_t JoinCascadingConf(const JoinCascadingConfParam& param);
  int32_t CheckControllerSlider(const CheckControllerSliderInfoParam* param);
  int32_t RequestControllerSlider(const RequestControllerSliderParam* param);
  int32_t DealCorpApplicant(const char* applicantId, bool agree);
  int32_t DealCorpApplicantAll(bool agree);
  int32_t QueryCaCertVerion(const QueryCaCertVerionParam* param);
  int32_t QueryCorpApplicantList(const QueryCorpApplicantListParam* param);
  int32_t QueryCorpResource();
  int32_t QueryDeviceResource();
  int32_t QueryInvitationCode(const char* code);
  int32_t QueryRegionControl(const QueryRegionControlParam* param);
  int32_t QueryRegionControlEx(const QueryRegionControlParamEx* param);
  int32_t QueryRegionInfo(const QueryRegionInfoParam* param);
  int32_t QuerySSOSchemaConfig(const char* schema);
  int32_t SubmitNssSurvey(const NssSurveyInfoParam& param);
  int32_t SwitchRegion(const char* regionName);
  int32_t getServiceTemplate(const std::string& corpId, const std::string& regionName, uint32_t confMode);
  int32_t UnbindThirdApp(const ThirdAppParam* param);
  int32_t queryNonce();
  int32_t queryNonceInfoByType(int32_t clientType);
  int32_t removeDeviceBinding();
  int32_t getSSOAuthorizeUrl(const char* domain);
  int32_t getDeviceInfo();
  int32_t RequestMediaSeparateLog();
  int32_t firewallDetect(uint32_t detectType, LoginDetectServerParam& param);

  // --- Pairing with a meeting-room display ------------------------------------------------
  // Shows a refreshed projection code: the first request's code; later requests
  // follow on the main worker until closePair or a logout.
  int32_t requestPairCode(uint32_t mode);
  void closePair();
  // RequestPair and UnbindPairLink refuse a null record with 1 and send nothing.
  int32_t RequestPair(const RequestPairParam* param);
  int32_t ScanPairCodeForJoin(const ScanJoinInfoParam* param);
  int32_t ReportPairLink(const ReportPairLinkParam* param);
  int32_t UnbindPairLink(const UnbindPairLinkParam* param);

  // --- Upgrade and upload information --------------------------------------------------------
  // Each posts its engine request to the main worker and returns 0.
  int32_t downloadUpgradeFile(const DownloadUpgradeInfoParam& param);
  int32_t cancelDownloadUpgrade();
  int32_t queryVersionInfo(const QueryVersionInfoParam& param);
  int32_t requestUploadInfo(const RequestUploadInfoParam& param);

  // --- Key logs ---------------------------------------------------------------------------------
  // Asks the login engine for the upload address of one zip of the key-log
  // folder; the answer uploads it. 412200002 (nothing sent) for a null record, a
  // zip name that is not a bare file name or a folder other than the key-log
  // folder; else the engine's result. Any thread.
  int32_t uploadKeyLog(const tagZelUploadKeyLogInfo* info);
  // Tidies the key-log folder and asks for the address of its first zip fit to
  // go: the engine's result, 0 when no zip is fit. Main worker.
  int32_t checkUploadKeyLog();

  // --- Feedback logs ---------------------------------------------------------------------------
  // Result of one feedback request, called on the request's own thread: 0
  // uploaded, 1 refused (busy, no upload address, record not built), 2 archive
  // too large, else the transport's code or the server's HTTP status.
  using FeedbackResultCallback = void (*)(int32_t result);
  // Zips the listed paths and uploads the archive with the feedback form on a
  // thread of its own; always 0, the outcome reaches the callback (may be null).
  int32_t compressAndUpload(const UserUploadInfo& info, FeedbackResultCallback callback);
  // The same for the SDK host, whose result and progress reach its result and
  // notify interfaces: 0, or 413000003 (nothing done) when the path table
  // cannot be made.
  int32_t compressAndUploadFile(const CompressAndUploadInfoParam& param);
  // Only zips `count` path entries into `zipPath` on a thread of its own; always
  // 0, the zip's result (1 while another request runs) reaches the callback.
  int32_t compressFiles(const tagFeedbackFilePath* paths, int32_t count, const char* zipPath,
                        FeedbackResultCallback callback);

  // --- Account services ----------------------------------------------------------------------
  int32_t activeByCode(DeviceInfoForActive& info);
  int32_t queryActiveQrCode(DeviceInfoForActive& info);
  int32_t queryActiveQrCodeDetail(std::string code);
  int32_t cancelCorp(std::string token);
  int32_t changeUserInfo(const ChangeUserInfoParam& param);
  int32_t checkSlider(CheckSliderParam& param);
  int32_t checkVerifyCode(const PwdCheckVerifyCodeParam& param);
  int32_t memberPreVerify(PreVerifyParam& param);
  int32_t queryUserInfo(const QueryUserInfoParam& param);
  int32_t registerCorp(const RegisterCorpParam& param);
  int32_t registerRequestVerifyCode(RegisterInfo& info);
  int32_t registerSetServerInfo(ServerParam& server, ProxyInfo& proxyInfo);
  int32_t reportSipRegisterStatus(SipRegisterStatus& status);
  int32_t requestSlider(ReqSliderParam& param);
  int32_t resetPassWord(const ResetPwdParam& param);
  int32_t sendVerifyCode(const PwdSendVerifyCodeParam& param);
  int32_t userRegister(UserRegParam& param);

  // --- Stored results ------------------------------------------------------------------------
  // The text stays owned by the module.
  const char* getConfigInfo();
  LoginCorpConfigInfo getCorpConfigInfo();
  LoginUserConfigInfo getUserConfigInfo();
  // Wait for the main worker: never called on it.
  std::string getMsUrl();
  std::string getPvxUrl();
  int32_t applyVekJsonConfigFromDB();
  void changedUserName(const std::string& name);

 protected:
  LoginLogic();
  virtual ~LoginLogic();

 private:
  LoginLogic(const LoginLogic&);
  LoginLogic& operator=(const LoginLogic&);
};

// The facade's extension for callers inside the SDK that hand over the
// module's own types.
class LOGINLOGIC_API LoginLogicPrivate : public LoginLogic {
 public:
  // The same object as LoginLogic::getInst.
  static LoginLogicPrivate& getInst();

  using LoginLogic::login;
  int32_t login(AuthorizeInfoEnhance& authInfo, ProxyInfo& proxyInfo, CompletedCallback* callback);
  void kickout();
  int32_t handlerMiddleGroundToken();
  int32_t nuvletMobileVantrelStatusChange(LOGINLOGIC_E_IM_STATUS status, int32_t isPCOnline, int32_t isPhoneOnline,
                                          int32_t isPadOnline);
  void changeRegisterPwd(const tagLoginChangePwdParam* param);
  // Asks for upload information on the calling thread; null does nothing. The
  // answer, or a refusal, reaches the result interface's OnRequestUploadInfoResult.
  void getUploadInfo(const tagLoginGetUploadInfoParam* param);

  // --- HTTP over the address-resolution service -------------------------------------------
  // These run on the caller's thread and touch none of the login's state.
  // `param` is an HttpSynSendParam of the transport library, sent to the
  // resolved addresses of its URL's host until one answers 200; `sno` is only
  // logged. 1 for a null record, else the result of the deciding attempt.
  int32_t httpSynSendWithRs(void* param, int32_t sno);
  // `param` is an HttpDownloadParam; the download goes to the first resolved
  // address. 412200002 for a null record or handle pointer.
  int32_t httpDownloadWithRs(void* param, uint32_t* handle, int32_t sno);
  RsAddressNode queryFromRs(std::string reqUrl);
  // The settings with which the address-resolution service itself is asked.
  void setRsRequestInfo(RSRequestInfo info);

 protected:
  LoginLogicPrivate();
  ~LoginLogicPrivate() override;

 private:
  LoginLogicPrivate(const LoginLogicPrivate&);
  LoginLogicPrivate& operator=(const LoginLogicPrivate&);
};

}  // namespace loginlogic
