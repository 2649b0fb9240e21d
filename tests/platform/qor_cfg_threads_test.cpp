/*
 * Runs four writers and one reader against the same two items at once and looks for values mixed
 * from two writes. Each writer stores patterns built from its own number, so the reader can spot a
 * mix from the value alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"

namespace {

// Writers store whole blocks whose bytes all equal one value; a reader must never
// see a block mixed from two writes.
TEST(QorCfgThreadsTest, ConcurrentWritesAreEachCompleteInThemselves) {
  qor_cfg::testing::Reset();
  constexpr int kItem = QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST;
  constexpr size_t kSize = 512;
  constexpr int kWriters = 4;
  constexpr int kRounds = 500;

  std::atomic<bool> torn{false};
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([w] {
      std::vector<uint8_t> block(kSize, static_cast<uint8_t>(w + 1));
      for (int i = 0; i < kRounds; ++i) {
        QorSetGlobalCfg(kItem, block.data(), kSize);
        // Writer 2 stores 0x02020202. A mix such as 0x01010202 has unequal bytes and so is no
        // multiple of 0x01010101.
        QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CURRENT_SERVER_MODE, (w + 1) * 0x01010101);
      }
    });
  }
  std::thread reader([&] {
    std::vector<uint8_t> out(kSize);
    while (writing.load()) {
      std::fill(out.begin(), out.end(), 0);
      // Reads fail until the first write has landed; those rounds are skipped.
      if (QorGetGlobalCfg(kItem, out.data(), kSize) == 0) {
        for (uint8_t b : out) {
          if (b != out[0]) torn = true;
        }
      }
      const int32_t mode = QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CURRENT_SERVER_MODE, 0);
      if (mode != 0 && (mode % 0x01010101) != 0) torn = true;
    }
  });
  // Writers are joined before the flag is cleared, so the reader keeps checking for as long as
  // they write.
  for (auto& t : threads) t.join();
  writing = false;
  reader.join();

  EXPECT_FALSE(torn.load());
  std::vector<uint8_t> last(kSize);
  ASSERT_EQ(0, QorGetGlobalCfg(kItem, last.data(), kSize));
  EXPECT_GE(last[0], 1);
  EXPECT_LE(last[0], kWriters);
  qor_cfg::testing::Reset();
}

}  // namespace
