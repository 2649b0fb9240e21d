// Client settings of the facade: what the host tells about its platform, its
// capabilities, TLS, the gateway HTTP header, its publish time stamp and the
// collaboration product, and what the conference bridge tells about a
// conference in progress.
//
// Values of the login record that the host sets go through storeFromHost, so a
// copy of the record the worker is propagating cannot undo them; they take
// effect at the next propagation. Values for the platform go there at once. The
// conference flag, the TLS setting of the record and the mobile IM status
// change the record on the main worker.
#include <json/value.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_manager_renewal.h"
#include "loginlogic_message.h"
#include "loginlogic_utils.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_login/qor_login.h"
#include "qor_track/qor_track.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"
#include "zelsdk_capability.h"

namespace loginlogic {

namespace {

// SetCertInfo compares the mode as an unsigned number, so modes 0 to 3 pass and 4 is the first one
// refused.
constexpr uint32_t kMaxTlsMode = 3;
// Takes the place of the terminal type derived from the record when the platform reports a
// workspace device.
constexpr char kWorkspaceTerminalType[] = "Cloud-Desktop";

// Item 65: the operating-system name of a client type.
const char* osNameOf(int32_t clientType) {
  // Several client types share one name, for example 2, 4, 5 and 7 all give "Android". An unknown
  // type gives an empty string and not null, because setClientType runs strlen on the result.
  switch (clientType) {
    case 0:
    case 8:
      return "Windows";
    case 1:
      return "Mac";
    case 2:
    case 4:
    case 5:
    case 7:
      return "Android";
    case 3:
    case 6:
      return "iOS";
    case 9:
    case 10:
    case 11:
      return "OpenHarmony";
    default:
      return "";
  }
}

// The capability fields (counting from 1) the engine takes, in its order.
constexpr int kCapabilityFields[QOR_LOGIN_CLIENT_CAPABILITY_COUNT] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                                      12, 13, 15, 16, 17, 23, 24, 25, 26, 27};
// Counts the record in 32-bit words. This holds only while the capability record consists of
// 32-bit fields alone, and it must have at least 27 of them, the highest number in the list above.
constexpr int kCapabilityRecordFields = static_cast<int>(sizeof(tagZelSupportCapability) / sizeof(uint32_t));

}  // namespace

// --- Client identity --------------------------------------------------------------------

void LoginLogic::setCfgClientType(const std::string& cfgClientType) {
  // Only the record changes here; no module is told until the next propagation. The lambda holds
  // its own copy of the string, so it does not depend on the caller's.
  LOGIC_LOG_INFO << "input from ui. cfgClientType: " << cfgClientType;
  LOGIC_LOG_INFO << "cfgClientType: " << cfgClientType;
  LoginManager::getInst().storeFromHost(
      LoginManager::HostStoreField::kCfgClientType,
      [cfgClientType](LoginManagerInfo& record) { record.authInfo.cfgClientType = cfgClientType; });
}

// Bypasses the login record: the value goes straight to the gateway login, whose result is handed
// back to the host.
int32_t LoginLogic::setChannelPartner(const std::string& channelPartner) {
  LOGIC_LOG_INFO << "input from ui. setChannelPartner" << channelPartner;
  return LoginKRO::getInst().setChannelPartner(channelPartner);
}

// Serves two receivers: the global configuration gets the system name, then setTerminalType stores
// the number and passes on the terminal type. Type 3, for example, is configured as "iOS" and
// stored as 3.
void LoginLogic::setClientType(int32_t clientType) {
  LOGIC_LOG_INFO << "input from ui. clientType: " << clientType;
  // The length passed with this name counts the closing null character: "iOS" is sent with length
  // 4, the empty name of an unknown type with length 1.
  const char* osName = osNameOf(clientType);
  (void)QorSetGlobalCfg(QOR_CFG_ITEM_CLIENT_OS_NAME, osName, static_cast<uint32_t>(std::strlen(osName) + 1));
  LoginManager::getInst().setTerminalType(clientType);
}

// Stores the client type before asking the record for the terminal type, since that answer is
// derived from the record. In the other order the conference module and the tracker would be given
// the type that belongs to the previous client.
void LoginManager::setTerminalType(int clientType) {
  LOGIC_LOG_INFO << "clientType:" << clientType;
  storeFromHost(HostStoreField::kClientType,
                [clientType](LoginManagerInfo& record) { record.authInfo.clientType = clientType; });
  // Starts at 0, so the type from the record is used unless the call reports a workspace device.
  int isWorkspaceDevice = 0;
  zel_conf_get_is_workspace_device(&isWorkspaceDevice);
  // A workspace device overrides whatever client type was just stored, though the record still
  // keeps that type. The result is an own string, so its text stays valid for both calls below.
  const std::string terminalType =
      isWorkspaceDevice != 0
          ? std::string(kWorkspaceTerminalType)
          : readLoginManagerInfo([](const LoginManagerInfo& record) { return record.authInfo.getTerminalType(); });
  zel_conf_set_terminal_type(terminalType.c_str());
  (void)Track_SetTerminalType(terminalType.c_str());
}

void LoginLogic::setIsNuvlet(bool isNuvlet) {
  LOGIC_LOG_INFO << "input from ui. isNuvlet: " << isNuvlet;
  LOGIC_LOG_INFO << "isNuvlet: " << isNuvlet;
  LoginManager::getInst().storeFromHost(LoginManager::HostStoreField::kIsNuvlet,
                                        [isNuvlet](LoginManagerInfo& record) { record.authInfo.isNuvlet = isNuvlet; });
}

void LoginLogic::setPublishTimestamp(uint64_t publishTimestamp) {
  LOGIC_LOG_INFO << "publishTS: " << publishTimestamp;
  LoginManager::getInst().storeFromHost(
      LoginManager::HostStoreField::kPublishTimestamp,
      [publishTimestamp](LoginManagerInfo& record) { record.authInfo.publishTimestamp = publishTimestamp; });
}

// The stored flag reaches the conference module later, when notifyCallConfInfoChange copies it
// into the login parameters as 1 or 0. The tracking event goes out at once, whether or not the
// value differs from the previous one.
void LoginLogic::setIsSupportMultiAppLogin(bool isSupport) {
  LOGIC_LOG_INFO << "bSupport: " << isSupport;
  LoginManager::getInst().storeFromHost(
      LoginManager::HostStoreField::kMultiAppLogin,
      [isSupport](LoginManagerInfo& record) { record.isSupportMultiAppLogin = isSupport; });
  Json::Value body(Json::objectValue);
  // This member is a JSON boolean, while the next one is the fixed text "true"; a reader of the
  // event has to expect both types.
  body["supportMultiAppLogin"] = isSupport;
  body["noneSipVerify"] = "true";
  const std::string text = LoginUtils::jsonToString(body);
  (void)LoginUtilsTelemetry::utAddUserTrack("1", "ut_event_sdk_multi_app_and_none_sip_verify", "", "", text.c_str());
}

void LoginLogic::trackSetDeployMode(int32_t mode) { (void)track_set_deploy_mode(mode); }

// --- Capabilities and the gateway header --------------------------------------------------

void LoginLogic::setClientCapability(const tagZelSupportCapability* capability) {
  // A null pointer ends the call before anything is sent, so the engine receives no block at all,
  // not one of zeros.
  if (capability == nullptr) {
    LOGIC_LOG_ERR << "input from ui. client capability is null";
    return;
  }
  LOGIC_LOG_INFO << "input from ui. isSupportGuestWaiting: " << capability->isSupportGuestWaiting;
  // The record is copied into a plain array so that its fields can be picked by number through
  // kCapabilityFields.
  uint32_t fields[kCapabilityRecordFields];
  std::memcpy(fields, capability, sizeof(fields));
  uint32_t block[QOR_LOGIN_CLIENT_CAPABILITY_COUNT] = {0};
  for (int i = 0; i < QOR_LOGIN_CLIENT_CAPABILITY_COUNT; ++i) {
    // The list counts from 1 and the array from 0, hence the minus 1. Slot 13 holds field 15 and
    // reads fields[14], because field 14 is left out; slot 16 holds field 23 and reads fields[22].
    // The list needs an entry for every slot: a missing one would be 0 and give index -1.
    block[i] = fields[kCapabilityFields[i] - 1];
  }
  (void)qor_login_set_client_capability(block);
}

// Returns 1 without touching the gateway login when the system name or the version is empty; an
// empty appId or deviceModel is accepted. Otherwise the result is that of LoginKRO.
int32_t LoginLogic::setKroHttpHeader(KroReqHeader& header) {
  LOGIC_LOG_INFO << "input from ui. setKroHttpHeader. appId = " << header.appId
                 << ", deviceModel = " << header.deviceModel << ", osName = " << header.osName
                 << ", version = " << header.version;
  if (header.osName.empty() || header.version.empty()) {
    return 1;
  }
  // Only the identity is copied out of the record, none of its secrets.
  AuthorizeInfoEnhance identity;
  // Copies just the two fields the user agent is built from here. If getKroUserAgent comes to need
  // another field, it must be copied too, or the default value is used. The returned 0 is not
  // read.
  LoginManager::getInst().readLoginManagerInfo([&identity](const LoginManagerInfo& live) {
    identity.clientType = live.authInfo.clientType;
    identity.kroUserAgent = live.authInfo.kroUserAgent;
    return 0;
  });
  const std::string userAgent = identity.getKroUserAgent();
  tagLOGIN_S_KRO_HTTP_HEADER block;
  std::memset(&block, 0, sizeof(block));
  // Each copy returns 0 on success, so the sum is 0 only if all five texts fit their fields
  // including the closing null. A failed copy is logged, and the block is still handed over.
  const int errors = strcpy_s(block.version, sizeof(block.version), header.version.c_str()) +
                     strcpy_s(block.appId, sizeof(block.appId), header.appId.c_str()) +
                     strcpy_s(block.osName, sizeof(block.osName), header.osName.c_str()) +
                     strcpy_s(block.deviceModel, sizeof(block.deviceModel), header.deviceModel.c_str()) +
                     strcpy_s(block.userAgent, sizeof(block.userAgent), userAgent.c_str());
  if (errors != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << errors;
  }
  return LoginKRO::getInst().setKroHttpHeader(block);
}

// --- TLS ---------------------------------------------------------------------------------

void LoginLogic::SetCertInfo(const CertInfoParam& certInfo) {
  // The cast lets one comparison cover both ends of the range: a mode of -1 becomes 4294967295 and
  // is refused just like 4. A refused mode changes neither the record nor the modules.
  if (static_cast<uint32_t>(certInfo.tlsMode) > kMaxTlsMode) {
    LOGIC_LOG_WARN << "tls mode error! tlsMode:" << certInfo.tlsMode;
    return;
  }
  LoginManager& manager = LoginManager::getInst();
  // The command runs after this call may have returned, so it carries its own copy; the caller's
  // reference could be gone by then.
  const CertInfoParam copy(certInfo);
  // Only the record waits for the main worker. The three modules below are told on the calling
  // thread, so nothing may rely on the record being updated before or after them.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, copy]() { manager.setCertInfo(copy); });

  const uint32_t tlsMode = static_cast<uint32_t>(certInfo.tlsMode);
  const char* caPath = certInfo.caCertPath.c_str();
  // Each module has its own parameter type, so mode and path are written three times. Every block
  // is zeroed first, and the copy results add up in one error count.
  tagLOGIN_S_TLS_PARAM engineTls;
  std::memset(&engineTls, 0, sizeof(engineTls));
  engineTls.tlsMode = tlsMode;
  int errors = strcpy_s(engineTls.caPath, sizeof(engineTls.caPath), caPath);
  tagCONFCTRL_S_TLS_PARAM confctrlTls;
  std::memset(&confctrlTls, 0, sizeof(confctrlTls));
  confctrlTls.tlsMode = tlsMode;
  errors += strcpy_s(confctrlTls.caPath, sizeof(confctrlTls.caPath), caPath);
  (void)qor_confctrl_set_tls_param(&confctrlTls);

  TrackCertInfo trackCert;
  std::memset(&trackCert, 0, sizeof(trackCert));
  trackCert.tlsMode = tlsMode;
  errors += strcpy_s(trackCert.caPath, sizeof(trackCert.caPath), caPath);
  if (errors != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << errors;
  }
  (void)Track_SetCertInfo(&trackCert);
  (void)qor_login_set_tls_param(&engineTls);
}

// Runs on the main worker as the command queued by SetCertInfo, which has already checked the
// range. Mode and path change in one update so that they stay a pair. isVerify receives the mode
// itself, 0 to 3, and is therefore more than a yes or no.
void LoginManager::setCertInfo(const CertInfoParam& certInfo) {
  LOGIC_LOG_INFO << "tlsMode: " << certInfo.tlsMode;
  updateLoginManagerInfo([&certInfo](LoginManagerInfo& record) {
    record.authInfo.isVerify = certInfo.tlsMode;
    record.authInfo.caPath = certInfo.caCertPath;
  });
}

// --- Conference and firewall flags -------------------------------------------------------------

void LoginLogic::setHasImInConf(bool hasIm) { LoginManager::getInst().setHasImInConf(hasIm); }

void LoginManager::setForceFirewallDetect(bool force) {
  LOGIC_LOG_INFO << "isForceFirewallDetect:" << force;
  storeFromHost(HostStoreField::kForceFirewallDetect,
                [force](LoginManagerInfo& record) { record.isForceFirewallDetect = force; });
}

// Returns as soon as the command is queued, so a caller that reads the record right afterwards may
// still see the old flag.
void LoginLogic::setIsInConf(int32_t isInConf) {
  LoginManager& manager = LoginManager::getInst();
  MsgMainThreadMgr::getInst()->PushAsyncCmd([&manager, isInConf]() { return manager.setIsInConf(isInConf); });
}

int LoginManager::setIsInConf(int isInConf) {
  LOGIC_LOG_INFO << "setIsInConf enter isinconf = " << isInConf;
  // The flag has to be in the record before the notification, so that whoever reads the record
  // because of it finds the new value.
  updateLoginManagerInfo([isInConf](LoginManagerInfo& record) { record.isInConf = isInConf; });
  notifyConfImInfoChange();
  return 0;
}

// --- Mobile IM status of the collaboration product ---------------------------------------------

int32_t LoginLogicPrivate::nuvletMobileVantrelStatusChange(LOGINLOGIC_E_IM_STATUS status, int32_t isPCOnline,
                                                           int32_t isPhoneOnline, int32_t isPadOnline) {
  // Packs the four values into one group that the command carries by value. The result tells how
  // the queuing went, not how the change on the worker ended.
  NuvletMobileVantrelStatus values;
  values.vantrelStatus = static_cast<int32_t>(status);
  values.isPCOnline = isPCOnline;
  values.isPhoneOnline = isPhoneOnline;
  values.isPadOnline = isPadOnline;
  LoginManager& manager = LoginManager::getInst();
  const LoginDataGroup group(values);
  return MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [&manager, group]() { return manager.nuvletMobileVantrelStatusChangeProc(group); });
}

// The worker's half of the call: it builds a changed copy of the current record and lets
// doLoginManagerInfoChange carry it through, instead of writing the live record directly.
int LoginManager::nuvletMobileVantrelStatusChangeProc(const LoginDataGroup& group) {
  const NuvletMobileVantrelStatus& values = group.nuvletMobileVantrelStatus;
  LOGIC_LOG_INFO << "input from ui. nuvletMobileVantrelStatusChangeProc. vantrelStatus =" << values.vantrelStatus
                 << ", isPCOnline =" << values.isPCOnline << ", isPhoneOnline =" << values.isPhoneOnline
                 << ", isPadOnline =" << values.isPadOnline;
  // A presence change is no token renewal: the gateway must not treat it as one.
  LoginManagerInfo copy =
      renewalOf(getLoginManagerInfo(), LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN, RenewalMark::NotTokenRenewal);
  // Set after renewalOf, because the copy starts from the current record and would otherwise still
  // carry the previous status.
  copy.nuvletMobileVantrelStatus = values;
  return doLoginManagerInfoChange(copy, false);
}

}  // namespace loginlogic
