// The gateway login's requests. The engine takes each as a journaled call with a
// byte copy of its record; what answers it is the test's or the demo's choice
// (auto-responders, injected events), as for every other engine request.
#include <string>

#include "engine.h"
#include "qor_login/qor_login_kro.h"

using qor_login_engine::Engine;
using qor_login_engine::PlainRequest;
using qor_login_engine::RecordRequest;
using qor_login_engine::Request;

extern "C" int qor_login_authorize_and_get_userdata(const tagLOGIN_S_AUTHORIZE_PARAM* param) {
  Request request;
  request.function = "qor_login_authorize_and_get_userdata";
  request.valid = param != nullptr;
  if (param != nullptr) {
    request.record = platform_common::CopyBytes(param, sizeof(*param));
    // A responder answers with user data that echoes the serial number; the auth
    // type tells a test which filler ran without decoding the record.
    request.fields["sno"] = std::to_string(param->sno);
    request.fields["auth_type"] = std::to_string(param->auth_type);
  }
  return Engine::Instance().Handle(std::move(request));
}

extern "C" int qor_login_logout(int logoutSno) {
  return PlainRequest("qor_login_logout", {{"sno", std::to_string(logoutSno)}});
}

extern "C" int qor_login_query_corp_resource(void) { return PlainRequest("qor_login_query_corp_resource"); }

extern "C" int qor_login_get_upload_info(const tagLOGIN_S_REQUEST_UPLOAD_INFO* request) {
  return RecordRequest<tagLOGIN_S_REQUEST_UPLOAD_INFO>("qor_login_get_upload_info", request);
}

extern "C" int qor_login_query_nonce_ticket(const tagLOGIN_S_QUERY_NONCE_TICKET* request) {
  return RecordRequest<tagLOGIN_S_QUERY_NONCE_TICKET>("qor_login_query_nonce_ticket", request);
}

extern "C" int qor_login_change_register_password(const tagLOGIN_S_CHANGE_REGISTER_PASSWORD* request) {
  return RecordRequest<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>("qor_login_change_register_password", request);
}
