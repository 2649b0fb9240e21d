// Conversions between the SDK's fixed-size records and the module's own
// request records. Texts of the host's records are read up to their NUL but
// never past the field, so a field the host left unterminated cannot make the
// module read beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "loginlogic_login_records.h"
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

  // The app-id client type as the gateway numbers it: 0, 1, 3, 4 to 50, 51, 53,
  // 54; everything else 52.
  static int32_t AppIdClientType(int32_t clientType);
  // The skip-nonce client type: 0, 1, 9 give 5; 2, 3, 10 give 6; 5, 6, 11 give 24; else 0.
  static int32_t SkipNonceClientType(int32_t clientType);
};

}  // namespace loginlogic
