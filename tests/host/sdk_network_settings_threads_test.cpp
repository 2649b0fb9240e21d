// A host changes its proxy and its server address on its network thread while
// its UI thread logs in and reads the proxy back. Every copy a reader takes, and
// every login that reaches the engine, carries one of the records the host set,
// whole: never a record being rewritten (a new server with an empty password).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoginSDKInterface.h"
#include "manager_fixture.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/testing.h"
#include "record_fields.h"

using namespace loginlogic;

namespace {

constexpr const char* kLocalIp = "10.0.0.9";
constexpr int kWriterRounds = 300;
// Each login runs through the login manager on its worker: enough to meet the
// writer many times, few enough to drain quickly under ThreadSanitizer.
constexpr int kMaxLogins = 100;

using record_fields::put;

// Two of each, of different lengths, so that a record read half-written
// matches neither.
struct Proxy {
  const char* account;
  const char* password;
  const char* server;
  uint32_t port;
};
constexpr Proxy kProxies[2] = {
    {"acct-a", "pw-a", "proxy-a.test", 3128},
    {"second-proxy-account", "second-proxy-password-22", "second-proxy.example.test", 8080},
};

struct Server {
  const char* address;
  uint32_t port;
};
constexpr Server kServers[2] = {{"gw-a.test", 1443}, {"gateway-two.example.test", 2443}};

ZELSDK::tagProxyInfo proxyRecord(const Proxy& proxy) {
  ZELSDK::tagProxyInfo record{};
  put(record.account, proxy.account);
  put(record.password, proxy.password);
  put(record.server, proxy.server);
  record.port = proxy.port;
  return record;
}

ZELSDK::tagServerInfo serverRecord(const Server& server) {
  ZELSDK::tagServerInfo record{};
  put(record.serverAddr, server.address);
  record.serverPort = server.port;
  return record;
}

// Fields of a proxy as read back, compared as texts (bounded: a torn record
// may lack its NUL).
template <std::size_t A, std::size_t P, std::size_t S>
std::string proxyText(const char (&account)[A], const char (&password)[P], const char (&server)[S], uint32_t port) {
  return std::string(account, strnlen(account, A)) + "|" + std::string(password, strnlen(password, P)) + "|" +
         std::string(server, strnlen(server, S)) + "|" + std::to_string(port);
}

bool isOneOfTheProxies(const std::string& text) {
  for (const Proxy& proxy : kProxies) {
    if (text ==
        std::string(proxy.account) + "|" + proxy.password + "|" + proxy.server + "|" + std::to_string(proxy.port)) {
      return true;
    }
  }
  return false;
}

template <std::size_t N>
std::string serverText(const char (&address)[N], uint32_t port) {
  return std::string(address, strnlen(address, N)) + ":" + std::to_string(port);
}

bool isOneOfTheServers(const std::string& text) {
  for (const Server& server : kServers) {
    if (text == server.address + (":" + std::to_string(server.port))) {
      return true;
    }
  }
  return false;
}

// What the readers saw that is neither record, a few of each kind; filled from
// several threads.
class Torn {
 public:
  void add(const std::string& kind, const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (perKind_[kind]++ < 3) seen_.push_back(kind + ": " + what);
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> perKind_;
  std::vector<std::string> seen_;
};

class SdkNetworkSettingsThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // Nothing the logins arm may fire while the test runs.
    mirt_testing::UseManualClock(5000000);
    net().SetLocalIp(kLocalIp);
    const ZELSDK::tagProxyInfo proxy = proxyRecord(kProxies[0]);
    net().CacheProxyInfo(&proxy);
    const ZELSDK::tagServerInfo server = serverRecord(kServers[0]);
    net().SetServerAddress(&server, nullptr);
    manager_testing::QuiesceModule();
    qor_login_testing::Reset();
  }
  void TearDown() override {
    net().CacheProxyInfo(nullptr);
    net().SetServerAddress(nullptr, nullptr);
    net().SetTlsVerify(nullptr);
    net().SetLocalIp(nullptr);
    manager_testing::QuiesceModule();
    mirt_testing::UseRealClock();
    ManagerFixture::TearDown();
  }
  static ILoginNetworkService& net() { return *LoginModule::GetNetService(); }
  static ILogin& login() { return *LoginModule::GetLoginService()->GetLogin(); }
};

TEST_F(SdkNetworkSettingsThreadsTest, ReadersAndLoginsSeeWholeProxiesAndServers) {
  std::atomic<bool> writing{true};
  Torn torn;
  std::thread writer([&] {
    const ZELSDK::tagProxyInfo proxies[2] = {proxyRecord(kProxies[0]), proxyRecord(kProxies[1])};
    const ZELSDK::tagServerInfo servers[2] = {serverRecord(kServers[0]), serverRecord(kServers[1])};
    // The TLS setting and the local address go into every login too; only
    // ThreadSanitizer watches those.
    ZELSDK::tagTlsVerifyInfo tls[2] = {DefaultTlsVerify(), DefaultTlsVerify()};
    put(tls[0].caPath, "/ca/a.pem");
    put(tls[1].caPath, "/etc/ssl/second-ca-bundle.pem");
    const char* localIps[2] = {kLocalIp, "10.0.0.10"};
    for (int round = 0; round < kWriterRounds; ++round) {
      net().CacheProxyInfo(&proxies[round % 2]);
      net().SetServerAddress(&servers[round % 2], nullptr);
      net().SetTlsVerify(&tls[round % 2]);
      net().SetLocalIp(localIps[round % 2]);
    }
    writing = false;
  });
  const std::thread::id writerThread = writer.get_id();

  std::thread proxyReader([&] {
    while (writing.load()) {
      ZELSDK::tagProxyInfo copy{};
      net().GetProxy(&copy);
      const std::string text = proxyText(copy.account, copy.password, copy.server, copy.port);
      if (!isOneOfTheProxies(text)) torn.add("GetProxy", text);
    }
  });
  int logins = 0;
  std::thread loginReader([&] {
    while (writing.load() && logins < kMaxLogins) {
      ZELSDK::tagAccountAuthInfo account{};
      put(account.account, "alice");
      put(account.password, "alice-pw-1");
      if (login().LoginByAccount(&account, 0, false) == 0) ++logins;
      const ZELSDK::tagServerInfo inUse = LoginModule::GetServerInfo();
      const std::string text = serverText(inUse.serverAddr, inUse.serverPort);
      if (!isOneOfTheServers(text)) torn.add("GetServerInfo", text);
    }
  });
  writer.join();
  proxyReader.join();
  loginReader.join();
  manager_testing::QuiesceModule();

  ASSERT_GT(logins, 0);
  // The engine took each login with the server and the proxy its request
  // carried; the writer's own proxy calls are whole by construction.
  std::size_t authorized = 0;
  for (const qor_login_testing::EngineCall& call : qor_login_testing::Calls()) {
    if (call.function == "qor_login_authorize_and_get_userdata") {
      ++authorized;
      const tagLOGIN_S_AUTHORIZE_PARAM request =
          call.RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>().value_or(tagLOGIN_S_AUTHORIZE_PARAM{});
      const std::string text = serverText(request.server_addr, request.server_port);
      if (!isOneOfTheServers(text)) torn.add("login server", text);
    } else if (call.function == "qor_login_set_proxy" && call.thread != writerThread) {
      const tagLOGIN_S_PROXY_PARAM proxy = call.RecordAs<tagLOGIN_S_PROXY_PARAM>().value_or(tagLOGIN_S_PROXY_PARAM{});
      const std::string text = proxyText(proxy.account, proxy.password, proxy.server, proxy.port);
      if (!isOneOfTheProxies(text)) torn.add("login proxy", text);
    }
  }
  EXPECT_EQ(std::vector<std::string>{}, torn.seen());
  EXPECT_GT(authorized, 0u);
}

}  // namespace
