// The configuration download: after a gateway login the server offers the
// client configuration as one JSON text. The login manager hands in the login
// state at every change; the component decides when to fetch, keep or clean it.
//
// The download request and the handling of its result are not built yet: a
// change that calls for a download is logged and nothing is requested, so no
// configuration is ever held and every lookup answers empty.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_message.h"

namespace loginlogic {

// The trigger handed in by the login manager.
class LoginConfigInfo {
 public:
  // A gateway login holds and the user id is known.
  bool canGetConfig() const;
  void toInfoLog() const;

  bool needLogin = false;
  std::string account;
};

// One configuration, flattened into ordered key/value pairs.
class LoginConfigResult : public MessageObject {
 public:
  LoginConfigResult() = default;
  LoginConfigResult(const LoginConfigResult& other) = default;
  LoginConfigResult& operator=(const LoginConfigResult& other) = default;
  ~LoginConfigResult() override = default;

  LoginConfigResult* Clone() const override;

  int32_t result = 1;  // 0 downloaded or restored; 1 nothing held yet
  std::vector<std::pair<std::string, std::string>> configPairs;
  std::string m_strJson;
  std::string capbilityJudgeConfig;
};

class LoginConfig {
 public:
  static LoginConfig& getInst();

  LoginConfig(const LoginConfig&) = delete;
  LoginConfig& operator=(const LoginConfig&) = delete;

  // Keeps a copy of `info` and decides from the previous and the new one. 0.
  int doLoginConfigInfoChange(const LoginConfigInfo& info);
  // The value of the first pair with `key`; empty while no configuration is held.
  std::string getConfigValue(const std::string& key) const;
  std::string getCapbilityJudgeConfig() const;
  std::string getDownloadConfigInfo() const;
  // The trigger last handed in.
  LoginConfigInfo getLoginConfigInfo() const;

 private:
  LoginConfig() = default;
  ~LoginConfig() = default;

  int getConfig();

  // The trigger is written on the main worker; the held configuration is read
  // on the host's thread too.
  mutable std::mutex mutex_;
  LoginConfigInfo info_;
  LoginConfigResult config_;
};

}  // namespace loginlogic
