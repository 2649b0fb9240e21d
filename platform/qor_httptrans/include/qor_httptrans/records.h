// Records exchanged with the HTTP transport library. The caller zero-fills a
// record before filling it; texts are NUL-terminated in fixed arrays (copied with
// the bounded strcpy_s of trelisc); integers are 32-bit; the caller owns every
// record and the library keeps no reference after a call returns (a download
// copies what it needs before qor_http_download_file returns).
//
// The layouts are those of the 32-bit peer: sizes and offsets of records that
// hold pointers are checked only when pointers are 32-bit (tests/layout builds
// this header with -m32); elsewhere only the member order is kept.
#pragma once

#include <cstddef>
#include <cstdint>

// One request or response header: name and value texts.
struct HttpHeaderItem {
  char header_name[64];
  char header_value[1024];
};
static_assert(sizeof(HttpHeaderItem) == 1088, "HttpHeaderItem is 1088 bytes");
static_assert(offsetof(HttpHeaderItem, header_value) == 64, "header_value at 64");

// TLS settings of one request. tlsMode 0 turns certificate verification off
// (the only way to turn it off); any other value verifies the peer and the host
// name, against caCertPath: a file of PEM certificates, a folder of hashed
// certificate names, or the system's CA store when the path is empty.
struct HttpTlsParam {
  char caCertPath[512];
  uint8_t reserved[1280];
  int32_t tlsMode;
  uint32_t reserved2;  // callers set it to 0
  uint32_t reserved3;
};
static_assert(sizeof(HttpTlsParam) == 1804, "HttpTlsParam is 1804 bytes");
static_assert(offsetof(HttpTlsParam, tlsMode) == 1792, "tlsMode at 1792");
static_assert(offsetof(HttpTlsParam, reserved2) == 1796, "word after tlsMode at 1796");

// HTTP proxy of one request; an empty address means no proxy. The password is
// in clear only while the request runs: callers wipe the record afterwards.
struct HttpProxyParam {
  char proxyAddress[2048];
  uint32_t proxyPort;
  char proxyAccount[256];
  char proxyPassword[256];
};
static_assert(sizeof(HttpProxyParam) == 2564, "HttpProxyParam is 2564 bytes");
static_assert(offsetof(HttpProxyParam, proxyPort) == 2048, "proxyPort at 2048");
static_assert(offsetof(HttpProxyParam, proxyAccount) == 2052, "proxyAccount at 2052");
static_assert(offsetof(HttpProxyParam, proxyPassword) == 2308, "proxyPassword at 2308");

// Request and response of one synchronous exchange (qor_http_syn_send_ex).
struct HttpSynSendParam {
  char url[2048];
  int32_t type;                 // method code, QOR_HTTP_METHOD_* of qor_http.h
  const char* body;             // request body (may hold any bytes), body_len of them
  uint32_t body_len;
  HttpHeaderItem* header;       // request headers; items with an empty name are skipped
  uint32_t header_num;
  uint32_t reserved0[4];
  char requestId[44];           // written by the library: the id its log lines carry
  HttpTlsParam* tlsParam;       // null: verify against the system's CA store
  uint32_t reserved1;
  HttpProxyParam* proxyInfo;    // null: no proxy
  int32_t tcp_timeout;          // connect time-out, seconds
  int32_t req_timeout;          // whole-exchange time-out, seconds
  uint32_t reserved2[2];
  char* recv_body;              // response body, NUL-terminated; shared allocator
  int32_t resp_code;            // HTTP status of the response
  HttpHeaderItem* out_header;   // response headers; shared allocator
  uint32_t out_header_num;
  char out_real_auth_name[256];
  char redirect_url[2048];
  uint8_t reserved_library[2180];  // the library's; stays zero
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HttpSynSendParam) == 6656, "HttpSynSendParam is 6656 bytes");
static_assert(offsetof(HttpSynSendParam, type) == 2048, "type at 2048");
static_assert(offsetof(HttpSynSendParam, body) == 2052, "body at 2052");
static_assert(offsetof(HttpSynSendParam, body_len) == 2056, "body_len at 2056");
static_assert(offsetof(HttpSynSendParam, header) == 2060, "header at 2060");
static_assert(offsetof(HttpSynSendParam, header_num) == 2064, "header_num at 2064");
static_assert(offsetof(HttpSynSendParam, requestId) == 2084, "requestId at 2084");
static_assert(offsetof(HttpSynSendParam, tlsParam) == 2128, "tlsParam at 2128");
static_assert(offsetof(HttpSynSendParam, proxyInfo) == 2136, "proxyInfo at 2136");
static_assert(offsetof(HttpSynSendParam, tcp_timeout) == 2140, "tcp_timeout at 2140");
static_assert(offsetof(HttpSynSendParam, req_timeout) == 2144, "req_timeout at 2144");
static_assert(offsetof(HttpSynSendParam, recv_body) == 2156, "recv_body at 2156");
static_assert(offsetof(HttpSynSendParam, resp_code) == 2160, "resp_code at 2160");
static_assert(offsetof(HttpSynSendParam, out_header) == 2164, "out_header at 2164");
static_assert(offsetof(HttpSynSendParam, out_header_num) == 2168, "out_header_num at 2168");
static_assert(offsetof(HttpSynSendParam, out_real_auth_name) == 2172, "out_real_auth_name at 2172");
static_assert(offsetof(HttpSynSendParam, redirect_url) == 2428, "redirect_url at 2428");
#endif

// One response header of a download result: a singly linked list.
struct HttpResponseHeaderNode {
  char* name;
  char* value;
  HttpResponseHeaderNode* next;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HttpResponseHeaderNode) == 12, "header node is 12 bytes");
#endif

// What a download's result callback receives when a response arrived. It and
// everything it points to belong to the library and live until the callback returns.
struct HttpDownloadResponse {
  uint32_t ulStatusCode;
  HttpResponseHeaderNode* headerList;  // null when the response had no header
  char* stHttpBody;   // the body when it went to memory (see qor_http_download_file), else null
  int32_t bodyLen;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HttpDownloadResponse) == 16, "HttpDownloadResponse is 16 bytes");
static_assert(offsetof(HttpDownloadResponse, headerList) == 4, "header list at 4");
static_assert(offsetof(HttpDownloadResponse, stHttpBody) == 8, "body at 8");
static_assert(offsetof(HttpDownloadResponse, bodyLen) == 12, "body length at 12");
#endif

// Called once per started download, on the library's thread, never inside
// qor_http_download_file. result is 0 when a response arrived (rsp then set),
// else a QOR_HTTP_ERR_* code (rsp null, except QOR_HTTP_ERR_FILE). The return
// value is not read.
typedef int (*HttpDownloadResultCallback)(uint32_t handle, int result, HttpDownloadResponse* rsp);
// Called on the library's thread whenever the received byte count grows; total
// is 0 while the size is unknown.
typedef void (*HttpDownloadProgressCallback)(uint32_t handle, uint64_t total, uint64_t received);

// One download (qor_http_download_file).
struct HttpDownloadParam {
  const char* url;
  uint32_t reserved0;
  HttpTlsParam* tlsParam;        // null: verify against the system's CA store
  uint32_t reserved1;
  HttpProxyParam* proxyInfo;     // null: no proxy
  uint32_t tcp_timeout;          // seconds
  uint32_t req_timeout;          // seconds, for the whole transfer
  uint32_t reserved2[2];
  const char* file_path;         // target file; null or empty: the body goes to memory
  uint32_t reserved3[5];
  HttpDownloadResultCallback rspCallback;
  HttpDownloadProgressCallback progressCallback;
  uint32_t reserved4;
  const char* body;              // a body makes the download a POST, else it is a GET
  uint32_t body_len;
  HttpHeaderItem* header;
  uint32_t header_num;
  char requestId[40];            // written by the library
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HttpDownloadParam) == 128, "HttpDownloadParam is 128 bytes");
static_assert(offsetof(HttpDownloadParam, tlsParam) == 8, "tlsParam at 8");
static_assert(offsetof(HttpDownloadParam, proxyInfo) == 16, "proxyInfo at 16");
static_assert(offsetof(HttpDownloadParam, tcp_timeout) == 20, "tcp_timeout at 20");
static_assert(offsetof(HttpDownloadParam, req_timeout) == 24, "req_timeout at 24");
static_assert(offsetof(HttpDownloadParam, file_path) == 36, "file_path at 36");
static_assert(offsetof(HttpDownloadParam, rspCallback) == 60, "result callback at 60");
static_assert(offsetof(HttpDownloadParam, progressCallback) == 64, "progress callback at 64");
static_assert(offsetof(HttpDownloadParam, body) == 72, "body at 72");
static_assert(offsetof(HttpDownloadParam, body_len) == 76, "body_len at 76");
static_assert(offsetof(HttpDownloadParam, header) == 80, "header at 80");
static_assert(offsetof(HttpDownloadParam, header_num) == 84, "header_num at 84");
static_assert(offsetof(HttpDownloadParam, requestId) == 88, "requestId at 88");
#endif

// ---- uploads (qor_http_upload_file) ----------------------------------------------------

// One request header of an upload: the same item as HttpHeaderItem.
typedef HttpHeaderItem HttpHeaderEntry;

// What an upload's completion receives when a response arrived: laid out as a
// download's response (the word at 4, the header list, is not read by uploads).
typedef HttpDownloadResponse HttpUploadResponse;

// Extra settings of an upload: two texts and a value, all left empty or 0.
struct HttpUploadExtInfo {
  char text1[256];
  char text2[256];
  uint32_t value;
};
static_assert(sizeof(HttpUploadExtInfo) == 516, "HttpUploadExtInfo is 516 bytes");

// One field of a multipart form: its name and its text value.
struct FormOption {
  const char* name;
  const char* value;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(FormOption) == 8, "FormOption is 8 bytes");
#endif

// Called once per accepted upload, on the library's thread, never inside
// qor_http_upload_file; err is 0 when a response arrived (rsp then set, valid
// during the call), else a QOR_HTTP_ERR_* code (rsp null). The callback releases
// the handle with qor_http_release_handle. The return value is not read.
typedef uint32_t (*HttpUploadCompletionCallback)(uint32_t handle, int32_t err, HttpUploadResponse* rsp);
// Called on the library's thread when the sent byte count grew, at most ten
// times a second, and once more for the last count; the fourth word is 0.
typedef void (*HttpUploadProgressCallback)(uint32_t handle, uint64_t total, uint64_t sent, uint32_t reserved);

// One upload. Fields the comments do not name stay 0.
struct httpUploadParam {
  char* url;
  int32_t method;                 // QOR_HTTP_METHOD_POST, _PUT or _GET; other codes are refused
  HttpUploadExtInfo* extInfo;     // not read
  HttpTlsParam* tlsInfo;          // null: verify against the system's CA store
  uint32_t reserved0;
  HttpProxyParam* proxySetting;   // null: no proxy
  uint32_t tcp_timeout;           // connect time-out, seconds (0: 10)
  uint32_t req_timeout;           // whole-transfer time-out, seconds (0: 30)
  uint32_t reserved1[4];
  char* localFile;                // the file whose bytes are sent
  uint32_t reserved2;
  HttpHeaderEntry* headerList;
  uint32_t headerCount;
  HttpUploadCompletionCallback completionCallback;  // null: no completion is called
  HttpUploadProgressCallback progressCallback;      // null: no progress
  uint32_t reserved3[10];
  FormOption* pstFormOptions;     // not null: a multipart form of these fields and the file
  uint32_t formOptionCount;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(httpUploadParam) == 120, "httpUploadParam is 120 bytes");
static_assert(offsetof(httpUploadParam, method) == 4, "method at 4");
static_assert(offsetof(httpUploadParam, extInfo) == 8, "extInfo at 8");
static_assert(offsetof(httpUploadParam, tlsInfo) == 12, "tlsInfo at 12");
static_assert(offsetof(httpUploadParam, proxySetting) == 20, "proxySetting at 20");
static_assert(offsetof(httpUploadParam, tcp_timeout) == 24, "tcp_timeout at 24");
static_assert(offsetof(httpUploadParam, req_timeout) == 28, "req_timeout at 28");
static_assert(offsetof(httpUploadParam, localFile) == 48, "localFile at 48");
static_assert(offsetof(httpUploadParam, headerList) == 56, "headerList at 56");
static_assert(offsetof(httpUploadParam, headerCount) == 60, "headerCount at 60");
static_assert(offsetof(httpUploadParam, completionCallback) == 64, "completionCallback at 64");
static_assert(offsetof(httpUploadParam, progressCallback) == 68, "progressCallback at 68");
static_assert(offsetof(httpUploadParam, pstFormOptions) == 112, "pstFormOptions at 112");
static_assert(offsetof(httpUploadParam, formOptionCount) == 116, "formOptionCount at 116");
#endif
