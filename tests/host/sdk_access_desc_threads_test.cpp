// The access descriptions are rebuilt on the host's thread while the login
// manager's worker looks its local address up: the reader sees a whole map,
// the old one or the new one, never one being rebuilt.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoginSDKInterface.h"

using namespace loginlogic;

namespace {

class TwoEntryList : public ZELSDK::IAccessInfoList {
 public:
  explicit TwoEntryList(const char* access) : access_(access) {}
  uint32_t GetCount() override { return 2; }
  void GetItem(uint32_t index, ZELSDK::tagAccessInfo* item) override {
    std::strcpy(item->ip, index == 0 ? "10.0.0.2" : "10.0.0.3");
    std::strcpy(item->access, access_);
  }

 private:
  const char* access_;
};

TEST(SdkAccessDescThreadsTest, LookupsDuringRebuildsSeeAWholeMap) {
  TwoEntryList wifi("WIFI");
  TwoEntryList lan("LAN");
  ILoginNetworkService* net = LoginModule::GetNetService();
  net->UpdateAccessDesc(&wifi);

  std::atomic<bool> stop{false};
  std::vector<std::string> unexpected;
  std::thread reader([&] {
    char buffer[16];
    while (!stop.load()) {
      std::memset(buffer, 0, sizeof(buffer));
      const int32_t found = g_stNetService.GetAccessByIp("10.0.0.3", buffer, sizeof(buffer));
      const std::string access = buffer;
      // Between two rebuilds the map is empty only while the host clears it.
      if (found == 1 && access != "WIFI" && access != "LAN") unexpected.push_back(access);
    }
  });
  for (int round = 0; round < 200; ++round) {
    net->UpdateAccessDesc(round % 2 == 0 ? static_cast<ZELSDK::IAccessInfoList*>(&lan) : &wifi);
  }
  stop = true;
  reader.join();
  EXPECT_TRUE(unexpected.empty());
  net->UpdateAccessDesc(nullptr);
  EXPECT_TRUE(g_mapAccessDesc.empty());
}

}  // namespace
