// The network dial test: one probe per node (the local gateway, the system
// proxy, and the detection nodes of the downloaded server configuration or of
// the telemetry library's node file), each outcome handed to the host as one
// progress notification on the network tools' thread. A run carries the host's
// serial number; results of an older run are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_export.h"

struct tagDETECT_NODE_INFO;

namespace loginlogic {

class NetDialProgressInfoResult;

class LOGINLOGIC_API LoginNetDialTest {
 public:
  // The process-wide instance, built on first use; never destroyed, since the
  // tools' threads may report while statics go at exit.
  static LoginNetDialTest* getInst();

  LoginNetDialTest(const LoginNetDialTest&) = delete;
  LoginNetDialTest& operator=(const LoginNetDialTest&) = delete;

  // Starts run `sn` on the caller's thread; returns once every probe was started. 0.
  int NetDialTest(uint32_t sn);

  // Completion callbacks of the network tools, on their threads.
  static void ConnectivityDetectRetNotify(void* record);
  static void HttpDetectRetNotify(void* reply);

  // Milliseconds since the instance was built; 0xFFFFFFFF without a counter frequency.
  uint32_t GetRuntime();

  // Guards m_nodes; built when the library loads, never destroyed.
  static std::mutex& m_mutex;

 private:
  LoginNetDialTest();
  ~LoginNetDialTest();

  void GetDialNormalNodes(std::vector<tagDETECT_NODE_INFO>& nodes);
  int GetNodesFromDB(std::vector<tagDETECT_NODE_INFO>& nodes);
  uint32_t GetDialTestNum(std::vector<tagDETECT_NODE_INFO>& nodes);
  void ConnectivityDetect(const std::vector<tagDETECT_NODE_INFO>& nodes, uint32_t& counter);
  void HttpDetect(const std::vector<tagDETECT_NODE_INFO>& nodes, uint32_t& counter);
  // 0 when `progress` was filled for probe `id` of the current run, 1 when the
  // probe is to be ignored.
  int MakeResult(uint32_t id, NetDialProgressInfoResult& progress, int32_t delay);
  uint32_t probeId(uint32_t index) const;

  std::atomic<uint32_t> m_count{0};
  std::atomic<uint32_t> m_startTime{0};
  std::atomic<uint16_t> m_sn{0};
  std::atomic<int64_t> m_startCounter{0};
  std::atomic<int64_t> m_freqTime{0};
  std::vector<tagDETECT_NODE_INFO> m_nodes;
};

}  // namespace loginlogic
