// Secrets that die inside the JSON service leave no copy in freed memory: the
// masked echo of a request, the wiped request, the login-status notification,
// a received text with a zero byte before its end, and a reply the host frees.
//
// Freed memory is inspected in the allocator: while a scan is armed, every
// block handed to free() (operator delete ends there too) is searched for the
// scan's markers before it is released. The plain build replaces free() and
// forwards to the C library's; the sanitizer builds install a free hook, which
// runs before the block is poisoned.
//
// jsoncpp's styled writer keeps temporaries of every string it writes, always
// in quotes; those are the library's, not the module's, so a notification is
// checked for unquoted copies, the form in which a JSON value holds its text.
#include <gtest/gtest.h>
#include <json/json.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoginLogicQorService.h"
#include "LoginLogicService.h"
#include "LoginLogicServiceMsgQueue.h"
#include "loginlogic_login_records.h"
#include "loginlogic_service.h"
#include "json_service_fixture.h"
#include "manager_fixture.h"

// ---- freed-block scanner ------------------------------------------------------

namespace {

constexpr int kMaxMarkers = 4;
constexpr size_t kMaxMarkerLength = 63;

std::atomic<bool> g_scanArmed{false};
int g_markerCount = 0;
char g_markers[kMaxMarkers][kMaxMarkerLength + 1];
size_t g_markerLengths[kMaxMarkers];
std::atomic<int> g_anyHits[kMaxMarkers];
std::atomic<int> g_unquotedHits[kMaxMarkers];

// Runs inside free(): allocates nothing.
void ScanFreedBlock(const void* block) {
  if (block == nullptr || !g_scanArmed.load(std::memory_order_acquire)) {
    return;
  }
  const char* bytes = static_cast<const char*>(block);
  const size_t size = malloc_usable_size(const_cast<void*>(block));
  for (int m = 0; m < g_markerCount; ++m) {
    const char* from = bytes;
    const char* end = bytes + size;
    while (from < end) {
      const void* hit = memmem(from, static_cast<size_t>(end - from), g_markers[m], g_markerLengths[m]);
      if (hit == nullptr) {
        break;
      }
      const char* at = static_cast<const char*>(hit);
      g_anyHits[m].fetch_add(1);
      if (at == bytes || at[-1] != '"') {
        g_unquotedHits[m].fetch_add(1);
      }
      from = at + 1;
    }
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void IgnoreMalloc(const volatile void*, size_t) {}
void OnFree(const volatile void* block) { ScanFreedBlock(const_cast<const void*>(block)); }
void InstallScanner() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(&IgnoreMalloc, &OnFree) != 0;
  ASSERT_TRUE(installed);
}
}  // namespace
#else
extern "C" void __libc_free(void* block);
extern "C" void free(void* block) noexcept {
  ScanFreedBlock(block);
  __libc_free(block);
}
namespace {
void InstallScanner() {}
}  // namespace
#endif

namespace {

// Counts, per marker, the freed blocks' copies of it while the scan lives.
class FreedBlockScan {
 public:
  explicit FreedBlockScan(const std::vector<std::string>& markers) {
    InstallScanner();
    g_markerCount = static_cast<int>(markers.size());
    for (int m = 0; m < g_markerCount; ++m) {
      const std::string& marker = markers[static_cast<size_t>(m)];
      std::memcpy(g_markers[m], marker.c_str(), marker.size() + 1);
      g_markerLengths[m] = marker.size();
      g_anyHits[m].store(0);
      g_unquotedHits[m].store(0);
    }
    g_scanArmed.store(true, std::memory_order_release);
  }
  ~FreedBlockScan() { stop(); }
  void stop() { g_scanArmed.store(false, std::memory_order_release); }
  int copies(int marker) const { return g_anyHits[marker].load(); }
  int unquotedCopies(int marker) const { return g_unquotedHits[marker].load(); }
};

// Markers long enough to live in heap blocks, never in a string's inline buffer.
const std::vector<std::string> kMarkers = {"secret-marker-0-7d41c09a2e", "secret-marker-1-b83f5e6d10",
                                           "secret-marker-2-4a9c0e7b35", "secret-marker-3-e16d2f8c97"};

using json_service_testing::ParseJsonText;

// ---- masked and wiped requests ------------------------------------------------

// One request with a credential under each kind of key the service knows; the
// marker index says which scan marker the value is.
struct CredentialCase {
  const char* title;
  const char* request;  // %0 .. %3: the markers
};

const CredentialCase kCredentialCases[] = {
    {"password and proxy password",
     R"({"cmd":3,"param":{"password":"%0","proxy_pwd":"%1","nested":{"list":[{"proxyPassword":"%2"}]}}})"},
    {"app-id signature and nonce",
     R"({"cmd":3,"param":{"appid_auth_info":{"appId":"a","signature":"%0","nonce":"%1"}}})"},
    {"tokens of a status notification", R"({"param":{"login_token":"%0","refresh_token":"%1","token":"%2"}})"},
    {"header values and a credential object",
     R"({"param":{"header":[{"name":"Cookie","value":"%0"}],"deep":{"header":"%1"},"authCodeAuthInfo":{"authCode":{"x":"%2"}}}})"},
};

std::string WithMarkers(std::string text) {
  for (size_t m = 0; m < kMarkers.size(); ++m) {
    const std::string slot = "%" + std::to_string(m);
    for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot)) {
      text.replace(at, slot.size(), kMarkers[m]);
    }
  }
  return text;
}

int MarkersIn(const std::string& request) {
  int count = 0;
  for (size_t m = 0; m < kMarkers.size(); ++m) {
    count += request.find("%" + std::to_string(m)) != std::string::npos ? 1 : 0;
  }
  return count;
}

TEST(ServiceFreedSecretsTest, TheMaskedEchoOverwritesNoCredentialUnwiped) {
  for (const CredentialCase& c : kCredentialCases) {
    SCOPED_TRACE(c.title);
    Json::Value request = ParseJsonText(WithMarkers(c.request));
    {
      FreedBlockScan scan(kMarkers);
      {
        const Json::Value masked = LoginLogicQorService::MaskedRequest(request);
        const std::string shown = masked.toStyledString();
        for (const std::string& marker : kMarkers) {
          EXPECT_EQ(std::string::npos, shown.find(marker)) << marker;
        }
      }  // the masked copy dies inside the scan too
      scan.stop();
      for (int m = 0; m < MarkersIn(c.request); ++m) {
        EXPECT_EQ(0, scan.copies(m)) << kMarkers[static_cast<size_t>(m)];
      }
    }
    LoginLogicQorService::WipeSecrets(request);
  }
}

TEST(ServiceFreedSecretsTest, AWipedRequestDiesWithoutItsCredentials) {
  for (const CredentialCase& c : kCredentialCases) {
    SCOPED_TRACE(c.title);
    auto* request = new Json::Value(ParseJsonText(WithMarkers(c.request)));
    FreedBlockScan scan(kMarkers);
    LoginLogicQorService::WipeSecrets(*request);
    delete request;
    scan.stop();
    for (int m = 0; m < MarkersIn(c.request); ++m) {
      EXPECT_EQ(0, scan.copies(m)) << kMarkers[static_cast<size_t>(m)];
    }
  }
}

// ---- texts through the queues -------------------------------------------------

// A request whose host buffer holds a credential after a zero byte: the
// service reads up to the zero, but was handed, and copied, every byte.
std::string RequestWithHiddenTail(int sno) {
  std::string text = "{\"cmd\":2,\"sno\":" + std::to_string(sno) + "}";
  text.push_back('\0');
  text += "password=" + kMarkers[0];
  return text;
}

TEST(ServiceFreedSecretsTest, AQueueDestroyedWithTextsWipesEachWhole) {
  auto* queue = new loginlogic::ServiceMsgQueue();
  std::string request = RequestWithHiddenTail(1);
  ASSERT_TRUE(queue->PushRecvMsg(&request[0], static_cast<uint32_t>(request.size())));
  const std::string reply = "{\"token\":\"" + kMarkers[1] + "\"}";
  ASSERT_TRUE(queue->PushSendMsg(reply.data(), static_cast<uint32_t>(reply.size())));
  FreedBlockScan scan(kMarkers);
  delete queue;
  scan.stop();
  EXPECT_EQ(0, scan.copies(0));
  EXPECT_EQ(0, scan.copies(1));
}

class ServiceFreedSecretsServiceTest : public json_service_testing::JsonServiceFixture {
 protected:
  // The process's service object, created on first use.
  static loginlogic::LoginLogicService* CreatedService() {
    ProcessRecvMsg("{}");
    return loginlogic::g_pstService.load();
  }
};

TEST_F(ServiceFreedSecretsServiceTest, TheServiceThreadWipesAReceivedTextToItsFullLength) {
  ASSERT_EQ(0u, ServiceStartup());
  std::string request = RequestWithHiddenTail(41);
  FreedBlockScan scan(kMarkers);
  RecvMsgImport(&request[0], static_cast<unsigned int>(request.size()));
  // The reply is queued before the text is freed; the join below waits for that.
  char* text = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!SendMsgExport(&text) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(41u, ParseJsonText(text)["sno"].asUInt());
  FreeExportMsg(text);
  ServiceShutDown();
  scan.stop();
  EXPECT_EQ(0, scan.copies(0));
}

TEST_F(ServiceFreedSecretsServiceTest, TheStatusNotificationLeavesNoTokenInAFreedValue) {
  loginlogic::LoginLogicService* service = CreatedService();
  ASSERT_NE(nullptr, service);
  loginlogic::LoginStatusInfo status;
  status.uuid = "user-1";
  status.kroToken = kMarkers[0];
  status.refreshToken = kMarkers[1];
  status.middleGroundToken = kMarkers[2];
  {
    FreedBlockScan scan(kMarkers);
    service->onLoginStatusInfoChange(status);
    scan.stop();
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(0, scan.unquotedCopies(m)) << kMarkers[static_cast<size_t>(m)];
    }
  }
  // The host still receives every token.
  char* text = nullptr;
  ASSERT_TRUE(SendMsgExport(&text));
  const Json::Value sent = ParseJsonText(text);
  FreeExportMsg(text);
  EXPECT_EQ(kMarkers[0], sent["param"]["login_token"].asString());
  EXPECT_EQ(kMarkers[1], sent["param"]["refresh_token"].asString());
  EXPECT_EQ(kMarkers[2], sent["param"]["middle_ground_token"].asString());
}

TEST_F(ServiceFreedSecretsServiceTest, TheLoginReplyLeavesNoTokenInAFreedValue) {
  loginlogic::LoginLogicService* service = CreatedService();
  ASSERT_NE(nullptr, service);
  loginlogic::LoginCompletedResult completed("user-1", loginlogic::LOGINLOGIC_E_HAS_IM_NONE);
  completed.kroToken = kMarkers[0];
  Json::Value request = ParseJsonText(R"({"cmd":3,"sno":7,"description":"login"})");
  {
    FreedBlockScan scan(kMarkers);
    service->SendLoginRsp(request, 0, &completed, std::string());
    scan.stop();
    EXPECT_EQ(0, scan.unquotedCopies(0));
  }
  // The host still receives the token.
  char* text = nullptr;
  ASSERT_TRUE(SendMsgExport(&text));
  const Json::Value sent = ParseJsonText(text);
  FreeExportMsg(text);
  EXPECT_EQ(kMarkers[0], sent["param"]["kro_token"].asString());
  EXPECT_EQ("user-1", sent["param"]["uuid"].asString());
}

TEST_F(ServiceFreedSecretsServiceTest, FreeExportMsgWipesTheReplyItReleases) {
  LoginLogicQorService* service = CreatedService();
  ASSERT_NE(nullptr, service);
  const std::string reply = "{\n\t\"param\" : {\"login_token\" : \"" + kMarkers[0] + "\"}\n}\n";
  service->PushSendMsg(reply.data(), static_cast<uint32_t>(reply.size()));
  char* text = nullptr;
  ASSERT_TRUE(SendMsgExport(&text));
  ASSERT_EQ(reply, text);
  FreedBlockScan scan(kMarkers);
  FreeExportMsg(text);
  scan.stop();
  EXPECT_EQ(0, scan.copies(0));
}

}  // namespace
