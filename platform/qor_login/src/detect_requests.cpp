// The host's detection requests. Each is a journalled call with a byte copy of
// its record; a test refuses it with ForceResult and answers it by injecting
// the result event (or an auto-responder), as for every other engine request.
#include <string>

#include "engine.h"
#include "qor_login/qor_login_detect.h"

using qor_login_engine::RecordRequest;
using qor_login_engine::RecordRequestWithFields;

extern "C" int qor_login_firewall_detect(uint32_t value, const tagLOGIN_S_DETECT_SERVER* request) {
  return RecordRequestWithFields("qor_login_firewall_detect", request, {{"value", std::to_string(value)}});
}

extern "C" int qor_login_deprecated_sdk_check(const tagLOGIN_S_DEPRECATED_SDK_CHECK* request) {
  return RecordRequest<tagLOGIN_S_DEPRECATED_SDK_CHECK>("qor_login_deprecated_sdk_check", request);
}
