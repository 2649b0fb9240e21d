// The login engine: every request to the meeting service's login servers.
//
// Each function returns at once: 0 when the engine accepted the call, another
// code when it refused it. The engine keeps no reference to a record after the
// call. Answers come later as numbered events through the registered callback,
// always on the engine's own thread, never inside the call that asked.
#pragma once

#include <cstdint>

#include "qor_login/records.h"

// The engine's code for a missing or unusable argument (a null record, an
// unterminated or over-long address).
#define QOR_LOGIN_ERR_INVALID_PARAM 1

extern "C" {

// `data` is the event's record: read-only, possibly null, valid during the call only.
typedef void (*QorLoginEventCb)(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data);

// ---- lifecycle ----------------------------------------------------------------
int qor_login_init(const char* configText, int flags, const char* initText);
// Every later event goes to `callback`; a null callback is refused.
int qor_login_register_process_notifiy_ex(QorLoginEventCb callback);
// Starts the engine's own log: level, size of one file in KiB, files kept, folder.
int qor_login_log_start(int logLevel, int fileSizeKb, int fileCount, const char* logPath);
// Ends the engine: no event is delivered afterwards until it is initialised again.
int qor_login_uninit(void);
// 2 stops the engine's global-fault check; 0 resumes it after a recovery.
int qor_login_control_global_fault_check_timer(int code);

// ---- settings for the requests that follow ---------------------------------------
int qor_login_set_proxy(const tagLOGIN_S_PROXY_PARAM* proxy);
int qor_login_set_inner_http_proxy(const tagLOGIN_S_PROXY_PARAM* proxy);
int qor_login_set_tls_param(const tagLOGIN_S_TLS_PARAM* tls);
int qor_login_set_kro_http_header(const tagLOGIN_S_KRO_HTTP_HEADER* header);
int qor_login_set_client_capability(const uint32_t capabilities[QOR_LOGIN_CLIENT_CAPABILITY_COUNT]);
// The list's format belongs to the engine; it is taken as one text.
int qor_login_set_guaranteed_ip_addresses(const char* list);
int qor_login_set_global_guaranteed_ip_addresses(const unsigned char* list);
// `address` holds at most QOR_LOGIN_SERVER_ADDRESS_SIZE - 1 characters.
int qor_login_register_set_server_info(const char* address, int port);
int qor_login_register_set_sink_server_info(const char* address, int port);
int qor_login_anonymous_set_server_param(const tagLOGIN_S_ANONYMOUS_SERVER_PARAM* server);

}  // extern "C"
