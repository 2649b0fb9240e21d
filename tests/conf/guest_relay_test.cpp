// The guest-join relay: the conference events that start or feed a guest join,
// read from the event's own copy, and the login engine's answers turned into
// the conference module's records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guest_join_fixture.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_manager.h"
#include "loginlogic_callconf_guest_relay.h"
#include "loginlogic_message.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_confctrl/testing.h"
#include "qor_login/account_records.h"

namespace {

using conf_events_testing::Event;
using conf_events_testing::PayloadBuilder;
using guest_join_testing::ConfInfoRecord;
using guest_join_testing::ConfRecord;
using guest_join_testing::EngineRequest;
using guest_join_testing::JoinRequest;
using guest_join_testing::LinkRecord;
using guest_join_testing::Reveal;
using guest_join_testing::Text;
using loginlogic::CallConfManager;

// An event without payload: the stand-in hands the callback a null address.
zel_conf_testing::InjectedEvent WithoutPayload(unsigned int id) { return Event(id, 0, 0, {}); }

// The tests work in two directions. Either send() injects a conference event and the test looks up
// the engine or conference call that came of it, or an engine answer is handed to CallConfManager
// and the test reads the record passed on to the conference module. Loops that count calls or
// expect none clear the journals at the start of each round, so a call from an earlier round can't
// satisfy or spoil a later one.
class GuestRelayTest : public guest_join_testing::GuestJoinFixture {
 protected:
  // The whole info is read, changed in one field and written back, so the other login settings
  // keep their values.
  void setLoginIntent(bool intent) {
    loginlogic::LoginManagerInfo info = manager().getLoginManagerInfo();
    info.loginIntent = intent;
    manager().setLoginManagerInfo(info);
  }
};

// Events 3 and 23 carry the same record and differ only in the engine function they lead to. The
// password takes two forms on the way: the engine request holds it in clear, while the copy kept
// in the guest join object is protected.
TEST_F(GuestRelayTest, JoinRequestsAskForATemporaryAccountWithProtectedPasswords) {
  const struct {
    unsigned int id;
    const char* request;
  } cases[] = {{3, "qor_login_get_tempuserinfo_from_confinfo"}, {23, "qor_login_quick_get_tempuserinfo_from_confinfo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    qor_login_testing::Reset();
    send(Event(c.id, 0, 0, JoinRequest().bytes()));
    const auto request = EngineRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>(c.request);
    ASSERT_TRUE(request);
    EXPECT_EQ(Text(request->confPwd), "conf-secret");
    EXPECT_EQ(Text(request->siteUrl), "site.example");
    const loginlogic::AnonymousConfInfo stored = guest().getConfInfo();
    EXPECT_EQ(stored.nickName, "Guest Nick");
    // The stored form is checked twice, once for not containing the clear text and once for giving
    // it back, because an empty password would pass the first check alone.
    EXPECT_EQ(std::string(stored.confPwd.c_str()).find("conf-secret"), std::string::npos);
    EXPECT_EQ(Reveal(stored.confPwd), "conf-secret");
    EXPECT_EQ(Reveal(guest().getProxyInfo().m_strProxyAccountPswd), "proxy-secret");
  }
}

// Each minimum is the end of what the last field needs: one byte for a text, all four for an
// integer. Event 47 has its last text at 520, so 521 bytes are enough; event 48 has its last
// integer at 584, so it needs 588. A new field at the end of a record moves its minimum.
TEST_F(GuestRelayTest, ShortOrMissingPayloadsStartNothing) {
  const struct {
    unsigned int id;
    std::size_t minLength;
  } cases[] = {{3, 2697}, {23, 2697}, {5, 2456}, {10, 4293}, {44, 17}, {45, 385},
               {46, 129}, {47, 521},  {48, 588}, {49, 260},  {50, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    qor_login_testing::Reset();
    zel_conf_testing::ClearJournal();
    // The messages of event 50 are the same text each time, and the later check looks for the
    // absence of a phrase, so lines left from an earlier case would distort both.
    log_.clear();
    // Two failures are sent for each event: a payload one byte too short, then no payload at all.
    // Neither may reach the engine or start an offline join.
    send(Event(c.id, 0, 0, std::vector<unsigned char>(c.minLength - 1, 'x')));
    send(WithoutPayload(c.id));
    EXPECT_EQ(qor_login_testing::Calls().size(), 0u);
    EXPECT_TRUE(zel_conf_testing::Calls("JoinOfflineLinkConf").empty());
    const auto warning = [&c](std::size_t length) {
      return "event " + std::to_string(c.id) + " payload of " + std::to_string(length) + " bytes is shorter than its " +
             std::to_string(c.minLength) + "-byte record";
    };
    // For event 44 this expects "event 44 payload of 16 bytes is shorter than its 17-byte record".
    EXPECT_TRUE(logsInOrder({warning(c.minLength - 1)}));
    // The handler of event 50 reports a missing record itself. It does so twice here, once for
    // each send, which shows that a payload that is too short reaches it as no payload.
    if (c.id == 50) {
      EXPECT_TRUE(logsInOrder({"param error, pInfo == NULL", "param error, pInfo == NULL"}));
    }
    // The whole record is taken: the bound is the record's last byte, not one
    // past it. (Filled with 'x', id 10's account type is unknown: no login starts.)
    log_.clear();
    send(Event(c.id, 0, 0, std::vector<unsigned char>(c.minLength, 'x')));
    EXPECT_FALSE(log_.contains("is shorter than its"));
  }
}

TEST_F(GuestRelayTest, OnlineLinkJoinAsksToRegisterExactlyWithoutLoginIntent) {
  for (const bool intent : {false, true}) {
    SCOPED_TRACE(intent);
    qor_login_testing::Reset();
    setLoginIntent(intent);
    // The flag is put back to 0 in each round, so the 1 read afterwards must come from this
    // round's event.
    manager().setIsJoinConfByLink(0);
    send(Event(5, 0, 0, LinkRecord(0).bytes()));
    EXPECT_EQ(manager().getIsJoinConfByLink(), 1);
    EXPECT_EQ(guest().getIsJoinConfByLink(), 1);
    const auto request = EngineRequest<tagLOGIN_S_TEMP_USER_RANDOM_REQUEST>("qor_login_get_tempuserinfo_from_random");
    ASSERT_TRUE(request);
    // The field is the inverse of the login intent: with the intent set the engine is asked not to
    // register, without it the request carries 1.
    EXPECT_EQ(request->isRegiste, intent ? 0u : 1u);
    EXPECT_EQ(Text(request->linkRandom), "link-random");
    EXPECT_TRUE(zel_conf_testing::Calls("JoinOfflineLinkConf").empty());
  }
  // The log isn't cleared between the rounds, so this line is met by either of them. The 0 is the
  // argument given to LinkRecord, which selects the online path.
  EXPECT_TRUE(logsInOrder({"linkConfInfo->isOfflineJoin : 0, conid:7654321"}));
}

// The login intent decides only about the proxy. The offline join itself is made once in both
// rounds, and the engine is never asked for a temporary account.
TEST_F(GuestRelayTest, OfflineLinkJoinSetsTheConferenceControlProxyOnlyWithLoginIntent) {
  for (const bool intent : {false, true}) {
    SCOPED_TRACE(intent);
    // Two journals are involved, the conference control's for the proxy and the conference
    // module's for the join. Both are emptied, because the counts below are for one round.
    qor_confctrl_testing::Reset();
    zel_conf_testing::ClearJournal();
    setLoginIntent(intent);
    send(Event(5, 0, 0, LinkRecord(1).bytes()));
    const auto proxies = qor_confctrl_testing::Calls("qor_confctrl_http_set_proxy");
    ASSERT_EQ(proxies.size(), intent ? 1u : 0u);
    if (intent) {
      // The block is compared field by field with the link record's proxy, so a server, port or
      // account taken from another source would show.
      const auto block = proxies[0].RecordAs<tagCONFCTRL_S_HTTP_PROXY_PARAM>();
      ASSERT_TRUE(block);
      EXPECT_EQ(block->reserved, 0u);
      EXPECT_EQ(Text(block->server), "proxy.example");
      EXPECT_EQ(block->port, 3128);
      EXPECT_EQ(Text(block->account), "proxy-user");
      EXPECT_EQ(Text(block->password), "link-proxy-secret") << "restored from the protected form";
    }
    const auto joins = zel_conf_testing::Calls("JoinOfflineLinkConf");
    ASSERT_EQ(joins.size(), 1u);
    const auto info = ConfRecord<tagZelLinkJoinConfInfo>(joins[0]);
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(info->linkSiteUrl), "https://link.example");
    EXPECT_EQ(Text(info->linkRandom), "link-random");
    EXPECT_EQ(info->isOpenCam, 1u);
    EXPECT_EQ(info->isOpenMic, 0u);
    EXPECT_EQ(info->isOpenSpk, 1u);
    EXPECT_EQ(Text(info->nickName), "Link Nick");
    EXPECT_EQ(Text(info->confIdPrefix), "prefix-7");
    EXPECT_EQ(info->isOfflineJoin, 1u);
    EXPECT_EQ(Text(info->confId), "7654321");
    // This value comes from the record and is handed on as it is, next to the fields that the join
    // itself uses.
    EXPECT_EQ(info->passThrough, 77u);
    EXPECT_EQ(qor_login_testing::CallCount("qor_login_get_tempuserinfo_from_random"), 0u);
  }
}

// One event fills two stores: the join request with its proxy, read through getConfInfo and
// getProxyInfo, and the temporary account, read through getters such as getConfId and
// getConfServerType. The conference id "conf-10" therefore has to show up in both.
TEST_F(GuestRelayTest, ConferenceInformationInHandStoresTheRequestAndJoins) {
  loginlogic::LoginKRO::getInst().setKroState(1);  // logging in: the account is only stored
  send(Event(10, 0, 0, ConfInfoRecord().bytes()));
  const loginlogic::AnonymousConfInfo info = guest().getConfInfo();
  EXPECT_EQ(info.siteUrl, "site10.example");
  EXPECT_EQ(info.sitePort, 8443);
  EXPECT_EQ(info.confId, "conf-10");
  // Both passwords of this event are stored protected, so they are compared only after Reveal.
  EXPECT_EQ(Reveal(info.confPwd), "conf10-secret");
  EXPECT_EQ(info.localIp, "10.0.0.10");
  EXPECT_EQ(info.nickName, "Nick Ten");
  EXPECT_EQ(info.isOpenCam, 0);
  EXPECT_EQ(info.clientType, 7);
  EXPECT_TRUE(info.isNuvlet);
  EXPECT_EQ(info.confRandom, "") << "not a field of the conference information";
  const loginlogic::ProxyInfo proxy = guest().getProxyInfo();
  EXPECT_EQ(proxy.m_strProxyServer, "proxy10.example");
  EXPECT_EQ(proxy.m_iProxyPort, 81);
  EXPECT_EQ(Reveal(proxy.m_strProxyAccountPswd), "proxy10-secret");
  EXPECT_EQ(guest().getConfId(), "conf-10");
  EXPECT_EQ(guest().getConfServerType(), 5);
  EXPECT_TRUE(guest().getIsWebinar());
  EXPECT_EQ(guest().getCoverPageUri(), "https://cover.example");
  EXPECT_TRUE(logsInOrder({"input from conf, get temp account", "[Anonymous] AnonymousConfInfo"}));
}

// All seven events are sent first, and each engine call is then looked up by its function name.
// What is checked is the order of the fields inside each request, not the order in which the
// requests were posted.
TEST_F(GuestRelayTest, RequestsOfTheGuestJoinArePostedInTheirRecordsOrder) {
  send(Event(44, 0, 0, PayloadBuilder(40).text(0, "auth-a").text(16, "auth-b").bytes()));
  send(Event(45, 0, 0, PayloadBuilder(400).text(0, "s1").text(128, "s2").text(256, "s3").text(384, "s4").bytes()));
  send(Event(46, 0, 0, PayloadBuilder(140).text(0, "g1").text(128, "g2").bytes()));
  send(Event(47, 0, 0,
             PayloadBuilder(600).text(0, "check-text").int32(512, 31).int32(516, 47).text(520, "slider-token").bytes()));
  // The integers hold their own offsets (320 at 320, 584 at 584), so two swapped values can be
  // told apart in the engine's request.
  send(Event(48, 0, 0,
             PayloadBuilder(588)
                 .text(0, "c1")
                 .text(128, "c2")
                 .text(256, "c3")
                 .int32(320, 320)
                 .int32(324, 324)
                 .text(328, "c4")
                 .int32(584, 584)
                 .bytes()));
  send(Event(49, 0, 0, PayloadBuilder(260).text(0, "server.example").int32(256, 9090).bytes()));
  // Texts are placed only at 0 and 21. Whatever lies between them is zero, which gives the empty
  // second text expected below.
  send(Event(50, 0, 0, PayloadBuilder(30).text(0, "abcd").text(21, "third").bytes()));

  const auto auth = qor_login_testing::LastCall("qor_login_anonymous_auth_conf");
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->Field("text1"), "auth-a");
  EXPECT_EQ(auth->Field("text2"), "auth-b");
  const auto sms = EngineRequest<tagLOGIN_S_ANONYMOUS_SEND_SMS>("qor_login_anonymous_send_sms");
  ASSERT_TRUE(sms);
  const auto slider = EngineRequest<tagLOGIN_S_ANONYMOUS_GET_SLIDER>("qor_login_anonymous_get_slider");
  ASSERT_TRUE(slider);
  const auto check = EngineRequest<tagLOGIN_S_ANONYMOUS_CHECK_SLIDER>("qor_login_anonymous_check_slider");
  ASSERT_TRUE(check);
  const auto confInfo = EngineRequest<tagLOGIN_S_ANONYMOUS_GET_CONF_INFO>("qor_login_anonymous_get_conf_info");
  ASSERT_TRUE(confInfo);
  const auto server = qor_login_testing::LastCall("qor_login_anonymous_set_server_param");
  ASSERT_TRUE(server);
  const auto cascading = qor_login_testing::LastCall("qor_login_join_cascading_conf");
  ASSERT_TRUE(cascading);
  EXPECT_EQ(cascading->Field("text1"), "abcd");
  EXPECT_EQ(cascading->Field("text2"), "") << "an empty second text is still posted";
  EXPECT_EQ(cascading->Field("text3"), "third");
  EXPECT_EQ(Text(sms->text1), "s1");
  EXPECT_EQ(Text(sms->text2), "s2");
  EXPECT_EQ(Text(sms->text3), "s3");
  EXPECT_EQ(Text(sms->text4), "s4");
  EXPECT_EQ(Text(slider->text1), "g1");
  EXPECT_EQ(Text(slider->text2), "g2");
  // Id 47: the text at 520 first, the two values, then the text at 0.
  EXPECT_EQ(Text(check->text1), "slider-token");
  EXPECT_EQ(check->value1, 31u);
  EXPECT_EQ(check->value2, 47u);
  EXPECT_EQ(Text(check->text2), "check-text");
  // Id 48: the texts at 0, 128, 256, 328, then the values at 584, 320, 324.
  EXPECT_EQ(Text(confInfo->text1), "c1");
  EXPECT_EQ(Text(confInfo->text2), "c2");
  EXPECT_EQ(Text(confInfo->text3), "c3");
  EXPECT_EQ(Text(confInfo->text4), "c4");
  // The engine's first value is the record's last integer, so copying the integers in record order
  // would put 320 here.
  EXPECT_EQ(confInfo->value1, 584u);
  EXPECT_EQ(confInfo->value2, 320u);
  EXPECT_EQ(confInfo->value3, 324u);
  const auto serverParam = server->RecordAs<tagLOGIN_S_ANONYMOUS_SERVER_PARAM>();
  ASSERT_TRUE(serverParam);
  EXPECT_EQ(Text(serverParam->address), "server.example");
  EXPECT_EQ(serverParam->port, 9090u);
}

TEST_F(GuestRelayTest, CascadingWithoutBridgeOrPayloadPostsNothing) {
  // This message has neither address nor length. The handler is called directly with a null
  // instance, and the message expected from that call is the one about the instance, although the
  // payload is missing too. The event sent afterwards has an instance and gets as far as the
  // payload check.
  loginlogic::BuffMessageObject message(0, 0, nullptr, 0, 50);
  manager_testing::RunOnMainWorker([&] {
    loginlogic::guest_relay::callConfNotifyJoinCascadingConfParam(nullptr, &message);
  });
  send(WithoutPayload(50));
  EXPECT_EQ(qor_login_testing::CallCount("qor_login_join_cascading_conf"), 0u);
  EXPECT_TRUE(logsInOrder({"param error, pInstan == NULL", "param error, pInfo == NULL"}));
}

// ---- the engine's answers, in the conference module's records ----

TEST_F(GuestRelayTest, AuthAnswerIsCopiedByOffsetAndAMissingRecordGivesZeros) {
  std::vector<unsigned char> record(1150, 0);
  std::memcpy(record.data(), "first", 5);
  std::memcpy(record.data() + 256, "second", 6);
  // The third text starts at 384 and is filled with 765 bytes up to 1148. The last of the 1150
  // bytes stays zero and ends the text, so the longest text that still has a terminator is
  // covered.
  std::memset(record.data() + 384, 'z', 765);
  CallConfManager::getInst().OnLoginAnonymousAuthConfResult(31, record.data());
  // The missing record doesn't suppress the call: the conference module still gets code 32, with a
  // record of zeros. The cascading answer behaves differently and makes no call in that case.
  CallConfManager::getInst().OnLoginAnonymousAuthConfResult(32, nullptr);
  const auto calls = zel_conf_testing::Calls("OnAnonymousAuthConfResult");
  ASSERT_EQ(calls.size(), 2u);
  const auto filled = ConfRecord<tagZelAnonymousAuthResult>(calls[0]);
  EXPECT_EQ(calls[0].fields.at("code"), "31");
  EXPECT_EQ(Text(filled->text1), "first");
  EXPECT_EQ(Text(filled->text2), "second");
  EXPECT_EQ(Text(filled->text3), std::string(765, 'z'));
  EXPECT_EQ(calls[1].fields.at("code"), "32");
  const auto zeroed = ConfRecord<tagZelAnonymousAuthResult>(calls[1]);
  ASSERT_TRUE(zeroed);
  const auto* zeroBytes = reinterpret_cast<const unsigned char*>(&*zeroed);
  // Every byte is compared, padding included, so the record has to be cleared as a whole and not
  // field by field. ASSERT stops at the first byte that differs and prints its index.
  for (std::size_t i = 0; i < sizeof(tagZelAnonymousAuthResult); ++i) ASSERT_EQ(zeroBytes[i], 0) << i;
  EXPECT_TRUE(logsInOrder({"param error"}));
}

TEST_F(GuestRelayTest, CascadingAnswerWithoutRecordMakesNoCall) {
  std::vector<unsigned char> record(276, 0);
  const int32_t value = 42;
  std::memcpy(record.data(), &value, 4);
  std::memcpy(record.data() + 4, "t1", 2);
  std::memcpy(record.data() + 68, "t2", 2);
  std::memcpy(record.data() + 132, "t3", 2);
  std::memcpy(record.data() + 148, "t4", 2);
  // The answer without a record goes first. A single call with code 6 then proves that code 5 was
  // dropped and that the drop didn't block the next answer.
  CallConfManager::getInst().OnLoginJoinCascadingConfResult(5, nullptr);
  CallConfManager::getInst().OnLoginJoinCascadingConfResult(6, record.data());
  const auto calls = zel_conf_testing::Calls("OnJoinCascadingConfResult");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].fields.at("code"), "6");
  const auto result = ConfRecord<tagZelJoinCascadingConfResult>(calls[0]);
  EXPECT_EQ(result->value, 42);
  EXPECT_EQ(Text(result->text1), "t1");
  EXPECT_EQ(Text(result->text2), "t2");
  EXPECT_EQ(Text(result->text3), "t3");
  EXPECT_EQ(Text(result->text4), "t4");
}

// The images are binary and come with their own lengths. The copy adds one zero byte behind each,
// but the length handed on doesn't count it: the first image has 6 bytes and is reported as 6.
TEST_F(GuestRelayTest, SliderImagesAreCopiedOneByteLongerAndTerminated) {
  // The engine's record in this build's pointer layout.
  struct EngineSlider {
    const unsigned char* image1;
    uint32_t length1;
    const unsigned char* image2;
    uint32_t length2;
    uint32_t value;
    char text1[512];
    char text2[64];
  } engine{};
  // A copy made as a C string would stop at the zero after "PNG" and keep 3 of the 6 bytes.
  const unsigned char first[] = {'P', 'N', 'G', 0, 1, 2};  // holds a zero inside
  const unsigned char second[] = {'J', 'P'};
  engine.image1 = first;
  engine.length1 = sizeof(first);
  engine.image2 = second;
  engine.length2 = sizeof(second);
  engine.value = 99;
  std::strcpy(engine.text1, "slider-id");
  std::strcpy(engine.text2, "slider-extra");
  CallConfManager::getInst().OnLoginAnonymousGetSliderResult(12, &engine);
  const auto call = zel_conf_testing::LastCall("OnAnonymousGetSliderResult");
  ASSERT_TRUE(call);
  // The expected string is built with an explicit length, since building it from the pointer alone
  // would also end at the zero inside.
  EXPECT_EQ(call->fields.at("image1"), std::string(reinterpret_cast<const char*>(first), sizeof(first)));
  EXPECT_EQ(call->fields.at("image1Terminated"), "1");
  EXPECT_EQ(call->fields.at("image2"), "JP");
  EXPECT_EQ(call->fields.at("image2Terminated"), "1");
  const auto result = ConfRecord<tagZelAnonymousGetSliderResult>(*call);
  EXPECT_EQ(result->image1Length, sizeof(first));
  EXPECT_EQ(result->image2Length, sizeof(second));
  EXPECT_NE(result->image1, first) << "a copy, not the engine's buffer";
  EXPECT_EQ(result->value, 99u);
  EXPECT_EQ(Text(result->text1), "slider-id");
  EXPECT_EQ(Text(result->text2), "slider-extra");
}

// Source and destination place the same fields at different offsets, so both answers are moved
// field by field. A block copy would be wrong from the third text on.
TEST_F(GuestRelayTest, CheckSliderAndConferenceInformationAnswersAreCopiedByOffset) {
  std::vector<unsigned char> check(576, 0);
  std::memcpy(check.data(), "token", 5);
  std::memcpy(check.data() + 512, "tail", 4);
  CallConfManager::getInst().OnLoginAnonymousCheckSliderResult(1, check.data());
  const auto checked =
      ConfRecord<tagZelAnonymousCheckSliderResult>(*zel_conf_testing::LastCall("OnAnonymousCheckSliderResult"));
  EXPECT_EQ(Text(checked->text1), "token");
  EXPECT_EQ(Text(checked->text2), "tail");

  PayloadBuilder info(2528);
  // Each text names the offset it was read from, so a misplaced field shows in the failure message
  // where it came from. The integers do the same with their values.
  const struct {
    std::size_t from;
    const char* text;
  } texts[] = {{0, "a0"},     {128, "a128"},   {256, "a256"},   {512, "a512"},   {640, "a640"},
               {896, "a896"}, {1024, "a1024"}, {1280, "a1280"}, {1536, "a1536"}, {1796, "a1796"},
               {1924, "a1924"}, {2052, "a2052"}, {2128, "a2128"}, {2396, "a2396"}, {2460, "a2460"}};
  for (const auto& t : texts) info.text(t.from, t.text);
  const std::size_t values[] = {1792, 2116, 2120, 2124, 2384, 2388, 2392, 2524};
  for (std::size_t v : values) info.int32(v, static_cast<int32_t>(v));
  const std::vector<unsigned char> bytes = info.bytes();
  CallConfManager::getInst().OnLoginAnonymousGetConfInfoResult(2, bytes.data());
  const auto result = ConfRecord<tagZelAnonymousGetConfInfoResultFromServer>(
      *zel_conf_testing::LastCall("OnAnonymousGetConfInfoResult"));
  ASSERT_TRUE(result);
  const unsigned char* out = reinterpret_cast<const unsigned char*>(&*result);
  // The first two texts keep their offsets and then the layouts part: the text from 256 goes to
  // 144, the one from 1024 to 849. The destinations are raw byte offsets, so a change in the
  // record's field widths or packing fails here even if the field names stay.
  const struct {
    std::size_t to;
    const char* text;
  } placed[] = {{0, "a0"},       {128, "a128"},   {144, "a256"},   {336, "a512"},   {464, "a640"},
                {720, "a896"},   {849, "a1024"},  {1105, "a1280"}, {1361, "a1536"}, {1560, "a1796"},
                {1576, "a1924"}, {1704, "a2052"}, {1780, "a2128"}, {2048, "a2396"}, {2112, "a2460"}};
  for (const auto& p : placed) {
    SCOPED_TRACE(p.to);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + p.to), p.text);
  }
  // The integers move as well: the one read at 1792 lands at 1556, the last one at 2524 lands at
  // 2176.
  const struct {
    std::size_t to;
    int32_t value;
  } numbers[] = {{1556, 1792}, {1768, 2116}, {1772, 2120}, {1776, 2124},
                 {2036, 2384}, {2040, 2388}, {2044, 2392}, {2176, 2524}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.to);
    int32_t value = 0;
    // The bytes are copied into a local instead of being read through a cast pointer, which avoids
    // the alignment and aliasing rules for a raw byte address.
    std::memcpy(&value, out + n.to, 4);
    EXPECT_EQ(value, n.value);
  }
}

// Neither value is interpreted on the way. The code arrives as the same number, and the JSON text
// arrives character for character, quotes included.
TEST_F(GuestRelayTest, SmsAnswerAndJoinActionPassTheirValuesUnchanged) {
  CallConfManager::getInst().OnLoginAnonymousSendSmsResult(4107);
  CallConfManager::getInst().JoinConfActionNotify("{\"join\":true}");
  EXPECT_EQ(zel_conf_testing::LastCall("OnAnonymousSendSmsResult")->fields.at("code"), "4107");
  EXPECT_EQ(zel_conf_testing::LastCall("JoinConfActionNotify")->fields.at("text"), "{\"join\":true}");
}

}  // namespace
