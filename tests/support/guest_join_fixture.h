// Fixtures of the guest-join tests: the conference-event fixture with readers of
// what the guest join handed the conference module and the login engine, and
// builders of the conference module's guest-join records laid out by offset.
//
// Header only, like conf_events_fixture.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conf_events_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_encrypt_utils.h"
#include "manager_fixture.h"
#include "qor_login/qor_login_temp_user.h"
#include "qor_login/testing.h"
#include "zel_conf/records_guest.h"
#include "zel_conf/testing.h"

namespace guest_join_testing {

using conf_events_testing::PayloadBuilder;

// The clear text behind a protected secret; "<not protected>" for a text that
// is not one.
inline std::string Reveal(const SecureString& secret) {
  char clear[512] = {};
  if (loginlogic::EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(secret.data(), secret.size()),
                                                                   clear, sizeof(clear)) != 0) {
    return "<not protected>";
  }
  return clear;
}

inline SecureString Protect(const std::string& clear) {
  const std::string text = loginlogic::EncryptUtils::getInst()->EncryptToString(clear);
  return SecureString(text.data(), text.size());
}

// A fixed text field of a record, up to its terminator.
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The record a conference-module call carried, as its struct.
template <class Record>
std::optional<Record> ConfRecord(const zel_conf_testing::ConfCall& call) {
  if (call.record.size() != sizeof(Record)) {
    return std::nullopt;
  }
  Record record;
  std::memcpy(&record, call.record.data(), sizeof(Record));
  return record;
}

// One anonymous login state reported to the conference module.
struct Report {
  int state = -1;
  tagZelAnonyLoginResult result{};
};

inline std::vector<Report> Reports() {
  std::vector<Report> reports;
  for (const zel_conf_testing::ConfCall& call : zel_conf_testing::Calls("NotifyAnonymousLoginStatus")) {
    Report report;
    report.state = std::stoi(call.fields.at("state"));
    if (auto record = ConfRecord<tagZelAnonyLoginResult>(call)) {
      report.result = *record;
    }
    reports.push_back(report);
  }
  return reports;
}

// The last temporary-user request of `function` the engine was handed.
template <class Record>
std::optional<Record> EngineRequest(const std::string& function) {
  const auto call = qor_login_testing::LastCall(function);
  if (!call) {
    return std::nullopt;
  }
  return call->template RecordAs<Record>();
}

// The guest join request of events 3 and 23 (2697 bytes and a signature).
inline PayloadBuilder JoinRequest() {
  PayloadBuilder record(2697 + 16);
  record.text(0, "site.example").int32(256, 443).text(260, "9001").text(292, "conf-secret").text(356, "rand-1");
  record.int32(484, 0).int32(488, 1).int32(492, 0).int32(496, 3).int32(500, 1);
  record.text(504, "proxy.example").int32(760, 8080).text(764, "proxy-user").text(893, "proxy-secret");
  record.text(957, "10.1.2.3").text(1981, "Guest Nick");
  record.text(2237, "app-1").text(2365, "user-1").text(2493, "corp-1").int32(2560, 0x01020304).int32(2564, 5);
  record.text(2568, "nonce-1").text(2696, "signature-1");
  return record;
}

// The link record of event 5 (2456 bytes).
inline PayloadBuilder LinkRecord(int32_t isOfflineJoin) {
  PayloadBuilder record(2456);
  record.text(0, "link-site.example").int32(256, 444).int32(260, 5).int32(264, 0);
  record.text(268, "proxy.example").int32(524, 3128).text(528, "proxy-user").text(657, "link-proxy-secret");
  record.text(721, "10.9.8.7").text(1745, "https://link.example").text(2001, "link-random");
  record.int32(2132, 1).int32(2136, 0).int32(2140, 1).text(2144, "Link Nick").text(2400, "prefix-7");
  record.int32(2432, isOfflineJoin).text(2436, "7654321").int32(2452, 77);
  return record;
}

// The conference-information record of event 10 (4293 bytes and more).
inline PayloadBuilder ConfInfoRecord() {
  PayloadBuilder record(4400);
  record.text(0, "access-10").text(128, "conf-10").text(160, "conf10-secret").text(224, "HDVideo").text(352, "3");
  record.text(481, "account-10").text(737, "account10-secret").text(929, "https://access.example");
  record.text(1313, "site10.example").int32(1572, 8443).text(1576, "proxy10.example").int32(1832, 81);
  record.text(1836, "proxy10-user").text(1965, "proxy10-secret").text(2029, "10.0.0.10").text(3053, "Nick Ten");
  record.int32(3312, 0).int32(3316, 1).int32(3320, 1).int32(3324, 7).int32(3328, 1);
  record.int32(3332, 5).int32(3336, 1).int32(3340, 2).int32(3344, 1).int32(3348, 9).int32(3352, 1).int32(3356, 1);
  record.text(3360, "https://cover.example").int32(3616, 0).text(3620, "bind-10").text(3748, "");
  record.text(4036, "corp-10").text(4292, "region-10");
  return record;
}

class GuestJoinFixture : public conf_events_testing::ConfEventsFixture {
 protected:
  static loginlogic::AnonymousJoinConf& guest() { return loginlogic::AnonymousJoinConf::getInst(); }

  // Runs `body` on the main worker, where the guest join runs; its result.
  static int onWorker(const std::function<int()>& body) {
    int result = -1;
    manager_testing::RunOnMainWorker([&] { result = body(); });
    return result;
  }
};

}  // namespace guest_join_testing
