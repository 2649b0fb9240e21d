// The process-wide state behind the telemetry functions.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "qor_track/qor_track.h"
#include "qor_track/testing.h"

namespace qor_track {

// A text argument as JSON: null for a null pointer.
Json::Value TextArg(const char* text);

class TrackSink {
 public:
  static TrackSink& Instance();

  // Journals the call, writes it to the telemetry file (with `fileArgs` in place
  // of `args` when given, so secrets can be masked there) and returns the
  // function's result: 0 unless a test forced another.
  int Record(const char* function, Json::Value args);
  int Record(const char* function, Json::Value args, const Json::Value& fileArgs);

  // Timed events: Start remembers when the index started; Finish returns the
  // start time and forgets it (false when the index was never started).
  void StartIndex(const std::string& index, uint64_t nowMs);
  bool FinishIndex(const std::string& index, uint64_t* startMs);

  void SetFolder(const std::string& folder);
  std::string FilePath() const;

  void SetCertInfo(const TrackCertInfo& info);
  TrackCertInfo CertInfo() const;
  void SetVersion(const std::string& version);
  std::string Version() const;
  void SetConfId(const std::string& confId);
  std::string ConfId() const;

  std::vector<testing::Call> Journal() const;
  void ClearJournal();
  void ForceResult(const std::string& function, int code);
  void Reset();

 private:
  TrackSink();
  int RecordImpl(const char* function, Json::Value args, const Json::Value* fileArgs);
  void WriteLineLocked(const char* function, const Json::Value& args);

  mutable std::mutex mutex_;
  std::deque<testing::Call> journal_;
  std::map<std::string, uint64_t> openIndexes_;
  std::map<std::string, int> forcedResults_;
  std::string folder_;
  std::ofstream file_;
  bool fileFailed_ = false;
  TrackCertInfo certInfo_;
  std::string version_;
  std::string confId_;
};

}  // namespace qor_track
