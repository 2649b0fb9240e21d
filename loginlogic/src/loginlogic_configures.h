// The configuration download: after a gateway login the server offers the
// client configuration as one JSON text. The login manager hands in the login
// state at every change; the component decides when to ask the login engine for
// it, keeps the last good one with its flattened pairs, caches the text in the
// configuration database and restores it from there on request.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_configures_blacklist.h"
#include "loginlogic_message.h"
#include "zel_conf/records_vek_config.h"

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

  // Flattens m_strJson into configPairs and capbilityJudgeConfig, and writes the
  // global items 112, 119, 120 and 125 (loginlogic_configures_result.cpp). Runs
  // on the engine's thread for a download: it never throws.
  void analysisJson2KeyValue();
  // The 32 "mediaQualityPrompt" pairs and the 5 "basicNetwork" pairs of a
  // "configuration" object.
  void analysisMediaQualityPrompt(const Json::Value& configuration);
  void analysisBasicNetwork(const Json::Value& configuration);
  // Appends `key` with the text of `value` (null: absent), or `def` when that is empty.
  void appendValueWithDefault(const std::string& key, const Json::Value& value, const std::string& def);

  // The capture-device blacklist (loginlogic_configures_blacklist.cpp): builds
  // the record of the valid nodes of `nodes` and writes it to global item 112.
  static void ParseMagBlacklistConfig(Json::Value nodes);
  static bool CheckNodeIsValid(MagBlacklistNode node);

  // Logs a failed `result`; a success writes nothing.
  void toInfoLog() const;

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
  // The held text, whatever its result (a copy: the worker may replace it).
  std::string getDownloadConfigInfo() const;
  // The trigger last handed in.
  LoginConfigInfo getLoginConfigInfo() const;
  // A copy of the held configuration.
  LoginConfigResult getHeldConfig() const;
  // The engine's answer to a download, posted by the gateway login (main worker):
  // a success is cached and held; the held one is applied in every case. 0.
  int downloadConfigResultProc(const LoginConfigResult& result);
  // Main worker, at the host's request: while no text is held, the cached text
  // is flattened, held and applied. The database's read code, 0 when nothing
  // had to be done or nothing is cached.
  int applyVekJsonConfigFromDB();

  // Fills `out` from the pairs of `config`: count and a zeroed item array from
  // the shared allocator (released with releaseVekConfigResult). The sum of the
  // copy codes, 0 when every key and value fitted; 1 when the array could not
  // be allocated (the record then carries count 0 and no items).
  static int convertLoginConfigResultToVekConfigResult(const LoginConfigResult& config,
                                                       tagCK_CONF_S_VEK_CONFIG_RESULT& out);
  // Frees the item array of a converted record and sets count 0, items null.
  static void releaseVekConfigResult(tagCK_CONF_S_VEK_CONFIG_RESULT& record);

 private:
  friend class LoginConfigTestAccess;

  LoginConfig() = default;
  ~LoginConfig() = default;

  // Sends the download request; the engine's code (the caller ignores it).
  int getConfig();
  void replaceHeld(const LoginConfigResult& config);

  // The trigger and the held configuration are written on the main worker; the
  // held text is read on the host's thread too.
  mutable std::mutex mutex_;
  LoginConfigInfo info_;
  LoginConfigResult config_;
};

// Test door: the held configuration and the trigger back to their start.
class LoginConfigTestAccess {
 public:
  static void reset();
  // Holds `config` as if it had been downloaded (defined by the tests that use it).
  static void hold(const LoginConfigResult& config);
};

}  // namespace loginlogic
