// The TLS settings kept for modules that do not hand their own to a request.
#pragma once

#include "qor_httptrans/records.h"

// Fills `out` (an HttpTlsParam, 1804 bytes) from the module's TLS record. No
// module stores values there, so the settings verify the peer and its host name
// against the system's CA store: never the all-zero record, whose mode 0 turns
// verification off. 0, or -1 for a null `out`.
int qor_http_decrypt_tls_param(void* out);
