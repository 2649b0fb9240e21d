// Test controls of the telemetry sink.
#pragma once

#include <cstdint>

namespace qor_track::testing {

// Sum of the counts handed to Track_MsgDotCount since start or the last reset.
uint64_t MsgDotCount();
void ResetMsgDotCount();

}  // namespace qor_track::testing
