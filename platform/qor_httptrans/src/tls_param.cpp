// The module's TLS record: empty, so its decryption is verification against the
// system's CA store.
#include "qor_httptrans/tls_param.h"

#include <cstring>

namespace {
// Any non-zero mode verifies; 0 is reserved for an explicit "off".
constexpr int32_t kVerifyPeer = 1;
}  // namespace

int qor_http_decrypt_tls_param(void* out) {
  if (out == nullptr) {
    return -1;
  }
  HttpTlsParam param;
  std::memset(&param, 0, sizeof(param));
  param.tlsMode = kVerifyPeer;  // caCertPath empty: the system's store
  std::memcpy(out, &param, sizeof(param));
  return 0;
}
