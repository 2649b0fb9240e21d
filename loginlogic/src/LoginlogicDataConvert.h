// Conversions between the SDK's fixed-size records and the module's own
// request records. Texts of the host's records are read up to their NUL but
// never past the field, so a field the host left unterminated cannot make the
// module read beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_account_records.h"
#include "loginlogic_config_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_login_records.h"
#include "loginlogic_pairing_records.h"
#include "loginlogic_query_records.h"
#include "zelsdk_login.h"

namespace loginlogic {

class LoginlogicDataConvert {
 public:
  // A field's text, bounded by the field's capacity.
  template <std::size_t N>
  static std::string Text(const char (&field)[N]) {
    return TextOf(field, N);
  }
  static std::string TextOf(const char* field, std::size_t capacity);
  // A secret field, bounded the same way, straight into a wiping string.
  template <std::size_t N>
  static void AssignSecret(SecureString& out, const char (&field)[N]) {
    out.assign(field, strnlen(field, N));
  }

  // The part every login shares: client, server address in use, TLS and local address.
  static void FillCommon(AuthorizeInfo& info, int32_t clientType, bool isNuvlet,
                         const ZELSDK::tagServerInfo& server, const ZELSDK::tagTlsVerifyInfo& tls,
                         const std::string& localIp);
  // The cached proxy with its password restored from the protected form; every
  // temporary copy of the clear password is wiped.
  static ProxyInfo ProxyFromCache(const ZELSDK::tagProxyInfo& cached);

  static void FromAccount(const ZELSDK::tagAccountAuthInfo& in, AuthorizeInfo& out);
  static void FromAppId(const ZELSDK::tagAppIdAuthInfo& in, AuthorizeInfo& out);
  static void FromTicket(const ZELSDK::tagTicketAuthInfo& in, AuthorizeInfoEnhance& out);
  static void FromAuthCode(const ZELSDK::tagAuthCodeInfo& in, AuthorizeInfo& out);
  static void FromRegisterToken(const ZELSDK::tagRegisterTokenInfo& in, AuthorizeInfo& out);
  static void FromRefreshToken(const ZELSDK::tagRefreshTokenInfo& in, AuthorizeInfo& out);
  static void FromWeChat(const ZELSDK::tagWeChatCodeInfo& in, AuthorizeInfo& out);
  static void FromVerifyCode(const ZELSDK::tagVerifyCodeInfo& in, AuthorizeInfo& out);
  static void FromBindWeChat(const ZELSDK::tagBindWeChatInfo& in, AuthorizeInfo& out);
  static void FromSSO(const ZELSDK::tagSSOAuthInfo& in, AuthorizeInfo& out);
  static void FromThirdUserInfo(const std::string& key, AuthorizeInfo& out);
  static void FromSkipNonce(const std::string& skipNonce, int32_t clientType, AuthorizeInfo& out);

  // The host's secrets, registered with the log mask before anything logs them.
  static void RegisterSensitive(const ZELSDK::tagAccountAuthInfo& in);
  static void RegisterSensitive(const ZELSDK::tagAppIdAuthInfo& in);
  static void RegisterSensitive(const ZELSDK::tagTicketAuthInfo& in);
  static void RegisterSensitive(const ZELSDK::tagAuthCodeInfo& in);
  static void RegisterSensitive(const ZELSDK::tagRegisterTokenInfo& in);
  static void RegisterSensitive(const ZELSDK::tagRefreshTokenInfo& in);
  static void RegisterSensitive(const ZELSDK::tagWeChatCodeInfo& in);
  static void RegisterSensitive(const ZELSDK::tagVerifyCodeInfo& in);
  static void RegisterSensitive(const ZELSDK::tagBindWeChatInfo& in);
  static void RegisterSensitive(const ZELSDK::tagSSOAuthInfo& in);
  // The log masks of a login request that comes by another interface, in the
  // same rotation as the SDK's requests: `common` starts the request (its
  // address, CA path, local address), `credentials` are its secrets. The texts
  // are wiped before the call returns.
  static void MaskLoginRequest(std::vector<std::string> common, std::vector<std::string> credentials);

  // The app-id client type as the gateway numbers it: 0, 1, 3, 4 to 50, 51, 53,
  // 54; everything else 52.
  static int32_t AppIdClientType(int32_t clientType);
  // The skip-nonce client type: 0, 1, 9 give 5; 2, 3, 10 give 6; 5, 6, 11 give 24; else 0.
  static int32_t SkipNonceClientType(int32_t clientType);

  // ---- records handed back to the host (LoginlogicDataConvert_state.cpp) ----------
  // Each zeroes the record first; a text that does not fit its field leaves it
  // empty and the summed copy failures are logged. Null does nothing.
  static void LoginLogicToZelSDKLoginStateInfo(const LoginStatusInfo& status, ZELSDK::tagLoginStateInfo* out);
  static void LoginLogicToZelSDKLoginPrivateStateInfo(const LoginStatusInfo& status,
                                                      ZELSDK::tagLoginPrivateStateInfo* out);
  static void LoginlogicToZelSDKCorpConfig(const LoginCorpConfigInfo& config, ZELSDK::tagCorpConfigInfo* out);

  // ---- request records of the account and device services (LoginlogicDataConvert_requests.cpp)
  // Null gives the parameter with every member at its default.
  static ResetPwdParam ResetPwdFrom(const ZELSDK::tagResetPwdInfo* in);
  static ChangeUserInfoParam ChangeUserInfoFrom(const ZELSDK::tagChangeUserInfo* in);
  static PreVerifyParam PreVerifyFrom(const ZELSDK::tagPreVerifyInfo* in);
  static UserRegParam UserRegFrom(const ZELSDK::tagUserRegInfo* in);
  static DeviceInfoForActive DeviceActiveFrom(const ZELSDK::tagDeviceActiveInfo* in);
  static SipRegisterStatus SipRegisterFrom(const ZELSDK::tagSipRegisterInfo* in);
  static PwdSendVerifyCodeParam PwdSendVerifyCodeFrom(const ZELSDK::tagPwdSendVerifyCodeInfo* in);
  static PwdCheckVerifyCodeParam PwdCheckVerifyCodeFrom(const ZELSDK::tagPwdCheckVerifyCodeInfo* in);
  static RegisterCorpParam RegisterCorpFrom(const ZELSDK::tagRegisterCorpInfo* in);
  static QueryUserInfoParam QueryUserInfoFrom(const ZELSDK::tagQueryUserInfo* in);
  static RegisterInfo RegisterInfoFrom(const ZELSDK::tagRegisterInfo& in);
  static ReqSliderParam ReqSliderFrom(const ZELSDK::tagReqSliderInfo& in);
  static CheckSliderParam CheckSliderFrom(const ZELSDK::tagCheckSliderInfo& in);

  // ---- request records of the upgrade, upload, survey and pairing services
  // (LoginlogicDataConvert_services.cpp). Null gives the default parameter.
  static DownloadUpgradeInfoParam DownloadUpgradeFrom(const ZELSDK::tagDownloadUpgradeInfo* in);
  // False (and nothing copied) for a count above the lists' four entries.
  static bool DetectServerFrom(const ZELSDK::tagDetectServerInfo* in, LoginDetectServerParam& out);
  static QueryVersionInfoParam QueryVersionFrom(const ZELSDK::tagQueryVersionInfo* in);
  static RequestUploadInfoParam RequestUploadFrom(const ZELSDK::tagRequestUploadInfo* in);
  static CompressAndUploadInfoParam CompressAndUploadFrom(const ZELSDK::tagCompressAndUploadInfo* in);
  static NssSurveyInfoParam NssSurveyFrom(const ZELSDK::tagNssSurveyInfo* in);
  static RequestControllerSliderParam RequestControllerSliderFrom(const ZELSDK::tagRequestControllerSliderInfo* in);
  static CheckControllerSliderInfoParam CheckControllerSliderFrom(const ZELSDK::tagCheckControllerSliderInfo* in);
  static RequestPairParam RequestPairFrom(const ZELSDK::tagRequestPairInfo* in);
  static ReportPairLinkParam ReportPairLinkFrom(const ZELSDK::tagReportPairLinkInfo* in);
  static UnbindPairLinkParam UnbindPairLinkFrom(const ZELSDK::tagUnbindPairLinkInfo* in);
  static QueryCaCertVerionParam CaCertVersionFrom(const ZELSDK::tagCaCertVersionInfo& in);
};

}  // namespace loginlogic
