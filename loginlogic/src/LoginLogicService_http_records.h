// The parts of the HTTP records that commands 9 and 10 build from "param":
// headers, TLS and proxy. Each adds the codes of its bounded copies to
// `copyErrors` (a text that does not fit leaves its field empty).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "qor_httptrans/records.h"
#include "trelisc/securec.h"

namespace loginlogic {
namespace service_http {

// Header values may carry credentials (authorisation, cookies): the items are
// wiped before the array goes back.
struct HeaderArrayDeleter {
  uint32_t count = 0;
  void operator()(HttpHeaderItem* items) const noexcept {
    const size_t bytes = static_cast<size_t>(count) * sizeof(HttpHeaderItem);
    memset_s(items, bytes, 0, bytes);
    std::free(items);
  }
};
// The request's header array, wiped and released however the procedure leaves.
using HeaderArray = std::unique_ptr<HttpHeaderItem, HeaderArrayDeleter>;

// "param"."header": one item per member, names in ascending byte order; members
// that are not strings are skipped (logged when `warnOnSkipped`), leaving
// zeroed items at the end while the count stays the member count. No array for
// a missing header or one without members. False, with `allocationFailure`
// logged, when the array cannot be allocated: nothing is sent then.
bool FillHeaders(Json::Value& param, bool warnOnSkipped, const char* allocationFailure, HeaderArray& items,
                 uint32_t& count, int& copyErrors);
// "param"."tlsParam" into `tls`; the record to point to, or null without the
// member. A member without "tlsMode" verifies: only an explicit 0 turns it off.
HttpTlsParam* FillTls(Json::Value& param, HttpTlsParam& tls, int& copyErrors);
// "param"."proxyInfo" into `proxy`: port, address, account, password, in this
// order; the request's password member is overwritten with 0 once it is
// copied. The record to point to, or null without the member.
HttpProxyParam* FillProxy(Json::Value& param, HttpProxyParam& proxy, int& copyErrors);

// The reply's "param" of one exchange: "recv_body" only with a body,
// "out_header" absent without an array and null for an array of no items.
Json::Value ExchangeAnswer(const HttpSynSendParam& record);
// The response buffers the library allocated into the record: wiped (a reply
// can carry a session cookie or a token) and freed however the procedure
// leaves, also when building the reply throws.
class ResponseBuffers {
 public:
  explicit ResponseBuffers(HttpSynSendParam& record) : record_(record) {}
  ~ResponseBuffers();
  ResponseBuffers(const ResponseBuffers&) = delete;
  ResponseBuffers& operator=(const ResponseBuffers&) = delete;

 private:
  HttpSynSendParam& record_;
};

}  // namespace service_http
}  // namespace loginlogic
