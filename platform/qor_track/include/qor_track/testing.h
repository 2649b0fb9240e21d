// Test controls of the telemetry sink: the journal of every call, the values the
// getters return, forced results, and where the telemetry file is written.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qor_track::testing {

// One call as the sink received it. `args` is a JSON object of the arguments:
// texts as strings, null text pointers as null, numbers as numbers. Event
// records add "body" (the parsed JSON body, null when there was none or it was
// not JSON) beside "bodyText" (the text as handed in, so key order can be read).
// Finished events add "started" and "durationMs" (null when never started).
struct Call {
  std::string function;
  Json::Value args;
};

// Every call since start or the last reset, oldest first (the newest 10000 are kept).
std::vector<Call> Journal();
// The calls of one function, oldest first.
std::vector<Call> CallsOf(const std::string& function);
void ClearJournal();

// Journal, counter, open events, forced results, getter values and the telemetry
// folder back to their state at start.
void Reset();

// Sum of the counts handed to Track_MsgDotCount since start or the last reset.
uint64_t MsgDotCount();
void ResetMsgDotCount();

// The named function (e.g. "Track_FinishEvent") returns `code` from now on; the
// call is still journalled. 0 restores normal results.
void ForceResult(const std::string& function, int code);

void SetVersion(const std::string& version);
void SetConfId(const std::string& confId);
void SetCertInfo(const std::string& caPath, uint32_t tlsMode);

// The folder of the telemetry file, as InitUnifiedTrack or Track_UpdateLogPath
// set it; "" keeps the journal only.
void SetTrackFolder(const std::string& folder);
// Full path of the telemetry file, "" when no folder is set.
std::string TrackFilePath();

}  // namespace qor_track::testing
