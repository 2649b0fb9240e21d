// Detection addresses and dial-test nodes: values a test sets, and the nodes of
// the configuration JSON under "netDetectNodes".
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <mutex>

#include "qor_track/detect_nodes.h"

namespace {

// One mutex guards both lists and both counters. Each function below that touches them takes it
// for its whole body, so a copy never mixes old and new entries.
struct DetectNodesState {
  std::mutex mutex;
  std::vector<std::string> fwDetectIps;
  std::vector<tagDETECT_NODE_INFO> fileNodes;
  int fwDetectIpsCalls = 0;
  int fileCalls = 0;
};

DetectNodesState& state() {
  // Never destroyed: the dial test and the diagnosis read it from other threads.
  static DetectNodesState* const instance = new DetectNodesState();
  return *instance;
}

// The const lookup yields a null value for a missing member and adds nothing to the object, so
// missing and wrongly typed members both end as an empty text.
std::string textMember(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isString() ? value.asString() : std::string();
}

// JsonCpp counts a number with no fraction as integral, so 443 and 443.0 both give 443, while
// 443.5 and the text "443" give 0.
uint16_t portMember(const Json::Value& object) {
  const Json::Value& value = object["port"];
  if (!value.isIntegral()) {
    return 0;
  }
  const Json::LargestInt port = value.asLargestInt();
  // The range is checked before the narrowing cast: 70000 cast directly to 16 bits would become
  // 4464, a plausible but wrong port.
  return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

// Entries already in the list stay in front of the appended ones. The call is counted even when
// there is nothing to append.
int GetFwDetectIps(std::vector<std::string>& list) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().fwDetectIpsCalls;
  list.insert(list.end(), state().fwDetectIps.begin(), state().fwDetectIps.end());
  return 0;
}

// Works on the text alone, without the shared state or its lock. On -1 nothing has been appended,
// because the nodes are only touched after the whole text has parsed.
int GetNetDetectFromStr(std::vector<tagDETECT_NODE_INFO>& nodes, const std::string& json, int /*flag*/) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors) || !root.isObject()) {
    return -1;
  }
  const Json::Value& list = root["netDetectNodes"];
  // A missing member and one that is no array both count as "no nodes", which is a success and not
  // a parse failure.
  if (!list.isArray()) {
    return 0;
  }
  for (const Json::Value& entry : list) {
    if (!entry.isObject()) {
      continue;
    }
    tagDETECT_NODE_INFO node;
    node.serviceType = textMember(entry, "serviceType");
    node.proto = textMember(entry, "proto");
    node.domain = textMember(entry, "domain");
    node.uri = textMember(entry, "uri");
    node.port = portMember(entry);
    nodes.push_back(std::move(node));
  }
  return 0;
}

int GetNetDetectFromFile(std::vector<tagDETECT_NODE_INFO>& nodes) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().fileCalls;
  nodes.insert(nodes.end(), state().fileNodes.begin(), state().fileNodes.end());
  return 0;
}

namespace qor_track::testing {

void SetFwDetectIps(const std::vector<std::string>& list) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().fwDetectIps = list;
}

void SetNetDetectFileNodes(const std::vector<tagDETECT_NODE_INFO>& nodes) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().fileNodes = nodes;
}

int FwDetectIpsCalls() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().fwDetectIpsCalls;
}

int NetDetectFromFileCalls() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().fileCalls;
}

// Clears lists and counters under one lock, so no other thread sees empty lists beside old counts.
void ResetDetectNodes() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().fwDetectIps.clear();
  state().fileNodes.clear();
  state().fwDetectIpsCalls = 0;
  state().fileCalls = 0;
}

}  // namespace qor_track::testing
