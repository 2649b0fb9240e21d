// A fixture for tests of the conference module's events: a hosted login
// manager with the bridge's callback registered at the conference-module
// stand-in, events sent through the stand-in's injector (on a thread of its
// own, the payload overwritten once the callback returned), the main worker
// drained afterwards, and the whole log captured.
//
// Header only, like manager_fixture.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"

namespace conf_events_testing {

// A payload laid out by offset, as the conference module writes its records.
class PayloadBuilder {
 public:
  explicit PayloadBuilder(std::size_t length) : bytes_(length, 0) {}
  PayloadBuilder& text(std::size_t offset, const std::string& value) {
    std::memcpy(bytes_.data() + offset, value.data(), value.size());
    return *this;
  }
  PayloadBuilder& int32(std::size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
      bytes_[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return *this;
  }
  // Every byte of [offset, offset + width) set to `value`: a text without terminator.
  PayloadBuilder& fill(std::size_t offset, std::size_t width, unsigned char value) {
    std::memset(bytes_.data() + offset, value, width);
    return *this;
  }
  std::vector<unsigned char> bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// The bytes of a text without its terminator.
inline std::vector<unsigned char> TextBytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

inline zel_conf_testing::InjectedEvent Event(unsigned int id, int p1 = 0, int p2 = 0,
                                             std::vector<unsigned char> bytes = {}) {
  zel_conf_testing::InjectedEvent event;
  event.id = id;
  event.p1 = p1;
  event.p2 = p2;
  event.bytes = std::move(bytes);
  return event;
}

class ConfEventsFixture : public manager_testing::HostedManagerFixture {
 protected:
  void SetUp() override {
    HostedManagerFixture::SetUp();
    zel_conf_testing::Reset();
    // The stand-in keeps the registration across resets; registering again
    // makes each test independent of which ran first.
    ASSERT_EQ(0, loginlogic::CallConfManager::getInst().initAndSetCallback());
    zel_conf_testing::ClearJournal();
    qor_track::testing::ClearJournal();
    log_.clear();
  }
  void TearDown() override {
    zel_conf_testing::JoinInjectors();
    manager_testing::QuiesceModule();
    loginlogic::CallConfManager::getInst().setSipStatus(0);
    loginlogic::LoginKRO& kro = loginlogic::LoginKRO::getInst();
    kro.setRealSipAddr(std::string());
    kro.setRealHttpProxyUrl(std::string());
    zel_conf_testing::Reset();
    HostedManagerFixture::TearDown();
  }

  // Sends the event from a stand-in thread, then lets the main worker run
  // what it posted (and what that posted in turn).
  void send(const zel_conf_testing::InjectedEvent& event) {
    ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(event));
    manager_testing::QuiesceModule();
  }

  // The lines of the whole process since the test began, the main worker's
  // own bookkeeping (queue size, time per command) left out.
  std::vector<std::string> lines() const {
    std::vector<std::string> kept;
    for (const std::string& line : log_.lines()) {
      if (line.find("----------------------------- queue size = ") == std::string::npos &&
          line.find("=========================== proc time = ") == std::string::npos) {
        kept.push_back(line);
      }
    }
    return kept;
  }

  // True when the texts occur in the captured lines in this order (each in a
  // later line than the one before).
  ::testing::AssertionResult logsInOrder(const std::vector<std::string>& texts) const {
    const std::vector<std::string> all = lines();
    std::size_t next = 0;
    for (const std::string& text : texts) {
      while (next < all.size() && all[next].find(text) == std::string::npos) {
        ++next;
      }
      if (next == all.size()) {
        std::string shown;
        for (const std::string& line : all) shown += "\n  " + line;
        return ::testing::AssertionFailure() << "\"" << text << "\" not found in order in:" << shown;
      }
      ++next;
    }
    return ::testing::AssertionSuccess();
  }

  // The conference-module calls since the test began, by function name, in order.
  static std::vector<std::string> confCalls() {
    std::vector<std::string> names;
    for (const zel_conf_testing::ConfCall& call : zel_conf_testing::Calls()) {
      names.push_back(call.function);
    }
    return names;
  }

  commonlib_testing::LogCapture log_;
};

}  // namespace conf_events_testing
