// The upload-address requests of the key logs and the audio-frequency archives,
// journalled like every request, and the answers that scripts send for them.
#include <cstring>
#include <string>
#include <utility>

#include "engine.h"
#include "qor_login/event_records_upload.h"
#include "qor_login/events.h"
#include "qor_login/qor_login_upload.h"
#include "qor_login/upload_answers.h"

using qor_login_engine::RecordRequest;

// The template argument fixes the record type that is journalled. KeyLogUrlAnswer reads the record
// back as this same type, so the two have to change together.
extern "C" int qor_login_request_upload_keylog_url(const tagLOGIN_S_KEYLOG_URL_REQUEST* request) {
  return RecordRequest<tagLOGIN_S_KEYLOG_URL_REQUEST>("qor_login_request_upload_keylog_url", request);
}

extern "C" int qor_login_request_audio_frequency_upload_info(const tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST* request) {
  return RecordRequest<tagLOGIN_S_AUDIO_UPLOAD_URL_REQUEST>("qor_login_request_audio_frequency_upload_info",
                                                            request);
}

namespace qor_login_testing {

namespace {

// A text cut to its field, always terminated.
template <std::size_t N>
void putText(char (&field)[N], const std::string& text) {
  // One byte is kept for the terminator: with a field of 8, a text of 7 characters fits whole and
  // one of 8 is cut to 7.
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Both arrays share N, so echoing between fields of different sizes does not compile. The last
// byte is overwritten after the copy, which ends the text even if the source filled its whole
// field.
template <std::size_t N>
void echoText(char (&field)[N], const char (&source)[N]) {
  std::memcpy(field, source, N);
  field[N - 1] = '\0';
}

ScriptedEvent addressEvent(unsigned int eventId, int code, const tagLOGIN_S_UPLOAD_INFO_RESULT& record) {
  ScriptedEvent event;
  event.eventId = eventId;
  // A negative code wraps to its unsigned form, so -1 travels as 4294967295 in a 32-bit parameter.
  event.param1 = static_cast<unsigned int>(code);
  event.record = platform_common::CopyBytes(&record, sizeof(record));
  return event;
}

void putAddress(tagLOGIN_S_UPLOAD_INFO_RESULT& record, const UploadAddress& address) {
  putText(record.uploadUrl, address.url);
  putText(record.contentType, address.contentType);
  putText(record.method, address.method);
}

}  // namespace

// The address is moved into the returned builder, which therefore depends on nothing of the
// caller's and can answer several requests with the same address.
AnswerBuilder KeyLogUrlAnswer(int code, UploadAddress address) {
  return [code, address = std::move(address)](const EngineCall& request) {
    tagLOGIN_S_UPLOAD_INFO_RESULT record{};
    // If the journalled call yields no such record, the echoed fields stay zero and the answer is
    // still built with its code and address.
    if (const auto asked = request.RecordAs<tagLOGIN_S_KEYLOG_URL_REQUEST>()) {
      record.value1 = asked->value1;
      echoText(record.folder, asked->folder);
      echoText(record.zipName, asked->zipName);
      record.zipExists = asked->zipExists;
    }
    putAddress(record, address);
    return addressEvent(QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT, code, record);
  };
}

AnswerBuilder AudioUploadUrlAnswer(int code, UploadAddress address) {
  // Nothing is echoed from the request here, so the fields other than the three address texts stay
  // zero.
  return [code, address = std::move(address)](const EngineCall& /*request*/) {
    tagLOGIN_S_UPLOAD_INFO_RESULT record{};
    putAddress(record, address);
    return addressEvent(QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT, code, record);
  };
}

}  // namespace qor_login_testing
