// The login engine stand-in: journal, settings in force, forced and refused codes, lifecycle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "trelisc/securec.h"

namespace {

namespace engine = qor_login_testing;

void IgnoreEvent(unsigned int, unsigned int, unsigned int, const void*) {}

class QorLoginEngine : public ::testing::Test {
 protected:
  void SetUp() override { engine::Reset(); }
  void TearDown() override { engine::Reset(); }
};

// The struct is zeroed before the texts go in, so the unused tails of the fields do not carry
// stack contents into the journal. Each copy is bounded by the size of its own field.
tagLOGIN_S_PROXY_PARAM MakeProxy(uint32_t port, const char* server, const char* account, const char* password) {
  tagLOGIN_S_PROXY_PARAM proxy;
  memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));
  proxy.port = port;
  strcpy_s(proxy.server, sizeof(proxy.server), server);
  strcpy_s(proxy.account, sizeof(proxy.account), account);
  strcpy_s(proxy.password, sizeof(proxy.password), password);
  return proxy;
}

TEST_F(QorLoginEngine, JournalKeepsTheRecordAsItWasDuringTheCallAndTheSettingsInForce) {
  tagLOGIN_S_PROXY_PARAM proxy = MakeProxy(8080, "proxy.corp.test", "alice", "pr0xy-secret");
  ASSERT_EQ(qor_login_set_proxy(&proxy), 0);
  memset_s(&proxy, sizeof(proxy), 0, sizeof(proxy));  // the caller wipes at once

  // A writable array is used instead of a literal so that it can be wiped after the call, which
  // shows that the address was copied.
  char address[] = "10.1.2.3";
  ASSERT_EQ(qor_login_register_set_server_info(address, 443), 0);
  memset_s(address, sizeof(address), 0, sizeof(address));

  const auto proxyCall = engine::LastCall("qor_login_set_proxy");
  ASSERT_TRUE(proxyCall.has_value());
  const auto recorded = proxyCall->RecordAs<tagLOGIN_S_PROXY_PARAM>();
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(recorded->port, 8080u);
  EXPECT_STREQ(recorded->server, "proxy.corp.test");
  EXPECT_STREQ(recorded->account, "alice");
  EXPECT_STREQ(recorded->password, "pr0xy-secret");  // the engine needs it in clear
  // The call is journaled on the thread that made it, not on the engine's own thread.
  EXPECT_EQ(proxyCall->thread, std::this_thread::get_id());
  EXPECT_EQ(proxyCall->result, 0);

  const auto serverCall = engine::LastCall("qor_login_register_set_server_info");
  ASSERT_TRUE(serverCall.has_value());
  // An address passed as text is the call's record, while the port beside it is kept as a named
  // field in text form.
  EXPECT_EQ(serverCall->RecordText(), "10.1.2.3");
  EXPECT_EQ(serverCall->Field("port"), "443");
  EXPECT_GT(serverCall->sequence, proxyCall->sequence);
  // The later call carries the proxy that was in force for it.
  ASSERT_TRUE(serverCall->context.proxy.has_value());
  EXPECT_STREQ(serverCall->context.proxy->password, "pr0xy-secret");
  // The snapshot already contains the setting made by this same call, so it is taken after the
  // call has had its effect.
  ASSERT_TRUE(serverCall->context.serverInfo.has_value());
  EXPECT_EQ(serverCall->context.serverInfo->address, "10.1.2.3");
  EXPECT_EQ(serverCall->context.serverInfo->port, 443);
  // The earlier call's snapshot does not see what came after it.
  EXPECT_FALSE(proxyCall->context.serverInfo.has_value());
}

// Each setting function lands in its own setting, with the record kept whole.
struct SettingCase {
  // This must be the exact name of the function that call invokes, since the journal entry is
  // looked up by it.
  const char* function;
  std::size_t recordSize;
  std::function<int()> call;
  // Runs twice per row, so it must only read the settings it is given.
  std::function<void(const engine::EngineSettings&)> check;
};

// Where two settings share a type or look alike, the row also checks that the neighbour stayed
// empty, which would catch a value stored in the wrong place.
std::vector<SettingCase> SettingCases() {
  std::vector<SettingCase> cases;
  cases.push_back({"qor_login_set_inner_http_proxy", sizeof(tagLOGIN_S_PROXY_PARAM),
                   [] {
                     const auto proxy = MakeProxy(3128, "inner.test", "bob", "pw");
                     return qor_login_set_inner_http_proxy(&proxy);
                   },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.innerHttpProxy.has_value());
                     EXPECT_EQ(s.innerHttpProxy->port, 3128u);
                     // Both proxy functions take the same struct, so only this check tells a
                     // correct store from one that went to the ordinary proxy.
                     EXPECT_FALSE(s.proxy.has_value());
                   }});
  cases.push_back({"qor_login_set_tls_param", sizeof(tagLOGIN_S_TLS_PARAM),
                   [] {
                     tagLOGIN_S_TLS_PARAM tls{};
                     strcpy_s(tls.caPath, sizeof(tls.caPath), "/etc/ca.pem");
                     tls.tlsMode = 2;  // a mode, not a flag: kept as given
                     return qor_login_set_tls_param(&tls);
                   },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.tls.has_value());
                     EXPECT_STREQ(s.tls->caPath, "/etc/ca.pem");
                     EXPECT_EQ(s.tls->tlsMode, 2u);
                   }});
  cases.push_back({"qor_login_set_kro_http_header", sizeof(tagLOGIN_S_KRO_HTTP_HEADER),
                   [] {
                     tagLOGIN_S_KRO_HTTP_HEADER header{};
                     strcpy_s(header.version, sizeof(header.version), "9.1.0");
                     strcpy_s(header.userAgent, sizeof(header.userAgent), "agent/1");
                     return qor_login_set_kro_http_header(&header);
                   },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.kroHttpHeader.has_value());
                     EXPECT_STREQ(s.kroHttpHeader->version, "9.1.0");
                     EXPECT_STREQ(s.kroHttpHeader->userAgent, "agent/1");
                   }});
  // The function takes a bare pointer without a length, so the caller must supply all
  // QOR_LOGIN_CLIENT_CAPABILITY_COUNT entries. The first, the tenth and the last are set here, so
  // a copy that stops short would be noticed.
  cases.push_back({"qor_login_set_client_capability", QOR_LOGIN_CLIENT_CAPABILITY_COUNT * sizeof(uint32_t),
                   [] {
                     uint32_t caps[QOR_LOGIN_CLIENT_CAPABILITY_COUNT] = {};
                     caps[0] = 1;
                     caps[9] = 1;  // guest waiting
                     caps[QOR_LOGIN_CLIENT_CAPABILITY_COUNT - 1] = 5;
                     return qor_login_set_client_capability(caps);
                   },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.clientCapability.has_value());
                     EXPECT_EQ((*s.clientCapability)[0], 1u);
                     EXPECT_EQ((*s.clientCapability)[9], 1u);
                     EXPECT_EQ((*s.clientCapability)[QOR_LOGIN_CLIENT_CAPABILITY_COUNT - 1], 5u);
                   }});
  cases.push_back({"qor_login_set_guaranteed_ip_addresses", sizeof("1.1.1.1;2.2.2.2"),
                   [] { return qor_login_set_guaranteed_ip_addresses("1.1.1.1;2.2.2.2"); },
                   [](const engine::EngineSettings& s) {
                     EXPECT_EQ(s.guaranteedIpAddresses, std::optional<std::string>("1.1.1.1;2.2.2.2"));
                     EXPECT_FALSE(s.globalGuaranteedIpAddresses.has_value());
                   }});
  cases.push_back({"qor_login_set_global_guaranteed_ip_addresses", sizeof("3.3.3.3"),
                   [] {
                     // The list is a local that is gone when the lambda returns, before the check
                     // runs, so the setting has to hold its own copy.
                     const unsigned char list[] = "3.3.3.3";
                     return qor_login_set_global_guaranteed_ip_addresses(list);
                   },
                   [](const engine::EngineSettings& s) {
                     EXPECT_EQ(s.globalGuaranteedIpAddresses, std::optional<std::string>("3.3.3.3"));
                   }});
  // The record is the address alone, 9 characters and a terminator. The port is checked through
  // the setting instead.
  cases.push_back({"qor_login_register_set_sink_server_info", sizeof("sink.test"),
                   [] { return qor_login_register_set_sink_server_info("sink.test", 5061); },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.sinkServerInfo.has_value());
                     EXPECT_EQ(s.sinkServerInfo->address, "sink.test");
                     EXPECT_EQ(s.sinkServerInfo->port, 5061);
                     EXPECT_FALSE(s.serverInfo.has_value());
                   }});
  cases.push_back({"qor_login_anonymous_set_server_param", sizeof(tagLOGIN_S_ANONYMOUS_SERVER_PARAM),
                   [] {
                     tagLOGIN_S_ANONYMOUS_SERVER_PARAM server{};
                     strcpy_s(server.address, sizeof(server.address), "anon.test");
                     server.port = 8443;
                     return qor_login_anonymous_set_server_param(&server);
                   },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.anonymousServer.has_value());
                     EXPECT_STREQ(s.anonymousServer->address, "anon.test");
                     EXPECT_EQ(s.anonymousServer->port, 8443u);
                   }});
  // Of the four arguments only the path is the record, 15 characters plus the terminator, so 16
  // bytes. The three numbers are distinct, which would reveal a mix-up in their order.
  cases.push_back({"qor_login_log_start", sizeof("/var/log/engine"),
                   [] { return qor_login_log_start(3, 5120, 7, "/var/log/engine"); },
                   [](const engine::EngineSettings& s) {
                     ASSERT_TRUE(s.log.has_value());
                     EXPECT_EQ(s.log->level, 3);
                     EXPECT_EQ(s.log->fileSizeKb, 5120);
                     EXPECT_EQ(s.log->fileCount, 7);
                     EXPECT_EQ(s.log->path, "/var/log/engine");
                   }});
  cases.push_back({"qor_login_control_global_fault_check_timer", 0,
                   [] { return qor_login_control_global_fault_check_timer(2); },
                   [](const engine::EngineSettings& s) {
                     EXPECT_EQ(s.globalFaultCheckCode, std::optional<int>(2));
                   }});
  return cases;
}

TEST_F(QorLoginEngine, EachSettingCallKeepsItsRecordAndUpdatesItsOwnSetting) {
  for (const SettingCase& c : SettingCases()) {
    SCOPED_TRACE(c.function);
    // Each row needs a fresh engine: the count of one call and the checks for empty neighbours
    // would otherwise see what earlier rows left behind.
    engine::Reset();
    ASSERT_EQ(c.call(), 0);
    const auto call = engine::LastCall(c.function);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->record.size(), c.recordSize);
    EXPECT_EQ(engine::Calls().size(), 1u);
    // The same check has to pass on the settings now in force and on the snapshot kept with the
    // call, so the two cannot drift apart unnoticed.
    c.check(engine::CurrentSettings());
    c.check(call->context);
  }
}

TEST_F(QorLoginEngine, ForcedCodeIsReturnedOnceOrAlwaysAndARefusedCallChangesNothing) {
  tagLOGIN_S_TLS_PARAM tls{};
  tls.tlsMode = 1;

  // With a count of 1 the code is used up by the next call, so the first call returns 77 and
  // stores nothing, and the second returns 0 and stores the settings.
  engine::ForceResult("qor_login_set_tls_param", 77, 1);
  EXPECT_EQ(qor_login_set_tls_param(&tls), 77);
  EXPECT_FALSE(engine::CurrentSettings().tls.has_value());
  EXPECT_EQ(engine::LastCall("qor_login_set_tls_param")->result, 77);
  EXPECT_EQ(qor_login_set_tls_param(&tls), 0);
  EXPECT_TRUE(engine::CurrentSettings().tls.has_value());

  // Without a count the code holds for call after call until the forced results are cleared, and
  // it applies to this function name alone.
  engine::ForceResult("qor_login_register_set_server_info", 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(qor_login_register_set_server_info("a.test", 1), 5);
  }
  EXPECT_FALSE(engine::CurrentSettings().serverInfo.has_value());
  EXPECT_EQ(qor_login_set_tls_param(&tls), 0);  // other functions are not affected
  engine::ClearForcedResults();
  EXPECT_EQ(qor_login_register_set_server_info("a.test", 1), 0);

  // A refused start-up does not count as one.
  engine::ForceResult("qor_login_init", 9, 1);
  EXPECT_EQ(qor_login_init("", 0, ""), 9);
  // InitCount counts accepted start-ups and CallCount counts journaled calls, so a refused
  // start-up gives 0 and 1.
  EXPECT_EQ(engine::InitCount(), 0);
  EXPECT_EQ(engine::CallCount("qor_login_init"), 1u);
}

TEST_F(QorLoginEngine, UnusableArgumentsAreRefusedAndJournaled) {
  // The address field needs one byte for the terminator, so the longest text it takes is one
  // character below its size. A text of the full size is refused, not cut.
  const std::string longest(QOR_LOGIN_SERVER_ADDRESS_SIZE - 1, 'a');
  const std::string tooLong(QOR_LOGIN_SERVER_ADDRESS_SIZE, 'a');
  struct Case {
    const char* function;
    std::function<int()> call;
  };
  // The rows for too long addresses capture tooLong by reference, so it has to be declared before
  // the table and live as long as it. A function may appear twice, as each row starts from a reset
  // engine.
  const std::vector<Case> cases = {
      {"qor_login_set_proxy", [] { return qor_login_set_proxy(nullptr); }},
      {"qor_login_set_inner_http_proxy", [] { return qor_login_set_inner_http_proxy(nullptr); }},
      {"qor_login_set_tls_param", [] { return qor_login_set_tls_param(nullptr); }},
      {"qor_login_set_kro_http_header", [] { return qor_login_set_kro_http_header(nullptr); }},
      {"qor_login_set_client_capability", [] { return qor_login_set_client_capability(nullptr); }},
      {"qor_login_set_guaranteed_ip_addresses", [] { return qor_login_set_guaranteed_ip_addresses(nullptr); }},
      {"qor_login_set_global_guaranteed_ip_addresses",
       [] { return qor_login_set_global_guaranteed_ip_addresses(nullptr); }},
      {"qor_login_register_set_server_info", [] { return qor_login_register_set_server_info(nullptr, 1); }},
      {"qor_login_register_set_server_info",
       [&] { return qor_login_register_set_server_info(tooLong.c_str(), 1); }},
      {"qor_login_register_set_sink_server_info",
       [&] { return qor_login_register_set_sink_server_info(tooLong.c_str(), 1); }},
      {"qor_login_anonymous_set_server_param", [] { return qor_login_anonymous_set_server_param(nullptr); }},
      {"qor_login_register_process_notifiy_ex", [] { return qor_login_register_process_notifiy_ex(nullptr); }},
      {"qor_login_log_start", [] { return qor_login_log_start(1, 5120, 7, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    engine::Reset();
    EXPECT_EQ(c.call(), QOR_LOGIN_ERR_INVALID_PARAM);
    const auto call = engine::LastCall(c.function);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->result, QOR_LOGIN_ERR_INVALID_PARAM);
    const engine::EngineSettings s = engine::CurrentSettings();
    // The settings are optionals, so this expression is true as soon as one of those listed holds
    // a value. A new setting has to be added here to be covered.
    EXPECT_FALSE(s.proxy || s.innerHttpProxy || s.tls || s.kroHttpHeader || s.clientCapability ||
                 s.guaranteedIpAddresses || s.globalGuaranteedIpAddresses || s.serverInfo || s.sinkServerInfo ||
                 s.anonymousServer || s.log);
    EXPECT_EQ(engine::RegisteredCallback(), nullptr);
  }

  // This is the accepted side of the limit: one character less than the refused text is stored in
  // full.
  engine::Reset();
  EXPECT_EQ(qor_login_register_set_server_info(longest.c_str(), 1), 0);
  EXPECT_EQ(engine::CurrentSettings().serverInfo->address, longest);
}

TEST_F(QorLoginEngine, LifecycleCountsAndTheRegisteredCallback) {
  EXPECT_EQ(qor_login_init("", 0, "host-init-text"), 0);
  EXPECT_EQ(qor_login_register_process_notifiy_ex(&IgnoreEvent), 0);
  EXPECT_EQ(engine::InitCount(), 1);
  EXPECT_EQ(engine::RegisteredCallback(), &IgnoreEvent);
  EXPECT_TRUE(engine::Delivering());
  const auto init = engine::LastCall("qor_login_init");
  EXPECT_EQ(init->RecordText(), "host-init-text");
  EXPECT_EQ(init->Field("configText"), "");
  EXPECT_EQ(init->Field("flags"), "0");
  EXPECT_EQ(qor_login_init(nullptr, 0, nullptr), 0);  // null texts are taken as empty
  // The count goes up with each accepted start-up, even without a shutdown between the two.
  EXPECT_EQ(engine::InitCount(), 2);

  EXPECT_EQ(qor_login_uninit(), 0);
  EXPECT_EQ(engine::UninitCount(), 1);
  // One shutdown stops delivery although there were two start-ups, so the calls are not balanced
  // against each other.
  EXPECT_FALSE(engine::Delivering());
  EXPECT_EQ(engine::RegisteredCallback(), &IgnoreEvent);  // still there for assertions
  EXPECT_EQ(qor_login_init("", 0, ""), 0);
  // Delivery resumes without a new registration, because the shutdown left the callback in place.
  EXPECT_TRUE(engine::Delivering());

  // Given without a count, this code would meet the later uninit call if Reset did not drop it.
  engine::ForceResult("qor_login_uninit", 3);
  engine::Reset();
  EXPECT_EQ(engine::InitCount(), 0);
  EXPECT_EQ(engine::UninitCount(), 0);
  EXPECT_EQ(engine::RegisteredCallback(), nullptr);
  EXPECT_TRUE(engine::Calls().empty());
  EXPECT_FALSE(engine::CurrentSettings().log.has_value());
  EXPECT_EQ(qor_login_uninit(), 0);  // the forced code went with the reset
}

}  // namespace
