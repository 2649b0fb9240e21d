// HTTP transport over libcurl: synchronous exchanges on the caller's thread,
// downloads and uploads on the library's own thread.
//
// Result codes (every function): 0 when a response arrived, whatever its HTTP
// status (a 503 is a response, not an error); otherwise one of these:
//
//   QOR_HTTP_ERR_NETWORK (128)  the network failed: the name did not resolve
//       (CURLE_COULDNT_RESOLVE_HOST/_PROXY), the connection was refused or the
//       host unreachable (CURLE_COULDNT_CONNECT), the peer reset or closed the
//       connection or sent nothing (CURLE_SEND_ERROR, CURLE_RECV_ERROR,
//       CURLE_GOT_NOTHING, CURLE_PARTIAL_FILE), the TLS handshake broke off
//       (CURLE_SSL_CONNECT_ERROR) or the HTTP framing broke (CURLE_HTTP2,
//       CURLE_HTTP2_STREAM, CURLE_WEIRD_SERVER_REPLY). Another address or a
//       later try may well succeed, so callers retry these.
//   QOR_HTTP_ERR_TIMEOUT (129)  a time-out (CURLE_OPERATION_TIMEDOUT), of the
//       connect or of the whole exchange. Deliberately not 160: callers treat 160
//       as a final refusal that is never retried, and a slow network is no such
//       thing.
//   QOR_HTTP_ERR_TLS_VERIFY (130)  the server's certificate was refused
//       (CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_ISSUER_ERROR,
//       CURLE_SSL_PINNEDPUBKEYNOTMATCH) or the CA path could not be read
//       (CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CRL_BADFILE). Retrying the same
//       server gives the same answer.
//   QOR_HTTP_ERR_GENERAL (131)  any other libcurl failure (a malformed URL, an
//       unsupported scheme, a body larger than the library accepts, ...).
//   QOR_HTTP_ERR_PARAM (132)  a bad argument: null record, unknown method code,
//       null body with a length, header count without an array, a pinned address
//       that is not an IP literal. Nothing was sent.
//   QOR_HTTP_ERR_NO_MEMORY (133)  the shared allocator could not hold the response.
//   QOR_HTTP_ERR_FILE (134)  a download could not create or write its file, or
//       an upload's file could not be opened.
// The code 160 is never returned by this library.
#pragma once

#include <cstdint>

#include "qor_httptrans/records.h"

#define QOR_HTTP_OK 0
#define QOR_HTTP_ERR_NETWORK 128
#define QOR_HTTP_ERR_TIMEOUT 129
#define QOR_HTTP_ERR_TLS_VERIFY 130
#define QOR_HTTP_ERR_GENERAL 131
#define QOR_HTTP_ERR_PARAM 132
#define QOR_HTTP_ERR_NO_MEMORY 133
#define QOR_HTTP_ERR_FILE 134

// Method codes of HttpSynSendParam::type (uploads use the same codes).
#define QOR_HTTP_METHOD_POST 0
#define QOR_HTTP_METHOD_PUT 2
#define QOR_HTTP_METHOD_GET 3
#define QOR_HTTP_METHOD_DELETE 4

// One synchronous exchange on the calling thread; `flags` is 0.
//
// Sends rec->url with the method of rec->type, the body (POST and PUT; GET and
// DELETE send none) and the headers of rec->header (items with an empty name are
// skipped; an item whose name or value holds a line break, or whose name holds
// ':' or a space, is skipped and logged, so that no header can forge another).
// Redirects are not followed: a 3xx comes back as the response and its target
// in redirect_url. Time-outs are in seconds; 0 or less means 10 for the connect
// and 30 for the whole exchange. TLS and proxy: see records.h. Proxies from the
// environment are never used.
//
// On entry the library writes the response fields afresh (recv_body and
// out_header become null: release earlier buffers first). When it returns 0:
// resp_code holds the status; recv_body the body as a NUL-terminated text, or null
// for an empty body; out_header an array of out_header_num items of the final
// response, or null when there is none (a name or value too long for its field
// is left empty, as every bounded copy does); redirect_url the redirect target
// or ""; out_real_auth_name "" (no authentication of the server by name is
// negotiated here). Both buffers come from the shared allocator (MIRT_MemMallocS):
// the caller releases them with MIRT_MemFreeD or MIRT_MemFreeSetNullD. On any
// other result nothing is allocated and resp_code is left as the caller set it.
// requestId is always written.
int qor_http_syn_send_ex(HttpSynSendParam* rec, int flags);

// As qor_http_syn_send_ex, but the connection goes to `address` (an IPv4 or
// IPv6 literal, without brackets) on the URL's own port, while everything else
// follows the URL: the Host header, the TLS server name and the certificate
// check, which is made for the URL's host name, not for the address. Exactly one
// connection to exactly that address is tried, so a refused address costs one
// refused connect and nothing more. A null or empty address is the plain send.
// This lets a caller fail over across resolved addresses of one origin:
//   strcpy_s(rec.url, ..., "https://mg.example.test:8443/api");
//   for (each resolved address) if (qor_http_syn_send_pinned(&rec, addr) == 0) ...
int qor_http_syn_send_pinned(HttpSynSendParam* rec, const char* address);

// Starts a download; returns 0 and writes *handle (never 0) when it started,
// else an error code and no callback follows. The URL, headers, body, TLS and
// proxy settings and the path are copied before the call returns.
//
// The transfer runs on the library's thread; progressCallback (when set) runs
// there whenever more bytes arrived, then rspCallback (when set) exactly once,
// never inside this call. With a file_path, a 2xx body is written to
// "<file_path>.part" and renamed over file_path when complete, so a failed
// download never leaves a truncated file; the body of any other status goes to
// memory (at most 1 MiB) and file_path is left alone. Without a file_path the
// body goes to memory (at most 64 MiB) and reaches the callback in stHttpBody.
int qor_http_download_file(HttpDownloadParam* rec, uint32_t* handle);

// As qor_http_download_file, but the connection goes to `address` (an IP
// literal) while the Host header, the TLS server name and the certificate check
// follow the URL's host name, as for qor_http_syn_send_pinned. A null or empty
// address is the plain download; one that is not an IP literal is
// QOR_HTTP_ERR_PARAM.
int qor_http_download_file_pinned(HttpDownloadParam* rec, uint32_t* handle, const char* address);

// Starts an upload of rec->localFile to rec->url; returns 0 and writes *handle
// (unique among the live handles of the process, downloads included) when it
// was accepted, else an error code and no callback follows: QOR_HTTP_ERR_PARAM
// for a null record, URL or file path and for a method other than POST, PUT or
// GET (5 among them); QOR_HTTP_ERR_FILE when the file cannot be opened. The
// record, its texts and sub-records are copied and the file is opened during
// the call, so the caller may clear the record as soon as it returns.
//
// The file's bytes are the body of the method given (GET too); with form
// options the body is a multipart form of the options in their order, then the
// file as the part "file" under its base name, and the request's Content-Type
// names the form's boundary (a Content-Type of the record's headers is given to
// the file part instead). The response body goes to memory (at most 1 MiB).
// The time-outs bound the connect and the whole transfer, so every upload ends.
// The transfer runs on the library's thread; its completion runs there once,
// never inside this call and with no lock of the library held, so a caller may
// hold a lock of its own across this call that its completion also takes. The
// call never waits for the library's thread.
int qor_http_upload_file(httpUploadParam* rec, uint32_t* handle);

// Releases a download or upload handle. A download still running is cancelled: its
// callbacks do not run once this returns (when called from another thread while
// a callback of it runs, it waits for that callback). It may be called from
// inside the download's own callbacks. 0 on success, QOR_HTTP_ERR_PARAM for a
// handle that is unknown or already released.
int qor_http_release_handle(uint32_t handle);
