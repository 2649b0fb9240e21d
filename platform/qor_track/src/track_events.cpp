// Timed and one-shot events.
#include <json/reader.h>

#include <memory>

#include "qor_os_adapter/mirt.h"
#include "track_sink.h"

using qor_track::TextArg;
using qor_track::TrackSink;

namespace {

// The body as parsed JSON, or null when absent or not JSON. Never throws: a
// malformed body from a caller must not take the caller down.
Json::Value ParseBody(const char* body) {
  // An absent body and an unreadable one both give null here; the "bodyText" that EventArgs stores
  // beside it tells them apart.
  if (body == nullptr) {
    return Json::Value(Json::nullValue);
  }
  try {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Text after the first JSON value makes the parse fail, so {"a":1} followed by x gives null
    // and not the object.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* end = body + std::char_traits<char>::length(body);
    Json::Value parsed;
    std::string errors;
    if (reader->parse(body, end, &parsed, &errors)) {
      return parsed;
    }
  } catch (...) {
  }
  return Json::Value(Json::nullValue);
}

// Builds the arguments shared by finished and one-shot events. JsonCpp sorts object members by
// key, so only "bodyText" keeps the caller's order.
Json::Value EventArgs(const TrackEventRecord& record) {
  Json::Value args(Json::objectValue);
  args["type"] = TextArg(record.type);
  args["eventName"] = TextArg(record.eventName);
  args["code"] = TextArg(record.code);
  args["detail"] = TextArg(record.detail);
  args["bodyText"] = TextArg(record.body);
  args["body"] = ParseBody(record.body);
  return args;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

extern "C" int Track_StartEvent(const char* indexName) {
  if (IsEmpty(indexName)) {
    return -1;
  }
  // Starting an index that is already open replaces its start time, so a later finish measures
  // from the latest start.
  TrackSink::Instance().StartIndex(indexName, MIRT_GetSysRunTimeEx());
  Json::Value args(Json::objectValue);
  args["indexName"] = indexName;
  return TrackSink::Instance().Record("Track_StartEvent", std::move(args));
}

extern "C" int Track_FinishEvent(const char* indexName, const TrackEventRecord* record) {
  if (IsEmpty(indexName) || record == nullptr) {
    return -1;
  }
  Json::Value args = EventArgs(*record);
  args["indexName"] = indexName;
  uint64_t startMs = 0;
  // Takes the index out of the open ones, so a second finish without a new start is recorded with
  // "started" false.
  const bool started = TrackSink::Instance().FinishIndex(indexName, &startMs);
  args["started"] = started;
  // The start time came from the same clock, in Track_StartEvent: started at 1000 and finished at
  // 1250 gives 250. Without a start, startMs is still 0 and would give a false duration, hence
  // null.
  args["durationMs"] = started ? Json::Value(Json::UInt64(MIRT_GetSysRunTimeEx() - startMs)) : Json::Value();
  return TrackSink::Instance().Record("Track_FinishEvent", std::move(args));
}

extern "C" int Track_AddUserTrack(const TrackEventRecord* record) {
  if (record == nullptr) {
    return -1;
  }
  return TrackSink::Instance().Record("Track_AddUserTrack", EventArgs(*record));
}

// Does not look up whether the index is open; the step is recorded either way and the start time
// stays as it was.
extern "C" int Track_AddSubEvent(const char* indexName, const TrackSubEventRecord* record) {
  if (IsEmpty(indexName) || record == nullptr) {
    return -1;
  }
  Json::Value args(Json::objectValue);
  args["indexName"] = indexName;
  args["step"] = TextArg(record->step);
  return TrackSink::Instance().Record("Track_AddSubEvent", std::move(args));
}
