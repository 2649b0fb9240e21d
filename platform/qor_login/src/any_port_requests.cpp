// The any-port reachability probe. A journalled call with a byte copy of its
// record and the serial number as a field; a test refuses it with ForceResult
// and answers it by injecting event 0x8f000036 (or an auto-responder that does).
#include <string>
#include <utility>

#include "engine.h"
#include "qor_login/qor_login_any_port.h"

using qor_login_engine::Engine;
using qor_login_engine::Request;

extern "C" int qor_login_firewall_detect_any_port(uint32_t sno, const tagLOGIN_S_FIREWALL_DETECT_ANY_PORT* request) {
  Request call;
  call.function = "qor_login_firewall_detect_any_port";
  call.valid = request != nullptr;
  call.fields["sno"] = std::to_string(sno);
  if (request != nullptr) {
    call.record = platform_common::CopyBytes(request, sizeof(*request));
  }
  return Engine::Instance().Handle(std::move(call));
}
