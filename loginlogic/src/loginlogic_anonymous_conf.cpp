// The stored records of the guest join and their readers. Writers run on the
// main worker; readers may run anywhere, so both sides hold the lock and the
// readers hand out copies.
#include "loginlogic_anonymous_conf.h"

#include <utility>

#include "loginlogic_exit_wiper.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

// Namespace-scope object with static lifetime, while the instance it watches stays allocated: exit
// only puts that instance's records back to defaults.
ExitWiper<AnonymousJoinConf> g_exitWiper;

}  // namespace

AnonymousJoinConf& AnonymousJoinConf::getInst() {
  // Never destroyed (see the header); the join request's application nonce and
  // signature are held in clear, so the stored records are wiped at exit.
  static AnonymousJoinConf* const instance = g_exitWiper.watch(new AnonymousJoinConf());
  return *instance;
}

void AnonymousJoinConf::wipeSecretsAtExit() noexcept {
  // Readers may still run during exit, so the reset takes the same lock; they see either the old
  // records or the defaults, not a mixture.
  std::lock_guard<std::mutex> lock(mutex_);
  // The records' assignments wipe the secrets they drop.
  confInfo_ = AnonymousConfInfo();
  proxyInfo_ = ProxyInfo();
  tempAccount_ = TempAccountInfo();
  isJoinConfByLink_ = 0;
}

// Replaces request and proxy under one lock and leaves the temporary account alone. getConfInfo()
// and getProxyInfo() lock separately, so a matching pair depends on no write falling between the
// two calls.
void AnonymousJoinConf::setAnonymousConfInfo(const AnonymousLoginDataGroup& group) {
  std::lock_guard<std::mutex> lock(mutex_);
  confInfo_ = group.confInfo;
  proxyInfo_ = group.proxyInfo;
}

void AnonymousJoinConf::clearTempAccountInfo() {
  std::lock_guard<std::mutex> lock(mutex_);
  tempAccount_ = TempAccountInfo();
}

void AnonymousJoinConf::setIsJoinConfByLink(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged before the assignment, while the old value is still there. The mutex is not recursive,
  // so nothing in this statement may call a reader of this object.
  LOGIC_LOG_INFO << "IsJoinConfByLink from : " << isJoinConfByLink_ << " to >>>>>>>>>>>>>>>>" << value;
  isJoinConfByLink_ = value;
}

std::string AnonymousJoinConf::getConfId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The returned string is built before `lock` is released, so the copy is complete while writers
  // are held out. A returned reference would lose that protection.
  return tempAccount_.confId;
}

std::string AnonymousJoinConf::getAccessCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.accessCode;
}

int AnonymousJoinConf::getConfServerType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.confServerType;
}

std::string AnonymousJoinConf::getCoverPageUri() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.coverPageUri;
}

int AnonymousJoinConf::getConfAttribute() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.confAttribute;
}

int AnonymousJoinConf::getRole() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.role;
}

bool AnonymousJoinConf::getAllowAudience() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.allowAudience;
}

bool AnonymousJoinConf::getIsPause() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.isPause;
}

bool AnonymousJoinConf::getIsWebinar() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.isWebinar;
}

bool AnonymousJoinConf::isVideoConf() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_.isVideoConf();
}

std::string AnonymousJoinConf::getNickName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return confInfo_.nickName;
}

AnonymousConfInfo AnonymousJoinConf::getConfInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return confInfo_;
}

SecureString AnonymousJoinConf::getConfPwd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Flag and password are read under one lock. After getTempAccountByRandom the flag is 1 and the
  // account's password is returned; after getTempAccountProc it is 0 and the request's is.
  return isJoinConfByLink_ != 0 ? tempAccount_.confPwd : confInfo_.confPwd;
}

int AnonymousJoinConf::getIsJoinConfByLink() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return isJoinConfByLink_;
}

std::string AnonymousJoinConf::getRealSiteUrl(const std::string& text) {
  // For "moved: host: 1" the match is at 5 and the result starts at 7, giving "host: 1". Text that
  // ends in ": " gives an empty string, since substr accepts a start equal to the length.
  const std::string::size_type at = text.find(": ");
  return at == std::string::npos ? std::string() : text.substr(at + 2);
}

TempAccountInfo AnonymousJoinConf::getTempAccountInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tempAccount_;
}

ProxyInfo AnonymousJoinConf::getProxyInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return proxyInfo_;
}

void AnonymousJoinConf::storeRequest(const AnonymousLoginDataGroup& request) {
  // Takes and releases the lock itself, so this method must not hold it; the logging then runs
  // outside the lock.
  setAnonymousConfInfo(request);
  request.toInfoLog();
}

}  // namespace loginlogic
