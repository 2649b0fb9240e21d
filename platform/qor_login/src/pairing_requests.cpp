// The device-pairing requests. Journalled like every request; the pair-link
// report hands its entries over: after an accepted call the engine frees them
// (as the real engine does), after a refusal they stay the caller's.
#include <string>
#include <utility>

#include "engine.h"
#include "qor_login/qor_login_account.h"
#include "qor_os_adapter/mirt.h"

using qor_login_engine::Engine;
using qor_login_engine::RecordRequest;
using qor_login_engine::Request;
using qor_login_engine::TextRequest;

extern "C" int qor_login_get_projection_code(const tagLOGIN_S_GET_PROJECTION_CODE* request) {
  return RecordRequest<tagLOGIN_S_GET_PROJECTION_CODE>("qor_login_get_projection_code", request);
}

extern "C" int qor_login_request_offline_pair(const tagLOGIN_S_REQUEST_OFFLINE_PAIR* request) {
  return RecordRequest<tagLOGIN_S_REQUEST_OFFLINE_PAIR>("qor_login_request_offline_pair", request);
}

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

extern "C" int qor_login_report_link_info(const tagLOGIN_S_REPORT_LINK_INFO* report) {
  Request request;
  request.function = "qor_login_report_link_info";
  request.valid = report != nullptr && (report->count == 0 || report->entries != nullptr);
  if (report != nullptr) {
    request.record = platform_common::CopyBytes(report, sizeof(*report));
    request.fields["count"] = std::to_string(report->count);
    if (report->count != 0 && report->entries != nullptr) {
      request.fields["array"] = std::string(reinterpret_cast<const char*>(report->entries),
                                            sizeof(tagLOGIN_S_PAIR_LINK_ENTRY) * report->count);
    }
  }
  const int code = Engine::Instance().Handle(std::move(request));
  if (code == 0 && report != nullptr && report->entries != nullptr) {
    MIRT_MemFreeD(report->entries, __LINE__, __FILE__);
  }
  return code;
}
