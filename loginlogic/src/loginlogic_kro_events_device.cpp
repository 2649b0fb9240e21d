// Handlers of the engine's answers to device activation, QR codes, device data
// and pairing. Activation, QR-code and SIP-status answers and the projection
// code's older notification are posted to the main worker; everything else is
// relayed to the host on the engine's thread.
//
// Pairing keeps two secrets: the credential of the latest successful credential
// answer (in its protected form, under its own lock, since the pairing request
// reads it on another thread) and the cached pairing token of an offline pairing
// (sealed in the configuration database, never in a file in clear).
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_exit_wiper.h"
#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "qor_login/event_records.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

constexpr const char* kOfflinePairKeySuffix = "offlinePair";

// The QR-code detail is also filled for this code (a redirect of the query).
constexpr unsigned int kQrCodeDetailRedirect = 412100014u;
// The two codes of a server that no longer accepts the cached pairing token:
// the token is cleared.
constexpr unsigned int kPairTokenRefusedFirst = 206010079u;
constexpr unsigned int kPairTokenRefusedSecond = 206010080u;
// Credential answers as the pairing request hears them.
constexpr int32_t kCredentialObtained = 412200013;
constexpr int32_t kCredentialFailed = 412200014;
constexpr unsigned int kCredentialRefusedFirst = 222020004u;
constexpr unsigned int kCredentialRefusedLast = 222020006u;
// The nonce-ticket request after an offline pairing carries the pairing token.
constexpr uint32_t kNonceTicketAfterOfflinePair = 1;

int32_t signedValue(uint32_t value) { return static_cast<int32_t>(value); }

void post(std::function<void()> command) { MsgMainThreadMgr::getInst()->PushAsyncCmd(std::move(command)); }

// The message of an answer, read for every code when the record is present.
template <class Record>
std::string messageOf(const Record* record) {
  return record == nullptr ? std::string() : fieldText(record->message);
}

// The credential of the latest successful credential answer. Built on first use
// and never destroyed: the engine's thread may still deliver while the process
// exits; the file's wiper clears the credential instead.
class PairCredentialStore {
 public:
  static PairCredentialStore& getInst();

  void replace(const SecureString& protectedCredential) {
    std::lock_guard<std::mutex> lock(mutex_);
    SecureWipe(credential_);
    credential_ = protectedCredential;
  }
  SecureString get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return credential_;
  }
  void wipeSecretsAtExit() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    SecureWipe(credential_);
  }

 private:
  mutable std::mutex mutex_;
  SecureString credential_;
};

ExitWiper<PairCredentialStore> g_exitWiper;

PairCredentialStore& PairCredentialStore::getInst() {
  static PairCredentialStore* const instance = g_exitWiper.watch(new PairCredentialStore());
  return *instance;
}

// Stores the cached pairing token sealed; "" clears it.
void storeOfflinePairToken(const SecureString& token) {
  if (!CommonUtilPrivateManager::addSecretConfigInfo(LoginKRO::offlinePairKey(), token)) {
    LOGIC_LOG_ERR << "error to save db: " << 0;
  }
}

// After an offline pairing the engine is asked for the nonce ticket with the
// stored pair code and the pairing token; the block holds the token in clear
// and is wiped as soon as the engine has read it.
void requestNonceTicket(const tagLOGIN_S_OFFLINE_PAIR_RESULT& record) {
  tagLOGIN_S_QUERY_NONCE_TICKET request;
  memset_s(&request, sizeof(request), 0, sizeof(request));
  SecureString token(record.pairToken, strnlen(record.pairToken, sizeof(record.pairToken)));
  const std::string pairCode = LoginManager::getInst().getPairCode();
  const int copyErrors = strcpy_s(request.pairCode, sizeof(request.pairCode), pairCode.c_str()) +
                         strcpy_s(request.pairToken, sizeof(request.pairToken), token.c_str());
  SecureWipe(token);
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyErrors;
  }
  request.isOfflinePair = kNonceTicketAfterOfflinePair;
  const int code = qor_login_query_nonce_ticket(&request);
  memset_s(&request, sizeof(request), 0, sizeof(request));
  if (code != 0) {
    // No answer will come: the pairing ends here, with the engine's code.
    LOGIC_LOG_ERR << "qor_login_query_nonce_ticket ret:" << code;
    LoginManager::getInst().OnRequestPairResult(code, "", RequestOfflinePairRes());
  }
}

}  // namespace

SecureString LoginKRO::getPairCredential() { return PairCredentialStore::getInst().get(); }

std::string LoginKRO::offlinePairKey() { return LoginManager::getInst().getOriginServerInfo() + kOfflinePairKeySuffix; }

void LoginKRO::qorLoginCBActiveByCodeResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_ACTIVE_BY_CODE_RESULT param1:" << param1;
  ActiveByCodeRspInfo info;
  const auto* record = recordAs<tagLOGIN_S_ACTIVE_BY_CODE_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    info.text1 = fieldText(record->text1);
    info.text2 = fieldText(record->text2);
    info.text3 = fieldText(record->text3);
    info.value1 = signedValue(record->value1);
    info.text4 = fieldText(record->text4);
    info.text5 = fieldText(record->text5);
    info.text6 = fieldText(record->text6);
    info.text7 = fieldText(record->text7);
    info.text8 = fieldText(record->text8);
  }
  const std::string message = messageOf(record);
  post([param1, message, info]() { LoginManager::getInst().notifyActiveByCode(param1, message, info); });
}

void LoginKRO::qorLoginCBQueryQrCodeResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_QUERYQR_CODE_RESULT param1:" << param1;
  QueryQrCodeRspInfo info;
  const auto* record = recordAs<tagLOGIN_S_QUERY_QR_CODE_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    info.text1 = fieldText(record->text1);
    info.text2 = fieldText(record->text2);
    info.value1 = signedValue(record->value1);
    info.flag1 = record->flag1 != 0;
  }
  const std::string message = messageOf(record);
  post([param1, message, info]() { LoginManager::getInst().notifyQueryQrCode(param1, message, info); });
}

void LoginKRO::qorLoginCBQueryQrCodeDetailResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_QUERYQR_CODE_DETAIL_RESULT param1:" << param1;
  QueryQrCodeDetailRspInfo info;
  const auto* record = recordAs<tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT>(data);
  if ((param1 == 0 || param1 == kQrCodeDetailRedirect) && record != nullptr) {
    // The record's members are named after the result's: its texts lie at 0,
    // 128, 512, 256 and 384 in the result's order.
    info.text1 = fieldText(record->text1);
    info.text2 = fieldText(record->text2);
    info.text3 = fieldText(record->text3);
    info.text4 = fieldText(record->text4);
    info.text5 = fieldText(record->text5);
    info.value1 = signedValue(record->value1);
    info.text6 = fieldText(record->text6);
    info.text7 = fieldText(record->text7);
    info.text8 = fieldText(record->text8);
  }
  const std::string message = messageOf(record);
  post([param1, message, info]() { LoginManager::getInst().notifyQueryQrCodeDetail(param1, message, info); });
}

void LoginKRO::qorLoginReportSipRegisterStatusResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginReportSipRegisterStatusResult, param1: " << param1;
  const std::string message = messageOf(recordAs<tagLOGIN_S_SIP_REGISTER_STATUS_RESULT>(data));
  post([param1, message]() { LoginManager::getInst().notifyReportSipRegisterStatus(param1, message); });
}

void LoginKRO::qorLoginCBGetProjectionCodeResult(unsigned int param1, unsigned int param2, const void* data) {
  PairCodeResult pairCode;
  if (const auto* record = recordAs<tagLOGIN_S_GET_PROJECTION_CODE_RESULT>(data)) {
    // The older interface hears of the code from the worker, with the raw record.
    const BuffMessageObject message(param1, param2, record, static_cast<int32_t>(sizeof(*record)),
                                    QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT);
    post([message]() { LoginManager::getInst().maxhubPairCodeProc(message); });
    pairCode.projectCode = fieldText(record->projectCode);
    pairCode.tmpKey = fieldText(record->tmpKey);
    pairCode.validTime = signedValue(record->validTime);
  }
  LoginManager::getInst().onRequestPairCodeNotify(signedValue(param1), pairCode);
  SecureWipe(pairCode.tmpKey);  // the pair code's key dies with this copy
}

void LoginKRO::qorLoginCBGetDeviceInfoResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_GET_DEVICE_INFO_RESULT result code:" << param1;
  DeviceInfoResult info;
  if (const auto* record = recordAs<tagLOGIN_S_DEVICE_INFO_RESULT>(data)) {
    info.value1 = signedValue(record->value1);
    info.value2 = record->count;
    for (int32_t i = 0; record->list != nullptr && i < record->count; ++i) {
      info.list2.push_back(pointedText(record->list[i]));
    }
  }
  LoginManager::getInst().onGetDeviceInfoResult(param1, info);
}

void LoginKRO::qorLoginCBQueryDeviceResourceResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBQueryDeviceResourceResult, param1: " << param1;
  QueryDeviceResourceResult info;
  const auto* record = recordAs<tagLOGIN_S_DEVICE_RESOURCE_RESULT>(data);
  if (param1 != 0 || record == nullptr) {
    LoginManager::getInst().onQueryDeviceResourceResult(param1, info);
    return;
  }
  info.concurrentResource.isValid = record->concurrentIsValid != 0;
  info.concurrentResource.expireDate = fieldText(record->concurrentExpireDate);
  VmrResource& vmr = info.vmrResource;
  vmr.isValid = record->vmrIsValid != 0;
  vmr.vmrId = fieldText(record->vmrId);
  vmr.vmrConfId = fieldText(record->vmrConfId);
  vmr.expireDate = fieldText(record->vmrExpireDate);
  vmr.guestPwd = fieldText(record->vmrGuestPwd);  // the record wipes it where it dies
  vmr.maxParties = signedValue(record->vmrMaxParties);
  vmr.duration = signedValue(record->vmrDuration);
  vmr.status = signedValue(record->vmrStatus);
  info.accessAccountResource.status = signedValue(record->accessAccountStatus);
  info.accessAccountResource.expireDate = fieldText(record->accessAccountExpireDate);
  info.isResourceExpireNotify = record->isResourceExpireNotify != 0;
  info.isEnableShareVmr = record->isEnableShareVmr != 0;
  info.resourceStatus = signedValue(record->resourceStatus);
  LoginManager::getInst().onQueryDeviceResourceResult(0, info);
}

void LoginKRO::qorLoginRequestOfflinePairResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginRequestOfflinePairResult, param1: " << param1;
  const auto* record = recordAs<tagLOGIN_S_OFFLINE_PAIR_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    if (record->pairData != nullptr) {
      SecureString token(record->pairData);
      storeOfflinePairToken(token);
      SecureWipe(token);
    }
    // The nonce-ticket answer reports the pairing.
    requestNonceTicket(*record);
    return;
  }
  if (param1 == kPairTokenRefusedFirst || param1 == kPairTokenRefusedSecond) {
    LOGIC_LOG_INFO << "clean jwtPairToken";
    storeOfflinePairToken(SecureString());
  }
  LoginManager::getInst().OnRequestPairResult(signedValue(param1), "", RequestOfflinePairRes());
}

void LoginKRO::qorLoginRequestCredentialResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginRequestOfflinePairResult, param1: " << param1;
  int32_t reported = kCredentialFailed;
  if (param1 == 0 && data != nullptr) {
    SecureString protectedCredential(static_cast<const char*>(data));
    protectSecret(protectedCredential);
    PairCredentialStore::getInst().replace(protectedCredential);
    SecureWipe(protectedCredential);
    reported = kCredentialObtained;
  } else if (param1 >= kCredentialRefusedFirst && param1 <= kCredentialRefusedLast) {
    reported = signedValue(param1);
  }
  LoginManager::getInst().OnRequestPairResult(reported, "", RequestOfflinePairRes());
}

void LoginKRO::qorLoginQueryNonceTicketResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginQueryNonceTicketResult, param1: " << param1;
  RequestOfflinePairRes ticket;
  const auto* record = recordAs<tagLOGIN_S_NONCE_TICKET_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    ticket.text1 = fieldText(record->text1);
    ticket.text2 = fieldText(record->text2);
  }
  LoginManager::getInst().OnRequestPairResult(signedValue(param1), "", ticket);
}

void LoginKRO::qorLogiScanForJoinResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LOGIC_LOG_INFO << "qorLogiScanForJoinResult, param1: " << param1;
  LoginManager::getInst().onScanForJoinResult(signedValue(param1), "");
}

void LoginKRO::qorLoginReportPairLinkInfoResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LOGIC_LOG_INFO << "qorLoginReportPairLinkInfoResult, param1: " << param1;
  LoginManager::getInst().OnReportPairLinkResult(signedValue(param1), "");
}

void LoginKRO::qorLoginUnbindPairLinkResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LOGIC_LOG_INFO << "qorLoginUnbindPairLinkResult, param1: " << param1;
  LoginManager::getInst().OnUnbindPairLinkResult(signedValue(param1), "");
}

void LoginKRO::qorLoginCBRemoveDeviceBindingResult(unsigned int param1, unsigned int /*param2*/, const void* /*data*/) {
  LoginManager::getInst().OnRemoveDeviceBindingResult(param1, "");
}

}  // namespace loginlogic
