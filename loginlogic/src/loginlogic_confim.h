// The conference IM client: keeps the user logged in to the conference IM
// server while a login lasts. Reached as `LoginConfImInterface`.
//
// Its event thread and the calls into the IM library are not built yet: `Init`
// marks the client initialised, the login record handed in is kept and compared
// and the decision logged, but nothing is queued or sent, so the status stays
// idle. The log parameters are kept for the library; no library takes them yet.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_login_records.h"

namespace loginlogic {

// The client's login record, filled by the login manager.
class LoginConfImInfo {
 public:
  LoginConfImInfo();
  LoginConfImInfo(const LoginConfImInfo& other);
  LoginConfImInfo& operator=(const LoginConfImInfo& other);
  // Wipes the token before its storage is released.
  ~LoginConfImInfo();

  // The IM is allowed and the server address, the user id and the token are given.
  bool isSupportLogin() const;
  // Equal in everything that makes a logged-in client log in again.
  bool equal(const LoginConfImInfo& other) const;

  std::string localIp;
  std::string maaAddr;  // host and port joined by a colon
  std::string uuid;
  std::string accessToken;  // secret
  std::string caPath;
  bool isVerify = true;
  bool isGrayUser = false;
  ProxyInfo proxyInfo;  // password in protected form
  bool useSignalProxy = false;  // connect through the IM signal proxy, without the proxy record
  int32_t isInConf = 0;
  bool isImDisable = false;
};

enum LoginConfImStatus : int32_t {
  LOGIN_CONFIM_STATUS_IDLE = 0,
  LOGIN_CONFIM_STATUS_LOGINING = 1,
  LOGIN_CONFIM_STATUS_LOGINED = 2,
  LOGIN_CONFIM_STATUS_LOGOUTING = 3,
};

// The slots are part of the interface: keep their order.
class LoginConfImInterface {
 public:
  static LoginConfImInterface* GetInstance();

  virtual void Init() = 0;
  virtual int32_t UnInit() = 0;
  virtual int32_t SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb,
                               int32_t fileCount) = 0;
  virtual void OnLoginInfoChanged(const LoginConfImInfo& info) = 0;
  virtual int32_t GetLoginStatus() = 0;

 protected:
  ~LoginConfImInterface() = default;
};

// Test door: lets tests put the component into the states the status reads.
struct ComponentTestAccess;

}  // namespace loginlogic

class LoginConfIm final : public loginlogic::LoginConfImInterface {
 public:
  static LoginConfIm* GetInstance();

  LoginConfIm(const LoginConfIm&) = delete;
  LoginConfIm& operator=(const LoginConfIm&) = delete;

  void Init() override;
  int32_t UnInit() override;
  int32_t SetLogParams(const std::string& logPath, int32_t level, int32_t fileSizeKb, int32_t fileCount) override;
  void OnLoginInfoChanged(const loginlogic::LoginConfImInfo& info) override;
  int32_t GetLoginStatus() override;

  bool isInitialised() const;
  // The stored login record and the log parameters last handed in.
  loginlogic::LoginConfImInfo getLoginInfo() const;
  std::string getLogPath() const;

  // Run once at exit by the file's static wiper (loginlogic_exit_wiper.h): the
  // record back to its default, its token wiped. The object stays usable.
  void wipeSecretsAtExit() noexcept;

 private:
  friend struct loginlogic::ComponentTestAccess;
  LoginConfIm() = default;
  ~LoginConfIm() = default;

  // Guards the record, the status and the log parameters: the main worker hands
  // records in while the host's thread sets the log and reads the status.
  mutable std::mutex mutex_;
  loginlogic::LoginConfImInfo info_;
  int32_t status_ = loginlogic::LOGIN_CONFIM_STATUS_IDLE;
  bool initialised_ = false;
  std::string logPath_;
  int32_t logLevel_ = 0;
  int32_t logFileSizeKb_ = 0;
  int32_t logFileCount_ = 0;
};
