// The pieces every telemetry event is made of: an ordered compact JSON body, the
// common word filter, and the record handed to qor_track. Shared by the files
// of the telemetry operations; internal to them.
#pragma once

#include <json/writer.h>

#include <cstdint>
#include <string>

#include "qor_track/qor_track.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {
namespace ut_body {

constexpr const char* kTypeDefault = "1";

// A flat JSON object written member by member, so that the members keep the
// order each event gives them (a Json::Value object would sort its keys). The
// text is compact, as the module's JSON writer makes it.
class UtBody {
 public:
  UtBody& add(const char* key, int32_t value) { return raw(key, std::to_string(value)); }
  UtBody& addInt64(const char* key, int64_t value) { return raw(key, std::to_string(value)); }
  UtBody& addUint(const char* key, uint32_t value) { return raw(key, std::to_string(value)); }
  UtBody& addBool(const char* key, bool value) { return raw(key, value ? "true" : "false"); }
  UtBody& add(const char* key, const std::string& value) { return raw(key, Json::valueToQuotedString(value.c_str())); }

  std::string text() const { return "{" + members_ + "}"; }

 private:
  UtBody& raw(const char* key, const std::string& jsonValue) {
    if (!members_.empty()) {
      members_ += ',';
    }
    members_ += Json::valueToQuotedString(key);
    members_ += ':';
    members_ += jsonValue;
    return *this;
  }

  std::string members_;
};

inline std::string filterCommon(const std::string& text) {
  return commonutil::CommonUtilPrivateManager::FilterWord(text, commonutil::FILTER_WORD_TYPE_GENERAL);
}

// The members of a request's connection that the gateway, middle-ground and
// registration events write alike, in this order: the certificate check, the
// proxy (its address filtered) and the measured delay.
template <class Values>
UtBody& addConnection(UtBody& body, const Values& values) {
  return body.add("isVerify", values.isVerify)
      .add("isProxy", values.isProxy)
      .add("proxyAddress", filterCommon(values.proxyAddress))
      .add("proxyPort", values.proxyPort)
      .add("delayTime", values.delayTime);
}

inline std::string sdkEventName(const char* event) { return std::string("ut_event_sdk_") + event; }

// The record points at texts of the caller's frame; the library copies them
// during the call.
inline TrackEventRecord makeRecord(const char* type, const std::string& eventName, const char* code, const char* detail,
                            const char* body) {
  TrackEventRecord record{};
  record.type = type;
  record.eventName = eventName.c_str();
  record.code = code;
  record.detail = detail;
  record.body = body;
  return record;
}

inline int finishEvent(const std::string& indexName, const char* event, const std::string& code,
                const std::string& detail, const UtBody& body) {
  const std::string name = sdkEventName(event);
  const std::string bodyText = body.text();
  const TrackEventRecord record = makeRecord(kTypeDefault, name, code.c_str(), detail.c_str(), bodyText.c_str());
  return Track_FinishEvent(indexName.c_str(), &record);
}

inline int addEvent(const std::string& eventName, const char* code, const char* detail, const std::string& bodyText,
             const char* type = kTypeDefault) {
  const TrackEventRecord record = makeRecord(type, eventName, code, detail, bodyText.c_str());
  return Track_AddUserTrack(&record);
}

}  // namespace ut_body
}  // namespace loginlogic
