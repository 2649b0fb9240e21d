// The conference events that are easy to get wrong: the three acted on at
// once while the main worker is still busy, the copy every other event is run
// from (the sender overwrites its buffer once the callback returned), the
// posting order, the nonce login's record and secrets, the pushed user
// messages with their type conversion and notice record, the key-log record
// read where it lies, and the minimum payload lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conf_events_fixture.h"
#include "kro_events_fixture.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_notice_records.h"
#include "qor_os_adapter/testing.h"
#include "qor_track/testing.h"
#include "zel_conf/testing.h"
#include "zel_utils/common_util_private_manager.h"
#include "zelsdk_login.h"

namespace {

using namespace loginlogic;
using conf_events_testing::Event;
using conf_events_testing::PayloadBuilder;
using conf_events_testing::TextBytes;

using kro_events_testing::WorkerGate;

// On the manual clock: the logout of event 4 arms its time-out, which only
// the test lets expire.
class ConfEventTrapsTest : public conf_events_testing::ConfEventsFixture {
 protected:
  void SetUp() override {
    ConfEventsFixture::SetUp();
    mirt_testing::UseManualClock(1000000);
  }
  void TearDown() override {
    ConfEventsFixture::TearDown();
    mirt_testing::UseRealClock();
  }
};

// Ids 4, 14 and 34 act on the conference thread while events posted before
// them still wait; id 34's value reaches the login record unchanged, after
// the waiting events.
TEST_F(ConfEventTrapsTest, AtOnceIdsActWhileTheWorkerIsBusy) {
  WorkerGate gate;
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(41, 0, 0, TextBytes("posted-first"))));
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(34, -7)));
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(14)));
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(4)));

  // All three wrote their line before the worker ran anything of them.
  EXPECT_TRUE(log_.contains("input from callconf. is in conf = -7"));
  EXPECT_TRUE(log_.contains("input from callconf. end conf and upload keylog"));
  EXPECT_TRUE(log_.contains("input from conf. anonymous logout"));
  EXPECT_FALSE(log_.contains("switch region by join conf"));
  EXPECT_FALSE(log_.contains("setIsInConf enter"));

  gate.open();
  manager_testing::QuiesceModule();
  EXPECT_TRUE(logsInOrder(
      {"switch region by join conf: posted-first", "setIsInConf enter isinconf = -7", "input from ui. logout"}));
  EXPECT_EQ(-7, manager().getLoginManagerInfo().isInConf);

  // The logout completes when its time-out expires; the conference side hears
  // of it as the guest's logout.
  mirt_testing::AdvanceClock(3000);
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log_.contains("[anonymous] notifyAnonymousLoginResult, loginState = 3"));
}

// The message runs from its own copy: the injector overwrites its buffer once
// the callback returned, long before the gated worker reads the payload.
// Events run in the order they were posted.
TEST_F(ConfEventTrapsTest, PostedEventsRunFromTheirCopyInPostingOrder) {
  {
    WorkerGate gate;
    for (const char* region : {"region-a", "region-b", "region-c"}) {
      ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(Event(41, 0, 0, TextBytes(region))));
    }
    ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(
        Event(16, 0, 0, PayloadBuilder(196).text(0, "corp-9").text(64, "region-d").int32(192, 1).bytes())));
  }
  manager_testing::QuiesceModule();
  EXPECT_TRUE(logsInOrder({"switch region by join conf: region-a", "switch region by join conf: region-b",
                           "switch region by join conf: region-c", "switch template. corpId: "}));
  EXPECT_EQ("region-d", manager().getRegionName());
  EXPECT_EQ("corp-9", manager().getLoginManagerInfo().authInfo.corpId);
}

// The nonce login record of event 18, laid out by offset.
PayloadBuilder nonceLoginRecord(const std::string& nonce, const std::string& proxyPassword) {
  PayloadBuilder record(3348);
  record.text(0, "login.example.test")
      .int32(256, 8443)
      .int32(496, 3)
      .int32(500, 1)
      .text(504, "proxy.example.test")
      .int32(760, 3128)
      .text(764, "proxy-user")
      .text(893, proxyPassword)
      .text(957, "192.168.7.7")
      .text(3216, nonce)
      .int32(3344, 6);
  return record;
}

// The nonce goes where the nonce-login check reads it; the proxy password is
// held protected once the login took it; neither is logged in clear.
TEST_F(ConfEventTrapsTest, NonceLoginFillsTheZamvelSkipNonceAndKeepsSecretsOutOfTheLog) {
  const std::string nonce = "nonce-7f3a9c2e41";
  const std::string password = "Pr0xy-Secret!";
  send(Event(18, 0, 0, nonceLoginRecord(nonce, password).bytes()));

  const LoginManagerInfo info = manager().getLoginManagerInfo();
  EXPECT_TRUE(info.loginIntent);
  EXPECT_EQ(LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE, info.authInfo.authType);
  EXPECT_EQ(nonce, info.authInfo.zamvelAccountSkipNonceInfo.m_skipNonce);
  EXPECT_EQ(6, info.authInfo.zamvelAccountSkipNonceInfo.m_clientType);
  EXPECT_EQ("", info.authInfo.skipNonceInfo.m_skipNonce);
  EXPECT_EQ(3, info.authInfo.clientType);
  EXPECT_TRUE(info.authInfo.isNuvlet);
  EXPECT_EQ("login.example.test", info.authInfo.loginAddress);
  EXPECT_EQ(8443, info.authInfo.loginPort);
  EXPECT_EQ("192.168.7.7", info.authInfo.localIp);
  EXPECT_EQ("proxy.example.test", info.proxyInfo.m_strProxyServer);
  EXPECT_EQ(3128, info.proxyInfo.m_iProxyPort);
  EXPECT_EQ("proxy-user", info.proxyInfo.m_strProxyAccount);
  const std::string stored(info.proxyInfo.m_strProxyAccountPswd.begin(), info.proxyInfo.m_strProxyAccountPswd.end());
  EXPECT_NE(password, stored);
  char clear[64] = {};
  ASSERT_EQ(0, EncryptUtils::getInst()->Base64DecodeThenDecrypt(stored, clear, sizeof(clear)));
  EXPECT_EQ(password, std::string(clear));

  EXPECT_TRUE(logsInOrder({"IN", "clientType:6 nonce:" + commonutil::CommonUtilPrivateManager::FilterWord(
                                                              nonce, commonutil::FILTER_WORD_TYPE_GENERAL)}));
  EXPECT_FALSE(log_.contains(nonce));
  EXPECT_FALSE(log_.contains(password));
}

TEST_F(ConfEventTrapsTest, NonceLoginShortOfTheClientTypeStartsNoLogin) {
  std::vector<unsigned char> bytes = nonceLoginRecord("nonce-1", "pw").bytes();
  bytes.resize(3347);
  send(Event(18, 0, 0, bytes));
  EXPECT_TRUE(logsInOrder({"IN", "event 18 payload of 3347 bytes is shorter than its 3348-byte record"}));
  EXPECT_FALSE(log_.contains("clientType:"));
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
}

// A nonce that fills its whole field ends at the field: the client type that
// follows is not read into it.
TEST_F(ConfEventTrapsTest, NonceLoginUnterminatedNonceEndsAtItsField) {
  PayloadBuilder record = nonceLoginRecord("", "pw");
  record.fill(3216, 128, 'n');
  send(Event(18, 0, 0, record.bytes()));
  EXPECT_EQ(std::string(128, 'n'), manager().getLoginManagerInfo().authInfo.zamvelAccountSkipNonceInfo.m_skipNonce);
}

// The notice of a pushed type-4 message, laid out as the notice record.
std::vector<unsigned char> noticePayload() {
  return PayloadBuilder(336)
      .text(0, "Notice title")
      .int32(64, 11)
      .int32(68, 22)
      .text(72, "https://notice.example.test/n/1")
      .bytes();
}

std::vector<std::string> trackIndexes(const std::string& function) {
  std::vector<std::string> indexes;
  for (const qor_track::testing::Call& call : qor_track::testing::CallsOf(function)) {
    indexes.push_back(call.args["indexName"].asString());
  }
  return indexes;
}

// Type 4 builds the notice from the message's copy (the injector has
// overwritten its own bytes by the time the host hears), with sub-event 0.
TEST_F(ConfEventTrapsTest, PushedNoticeIsBuiltFromTheCopy) {
  send(Event(11, 0, 4, noticePayload()));
  const auto notice = journal_.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify");
  ASSERT_TRUE(notice.has_value());
  EXPECT_STREQ("Notice title", notice->text);
  EXPECT_STREQ("https://notice.example.test/n/1", notice->url);
  EXPECT_EQ(11u, notice->words[0]);
  EXPECT_EQ(22u, notice->words[1]);
  EXPECT_EQ(0u, notice->subEventType);
  EXPECT_TRUE(log_.contains("CONFLOGIC_E_EVENT_PUSH_USER_MSG result:0 msgType:4"));
  EXPECT_EQ(std::vector<std::string>{"ut_event_index_user_msg_push"}, trackIndexes("Track_FinishEvent"));
}

// Each case: the event's p1 and p2, its payload, and what must follow.
struct PushCase {
  const char* name;
  int p1;
  int p2;
  std::vector<unsigned char> payload;
  const char* line;        // written by the bridge or the manager
  bool noticeDelivered;    // the host got a notice
  const char* managerLine; // the manager's handling, or null when nothing was posted
};

TEST_F(ConfEventTrapsTest, PushedMessagesByConvertedType) {
  const std::vector<unsigned char> notice = noticePayload();
  std::vector<unsigned char> shortNotice = notice;
  shortNotice.resize(327);
  const std::vector<PushCase> cases = {
      {"type 4 with a sub-event posts nothing", 1, 4, notice, "unknown SubEvent: 1", false, nullptr},
      {"type 4 without payload", 0, 4, {}, "tmp is null", false, nullptr},
      {"type 4 short of the address", 0, 4, shortNotice, "event 11 payload of 327 bytes is shorter", false, nullptr},
      {"type outside 1 to 10 converts to 0", 3, 42, notice, "msgType:0", false,
       "output to ui notifyPushUserMessage, result = 3, msgType = 0"},
      {"other types carry no record", 2, 6, notice, "msgType:6", false,
       "output to ui notifyPushUserMessage, result = 2, msgType = 6"},
      {"type 10 is the last one kept", 2, 10, notice, "msgType:10", false,
       "output to ui notifyPushUserMessage, result = 2, msgType = 10"},
      {"type 11 converts to 0", 2, 11, notice, "msgType:0", false,
       "output to ui notifyPushUserMessage, result = 2, msgType = 0"},
  };
  for (const PushCase& pushCase : cases) {
    SCOPED_TRACE(pushCase.name);
    log_.clear();
    journal_.clear();
    qor_track::testing::ClearJournal();
    send(Event(11, pushCase.p1, pushCase.p2, pushCase.payload));
    EXPECT_TRUE(log_.contains(pushCase.line));
    EXPECT_EQ(pushCase.noticeDelivered, journal_.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify").has_value());
    if (pushCase.managerLine != nullptr) {
      EXPECT_TRUE(log_.contains(pushCase.managerLine));
    } else {
      EXPECT_FALSE(log_.contains("output to ui notifyPushUserMessage"));
    }
    // The telemetry is started and finished whatever the type.
    EXPECT_EQ(std::vector<std::string>{"ut_event_index_user_msg_push"}, trackIndexes("Track_StartEvent"));
    EXPECT_EQ(std::vector<std::string>{"ut_event_index_user_msg_push"}, trackIndexes("Track_FinishEvent"));
  }
}

// The key-log record is read where the conference module handed it: only a
// whole record reaches the upload, as a copy.
TEST_F(ConfEventTrapsTest, KeyLogRecordRefusedUnlessWhole) {
  const std::vector<unsigned char> record =
      PayloadBuilder(sizeof(tagZelUploadKeyLogInfo)).text(4, "/not/the/key/log/folder").text(516, "c1_9.zip").bytes();
  struct Case {
    const char* name;
    zel_conf_testing::InjectedEvent event;
    bool reachesUpload;
  };
  std::vector<unsigned char> shortRecord = record;
  shortRecord.resize(sizeof(tagZelUploadKeyLogInfo) - 1);
  zel_conf_testing::InjectedEvent nullWithLength = Event(14);
  nullWithLength.nullPayload = true;
  nullWithLength.length = static_cast<int>(sizeof(tagZelUploadKeyLogInfo));
  const std::vector<Case> cases = {
      {"whole record", Event(14, 0, 0, record), true},
      {"one byte short", Event(14, 0, 0, shortRecord), false},
      {"null with a length", nullWithLength, false},
  };
  for (const Case& keyLogCase : cases) {
    SCOPED_TRACE(keyLogCase.name);
    log_.clear();
    send(keyLogCase.event);
    EXPECT_TRUE(log_.contains("input from callconf. end conf and upload keylog"));
    EXPECT_EQ(!keyLogCase.reachesUpload, log_.contains("key-log record refused"));
    EXPECT_EQ(keyLogCase.reachesUpload, log_.contains("uploadKeyLog."));
    if (keyLogCase.reachesUpload) {
      // The zip name was read right: the upload refuses only the folder.
      EXPECT_TRUE(log_.contains("uploadKeyLog refused: the folder is not the key-log folder"));
    }
  }
}

// Every id whose handler reads fixed fields: a payload one byte shorter than
// its last field counts as none (with a warning), one of the full length is read.
TEST_F(ConfEventTrapsTest, PayloadsShorterThanTheirRecordCountAsNone) {
  struct Case {
    unsigned int id;
    int p1;
    int p2;
    std::size_t minLength;
    const char* readLine;  // written only when the payload was read
  };
  const std::vector<Case> cases = {
      {6, 0, 0, 775, "CONFLOGIC_E_EVENT_NOTIFY_HTTPPROXYURL"},
      {7, 0, 0, 4, "using signal proxy, websocket fail, close"},
      {11, 0, 4, 328, "OnConfNoticeNotify"},
      {16, 0, 0, 196, "switch template. corpId"},
      {25, 0, 0, 40, "corpResourceRealTimeChange"},
      {29, 0, 0, 129, "no need upload"},
      {40, 0, 3, 289, "offline"},
      {51, 0, 3, 289, "offline"},
      {53, 0, 0, 12, "deploy mode: "},
  };
  for (const Case& boundsCase : cases) {
    for (const std::size_t length : {boundsCase.minLength - 1, boundsCase.minLength}) {
      SCOPED_TRACE("id " + std::to_string(boundsCase.id) + ", " + std::to_string(length) + " bytes");
      log_.clear();
      journal_.clear();
      const std::string warning = "event " + std::to_string(boundsCase.id) + " payload of " + std::to_string(length) +
                                  " bytes is shorter than its " + std::to_string(boundsCase.minLength) + "-byte record";
      // Texts fill their fields up to the last byte, so a read shows in the
      // line or the host's record.
      PayloadBuilder payload(length);
      if (boundsCase.id != 25) {  // flags left 0: no corporate value changes
        payload.fill(0, length, 'x');
      }
      send(Event(boundsCase.id, boundsCase.p1, boundsCase.p2, payload.bytes()));
      const bool wholeRecord = length == boundsCase.minLength;
      EXPECT_EQ(!wholeRecord, log_.contains(warning));
      if (std::string(boundsCase.readLine) == "OnConfNoticeNotify") {
        EXPECT_EQ(wholeRecord, journal_.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify").has_value());
      } else if (std::string(boundsCase.readLine) == "offline") {
        const char* operation =
            boundsCase.id == 40 ? "OnQueryRegionControlInfoResult" : "OnQueryRegionControlInfoExResult";
        const auto info = journal_.record<RegionControlInfo>(operation);
        ASSERT_TRUE(info.has_value());  // relayed either way
        EXPECT_EQ(wholeRecord, !info->offlineInfo.text3.empty());
      } else if (std::string(boundsCase.readLine) == "corpResourceRealTimeChange") {
        EXPECT_EQ(!wholeRecord, log_.contains("real time corp param is nullptr"));
      } else {
        EXPECT_EQ(wholeRecord, log_.contains(boundsCase.readLine));
      }
    }
  }
}

// The reader itself: fields only inside the copy, texts at their NUL, their
// width or the copy's end.
TEST(ConfPayloadReaderTest, ReadsOnlyInsideTheCopy) {
  const unsigned char bytes[] = {'a', 'b', 0, 'c', 0x78, 0x56, 0x34, 0x12, 'd', 'e'};
  const ConfPayloadReader reader(bytes, sizeof(bytes));
  struct TextCase {
    std::size_t offset;
    std::size_t width;
    std::string expected;
  };
  for (const TextCase& textCase : std::vector<TextCase>{{0, 16, "ab"},
                                                        {0, 1, "a"},
                                                        {3, 1, "c"},
                                                        {8, ConfPayloadReader::kToEnd, "de"},
                                                        {9, 4, "e"},
                                                        {10, 4, ""},
                                                        {400, 4, ""}}) {
    SCOPED_TRACE(textCase.offset);
    EXPECT_EQ(textCase.expected, reader.textAt(textCase.offset, textCase.width));
  }
  EXPECT_EQ(0x12345678, reader.int32At(4));
  EXPECT_EQ(-1, reader.int32At(7, -1));  // three bytes left: outside
  EXPECT_EQ(0u, reader.uint32At(SIZE_MAX - 1));
  EXPECT_TRUE(reader.covers(6, 4));
  EXPECT_FALSE(reader.covers(7, 4));
  EXPECT_FALSE(reader.covers(SIZE_MAX, 2));
  EXPECT_EQ(nullptr, reader.bytesAt(2, 9));

  char field[3] = {'?', '?', '?'};
  EXPECT_EQ(0, reader.copyTextTo(0, 16, field, sizeof(field)));
  EXPECT_STREQ("ab", field);
  EXPECT_NE(0, reader.copyTextTo(8, 16, field, 2));  // "de" and its terminator need 3
  EXPECT_STREQ("", field);

  for (const ConfPayloadReader& none : {ConfPayloadReader(nullptr, 10), ConfPayloadReader(bytes, 0),
                                        ConfPayloadReader(bytes, -5)}) {
    EXPECT_FALSE(none.present());
    EXPECT_EQ("", none.textAt(0));
    EXPECT_EQ(7, none.int32At(0, 7));
  }
}

}  // namespace
