// The dial test while the process exits: the network tools' threads report
// whenever their probes end, also after the statics built after an exit
// handler are gone. An answer released from such a handler must still find
// the instance, its mutex and its node list whole.
//
// No fixture: its set-up would build the objects before the handler is
// registered, and the handler would then run while they still live anyway.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "loginlogic_net_dial_test.h"
#include "qor_commonlib/net_info.h"
#include "qor_nettools/port_detect_testing.h"

namespace {

using loginlogic::LoginNetDialTest;

void ReleaseHeldAnswersDuringExit() {
  // Both answers go through MakeResult: the mutex, the serial and the nodes.
  const bool released = qor_nettools_testing::ReleaseHeldPortDetects() == 2;
  const bool delivered = qor_nettools_testing::WaitPortDetectIdle();
  _exit(released && delivered ? 0 : 3);
}

TEST(DialTestExitDeathTest, AnswersReleasedDuringExitFindTheRunWhole) {
  EXPECT_EXIT(
      {
        alarm(20);
        std::atexit(ReleaseHeldAnswersDuringExit);
        commonlib_testing::SetLocalGatewayAddress(std::string("192.0.2.1"));
        commonlib_testing::SetProxyDomain(std::string("proxy.example"));
        qor_nettools_testing::SetPortAnswerMode(qor_nettools_testing::PortAnswerMode::kHeld);
        LoginNetDialTest::getInst()->NetDialTest(42);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
