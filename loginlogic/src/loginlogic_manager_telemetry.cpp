// The identity and the report server that telemetry and conference control tag
// their reports with, handed over at every change of the login record.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "loginlogic_anonymous_conf.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

constexpr int kAccessTypeSignalProxy = 1;
constexpr int32_t kServerModeInner = 1;
constexpr size_t kPlainPasswordSize = 129;

// A clear proxy password that lives only for the platform calls: zero-filled
// before use and wiped when it goes out of scope, on every path.
class PlainPassword {
 public:
  PlainPassword() { memset_s(buffer_, sizeof(buffer_), 0, sizeof(buffer_)); }
  ~PlainPassword() { memset_s(buffer_, sizeof(buffer_), 0, sizeof(buffer_)); }
  PlainPassword(const PlainPassword&) = delete;
  PlainPassword& operator=(const PlainPassword&) = delete;

  // Decrypts the protected text; an empty text leaves the password empty.
  void decrypt(std::string_view protectedText, const char* what) {
    if (protectedText.empty()) {
      return;
    }
    const int result =
        EncryptUtils::getInst()->Base64DecodeThenDecrypt(protectedText, buffer_, static_cast<int>(sizeof(buffer_)));
    if (result != 0) {
      // The buffer keeps its zeros: the proxy is then reached without a password.
      LOGIC_LOG_ERR << "decrypt " << what << " failed, ret = " << result;
    }
  }

  const char* c_str() const { return buffer_; }

 private:
  char buffer_[kPlainPasswordSize];
};

// The identity and server shared by the three records.
struct ReportTarget {
  std::string server;
  uint16_t port = 0;
  int32_t useSignalProxy = 0;
};

ReportTarget reportTarget(LoginKRO& kro, int accessType) {
  ReportTarget target;
  target.server = kro.getOpsUri();
  if (target.server.empty()) {
    target.server = kro.getKroServerUriFromQor();
    target.port = static_cast<uint16_t>(kro.getKroServerPortFromQor());
  }
  if (accessType == kAccessTypeSignalProxy) {
    const std::string signalProxy = kro.getHttpSignalProxyUri();
    if (!signalProxy.empty()) {
      target.server = signalProxy;
      target.useSignalProxy = 1;
    }
    LOGIC_LOG_INFO << "http signal proxy uri: " << target.server << ", httpSignalProxyUriTmp: " << signalProxy
                   << ", bUseSignalProxy: " << target.useSignalProxy;
  }
  return target;
}

}  // namespace

int LoginManager::notifyUTParamChange() {
  LOGIC_LOG_INFO << "start.";
  // A copy: the user agent getter fills in its default on the record it runs on.
  LoginManagerInfo record = getLoginManagerInfo();
  LoginKRO& kro = LoginKRO::getInst();

  const std::string account = getAccount();
  std::string displayName = getChangedUserName();
  if (displayName.empty()) {
    displayName = AnonymousJoinConf::getInst().getNickName();
  }
  std::string token = kro.getKroToken();
  std::string utUploadParam = kro.getUtUploadParam();
  const ReportTarget target = reportTarget(kro, record.authInfo.networkMode.accessType);

  // --- telemetry upload parameters ---
  std::string proxyServer = record.proxyInfo.m_strProxyServer;
  std::string proxyAccount = record.proxyInfo.m_strProxyAccount;
  uint16_t proxyPort = static_cast<uint16_t>(record.proxyInfo.m_iProxyPort);
  PlainPassword loginProxyPassword;
  loginProxyPassword.decrypt(
      std::string_view(record.proxyInfo.m_strProxyAccountPswd.data(), record.proxyInfo.m_strProxyAccountPswd.size()),
      "proxy password");
  PlainPassword innerProxyPassword;
  const char* proxyPassword = loginProxyPassword.c_str();

  const InnerHttpProxy inner = getInnerHttpProxy();
  const std::string innerServer(inner.server, strnlen(inner.server, sizeof(inner.server)));
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1) == kServerModeInner &&
      proxyServer.empty() && !innerServer.empty()) {
    LOGIC_LOG_INFO << "using inner http signal proxy uri";
    proxyServer = innerServer;
    proxyAccount.assign(inner.account, strnlen(inner.account, sizeof(inner.account)));
    proxyPort = static_cast<uint16_t>(inner.port);
    innerProxyPassword.decrypt(std::string_view(inner.password, strnlen(inner.password, sizeof(inner.password))),
                               "inner proxy password");
    proxyPassword = innerProxyPassword.c_str();
  }

  TrackUploadParam upload;
  std::memset(&upload, 0, sizeof(upload));
  upload.account = account.c_str();
  upload.token = token.c_str();
  upload.utUploadParam = utUploadParam.c_str();
  upload.serverUri = target.server.c_str();
  upload.useSignalProxy = target.useSignalProxy;
  upload.serverPort = target.port;
  upload.caPath = record.authInfo.caPath.c_str();
  upload.isVerify = record.authInfo.isVerify;
  upload.proxyPort = proxyPort;
  upload.proxyServer = proxyServer.c_str();
  upload.proxyAccount = proxyAccount.c_str();
  upload.proxyPassword = proxyPassword;
  Track_ConfigUploadParam(&upload);
  SecureWipe(token);
  SecureWipe(utUploadParam);

  // --- telemetry public SDK parameters ---
  const std::string uuid = getUuid();
  // Telemetry and conference control hold the identity handed to them last, as
  // the login record does; the one before is replaced everywhere.
  LogStream::SetSensitiveWords("reported uuid", {uuid});
  std::string sipAddress = kro.getRealSipAddr();
  if (sipAddress.empty()) {
    const bool sipThroughTunnel = FireWallDetectManager::getInst().getSipFireWallType() == LOGINLOGIC_E_FIREWALL_TYPE_QEL;
    kro.getSipTlsUriLines(sipAddress, sipThroughTunnel);
  }
  const std::string selfCorpId = kro.getSelfCorpId();
  const std::string userAgent = record.authInfo.getKroUserAgent();
  const bool isAnonymous = record.authInfo.isAnonymous != 0;

  TrackPublicSdkParam publicSdk;
  std::memset(&publicSdk, 0, sizeof(publicSdk));
  publicSdk.uuid = uuid.c_str();
  publicSdk.userName = isAnonymous ? displayName.c_str() : account.c_str();
  publicSdk.serverUri = target.server.c_str();
  publicSdk.sipAddress = sipAddress.c_str();
  publicSdk.selfCorpId = selfCorpId.c_str();
  publicSdk.userAgent = userAgent.c_str();
  Track_ConfigPublicSdkParam(&publicSdk);

  // --- conference-control terminal parameters ---
  tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM terminal;
  memset_s(&terminal, sizeof(terminal), 0, sizeof(terminal));
  int copyErrors = 0;
  copyErrors += strcpy_s(terminal.uuid, sizeof(terminal.uuid), uuid.c_str());
  copyErrors += strcpy_s(terminal.userName, sizeof(terminal.userName), isAnonymous ? account.c_str() : "");
  copyErrors += strcpy_s(terminal.serverUri, sizeof(terminal.serverUri), target.server.c_str());
  copyErrors += strcpy_s(terminal.sipAddress, sizeof(terminal.sipAddress), sipAddress.c_str());
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copyErrors;
  }
  qor_confctrl_set_terminal_public_sdk_param(&terminal);
  // The two clear passwords are wiped by their owners on the way out.
  return 0;
}

}  // namespace loginlogic
