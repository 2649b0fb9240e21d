// The presence IM client of the collaboration product. It keeps the user's
// presence connection while a login lasts, through a separate IM library that
// is loaded by name.
//
// The library loader, the message thread and the protocol are not built yet:
// the library counts as absent, so `init` reports 1 and `hasImLib` stays false,
// as on a system without the library. The login record handed in is kept and
// compared, and the decision is logged; nothing is queued or sent, so the
// status stays "not logged in" and the device list empty.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "loginlogic_login_records.h"
#include "loginlogic_types.h"

namespace loginlogic {

// The client's login record, filled by the login manager.
class LoginVantrelInfo {
 public:
  LoginVantrelInfo();
  LoginVantrelInfo(const LoginVantrelInfo& other);
  LoginVantrelInfo& operator=(const LoginVantrelInfo& other);
  // Wipes the token before its storage is released.
  ~LoginVantrelInfo();

  // Wanted (loginFlag 1) with a token, an account and a server address.
  bool isSupportLogin() const;
  // One information line; personal values masked, the token as its length.
  void toInfoLog() const;

  int32_t loginFlag = 0;  // 1 log in; 2 (or 0) do not
  int32_t clientType = 0;
  std::string account;
  SecureString authToken;
  int32_t isSupportNuvletSSO = 0;
  std::string maaAddr;
  std::string localIp;
  int32_t isVerify = 0;
  std::string caPath;
  int32_t enterForegroundCount = 0;
  std::string clientVersion;
  ProxyInfo proxyInfo;
};

// Test door: lets tests put the component into the states the status reads.
struct ComponentTestAccess;

class LoginVantrel {
 public:
  static LoginVantrel& getInst();

  LoginVantrel(const LoginVantrel&) = delete;
  LoginVantrel& operator=(const LoginVantrel&) = delete;

  // 0 started or started before; 1 when the IM library is not available.
  int init();
  bool hasImLib() const;
  // Stores the log parameters with the level mapped to the library's scale.
  void setLogParams(const std::string& logPath, int logLevel, int fileSizeKb, int fileCount);
  // Keeps a copy of `info` and decides from the previous and the new record. 0.
  int doLoginVantrelInfoChange(const LoginVantrelInfo& info);
  void kickout();
  LOGINLOGIC_E_IM_STATUS getStatus() const;
  // The ";"-separated client types of the user's logged-in devices.
  std::string getTerminalStatus() const;

  // The record last handed in.
  LoginVantrelInfo getLoginInfo() const;
  // The log parameters last stored (level already mapped).
  std::string getLogPath() const;
  int getLogLevel() const;

  // Run once at exit by the file's static wiper (loginlogic_exit_wiper.h): the
  // record back to its default, its token wiped. The object stays usable.
  void wipeSecretsAtExit() noexcept;

  // Records that differ in what makes a logged-in client log in again.
  static bool checkNeedReLogin(const LoginVantrelInfo& newInfo, const LoginVantrelInfo& oldInfo);

 private:
  friend struct ComponentTestAccess;
  LoginVantrel() = default;
  ~LoginVantrel() = default;

  // Guards everything below: the main worker writes the record and the host's
  // thread the log parameters, while the status readers run on the main worker.
  mutable std::mutex mutex_;
  LoginVantrelInfo info_;
  LOGINLOGIC_E_IM_STATUS status_ = LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED;
  bool inited_ = false;
  bool hasImLib_ = false;
  std::string logPath_;
  int logLevel_ = 1;
  int logFileSizeKb_ = 0;
  int logFileCount_ = 0;
};

}  // namespace loginlogic
