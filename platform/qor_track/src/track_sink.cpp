/*
 * Receives the telemetry calls as a function name with JSON arguments, keeps them in a bounded
 * journal in memory and, once a folder is set, appends them as lines to a file. One process-wide
 * TrackSink holds the journal, the open event starts, the forced results, the file and the values
 * the getters return, all under one mutex. Both Record overloads lead to RecordImpl, which writes
 * the line, stores the call and picks the result. The testing functions at the end forward to this
 * same object, so a test sees and changes what the public functions use.
 */
#include "track_sink.h"

#include <json/writer.h>

#include <cstring>

#include "qor_commonlib/log_stream.h"
#include "qor_track/detect_nodes.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace qor_track {

namespace {

// RecordImpl drops the oldest call once this many are held, so a long run cannot grow the journal
// without bound.
constexpr size_t kJournalLimit = 10000;
constexpr const char* kDefaultVersion = "1.0.0";
// Appended to the folder as it is, which works because SetFolder ends every non-empty folder with
// a slash.
constexpr const char* kTrackFileName = "zel_track.jsonl";

// Without indentation the writer puts the value on one line and escapes line breaks inside texts.
// The file depends on this, as each of its lines is one record.
std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// Before any settings are stored peers are verified against the system's store:
// an all-zero block would read as "do not verify".
TrackCertInfo DefaultCertInfo() {
  TrackCertInfo info{};
  info.tlsMode = 1;
  return info;
}

}  // namespace

// Keeps "no text" apart from an empty text: null becomes JSON null, "" becomes an empty string.
Json::Value TextArg(const char* text) { return text == nullptr ? Json::Value(Json::nullValue) : Json::Value(text); }

// Deliberately leaked: module threads may still report while statics are torn down.
TrackSink& TrackSink::Instance() {
  // The language runs this initialisation once even when several threads make the first call
  // together.
  static TrackSink* sink = new TrackSink;
  return *sink;
}

TrackSink::TrackSink() : certInfo_(DefaultCertInfo()), version_(kDefaultVersion) {}

int TrackSink::Record(const char* function, Json::Value args) { return RecordImpl(function, std::move(args), nullptr); }

int TrackSink::Record(const char* function, Json::Value args, const Json::Value& fileArgs) {
  return RecordImpl(function, std::move(args), &fileArgs);
}

int TrackSink::RecordImpl(const char* function, Json::Value args, const Json::Value* fileArgs) {
  // Held for the whole record, so the lines in the file and the entries in the journal have the
  // same order.
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the push below, which moves args away.
  WriteLineLocked(function, fileArgs != nullptr ? *fileArgs : args);
  if (journal_.size() >= kJournalLimit) {
    journal_.pop_front();
  }
  journal_.push_back(testing::Call{function, std::move(args)});
  // Looked up last, so a call with a forced result is still written and journalled.
  auto forced = forcedResults_.find(function);
  return forced == forcedResults_.end() ? 0 : forced->second;
}

// The caller must hold mutex_. The file is opened by the first record after a folder is set, so
// setting a folder alone creates no file.
void TrackSink::WriteLineLocked(const char* function, const Json::Value& args) {
  if (folder_.empty() || fileFailed_) {
    return;
  }
  if (!file_.is_open()) {
    const std::string path = folder_ + kTrackFileName;
    file_.open(path, std::ios::out | std::ios::app);
    if (!file_.is_open()) {
      // Reported once per folder: telemetry must not flood the log.
      fileFailed_ = true;
      QOR_LOG("qor_track", LOG_LEVEL_ERROR) << "cannot open telemetry file, length of path " << path.size();
      return;
    }
  }
  Json::Value line(Json::objectValue);
  line["time"] = Json::Value::UInt64(MIRT_GetSystemTime());
  line["function"] = function;
  // Arguments share one object with "time" and "function"; an argument of either name would
  // replace that field, so new calls must avoid both.
  for (const auto& name : args.getMemberNames()) {
    line[name] = args[name];
  }
  file_ << CompactJson(line) << '\n';
  // Flushed line by line, so the file can be read while the process runs and a crash does not lose
  // lines still in the stream's buffer.
  file_.flush();
}

void TrackSink::StartIndex(const std::string& index, uint64_t nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  openIndexes_[index] = nowMs;
}

bool TrackSink::FinishIndex(const std::string& index, uint64_t* startMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = openIndexes_.find(index);
  // For an index that is not open, *startMs is left untouched; callers must check the result
  // first.
  if (it == openIndexes_.end()) {
    return false;
  }
  *startMs = it->second;
  openIndexes_.erase(it);
  return true;
}

void TrackSink::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string normalized = folder;
  if (!normalized.empty() && normalized.back() != '/') {
    normalized.push_back('/');
  }
  // Compared after the slash is added, so "/tmp/a" and "/tmp/a/" are the same folder. Setting the
  // same folder again keeps the open file, and also keeps fileFailed_, so a failed open is only
  // retried after a change of folder or a reset.
  if (normalized == folder_) {
    return;
  }
  folder_ = normalized;
  if (file_.is_open()) {
    file_.close();
  }
  // Removes error bits that a failed open or write left on the stream, which is reused for the
  // next file.
  file_.clear();
  fileFailed_ = false;
}

std::string TrackSink::FilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return folder_.empty() ? std::string() : folder_ + kTrackFileName;
}

void TrackSink::SetCertInfo(const TrackCertInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  certInfo_ = info;
  // A caller's path may fill all 512 bytes without a zero. Forcing one here limits the path to 511
  // characters and lets readers treat it as a C string.
  certInfo_.caPath[sizeof(certInfo_.caPath) - 1] = '\0';
}

TrackCertInfo TrackSink::CertInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return certInfo_;
}

void TrackSink::SetVersion(const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  version_ = version;
}

std::string TrackSink::Version() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return version_;
}

void TrackSink::SetConfId(const std::string& confId) {
  std::lock_guard<std::mutex> lock(mutex_);
  confId_ = confId;
}

std::string TrackSink::ConfId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return confId_;
}

std::vector<testing::Call> TrackSink::Journal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy, so the caller can walk through it without the lock while other threads go on
  // recording.
  return std::vector<testing::Call>(journal_.begin(), journal_.end());
}

void TrackSink::ClearJournal() {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.clear();
}

void TrackSink::ForceResult(const std::string& function, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (code == 0) {
    forcedResults_.erase(function);
  } else {
    forcedResults_[function] = code;
  }
}

// Clears the members directly under one lock. Calling the locking setters from here would
// deadlock, since std::mutex is not recursive.
void TrackSink::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.clear();
  openIndexes_.clear();
  forcedResults_.clear();
  folder_.clear();
  if (file_.is_open()) {
    file_.close();
  }
  file_.clear();
  fileFailed_ = false;
  certInfo_ = DefaultCertInfo();
  version_ = kDefaultVersion;
  confId_.clear();
}

}  // namespace qor_track

namespace qor_track::testing {

std::vector<Call> Journal() { return TrackSink::Instance().Journal(); }

std::vector<Call> CallsOf(const std::string& function) {
  std::vector<Call> calls;
  // Journal() returns a snapshot, so moving calls out of it leaves the sink's own journal intact.
  for (auto& call : TrackSink::Instance().Journal()) {
    if (call.function == function) {
      calls.push_back(std::move(call));
    }
  }
  return calls;
}

void ClearJournal() { TrackSink::Instance().ClearJournal(); }

// Three separate resets, each atomic only by itself; a call from another thread in between may
// survive in a part already cleared.
void Reset() {
  TrackSink::Instance().Reset();
  ResetMsgDotCount();
  ResetDetectNodes();
}

void ForceResult(const std::string& function, int code) { TrackSink::Instance().ForceResult(function, code); }

void SetVersion(const std::string& version) { TrackSink::Instance().SetVersion(version); }

void SetConfId(const std::string& confId) { TrackSink::Instance().SetConfId(confId); }

void SetCertInfo(const std::string& caPath, uint32_t tlsMode) {
  TrackCertInfo info{};
  strcpy_s(info.caPath, sizeof(info.caPath), caPath.c_str());
  info.tlsMode = tlsMode;
  TrackSink::Instance().SetCertInfo(info);
}

void SetTrackFolder(const std::string& folder) { TrackSink::Instance().SetFolder(folder); }

std::string TrackFilePath() { return TrackSink::Instance().FilePath(); }

}  // namespace qor_track::testing
