// The registration service's device activation, enterprise and
// registration-server requests.
#include <string>

#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_register.h"
#include "loginlogic_register_support.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login_account.h"

namespace loginlogic {

using namespace register_support;

namespace {

// These rule numbers are passed to LogStream::FilterWord. masked() and maskedName() call the
// filter in commonutil instead, with that module's own type constants, so the two sets of values
// should not be mixed.
constexpr int kRulePersonal = 0;
constexpr int kRuleProxyAddress = 7;

// The device description shared by the activation and the QR-code query.
int fillDeviceInfo(tagLOGIN_S_DEVICE_ACTIVE_INFO& request, const DeviceInfoForActive& info) {
  // The caller passes a zeroed record. The activation code and the two-platform flag are left
  // untouched here, because each belongs to only one of the two requests. The result adds up the
  // copy codes and is 0 when every text fitted its field.
  int copySum = copyInto(request.sn, info.sn);
  copySum += copyInto(request.deviceModel, info.deviceModel);
  copySum += copyInto(request.deviceName, info.deviceName);
  copySum += copyInto(request.deviceVersion, info.deviceVersion);
  request.deviceSize = static_cast<uint32_t>(info.deviceSize);
  copySum += copyInto(request.deviceChannel, info.deviceChannel);
  copySum += copyInto(request.privacyPolicyVersion, info.privacyPolicyVersion);
  request.isSmartRoom = info.isSmartRoom ? 1 : 0;
  return copySum;
}

}  // namespace

// Checks the input, logs it masked, fills a record on the stack, calls the engine and returns its
// code. With no activation code or no sn, the engine is not called: the caller gets kStopped (1)
// and the reason, 412200002, goes out through the LoginManager notification.
int UserRegister::activeByCode(DeviceInfoForActive& info) {
  if (info.activeCode.empty() || info.sn.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyActiveByCode(kMissingInput, std::string(), ActiveByCodeRspInfo());
    return kStopped;
  }
  // The activation code, sn and device name pass through masked(), while model, version, size and
  // channel are logged as given. A new field that identifies a device or a user needs the mask
  // too.
  LOGIC_LOG_INFO << "input from ui. activeByCode. " << ", activeCode = " << masked(info.activeCode)
                 << ", sn = " << masked(info.sn) << ", deviceModel = " << info.deviceModel
                 << ", deviceName = " << masked(info.deviceName) << ", deviceVersion = " << info.deviceVersion
                 << ", deviceSize = " << info.deviceSize << ", deviceChannel = " << info.deviceChannel
                 << ", privacyPolicyVersion = " << info.privacyPolicyVersion
                 << ", isSmartRoom = " << (info.isSmartRoom ? 1 : 0);

  // The activation never asks for the two-platform QR code: that field stays 0.
  tagLOGIN_S_DEVICE_ACTIVE_INFO request{};
  // A text too long for its field makes the copy return a nonzero code instead of writing past the
  // end. The sum is only logged after the call, so it does not hold the request back.
  int copySum = copyInto(request.activeCode, info.activeCode);
  copySum += fillDeviceInfo(request, info);
  const int code = qor_login_active_by_code(&request);
  // Wiping has to wait until the engine call has returned, since the engine is given a pointer to
  // this record. Only the local record is cleared; the strings in info keep their values.
  wipe(request);
  logOutcome("qor_login_active_by_code", code, copySum);
  return code;
}

// Follows the same steps as activeByCode, but only sn is required, and an empty one is reported
// through the QR-code query's own notification.
int UserRegister::queryActiveQrCode(DeviceInfoForActive& info) {
  if (info.sn.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyQueryQrCode(kMissingInput, std::string(), QueryQrCodeRspInfo());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. queryActiveQrCode. " << ", sn = " << masked(info.sn)
                 << ", deviceModel = " << info.deviceModel << ", deviceName = " << masked(info.deviceName)
                 << ", deviceVersion = " << info.deviceVersion << ", deviceSize = " << info.deviceSize
                 << ", deviceChannel = " << info.deviceChannel
                 << ", isQueryTwoPlatformQrCode = " << (info.isQueryTwoPlatformQrCode ? 1 : 0)
                 << ", privacyPolicyVersion = " << info.privacyPolicyVersion
                 << ", isSmartRoom = " << (info.isSmartRoom ? 1 : 0);

  // The query sends no activation code: that field stays zero.
  tagLOGIN_S_DEVICE_ACTIVE_INFO request{};
  int copySum = fillDeviceInfo(request, info);
  // Set here because fillDeviceInfo leaves this flag alone.
  request.isQueryTwoPlatformQrCode = info.isQueryTwoPlatformQrCode ? 1 : 0;
  const int code = qor_login_query_active_qr_code(&request);
  wipe(request);
  logOutcome("qor_login_query_active_qr_code", code, copySum);
  return code;
}

// The token is taken by value, so the wipe after the engine call clears this method's own string.
// Wiping any earlier would hand the engine a cleared token.
int UserRegister::queryActiveQrCodeDetail(std::string token) {
  if (token.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyQueryQrCodeDetail(kMissingInput, std::string(), QueryQrCodeDetailRspInfo());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. queryActiveQrCodeDetail. " << ", token = " << masked(token);
  const int code = qor_login_query_active_qr_code_detail(token.c_str());
  SecureWipe(token);
  logOutcome("qor_login_query_active_qr_code_detail", code, 0);
  return code;
}

int UserRegister::reportSipRegisterStatus(SipRegisterStatus& status) {
  if (status.sn.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyReportSipRegisterStatus(kMissingInput, std::string());
    return kStopped;
  }
  LOGIC_LOG_INFO << "input from ui. reportSipRegisterStatus. " << ", sn = "
                 << LogStream::FilterWord(status.sn, kRulePersonal) << ", deviceVersion = " << status.deviceVersion
                 << ", isRegisterSucceed = " << (status.isRegisterSucceed ? 1 : 0);

  // Starting from a zeroed record leaves no stack remains in fields that are not assigned below.
  tagLOGIN_S_SIP_REGISTER_STATUS request{};
  int copySum = copyInto(request.sn, status.sn);
  copySum += copyInto(request.deviceVersion, status.deviceVersion);
  request.isRegisterSucceed = status.isRegisterSucceed ? 1 : 0;
  const int code = qor_login_report_sip_register_status(&request);
  logOutcome("qor_login_report_sip_register_status", code, copySum);
  return code;
}

int UserRegister::registerCorp(const RegisterCorpParam& param) {
  if (param.authToken.empty() || param.corpName.empty()) {
    LOGIC_LOG_INFO << kParamError;
    LoginManager::getInst().notifyRegisterCorp(kMissingInput, std::string());
    return kStopped;
  }
  // Converted once, so the log and the request carry the same code. Trade 3 gives "AC"; a value
  // outside 1 to 17, such as 0 or 18, gives an empty string, and the request still goes out with
  // that field empty.
  const std::string tradeCode = ConvertTradeCode(param.trade);
  LOGIC_LOG_INFO << "input from ui. registerCorp. " << ", address = " << masked(param.address)
                 << ", authToken = " << masked(param.authToken) << ", scale = " << param.scale
                 << ", trade = " << param.trade << ", trade_code = " << tradeCode
                 << ", corpName = " << masked(param.corpName) << ", channelPartner = " << param.channelPartner;
  // Placed after the input check, so a request stopped for missing input starts no event.
  LoginUtils::utStartEvent("ut_event_index_register_corp");

  tagLOGIN_S_REGISTER_CORP request{};
  int copySum = copyInto(request.authToken, param.authToken);
  copySum += copyInto(request.corpName, param.corpName);
  // Scale 2 is sent as "SMALL"; a value outside 1 to 5 is sent as an empty text.
  copySum += copyInto(request.scale, ConvertCorpScale(param.scale));
  copySum += copyInto(request.address, param.address);
  copySum += copyInto(request.trade, tradeCode);
  copySum += copyInto(request.channelPartner, param.channelPartner);
  const int code = qor_login_register_corp(&request);
  wipe(request);
  logOutcome("qor_login_register_corp", code, copySum);
  return code;
}

// An empty token is not stopped here: it goes to the engine, and the engine's code is the answer.
int UserRegister::cancelCorp(std::string authToken) {
  LOGIC_LOG_INFO << "input from ui. cancelCorp. " << ", param = " << masked(authToken);
  const int code = qor_login_cancel_corp(authToken.c_str());
  SecureWipe(authToken);
  logOutcome("qor_login_cancel_corp", code, 0);
  return code;
}

// Hands the engine three settings in turn: TLS, proxy, then server address and port. A refusal of
// the first two is logged and the next step still runs, so the return value tells only how the
// last call went. Missing input returns kStopped without a notification.
int UserRegister::registerSetServerInfo(ServerParam& server, ProxyInfo& proxy) {
  if (server.serverAddress.empty() || server.serverPort == 0) {
    LOGIC_LOG_INFO << kParamError;
    return kStopped;
  }
  // Of the proxy password only the length is logged, never the text.
  LOGIC_LOG_INFO << "input from ui. registerSetServerInfo. " << ", serverAddr = " << server.serverAddress
                 << ", serverPort = " << server.serverPort << ", isVerify = " << server.isVerify
                 << ", caPath = " << masked(server.caPath)
                 << ", m_strProxyServer =" << LogStream::FilterWord(proxy.m_strProxyServer, kRuleProxyAddress)
                 << ", m_iProxyPort =" << proxy.m_iProxyPort
                 << ", m_strProxyAccount =" << maskedName(proxy.m_strProxyAccount)
                 << ", m_strProxyAccountPswd.len =" << proxy.m_strProxyAccountPswd.size();

  tagLOGIN_S_TLS_PARAM tls{};
  int copySum = copyInto(tls.caPath, server.caPath);
  // Any nonzero isVerify becomes 1, so a value of 2 also turns the mode on.
  tls.tlsMode = server.isVerify != 0 ? 1 : 0;
  const int tlsCode = qor_login_set_tls_param(&tls);
  if (tlsCode != 0) {
    LOGIC_LOG_ERR << "qor_login_set_tls_param ret = " << tlsCode;
  }

  // The callers hand this password over as the user typed it: it goes to the
  // engine unchanged, and the record is wiped once the engine took it.
  tagLOGIN_S_PROXY_PARAM proxyRecord{};
  proxyRecord.port = static_cast<uint32_t>(proxy.m_iProxyPort);
  copySum += copyInto(proxyRecord.server, proxy.m_strProxyServer);
  // The bound is one less than the field and must also hold the terminator, so a field of N bytes
  // takes at most N - 2 characters.
  copySum += strcpy_s(proxyRecord.account, sizeof(proxyRecord.account) - 1, proxy.m_strProxyAccount.c_str());
  copySum += strcpy_s(proxyRecord.password, sizeof(proxyRecord.password) - 1, proxy.m_strProxyAccountPswd.c_str());
  // The sum also includes the caPath copy made before the TLS call, so an error logged here may
  // come from that path and not from the proxy texts.
  if (copySum != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copySum;
  }
  const int proxyCode = qor_login_set_proxy(&proxyRecord);
  if (proxyCode != 0) {
    LOGIC_LOG_ERR << "qor_login_set_proxy ret = " << proxyCode;
  }
  wipe(proxyRecord);

  const int code = qor_login_register_set_server_info(server.serverAddress.c_str(), server.serverPort);
  if (code != 0) {
    LOGIC_LOG_ERR << "qor_login_register_set_server_info ret = " << code;
  }
  return code;
}

}  // namespace loginlogic
