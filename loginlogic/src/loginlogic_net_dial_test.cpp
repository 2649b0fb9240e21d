// The network dial test's run: its nodes collected and filtered under the
// mutex, the connectivity probes started under it, the server-state probes
// from a copy after it; and the run-time clock that times the HTTP answers.
#include "loginlogic_net_dial_test.h"

#include <new>

#include "loginlogic_log.h"
#include "qor_track/detect_nodes.h"
#include "win32compat/perfcounter.h"

namespace loginlogic {

// Built when the library loads; never destroyed, as the instance it guards.
std::mutex& LoginNetDialTest::m_mutex = *new std::mutex();

LoginNetDialTest* LoginNetDialTest::getInst() {
  static LoginNetDialTest* const instance = new LoginNetDialTest();
  return instance;
}

LoginNetDialTest::LoginNetDialTest() {
  LARGE_INTEGER counter{0};
  LARGE_INTEGER frequency{0};
  QueryPerformanceCounter(&counter);
  if (QueryPerformanceFrequency(&frequency) == 0) {
    frequency.QuadPart = 0;
  }
  m_startCounter.store(counter.QuadPart);
  m_freqTime.store(frequency.QuadPart);
}

LoginNetDialTest::~LoginNetDialTest() = default;

uint32_t LoginNetDialTest::GetRuntime() {
  const int64_t frequency = m_freqTime.load();
  if (frequency == 0) {
    LOGIC_LOG_ERR << "get_runtime_win: m_freqTime is null";
    return 0xFFFFFFFFu;
  }
  LARGE_INTEGER now{0};
  QueryPerformanceCounter(&now);
  return static_cast<uint32_t>((now.QuadPart - m_startCounter.load()) * 1000 / frequency);
}

uint32_t LoginNetDialTest::probeId(uint32_t index) const {
  return (static_cast<uint32_t>(m_sn.load()) << 16) | (index & 0xFFFFu);
}

int LoginNetDialTest::NetDialTest(uint32_t sn) {
  LOGIC_LOG_INFO << "net_dial_test start " << sn;
  uint32_t counter = 0;
  std::vector<tagDETECT_NODE_INFO> nodes;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodes.clear();
    GetDialNormalNodes(m_nodes);
    if (GetNodesFromDB(m_nodes) != 0) {
      GetNetDetectFromFile(m_nodes);
    }
    m_count.store(GetDialTestNum(m_nodes));
    m_sn.store(static_cast<uint16_t>(sn & 0xFFFFu));
    ConnectivityDetect(m_nodes, counter);
    nodes = m_nodes;
  }
  LOGIC_LOG_INFO << "net_dial_test connectivity detect " << counter;
  // The HTTP delays are timed from here: stored before the first server-state
  // probe starts, so that an answer arriving while later probes are still being
  // started is not timed from the previous run's base.
  m_startTime.store(GetRuntime());
  HttpDetect(nodes, counter);
  LOGIC_LOG_INFO << "net_dial_test http detect " << counter;
  LOGIC_LOG_INFO << "net_dial_test domain_count=" << counter << " m_count=" << m_count.load()
                 << " nodeSize=" << nodes.size();
  return 0;
}

}  // namespace loginlogic
