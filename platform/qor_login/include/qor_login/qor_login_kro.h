// The login engine's requests of the gateway login: the authorisation with its
// user data, logout, the corporate-resource and upload-information queries, the
// nonce ticket and the change of a registration password.
//
// As every engine request, each returns at once with 0 when the engine accepted
// it, and the answer arrives later as an event on the engine's own thread. The
// engine reads a request record during the call only.
#pragma once

#include "qor_login/kro_records.h"
#include "qor_login/qor_login.h"

extern "C" {

// Answered by the authorisation event, whose user data echoes the request's sno.
int qor_login_authorize_and_get_userdata(const tagLOGIN_S_AUTHORIZE_PARAM* param);
// Answered by the logout-result event, which carries `logoutSno` as its second parameter.
int qor_login_logout(int logoutSno);
// Answered by the corporate-resource event.
int qor_login_query_corp_resource(void);
// Answered by the upload-information event.
int qor_login_get_upload_info(const tagLOGIN_S_REQUEST_UPLOAD_INFO* request);
// Answered by the nonce-ticket event.
int qor_login_query_nonce_ticket(const tagLOGIN_S_QUERY_NONCE_TICKET* request);
// Its result is the outcome the caller reports; the change itself is confirmed by an event.
int qor_login_change_register_password(const tagLOGIN_S_CHANGE_REGISTER_PASSWORD* request);

}  // extern "C"
