// The Windows version as the module's capture checks read it. Off Windows there
// is none: both answer 0 unless a test sets a value.
#include <atomic>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {
std::atomic<int> g_osBuildNum{0};
std::atomic<int> g_systemVersion{0};
}  // namespace

int MIRT_GetWindowsOsBuildNum() { return g_osBuildNum.load(std::memory_order_relaxed); }
int MIRT_GetWindowsSystemVersion() { return g_systemVersion.load(std::memory_order_relaxed); }

namespace mirt_testing {
void SetWindowsOsBuildNum(int buildNum) { g_osBuildNum.store(buildNum, std::memory_order_relaxed); }
void SetWindowsSystemVersion(int version) { g_systemVersion.store(version, std::memory_order_relaxed); }
}  // namespace mirt_testing
