// Test controls of the any-port probe: an auto-responder that really probes.
//
//   qor_login_testing::SetAutoResponder("qor_login_firewall_detect_any_port",
//                                       qor_login_testing::AnyPortProbingResponder());
//
// Each access of the request is probed on the engine's thread (TCP by connect,
// UDP by one datagram and its echo; the ports through
// platform_common::ProbePort), and the answer is event 0x8f000036 with the
// serial number and the 300-byte result record, site by site in request order.
#pragma once

#include "qor_login/qor_login_any_port.h"
#include "qor_login/testing.h"

namespace qor_login_testing {

Responder AnyPortProbingResponder();

}  // namespace qor_login_testing
