// The C entries the SDK's network service and conference checks reach: each
// journalled with its arguments as they came (addresses as "set"/"null", the
// buffer's bytes copied during the call); results are the forced ones, else 0.
#include <cstdint>
#include <string>

#include "conf_journal.h"
#include "platform_common/wiped_bytes.h"
#include "zel_conf/zel_conf.h"

namespace {

using zel_conf_internal::RecordCall;

// Only the presence of a pointer is kept, because an address differs from run to run and gives a
// test nothing stable to compare.
std::string Address(const void* pointer) { return pointer != nullptr ? "set" : "null"; }

}  // namespace

// The scripted answer is read first and passed as the default result, so a forced code for this
// name wins over it.
extern "C" int zel_conf_is_inconf(void) {
  return RecordCall("zel_conf_is_inconf", {}, {}, zel_conf_internal::ScriptedIsInConf());
}

extern "C" void zel_conf_set_proxy_dot_data(void) { RecordCall("zel_conf_set_proxy_dot_data", {}, {}); }

extern "C" void zel_conf_set_has_proxy(int hasProxy) {
  RecordCall("zel_conf_set_has_proxy", {}, {{"value", std::to_string(hasProxy)}});
}

// Nothing is written through the pointer, so the caller's variable keeps its earlier value even
// when the result is 0.
extern "C" int32_t zel_conf_get_pri_dscp(uint32_t* dscp) {
  return RecordCall("zel_conf_get_pri_dscp", {}, {{"dscp", Address(dscp)}});
}

// As with zel_conf_get_pri_dscp, both outputs stay untouched.
extern "C" int32_t zel_conf_get_modem_threshold(uint32_t* lowThreshold, uint32_t* highThreshold) {
  return RecordCall("zel_conf_get_modem_threshold", {},
                    {{"lowThreshold", Address(lowThreshold)}, {"highThreshold", Address(highThreshold)}});
}

extern "C" int32_t zel_conf_modem_threshold_event(int32_t event, uint32_t value, uint32_t threshold) {
  return RecordCall("zel_conf_modem_threshold_event", {},
                    {{"event", std::to_string(event)},
                     {"value", std::to_string(value)},
                     {"threshold", std::to_string(threshold)}});
}

extern "C" int32_t zel_conf_notify_get_modem_buf(void) { return RecordCall("zel_conf_notify_get_modem_buf", {}, {}); }

// A null buffer is copied as zero bytes, whatever the length says: null with length 64 gives an
// empty record beside the fields "null" and "64".
extern "C" int32_t zel_conf_response_modem_buf(const char* buffer, uint32_t length, int32_t result) {
  return RecordCall("zel_conf_response_modem_buf", platform_common::CopyBytes(buffer, buffer != nullptr ? length : 0),
                    {{"buffer", Address(buffer)}, {"length", std::to_string(length)}, {"result", std::to_string(result)}});
}
