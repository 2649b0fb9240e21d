// The any-port reachability probe. A journalled call with a byte copy of its
// record and the serial number as a field; a test refuses it with ForceResult
// and answers it by injecting event 0x8f000036 (or an auto-responder that does).
#include <string>

#include "engine.h"
#include "qor_login/qor_login_any_port.h"

extern "C" int qor_login_firewall_detect_any_port(uint32_t sno, const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT* request) {
  return qor_login_engine::RecordRequestWithFields("qor_login_firewall_detect_any_port", request,
                                                   {{"sno", std::to_string(sno)}});
}
