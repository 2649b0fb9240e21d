// The gateway login store: the whole records, the gateway state, the serial
// numbers and the values of the stored request.
#include <new>
#include <utility>

#include "loginlogic_kro_data.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records_secret.h"

namespace loginlogic {

namespace {

// The rule number handed to FilterWord when the gateway token is logged.
constexpr int kTokenRule = 8;

// A clone owned by a shared pointer; empty when memory runs out, for the clone
// or for the pointer's control block (which then frees the clone).
template <class Record>
std::shared_ptr<Record> ShareClone(const Record& record) {
  // Clone reports a lack of memory by returning null, not by throwing, hence the test that
  // follows.
  Record* copy = record.Clone();
  if (copy == nullptr) {
    return std::shared_ptr<Record>();
  }
  // Creating the shared pointer allocates too and can throw. Catching that here gives callers a
  // single failure form to test, the empty pointer.
  try {
    return std::shared_ptr<Record>(copy);
  } catch (const std::bad_alloc&) {
    return std::shared_ptr<Record>();
  }
}

}  // namespace

LoginKroData::LoginKroData() = default;
LoginKroData::~LoginKroData() = default;

// ---- whole records and state ----------------------------------------------------

std::shared_ptr<LoginKroInfo> LoginKroData::getLoginKroInfo() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  // The clone is made while the lock is held, so it cannot mix fields of two requests. Later
  // changes to the store do not reach it.
  return ShareClone(loginKroInfo);
}

void LoginKroData::setLoginKroInfo(const LoginKroInfo& info) {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  loginKroInfo = info;
}

// The token is taken by value, so any copying of the caller's string is done before the lock is
// taken.
void LoginKroData::setThirdPartyAuthToken(std::string token) {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  secret::MoveAssign(loginKroInfo.thirdPartyAuthToken, token);
}

std::shared_ptr<LoginResultInfo> LoginKroData::getLoginResultInfo() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return ShareClone(loginResultInfo);
}

std::shared_ptr<LoginResultInfo> LoginKroData::getLoginResultInfoFor(const std::string& userUuid) const {
  // This call takes and releases the result lock itself. Taking it here as well would lock a
  // non-recursive mutex twice on the same thread.
  std::shared_ptr<LoginResultInfo> result = getLoginResultInfo();
  // The clone may be empty, so it is tested first. Dropping the account changes the private clone
  // only; the stored result keeps it.
  if (result && !result->ucLoginAccountBelongsTo(userUuid)) {
    result->dropUcLoginAccount();
  }
  return result;
}

void LoginKroData::setLoginResultInfo(const LoginResultInfo* info) {
  if (info == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> lock(resultMutex);
  // Replaces the whole record, the account fields included, so the derived fields below must be
  // set after this line or they would be overwritten.
  loginResultInfo = *info;
  LOGIC_LOG_INFO << "LoginResult kroToken = " << LogStream::FilterWord(loginResultInfo.kroToken, kTokenRule);
  // The enterprise of the login itself: a later template switch may change corpId.
  loginResultInfo.selfCorpId = loginResultInfo.corpId;
  // Kept apart from corpConfigInfo because the partial refreshes replace that record, confMode
  // included, while loginConfMode keeps the value of the login.
  loginResultInfo.loginConfMode = loginResultInfo.corpConfigInfo.confMode;
  // The account came with this result, or was carried into it because it
  // names the same user: either way it is this user's.
  loginResultInfo.ucLoginAccountOwner = loginResultInfo.uuid;
  // Set under the same lock as the result, so a reader that sees true also finds a result that was
  // stored.
  everStoredLoginResult = true;
}

bool LoginKroData::hasEverStoredLoginResult() const {
  std::lock_guard<std::mutex> lock(resultMutex);
  return everStoredLoginResult;
}

void LoginKroData::resetLoginResult() {
  LoginResultInfo fresh;
  std::lock_guard<std::mutex> lock(resultMutex);
  // These four must be copied out before the final assignment overwrites the stored record.
  fresh.ucLoginAccount = loginResultInfo.ucLoginAccount;
  fresh.ucLoginSecret = loginResultInfo.ucLoginSecret;
  fresh.extSecret = loginResultInfo.extSecret;
  fresh.ucLoginAccountOwner = loginResultInfo.ucLoginAccountOwner;
  loginResultInfo = fresh;
}

int LoginKroData::getKroState() const {
  std::lock_guard<std::mutex> lock(stateMutex);
  return kroState;
}

void LoginKroData::setKroState(int state) {
  std::lock_guard<std::mutex> lock(stateMutex);
  kroState = state;
}

bool LoginKroData::isKroLogining() const {
  std::lock_guard<std::mutex> lock(stateMutex);
  // A snapshot: the state may change as soon as the lock is released, so a caller must not treat
  // the answer as a reservation.
  return kroState == LOGINLOGIC_E_KRO_STATUS_LOGINING;
}

int LoginKroData::getLoginSno() const {
  std::lock_guard<std::mutex> lock(stateMutex);
  return loginSno;
}

int LoginKroData::getReconnectSno() const {
  std::lock_guard<std::mutex> lock(stateMutex);
  return reconnectSno;
}

// Copies both numbers under one lock, then compares and logs without it. With loginSno 3 and
// reconnectSno -2, 3 and -2 pass, while 2 and -1 are refused.
bool LoginKroData::isCurrentAttempt(int sno) const {
  int currentLoginSno = 0;
  int currentReconnectSno = 0;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    currentLoginSno = loginSno;
    currentReconnectSno = reconnectSno;
  }
  if (sno > 0 && sno != currentLoginSno) {
    LOGIC_LOG_WARN << "resultInfo.sno = " << sno << ", loginSno = " << currentLoginSno;
    return false;
  }
  if (sno < 0 && sno != currentReconnectSno) {
    LOGIC_LOG_WARN << "resultInfo.sno = " << sno << ", reconnectSno = " << currentReconnectSno;
    return false;
  }
  // Also reached for 0, which neither test covers: an answer without a serial number counts as
  // current.
  return true;
}

// Takes no lock, so it must stay on the main worker together with setRetryIndex.
int LoginKroData::getRetryIndex() const { return retryIndex; }

void LoginKroData::setRetryIndex(int index) { retryIndex = index; }

// ---- values of the request --------------------------------------------------------

std::string LoginKroData::getCaPath() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.caPath;
}

// Address and port come from separate calls, between which setLoginKroInfo may run. A caller that
// needs a matching pair takes getLoginKroInfo.
std::string LoginKroData::getLoginAddress() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.loginAddress;
}

int LoginKroData::getLoginPort() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.loginPort;
}

std::string LoginKroData::getLoginUserAgent() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.loginUserAgent;
}

int LoginKroData::getLoginKroAuthType() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.loginKroAuthType;
}

ProxyInfo LoginKroData::getProxyInfo() const {
  // The returned copy is complete before the lock is released, which holds for the other getters
  // as well.
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.proxy;
}

std::string LoginKroData::getLoginUserName() const {
  std::lock_guard<std::mutex> lock(kroInfoMutex);
  return loginKroInfo.username;
}

}  // namespace loginlogic
