// Readers for tests of the configuration application: the numbered global
// items, the conference-module calls in order and their fields, and a held
// configuration made of chosen key/value pairs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loginlogic_configures.h"
#include "loginlogic_message.h"
#include "qor_cfg/qor_cfg.h"
#include "zel_conf/testing.h"

namespace manager_testing {

// An item's value; kUnsetItem when nothing wrote it.
constexpr int32_t kUnsetItem = -987654;
inline int32_t item(int number) { return QorGetGlobalInt32CfgWithDefVal(number, kUnsetItem); }

// The names of the conference-module calls since the journal was cleared, in order.
inline std::vector<std::string> confCallNames() {
  std::vector<std::string> names;
  for (const auto& call : zel_conf_testing::Calls()) {
    names.push_back(call.function);
  }
  return names;
}

// The one field of the last call of `function`; "<none>" when there was no call.
inline std::string lastConfField(const std::string& function, const std::string& field) {
  const auto call = zel_conf_testing::LastCall(function);
  return call ? call->Field(field) : std::string("<none>");
}

using ConfigPairs = std::vector<std::pair<std::string, std::string>>;

// A successful download of `pairs` handed to the configuration download on the
// main worker, as the engine's answer would be: it is held and applied.
inline void applyDownloaded(const ConfigPairs& pairs, const std::string& json = "{\"configuration\":{}}") {
  loginlogic::LoginConfigResult result;
  result.result = 0;
  result.m_strJson = json;
  result.configPairs = pairs;
  loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd(
      [&result] { return loginlogic::LoginConfig::getInst().downloadConfigResultProc(result); });
}

}  // namespace manager_testing
