// Requests with address fail-over: a synchronous request goes to the addresses
// that the address-resolution cache gives for its host, one connection per
// address, until one answers 200 or the caller's check says stop; the address
// that worked is remembered. A download goes to the first address only. Every
// attempt carries a fresh "traceid" header.
//
// The certificate is always checked for the host name of the URL the caller
// gave: an address decides only where the connection goes.
#pragma once

#include <cstdint>
#include <string>

#include "qor_httptrans/records.h"

namespace loginlogic {

// Called after each attempt on one address with the attempt's result, the
// record (holding that attempt's response) and a flag, false on entry, that
// asks to remember this address. True stops the walk over the addresses.
typedef bool (*HttpWithRsCheckFunc)(int32_t result, HttpSynSendParam* param, bool* remember, void* userData);

class HttpWithRs {
 public:
  // 0 on success; 1 for a null record, a URL without host or no candidate;
  // otherwise the transport's code of the deciding attempt. On return the
  // record holds the deciding attempt's URL and response (the caller owns and
  // releases recv_body and out_header) and the caller's own header array.
  static int32_t httpSynSend(HttpSynSendParam* param, HttpWithRsCheckFunc check, void* userData);
  // 0 when the download started; 1 for a null argument or an allocation
  // failure; otherwise the transport's code.
  static int32_t httpDownload(HttpDownloadParam* param, uint32_t* handle);
  // "pc-" and a braced GUID, 41 characters.
  static std::string createTraceId();
};

}  // namespace loginlogic
