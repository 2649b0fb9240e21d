// The capture-device blacklist: each node of the server's list is checked on
// its own, and at most 100 valid ones are written as one record to item 112.
#include <json/value.h>

#include <cstring>
#include <memory>
#include <new>

#include "loginlogic_configures.h"
#include "loginlogic_log.h"
#include "qor_cfg/qor_cfg.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Stands for a member that is missing, null or empty, and is also accepted when the server writes
// it out itself.
constexpr const char* kWildcard = "*";

// A node member's text; false when the member is an object or an array, which
// no field can hold (the node is then dropped rather than read as a wildcard).
bool memberText(const Json::Value& element, const char* name, std::string& text) {
  // The lookup needs an object or null as `element`; nodeFromElement has already turned away every
  // other type.
  const Json::Value* member = element.find(name, name + std::strlen(name));
  if (member == nullptr || member->isNull()) {
    text = kWildcard;
    return true;
  }
  if (member->isObject() || member->isArray()) {
    return false;
  }
  // Scalars are converted too, so a JSON number 64 becomes "64" and passes the same checks as the
  // string.
  text = member->asString();
  if (text.empty()) {
    text = kWildcard;
  }
  return true;
}

// Fills `node` member by member and stops at the first unusable one, so after false it may be half
// filled and must be discarded. An element with only cpuLevel 1 gives "1" there and "*" in the
// other four members.
bool nodeFromElement(const Json::Value& element, MagBlacklistNode& node) {
  if (!element.isObject()) {
    LOGIC_LOG_INFO << " mag blacklist node is not an object, dropped";
    return false;
  }
  if (!memberText(element, "osBuildNum", node.osBuildNum) || !memberText(element, "cpuLevel", node.cpuLevel) ||
      !memberText(element, "gpuProvider", node.gpuProvider) ||
      !memberText(element, "gpuDriverVersion", node.gpuDriverVersion) ||
      !memberText(element, "installPackegeType", node.installPackegeType)) {
    LOGIC_LOG_INFO << " mag blacklist node member is an object or array, dropped";
    return false;
  }
  return true;
}

// Each copy is bounded by its own field, terminator included: cpuLevel has 8 bytes and so takes at
// most 7 characters. The sum is 0 when all five texts fitted.
int copyNode(const MagBlacklistNode& node, MagBlacklistEntry& entry) {
  int sum = 0;
  sum += strcpy_s(entry.osBuildNum, sizeof(entry.osBuildNum), node.osBuildNum.c_str());
  sum += strcpy_s(entry.cpuLevel, sizeof(entry.cpuLevel), node.cpuLevel.c_str());
  sum += strcpy_s(entry.gpuProvider, sizeof(entry.gpuProvider), node.gpuProvider.c_str());
  sum += strcpy_s(entry.gpuDriverVersion, sizeof(entry.gpuDriverVersion), node.gpuDriverVersion.c_str());
  sum += strcpy_s(entry.installPackegeType, sizeof(entry.installPackegeType), node.installPackegeType.c_str());
  return sum;
}

}  // namespace

bool isAllCharsInSet(const std::string& text, const char* allowed) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    // strchr also finds the terminator of `allowed`, so without the explicit test a zero byte
    // inside the text would pass as an allowed character.
    if (c == '\0' || std::strchr(allowed, c) == nullptr) {
      return false;
    }
  }
  return true;
}

// Expects the wildcards to be filled in already, because isAllCharsInSet rejects an empty text.
// gpuProvider has no character rule and counts only in the first test.
bool LoginConfigResult::CheckNodeIsValid(MagBlacklistNode node) {
  if (node.osBuildNum == kWildcard && node.cpuLevel == kWildcard && node.gpuProvider == kWildcard &&
      node.gpuDriverVersion == kWildcard && node.installPackegeType == kWildcard) {
    // A node that matches every environment would switch the capture off everywhere.
    LOGIC_LOG_INFO << " all * return";
    return false;
  }
  if (!isAllCharsInSet(node.osBuildNum, "0123456789-*")) {
    LOGIC_LOG_INFO << " osBuildNum invalid return. " << node.osBuildNum;
    return false;
  }
  // Only the characters are tested, not their order: "0-2" passes, "3" does not.
  if (!isAllCharsInSet(node.cpuLevel, "0129-*")) {
    LOGIC_LOG_INFO << " cpuLevel invalid return. " << node.cpuLevel;
    return false;
  }
  if (!isAllCharsInSet(node.gpuDriverVersion, "0123456789-.*")) {
    LOGIC_LOG_INFO << "gpuDriverVersion invalid return. " << node.gpuDriverVersion;
    return false;
  }
  // Compared as a whole, so "3264" is dropped although its characters would fit.
  if (node.installPackegeType != "*" && node.installPackegeType != "32" && node.installPackegeType != "64") {
    LOGIC_LOG_INFO << "installPackegeType invalid return. " << node.installPackegeType;
    return false;
  }
  return true;
}

void LoginConfigResult::ParseMagBlacklistConfig(Json::Value nodes) {
  // 14 kB: kept off the engine thread's stack.
  std::unique_ptr<MagBlacklistRecord> record(new (std::nothrow) MagBlacklistRecord());
  // Returning here leaves item 112 as it was.
  if (record == nullptr) {
    LOGIC_LOG_ERR << "mag blacklist record allocation failed";
    return;
  }
  std::memset(record.get(), 0, sizeof(MagBlacklistRecord));
  // Anything but an array counts as an empty list and still leads to the write at the end.
  const Json::ArrayIndex size = nodes.isArray() ? nodes.size() : 0;
  for (Json::ArrayIndex i = 0; i < size; ++i) {
    MagBlacklistNode node;
    // The order matters: an empty object becomes five wildcards first and is then refused by the
    // check.
    if (!nodeFromElement(nodes[i], node) || !CheckNodeIsValid(node)) {
      continue;
    }
    LOGIC_LOG_INFO << "magBlacklistServerConfig vaild node add: osBuildNum = " << node.osBuildNum
                   << " cpuLevel = " << node.cpuLevel << " gpuProvider = " << node.gpuProvider
                   << " gpuDriverVersion = " << node.gpuDriverVersion
                   << " installPackegeType = " << node.installPackegeType;
    // `count` is both the number stored and the next free index; the break below keeps it at 99 or
    // less here.
    const int sum = copyNode(node, record->entries[record->count]);
    ++record->count;
    if (sum != 0) {
      LOGIC_LOG_ERR << "secure func return err:" << sum;
    }
    // Tested after the append, so the 100th valid node is kept and the rest are not looked at. A
    // list of exactly 100 valid nodes logs this too.
    if (record->count >= kMagBlacklistMaxEntries) {
      LOGIC_LOG_INFO << "mag blacklist over limit, limit count: " << kMagBlacklistMaxEntries
                     << " config count: " << size;
      break;
    }
  }
  // The full 14404 bytes (4 + 100 * 144) are written whatever the count; with no valid node this
  // is an all-zero record, which replaces an earlier list.
  QorSetGlobalCfg(QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST, record.get(), sizeof(MagBlacklistRecord));
}

}  // namespace loginlogic
