// The device-pairing requests. Journalled like every request; the pair-link
// report hands its entries over: after an accepted call the engine frees them
// (as the real engine does), after a refusal they stay the caller's.
#include <string>
#include <utility>

#include "engine.h"
#include "qor_login/qor_login_account.h"
#include "qor_os_adapter/mirt.h"

using qor_login_engine::RecordRequest;
using qor_login_engine::RecordWithArrayRequest;
using qor_login_engine::TextRequest;

// No effect is passed, so the call only leaves a journal entry and its result code; an answer has
// to come from a responder or an injected event.
extern "C" int qor_login_get_projection_code(const tagLOGIN_S_GET_PROJECTION_CODE* request) {
  return RecordRequest<tagLOGIN_S_GET_PROJECTION_CODE>("qor_login_get_projection_code", request);
}

extern "C" int qor_login_request_offline_pair(const tagLOGIN_S_REQUEST_OFFLINE_PAIR* request) {
  return RecordRequest<tagLOGIN_S_REQUEST_OFFLINE_PAIR>("qor_login_request_offline_pair", request);
}

// The token's length is not limited, and a null token is refused.
extern "C" int qor_login_offline_pair_auth(const char* pairToken) {
  return TextRequest("qor_login_offline_pair_auth", pairToken);
}

extern "C" int qor_login_request_credential(const tagLOGIN_S_REQUEST_CREDENTIAL* request) {
  return RecordRequest<tagLOGIN_S_REQUEST_CREDENTIAL>("qor_login_request_credential", request);
}

extern "C" int qor_login_scan_join(const tagLOGIN_S_SCAN_JOIN* request) {
  return RecordRequest<tagLOGIN_S_SCAN_JOIN>("qor_login_scan_join", request);
}

extern "C" int qor_login_unbind_pair_link(const tagLOGIN_S_UNBIND_PAIR_LINK* request) {
  return RecordRequest<tagLOGIN_S_UNBIND_PAIR_LINK>("qor_login_unbind_pair_link", request);
}

// The entries are copied into the journal before they are freed, so a test can still read them
// there. With a null report the conditionals pass 0 and null, and the request is refused without
// touching the report.
extern "C" int qor_login_report_link_info(const tagLOGIN_S_REPORT_LINK_INFO* report) {
  const int code = RecordWithArrayRequest("qor_login_report_link_info", report, report ? report->count : 0,
                                          report ? report->entries : nullptr);
  // A count of 0 with null entries is a valid call, hence the null check; a non-null block is
  // freed even when the count is 0. The caller's record keeps its old pointer, which must not be
  // used or freed again after code 0.
  if (code == 0 && report != nullptr && report->entries != nullptr) {
    MIRT_MemFreeD(report->entries, __LINE__, __FILE__);
  }
  return code;
}
