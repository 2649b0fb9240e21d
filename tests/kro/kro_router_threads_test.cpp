// The engine's event router: the line it logs for each event with the event's
// name, ids without a handler or a name, and events whose handling comes later.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_message.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"

namespace loginlogic {
namespace {

class KroRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_login_testing::Reset();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack), 0);
  }
  void TearDown() override {
    qor_login_testing::Reset();
    // Commands the events posted (a binding re-runs the propagation) finish
    // before the process exits and the platform libraries tear down.
    MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  }
};

TEST_F(KroRouterTest, NamesTheEventThenDispatchesOrDropsIt) {
  struct Case {
    unsigned int id;
    const char* header;
    const char* after;  // the handler's line, logged after the header
  };
  const Case cases[] = {
      // Named, no handler.
      {0x8f000034u, "------ LOGIN_E_EVT_STUN_MSG_REPORT [2399141940], param1 = 3, param2 = 4", "do nothing."},
      // A handler, no name.
      {0x8f000047u, "------ unknow [2399141959], param1 = 3, param2 = 4", "get service template result:3"},
      {0x8f000050u, "------ unknow [2399141968], param1 = 3, param2 = 4", "quick anonymous join conf, result: 3"},
      // Neither.
      {0x8f0000f0u, "------ unknow [2399142128], param1 = 3, param2 = 4", "do nothing."},
      // Named with a handler.
      {0x8f00000fu, "------ LOGIN_E_EVT_FIREWALL_DETECT_RESULT [2399141903], param1 = 3, param2 = 4",
       "LOGIN_E_EVT_FIREWALL_DETECT_RESULT result code:4"},
      // Named with a handler that decides on the engine's thread: not recovered.
      {0x8f000076u, "------ LOGIN_E_EVT_GLOBAL_FAULT_RECOVERED_NOTIFY [2399142006], param1 = 3, param2 = 4",
       "global is no fault"},
  };
  for (const Case& c : cases) {
    commonlib_testing::LogCapture log;
    ASSERT_TRUE(qor_login_testing::DeliverEvent(c.id, 3, 4));
    commonlib_testing::FlushLog();
    const auto lines = log.lines();
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(c.header) != std::string::npos) {
        header = i;
        break;
      }
    }
    ASSERT_LT(header + 1, lines.size()) << c.header;
    // The handler's own line comes after the header; a command an earlier
    // event posted may log on the main worker in between.
    bool handled = false;
    for (std::size_t i = header + 1; i < lines.size() && !handled; ++i) {
      handled = lines[i].find(c.after) != std::string::npos;
    }
    EXPECT_TRUE(handled) << c.header << " then " << lines[header + 1];
    EXPECT_EQ(log.count("do nothing."), std::string(c.after) == "do nothing." ? 1u : 0u) << c.header;
  }
}

TEST_F(KroRouterTest, NameTableCoversEventsWithAndWithoutHandlers) {
  EXPECT_STREQ(LoginKRO::engineEventName(0x8f000037u), "LOGIN_E_EVT_KRO_AUTHORIZE_USERDATA_RESULT");
  EXPECT_STREQ(LoginKRO::engineEventName(0x8f000079u), "LOGIN_E_EVT_END");
  EXPECT_STREQ(LoginKRO::engineEventName(0x8f000000u), "LOGIN_E_EVT_BEGIN");
  EXPECT_EQ(LoginKRO::engineEventName(0x8f000044u), nullptr);
  EXPECT_EQ(LoginKRO::engineEventName(7u), nullptr);
}

TEST_F(KroRouterTest, NullRecordsAreNeverRead) {
  // Every handled id with a null record: none may crash.
  for (unsigned int id = 0x8f000000u; id <= 0x8f000079u; ++id) {
    if (id == 0x8f000037u || id == 0x8f00002au || id == 0x8f000047u || id == 0x8f000075u ||
        id == 0x8f000077u) {
      continue;  // these post work for the main worker; their null records are tested with the handlers
    }
    ASSERT_TRUE(qor_login_testing::DeliverEvent(id, 0, 1));
    ASSERT_TRUE(qor_login_testing::DeliverEvent(id, 0, 2));
  }
}

}  // namespace
}  // namespace loginlogic
