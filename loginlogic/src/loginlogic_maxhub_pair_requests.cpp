// The facade's pairing operations: the projection code's start and stop, and
// pairing by code, by scanned code, the pair-link report and unbinding. Each
// request goes to the login engine as one record; its answer comes back later
// through the pairing relays of the login manager.
//
// The offline-pair record holds the pairing credential in clear, and the cached
// pairing token is read in clear: both are wiped on every return.
#include <cstdint>
#include <cstring>
#include <string>

#include "loginlogic.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_maxhub_pair.h"
#include "loginlogic_record_steps.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/qor_login_account.h"
#include "qor_login/qor_login_kro.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

namespace {

using record_steps::clearRecord;
using record_steps::logCopyErrors;

using commonutil::CommonUtilPrivateManager;

constexpr int32_t kParamError = 1;
constexpr int32_t kCreateListFailed = 1;
// Made up on this side, not by the engine: it is returned without any engine call when there is
// neither a pair code nor a cached token.
constexpr int32_t kNeedRepair = 412200012;
constexpr int32_t kLoggedIn = 2;

// Pairing request types as the result's telemetry reports them.
constexpr int32_t kPairByNonceTicket = 0;
constexpr int32_t kPairByCachedToken = 1;
constexpr int32_t kPairByCredential = 2;
constexpr int32_t kPairOffline = 3;

// Used when the client is already logged in: only the pair code is sent, and the parameter's other
// fields are ignored.
int32_t requestNonceTicket(const RequestPairParam& param) {
  LOGIC_LOG_INFO << "in login state,just query nonce.";
  LoginUtilsTelemetry::setRequestPairType(kPairByNonceTicket);
  tagLOGIN_S_QUERY_NONCE_TICKET request;
  clearRecord(request);
  logCopyErrors(strcpy_s(request.pairCode, sizeof(request.pairCode), param.text1.c_str()), "secure func return err: ");
  const int32_t code = qor_login_query_nonce_ticket(&request);
  clearRecord(request);  // the pair code, as every other pairing record
  return code;
}

// The credential stays protected until it lands in the record; a credential
// that does not open leaves its field empty.
int fillOfflinePair(const RequestPairParam& param, tagLOGIN_S_REQUEST_OFFLINE_PAIR& request) {
  clearRecord(request);
  request.number = param.value1;
  int copyErrors = strcpy_s(request.pairCode, sizeof(request.pairCode), param.text1.c_str()) +
                   strcpy_s(request.text2, sizeof(request.text2), param.text2.c_str()) +
                   strcpy_s(request.text4, sizeof(request.text4), param.text4.c_str()) +
                   strcpy_s(request.text3, sizeof(request.text3), param.text3.c_str());
  SecureString credential = LoginKRO::getPairCredential();
  if (!credential.empty()) {
    // Decrypts straight into the record's own field, so this function holds no second clear copy
    // that would need wiping. The field's size is passed as the limit, and the result joins the
    // copy errors in the returned sum.
    copyErrors += EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(credential.data(), credential.size()), request.pairCredential,
        static_cast<int>(sizeof(request.pairCredential)));
  }
  SecureWipe(credential);
  return copyErrors;
}

// The cached pairing token in clear; none when it is missing or cannot be read.
SecureString cachedPairToken() {
  SecureString token;
  // A failed read may have left something in the token. Wiping and clearing it makes a failure
  // look the same as a missing token, which matters because the caller tests only empty().
  if (CommonUtilPrivateManager::querySecretConfigInfo(LoginKRO::offlinePairKey(), token) != 0) {
    SecureWipe(token);
    token.clear();
  }
  return token;
}

// Reached only from requestOfflinePair, when no token is cached, text2 is empty and both text3 and
// text4 are given. It fills a record of its own; the offline record stays with the caller, which
// wipes it afterwards.
int32_t requestCredential(const RequestPairParam& param) {
  LOGIC_LOG_INFO << "need request credential";
  tagLOGIN_S_REQUEST_CREDENTIAL request;
  clearRecord(request);
  request.number = param.value1;
  request.flag = param.flag1 ? 1u : 0u;
  const int copyErrors = strcpy_s(request.text3, sizeof(request.text3), param.text3.c_str()) +
                         strcpy_s(request.pairCode, sizeof(request.pairCode), param.text1.c_str()) +
                         strcpy_s(request.text4, sizeof(request.text4), param.text4.c_str());
  logCopyErrors(copyErrors, "secure func return err: ");
  // The request type and the pair code are stored before the engine call, so both are already in
  // place when the answer comes back.
  LoginUtilsTelemetry::setRequestPairType(kPairByCredential);
  LoginManager::getInst().UpdatePairCode(param.text1);
  const int32_t code = qor_login_request_credential(&request);
  clearRecord(request);
  return code;
}

// Picks one of four ways, in a fixed order. With a pair code, no cached token, text2 empty and
// text3 and text4 set, it asks for a credential; the same input with a cached token uses the token
// instead. Every branch sets code and falls through to the wipes at the end, so a new branch must
// do the same rather than return early.
int32_t requestOfflinePair(const RequestPairParam& param) {
  tagLOGIN_S_REQUEST_OFFLINE_PAIR request;
  logCopyErrors(fillOfflinePair(param, request), "secure func return err: ");
  SecureString token = cachedPairToken();
  int32_t code = 0;
  // Tests the record's copy of the pair code, so the record must be filled first. strcpy_s empties
  // its destination when a text does not fit, so a pair code that is too long counts as none here.
  if (request.pairCode[0] == '\0' && token.empty()) {
    LOGIC_LOG_INFO << "no jwtPairToken, need repair";
    code = kNeedRepair;
  } else if (!token.empty()) {
    LOGIC_LOG_INFO << "use jwtPairToken";
    LoginManager::getInst().UpdatePairCode(param.text1);
    LoginUtilsTelemetry::setRequestPairType(kPairByCachedToken);
    code = qor_login_offline_pair_auth(token.c_str());
  } else if (param.text2.empty() && !param.text3.empty() && !param.text4.empty()) {
    code = requestCredential(param);
  } else {
    // What remains here has a pair code and no token, with either text2 given or text3 or text4
    // missing. Only this branch sends the record that carries the decrypted credential.
    LoginUtilsTelemetry::setRequestPairType(kPairOffline);
    code = qor_login_request_offline_pair(&request);
  }
  SecureWipe(token);
  clearRecord(request);
  return code;
}

}  // namespace

int32_t LoginLogic::requestPairCode(uint32_t mode) { return MaxhubPair::getInst().requestPairCode(mode); }

void LoginLogic::closePair() { MaxhubPair::getInst().closePair(); }

// The login state is read once and decides the route. Both routes call the engine on the calling
// thread, not on the main worker, and the returned code tells only how the request was taken.
int32_t LoginLogic::RequestPair(const RequestPairParam* param) {
  if (param == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return kParamError;
  }
  LOGIC_LOG_INFO << "RequestPair in.";
  if (getLoginStateInfo().accessStatus == kLoggedIn) {
    return requestNonceTicket(*param);
  }
  return requestOfflinePair(*param);
}

// A null parameter is not refused here: the engine gets a cleared record, and its code is returned
// as usual.
int32_t LoginLogic::ScanPairCodeForJoin(const ScanJoinInfoParam* param) {
  LOGIC_LOG_INFO << "input from ui. ScanPairCodeForJoin";
  tagLOGIN_S_SCAN_JOIN request;
  clearRecord(request);
  if (param != nullptr) {
    const int copyErrors = strcpy_s(request.text1, sizeof(request.text1), param->text1.c_str()) +
                           strcpy_s(request.text2, sizeof(request.text2), param->text2.c_str()) +
                           strcpy_s(request.text3, sizeof(request.text3), param->text3.c_str()) +
                           strcpy_s(request.text4, sizeof(request.text4), param->text4.c_str());
    logCopyErrors(copyErrors, "secure func return err:");
  }
  const int32_t code = qor_login_scan_join(&request);
  logCopyErrors(memset_s(&request, sizeof(request), 0, sizeof(request)), "secure func return err:");
  return code;
}

int32_t LoginLogic::ReportPairLink(const ReportPairLinkParam* param) {
  LOGIC_LOG_INFO << "input from ui. ReportPairLink";
  tagLOGIN_S_REPORT_LINK_INFO report;
  clearRecord(report);
  // A null parameter or an empty list skips the allocation, so the engine still gets a report,
  // with no entries attached.
  if (param != nullptr && !param->pairLinkList.empty()) {
    const std::size_t count = param->pairLinkList.size();
    // The first test keeps the byte size below from wrapping, the second keeps the count within
    // the record's 32-bit field: 4294967296 links would otherwise be reported as 0. An overflow
    // takes the same way out as a failed allocation.
    const bool overflows = count > SIZE_MAX / sizeof(tagLOGIN_S_PAIR_LINK_ENTRY) ||
                           static_cast<uint64_t>(count) > UINT32_MAX;
    auto* entries = overflows ? nullptr
                              : static_cast<tagLOGIN_S_PAIR_LINK_ENTRY*>(
                                    MIRT_MemMallocS(count * sizeof(tagLOGIN_S_PAIR_LINK_ENTRY)));
    if (entries == nullptr) {
      LOGIC_LOG_ERR << "create list failed";
      return kCreateListFailed;
    }
    // Fresh heap memory is not cleared, so without this the bytes behind each text would reach the
    // engine with old contents.
    std::memset(entries, 0, count * sizeof(tagLOGIN_S_PAIR_LINK_ENTRY));
    int copyErrors = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const PairLinkParam& link = param->pairLinkList[i];
      tagLOGIN_S_PAIR_LINK_ENTRY& entry = entries[i];
      copyErrors += strcpy_s(entry.text1, sizeof(entry.text1), link.text1.c_str()) +
                    strcpy_s(entry.text2, sizeof(entry.text2), link.text2.c_str()) +
                    strcpy_s(entry.text3, sizeof(entry.text3), link.text3.c_str());
      entry.number1 = link.value1;
      entry.number2 = link.value2;
    }
    logCopyErrors(copyErrors, "secure func return err:");
    report.count = static_cast<uint32_t>(count);
    report.entries = entries;
  }
  const int32_t code = qor_login_report_link_info(&report);
  // An accepted report hands the entries to the engine, which frees them.
  if (code != 0 && report.entries != nullptr) {
    MIRT_MemFreeD(report.entries, __LINE__, __FILE__);
  }
  return code;
}

// A null parameter returns 1 before anything reaches the engine, unlike in ScanPairCodeForJoin and
// ReportPairLink, which send their record regardless.
int32_t LoginLogic::UnbindPairLink(const UnbindPairLinkParam* param) {
  if (param == nullptr) {
    LOGIC_LOG_ERR << "param error";
    return kParamError;
  }
  LOGIC_LOG_INFO << "UnbindPairLink.";
  tagLOGIN_S_UNBIND_PAIR_LINK request;
  clearRecord(request);
  const int copyErrors = strcpy_s(request.text1, sizeof(request.text1), param->text1.c_str()) +
                         strcpy_s(request.text2, sizeof(request.text2), param->text2.c_str()) +
                         strcpy_s(request.text3, sizeof(request.text3), param->text3.c_str());
  logCopyErrors(copyErrors, "secure func return err: ");
  return qor_login_unbind_pair_link(&request);
}

}  // namespace loginlogic
