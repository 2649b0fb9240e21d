// One presence login pass on the message thread: the check against the queue
// and the last record, the three library records, the candidate addresses and
// the ack's outcome.
#include <cstdlib>
#include <cstring>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_log.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_utils.h"
#include "loginlogic_vantrel.h"
#include "loginlogic_wiped_record.h"
#include "qor_commonlib/vkd_base64.h"
#include "trelisc/securec.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// Runs one login attempt from request to outcome. Login lets doLoginCheck drop needless requests,
// empties the device list, parses the server address and fills the library records; doRealLogin
// then walks the candidate addresses until one accepts, and onLoginAck turns the ack into a
// status, a device list and perhaps a retry. Retries are not made by recursion: they come back
// later through the message queue or the delay timer. The ack is the only result passed between
// the steps, so it has to be valid even when no address was reached.
constexpr const char* kLoginEventIndex = "ut_event_index_login_vantrel";
constexpr int32_t kConnectMode = 2;
constexpr int32_t kReasonTimeout = -100;
constexpr int32_t kReasonTryLater = 1;
constexpr uint32_t kConnectFailedReloginSeconds = 20;
constexpr uint32_t kTryLaterReloginSeconds = 30;
constexpr size_t kCaPathBound = 512;

std::string maskedAddress(const std::string& address) {
  return CommonUtilPrivateManager::FilterWord(address, commonutil::FILTER_WORD_TYPE_IP);
}

// The port part of "host:port": decimal digits that fit a 32-bit number.
bool parsePort(const std::string& text, int32_t& port) {
  // Ten digits at most keep the value far inside the range of long long, so strtoll cannot
  // overflow. The 32-bit limit is checked afterwards: "5000000000" passes here but is refused
  // below because it exceeds 2147483647. Signs and spaces fail the digit test.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) {
    return false;
  }
  port = static_cast<int32_t>(value);
  return true;
}

// Writes the token field and its kind; false when the SSO token cannot be encoded.
bool fillToken(const LoginVantrelInfo& info, VantrelLoginParam& login, int& copyErrors) {
  if (info.isSupportNuvletSSO == 0) {
    copyErrors += strcpy_s(login.token, sizeof(login.token), info.authToken.c_str());
    copyErrors += strcpy_s(login.tokenKind, sizeof(login.tokenKind), "2");
    return true;
  }
  char* encoded = nullptr;
  const int length = VKD_BASE64Encode(reinterpret_cast<const unsigned char*>(info.authToken.data()),
                                      static_cast<int>(info.authToken.size()), &encoded);
  if (length <= 0 || encoded == nullptr) {
    LOGIC_LOG_ERR << "VKD_BASE64Encode error.";
    return false;
  }
  copyErrors += strcpy_s(login.token, sizeof(login.token), encoded);
  // Base64 is reversible, so the encoded copy is as secret as the token itself and is wiped before
  // the buffer is released.
  memset_s(encoded, static_cast<size_t>(length), 0, static_cast<size_t>(length));
  VKD_BASE64Free(encoded);
  copyErrors += strcpy_s(login.tokenKind, sizeof(login.tokenKind), "1");
  return true;
}

}  // namespace

bool LoginVantrel::doLoginCheck(const LoginVantrelInfo& info, bool relogin) {
  std::lock_guard<VantrelMutex> lock(mutex_);
  for (const VantrelMsg& queued : messages_) {
    // A login or logout still waiting will decide the state anyway, so this pass gives way to it.
    // The message being run is not found here, because runMessageLoop took it off the queue first.
    if (queued.kind == VANTREL_MSG_LOGIN || queued.kind == VANTREL_MSG_RELOGIN || queued.kind == VANTREL_MSG_LOGOUT) {
      LOGIC_LOG_INFO << "vantrel login msgQueue hasLoginOrLogout return";
      return false;
    }
  }
  // Only a plain login is dropped for being logged in with equivalent data. A relogin skips this
  // test, which lets a heartbeat timeout log in again while the status still says logged in.
  if (!relogin && status_ == LOGINLOGIC_E_IM_STATUS_LOGIN_ED && !checkNeedReLogin(info, lastCheckedInfo_)) {
    LOGIC_LOG_INFO << "!isReconnect && getStatus() == LOGINLOGIC_E_IM_STATUS_LOGIN_ED && "
                      "!checkNeedReLogin(newInfo, oldInfo). so return.";
    return false;
  }
  // Stored only when the pass goes ahead, so the next comparison is made against the last accepted
  // data and not against a dropped request.
  lastCheckedInfo_ = info;
  return true;
}

bool LoginVantrel::fillLoginRecords(const LoginVantrelInfo& info, VantrelLoginRecords& records) {
  // strcpy_s returns 0 on success, so one sum shows at the end whether some field failed. Only a
  // token that cannot be encoded makes the method return false.
  int copyErrors = 0;
  VantrelTlsParam& tls = records.tls;
  tls.fixedFour = 4;
  tls.verifyMode = info.isVerify != 0 ? 2 : 1;
  copyErrors += strcpy_s(tls.caPath, kCaPathBound, info.caPath.c_str());

  VantrelProxyParam& proxy = records.proxy;
  const ProxyInfo& proxyInfo = info.proxyInfo;
  copyErrors += strcpy_s(proxy.address, sizeof(proxy.address), proxyInfo.m_strProxyServer.c_str());
  proxy.port = static_cast<uint16_t>(proxyInfo.m_iProxyPort);
  proxy.hasAccount = proxyInfo.m_strProxyAccount.empty() ? 0 : 1;
  copyErrors += strcpy_s(proxy.account, sizeof(proxy.account), proxyInfo.m_strProxyAccount.c_str());
  // Without a stored password the field keeps the zeros that WipedRecord gave the whole record.
  if (!proxyInfo.m_strProxyAccountPswd.empty()) {
    EncryptUtils::getInst()->Base64DecodeThenDecrypt(proxyInfo.m_strProxyAccountPswd, proxy.password,
                                                     static_cast<int>(sizeof(proxy.password)));
  }

  VantrelLoginParam& login = records.login;
  copyErrors += strcpy_s(login.account, sizeof(login.account), info.account.c_str());
  copyErrors += strcpy_s(login.clientVersion, sizeof(login.clientVersion),
                         info.clientVersion.empty() ? "0.0.0.0" : info.clientVersion.c_str());
  login.fixedFour = 4;
  copyErrors += strcpy_s(login.language, sizeof(login.language), "zh-cn");
  copyErrors += strcpy_s(login.clientName, sizeof(login.clientName), "Nuvlet Desktop");
  if (!fillToken(info, login, copyErrors)) {
    return false;
  }
  login.isMobile = info.clientType == 1 ? 1 : 0;
  login.emptyText[0] = '\0';
  login.fixedZero = 0;
  login.fixedOne = 1;
  login.isSupportSso = info.isSupportNuvletSSO;
  if (copyErrors != 0) {
    // The library gets the records all the same, with the field that did not fit left empty.
    LOGIC_LOG_ERR << "secure func return err: " << copyErrors;
  }
  return true;
}

void LoginVantrel::Login(const LoginVantrelInfo& info, bool relogin) {
  if (!doLoginCheck(info, relogin)) {
    return;
  }
  LOGIC_LOG_INFO << "vantrel login";
  info.toInfoLog();
  // The old list goes before the attempt starts, so the main thread does not go on showing devices
  // of the previous session while addresses are tried.
  clearTerminalStatus();
  NotifyStatusChange();

  const std::vector<std::string> parts = LoginUtils::split(info.maaAddr, ":");
  int32_t port = 0;
  // Needs a host and a numeric port; parts after the second are ignored.
  if (parts.size() < 2 || !parsePort(parts[1], port)) {
    LOGIC_LOG_INFO << "vantrel maaAddr wrong";
    return;
  }
  const std::string& host = parts[0];

  // Wiped when they go out of scope, on every path.
  WipedRecord<VantrelLoginRecords> records;
  if (!fillLoginRecords(info, records.record)) {
    return;
  }
  VantrelLoginAck ack;
  // A zeroed ack reads as a failure with reason 0. If doRealLogin finds no candidate or no library
  // functions, onLoginAck therefore marks the login failed and plans no retry.
  std::memset(&ack, 0, sizeof(ack));
  doRealLogin(relogin, host, port, info, records.record, ack);
  onLoginAck(ack);
}

void LoginVantrel::doRealLogin(bool relogin, const std::string& host, int32_t port, const LoginVantrelInfo& info,
                               VantrelLoginRecords& records, VantrelLoginAck& ack) {
  // The event is started and finished under the same condition, so relogins are not reported and
  // each start has its finish below.
  if (!relogin) {
    LoginUtils::utStartEvent(kLoginEventIndex);
  }
  LOGIC_LOG_INFO << "-1" << " login maa. start domain = " << maskedAddress(host);
  const std::vector<std::string> candidates = RSCache::getInst().getAddressList(host);
  // The last address actually tried decides the retry; empty entries are skipped.
  size_t last = candidates.size();
  // With candidates "a", "", "b", "" this leaves last at 2, so a failed connect to "b" is the one
  // that plans a retry. Testing for the final index instead would miss it, since the empty entry
  // there is skipped. If every entry is empty, last stays at size() and is not used.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!candidates[i].empty()) {
      last = i;
    }
  }
  const VantrelEntryPoints e = entryPoints();
  for (size_t i = 0; i < candidates.size() && e.imConnectToServer != nullptr && e.imLogin != nullptr; ++i) {
    const std::string& address = candidates[i];
    if (address.empty()) {
      continue;
    }
    const int connected =
        e.imConnectToServer(address.c_str(), port, kConnectMode, &records.proxy, &records.tls, 0, 0);
    if (connected != 0) {
      if (i != last) {
        LOGIC_LOG_INFO << i << " connect to maa. addr = " << maskedAddress(address) << " failed";
        continue;
      }
      // Asks the current data, not the info of this pass, because the settings may have changed
      // while the addresses were being tried.
      if (currentInfo().isSupportLogin()) {
        LOGIC_LOG_INFO << i << " connect to maa. addr = " << maskedAddress(address) << " failed, try to relogin";
        // onLoginAck still runs after this with the ack of an earlier address, or zeros. If that
        // ack carries reason 1, its 30-second plan replaces these 20 seconds, as both use the same
        // timer.
        PlanToDelayRelogin(kConnectFailedReloginSeconds);
      } else {
        LOGIC_LOG_INFO << "connect failed and no need login, set LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED";
        setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
        NotifyStatusChange();
      }
      continue;
    }
    setStatus(LOGINLOGIC_E_IM_STATUS_LOGINING);
    // Clears what a previous address answered, so the result and reason read below belong to this
    // address alone.
    std::memset(&ack, 0, sizeof(ack));
    e.imLogin(&records.login, &ack);
    if (ack.result == 0) {
      LOGIC_LOG_INFO << i << ". login maa. fail addr = " << maskedAddress(address) << ", result = " << ack.result
                     << ", reason" << ack.reason;
      // A refused login also moves on to the next address. Unless a later one answers, this ack is
      // the one onLoginAck acts on.
      continue;
    }
    LOGIC_LOG_INFO << i << ". login maa. success addr = " << maskedAddress(address);
    RSCache::getInst().setLastSuccessIp(host, address);
    break;
  }
  if (!relogin) {
    UtLoginVantrelValues values;
    values.isSuccess = ack.result != 0 ? 1 : 0;
    values.isMobile = info.clientType;
    values.isSupportNuvletSSO = info.isSupportNuvletSSO;
    values.maaAddr = info.maaAddr;
    values.isVerify = info.isVerify;
    values.clientVersion = info.clientVersion;
    values.isProxy = info.proxyInfo.m_strProxyServer.empty() ? 0 : 1;
    values.proxyAddress = info.proxyInfo.m_strProxyServer;
    values.proxyPort = info.proxyInfo.m_iProxyPort;
    // Success is reported as "0", a refusal as its reason in decimal, for example "-100" for a
    // timeout.
    LoginUtils::utFinishEventLoginVantrel(kLoginEventIndex, ack.result != 0 ? "0" : std::to_string(ack.reason), "",
                                          values);
  }
}

void LoginVantrel::onLoginAck(VantrelLoginAck& ack) {
  if (ack.result != 0) {
    LOGIC_LOG_INFO << "vantrel login scucces";
    restartHeartBeatTimer();
    // The list is filled before setStatus, which looks through it for a PC to log, and before the
    // notification, so the main thread finds both the devices and the new status.
    setTerminalStatus(ack.devices, ack.deviceCount);
    setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_ED);
    NotifyStatusChange();
    // setTerminalStatus has already copied the entries of ack.devices, so the ack can be handed
    // back to the library now; it must not be read after this.
    if (ImFreeAckFn freeAck = entryPoints().imFreeAck) {
      freeAck(&ack);
    }
    return;
  }
  LOGIC_LOG_INFO << "vantrel login failed, result = " << ack.result << "(1:success,0:fail), reason = " << ack.reason;
  setStatus(LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED);
  clearTerminalStatus();
  if (ack.reason == kReasonTimeout) {
    LoginVantrelInfo info = currentInfo();
    if (info.isSupportLogin()) {
      LOGIC_LOG_INFO << "login timeout, try to relogin";
      // A timeout retries at once, but through the back of the queue, so messages already waiting
      // run first and doLoginCheck can still drop the retry in favour of a queued logout.
      queueRelogin(std::move(info));
    } else {
      LOGIC_LOG_INFO << "login failed and server info not support login, do nothing.";
    }
  } else if (ack.reason == kReasonTryLater) {
    LOGIC_LOG_INFO << "login failed, delay to relogin";
    // Whether login is still wanted is not asked here: OnDelayRelogin checks it when the 30
    // seconds are over.
    PlanToDelayRelogin(kTryLaterReloginSeconds);
  } else {
    LOGIC_LOG_INFO << "login failed and server info not support login, do nothing.";
  }
  NotifyStatusChange();
}

}  // namespace loginlogic
