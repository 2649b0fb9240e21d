// The gateway login store under concurrent use: readers on several threads take
// values and clones while one writer replaces and edits the request, the result
// and the state. Every clone a reader gets is one whole generation of the
// result, never a mix of two, and nothing races (this suite also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_kro_data.h"

namespace loginlogic {
namespace {

constexpr int kGenerations = 1000;
constexpr int kReaders = 4;

// Generation g of the result: every text carries g, so a reader can tell a
// whole generation from a mix.
LoginResultInfo Generation(int g) {
  const std::string tag = std::to_string(g);
  LoginResultInfo result;
  result.result = 0;
  result.kroToken = "token-" + tag;
  result.uuid = "uuid-" + tag;
  result.corpId = "corp-" + tag;
  for (int s = 0; s < 3; ++s) {
    SiteInfo site;
    site.siteId = "site-" + std::to_string(s);
    site.confUri = "conf-" + tag;
    site.globalSignalProxyUri = "proxy-" + tag + ";backup";
    MediaAccessNode node;
    node.pvxUri = "10.0.0." + std::to_string(s) + ":443";
    node.msUri = "ms-" + tag;
    node.sipTlsUri = "tls-" + tag;
    site.mediaAccessNodes.push_back(node);
    result.siteInfoList.push_back(site);
  }
  return result;
}

std::string TagOf(const std::string& text) { return text.substr(text.find('-') + 1); }

TEST(LoginKroDataThreadsTest, ReadersSeeWholeGenerationsWhileOneWriterWrites) {
  LoginKroData store;
  LoginResultInfo first = Generation(0);
  store.setLoginResultInfo(&first);

  std::atomic<bool> writing{true};
  std::atomic<int> mixedClones{0};
  std::atomic<int> emptyClones{0};
  std::atomic<long> reads{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      // At least one full round, then until the writer is done.
      bool once = false;
      while (!once || writing.load()) {
        once = true;
        std::shared_ptr<LoginResultInfo> clone = store.getLoginResultInfo();
        if (clone == nullptr) {
          ++emptyClones;
          continue;
        }
        const std::string tag = TagOf(clone->kroToken);
        const bool reset = clone->result == 412100000;  // between a reset and the next store
        if (!reset && (TagOf(clone->uuid) != tag || TagOf(clone->corpId) != tag || clone->siteInfoList.size() != 3 ||
            TagOf(clone->siteInfoList[2].confUri) != tag)) {
          ++mixedClones;
        }
        std::shared_ptr<LoginKroInfo> request = store.getLoginKroInfo();
        if (request == nullptr) {
          ++emptyClones;
        }
        int count = 0;
        std::vector<std::string> ips;
        std::string ms;
        store.getPvxServerIps(count, ips);
        store.getMsUrl(ms);
        (void)store.getKroToken();
        (void)store.getGlobalSignalProxyUri();
        (void)store.getSipTlsUriList();
        (void)store.getSiteInfoList();
        (void)store.getCorpConfigInfo();
        (void)store.getLoginAddress();
        (void)store.getProxyInfo();
        (void)store.getRealHttpProxyUrl();
        (void)store.isKroLogining();
        (void)store.getLoginSno();
        (void)store.getReconnectSno();
        (void)store.hasEverStoredLoginResult();
        ++reads;
      }
    });
  }

  std::vector<unsigned char> tokens(detect_token_record::kRecordSize, 0);
  const uint32_t one = 1;
  std::memcpy(tokens.data(), &one, sizeof one);
  std::memcpy(tokens.data() + detect_token_record::kEntriesOffset, "site-1", 6);
  for (int g = 1; g <= kGenerations; ++g) {
    LoginResultInfo next = Generation(g);
    store.setLoginResultInfo(&next);
    LoginKroInfo request;
    request.loginAddress = "gw-" + std::to_string(g);
    store.setLoginKroInfo(request);
    store.setThirdPartyAuthToken("ticket-" + std::to_string(g));
    store.setKroState(g % 3);
    store.setRealHttpProxyUrl("proxy-" + std::to_string(g));
    tagBW_MULTI_SITE_DETECT_RESULT detected;
    std::memset(&detected, 0, sizeof detected);
    detected.index = 2;
    detected.score = g;
    store.setSitePriorityByDetectResults({detected});
    store.updateDetectToken(tokens.data());
    store.setLoginResultUserData(next);
    store.setCorpInvitationSetting(true, g % 2);
    if (g % 50 == 0) {
      store.resetLoginResult();
      store.setLoginResultInfo(&next);
    }
  }
  writing = false;
  for (std::thread& reader : readers) {
    reader.join();
  }

  EXPECT_EQ(mixedClones.load(), 0);
  EXPECT_EQ(emptyClones.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(store.getKroToken(), "token-" + std::to_string(kGenerations));
  EXPECT_EQ(store.getLoginSno(), 1);
  EXPECT_EQ(store.getReconnectSno(), -1);
}

}  // namespace
}  // namespace loginlogic
