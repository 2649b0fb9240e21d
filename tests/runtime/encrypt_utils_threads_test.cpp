// Secret protection from many threads at once: the first use races, the random
// source fails at first and then recovers while the threads keep encrypting.
// Every text protected at any point must belong to one and the same key.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/testing.h"

namespace loginlogic {
namespace {

TEST(EncryptUtilsThreads, KeyIsDrawnOnceAndPublishedWholeWhileThreadsEncrypt) {
  constexpr int kThreads = 8;
  constexpr int kSuccessesPerThread = 20;
  commonlib_testing::FailRealRandom(-1);

  std::atomic<int> failedAttempts{0};
  std::vector<std::vector<std::string>> protectedTexts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failedAttempts, &protectedTexts] {
      const std::string secret = "secret-of-thread-" + std::to_string(t);
      while (static_cast<int>(protectedTexts[t].size()) < kSuccessesPerThread) {
        std::string text = EncryptUtils::getInst()->EncryptToString(secret);
        if (text.empty()) {
          failedAttempts.fetch_add(1);
          std::this_thread::yield();
        } else {
          protectedTexts[t].push_back(text);
        }
      }
    });
  }
  // Let every thread meet the failing source before it recovers.
  while (failedAttempts.load() < kThreads) {
    std::this_thread::yield();
  }
  commonlib_testing::ResetRealRandom();
  for (std::thread& thread : threads) {
    thread.join();
  }

  EncryptUtils* crypto = EncryptUtils::getInst();
  for (int t = 0; t < kThreads; ++t) {
    const std::string secret = "secret-of-thread-" + std::to_string(t);
    // Same key and vector for the whole run: one protected text per secret.
    EXPECT_EQ(crypto->EncryptToString(secret), protectedTexts[t].front());
    for (const std::string& text : protectedTexts[t]) {
      EXPECT_EQ(text, protectedTexts[t].front());
      char plain[64] = {};
      ASSERT_EQ(crypto->Base64DecodeThenDecrypt(text, plain, sizeof(plain)), 0);
      EXPECT_EQ(std::string(plain), secret);
    }
  }
}

}  // namespace
}  // namespace loginlogic
