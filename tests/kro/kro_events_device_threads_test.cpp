// The engine's answers to device activation, QR codes, device data and pairing:
// what each takes from its record and when, the thread the host hears it on,
// the offline pairing's sealed token and its nonce-ticket request from the
// engine's thread, and the credential kept protected under its lock.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kro_events_fixture.h"
#include "loginlogic_encrypt_utils.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/kro_records.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"

namespace loginlogic {
namespace {

using kro_events_testing::BytesOf;
using platform_common::Bytes;
using qor_login_testing::PutText;
using qor_login_testing::TextEventBytes;

// Turns a protected text back into clear so that tests can compare it. When the decryption call
// returns nonzero the marker "<not protected>" comes back instead; it equals no credential used
// here, so a value stored in clear fails the comparison with a readable message.
std::string reveal(const SecureString& protectedText) {
  // Zero-filled because the result is returned as a C string: a shorter decrypted text must end at
  // a null character, not run into leftover bytes.
  char clear[512] = {};
  if (EncryptUtils::getInst()->Base64DecodeThenDecrypt(std::string_view(protectedText.data(), protectedText.size()),
                                                       clear, sizeof(clear)) != 0) {
    return "<not protected>";
  }
  return clear;
}

// Adds to the hosted fixture the checks that tell an answer relayed on the engine's thread from
// one posted to the worker. They tell the two apart by holding the worker while the event is
// delivered and looking at the journal before and after it is let go.
class KroDeviceEventsTest : public kro_events_testing::KroHostedEventsFixture {
 protected:
  // Registers the targets whose journal entries start with "result" and "notify". The "ui" target
  // stays out, so a test that needs it has to register again.
  void registerHost() override { host_.registerTargets(false, false, true, true); }
  void TearDown() override {
    // The pairing tests set a pair code through the manager; it is emptied here so that a later
    // test does not send it in its own ticket request.
    manager().UpdatePairCode("");
    KroEventsFixture::TearDown();
  }

  // Delivers with the worker held, then lets it run: entries written before the
  // gate opened came from the engine's thread.
  std::vector<std::string> deliverGated(unsigned int event, unsigned int param1, const Bytes& record) {
    // Earlier entries go first, so both the returned list and the journal afterwards describe this
    // one event.
    journal_.clear();
    std::vector<std::string> onEngineThread;
    {
      // The gate's scope is the held period. Nothing inside it may wait for the worker, because
      // the worker cannot run before the closing brace.
      kro_events_testing::WorkerGate gate;
      deliver(event, param1, 0, record);
      // The copy has to be taken while the gate is still held; after the brace, the worker's
      // entries could mix with the engine's. It relies on deliver() coming back after the engine
      // has handled the event.
      onEngineThread = journal_.entries();
    }
    // Waits for the released worker to finish, so that the caller can read the complete journal.
    // It stands outside the gate's scope because a held worker would never finish.
    manager_testing::QuiesceModule();
    return onEngineThread;
  }
  // Proves a posted answer in three steps: nothing is journaled while the worker is held, exactly
  // one entry exists once it has run, and that entry was made on the worker. The journal is left
  // filled, so the caller can go on to fetch the record that was handed over.
  void expectPostedOnly(unsigned int event, unsigned int param1, const Bytes& record, const std::string& delivered) {
    SCOPED_TRACE(delivered);
    EXPECT_TRUE(deliverGated(event, param1, record).empty()) << "delivered before the posted command ran";
    EXPECT_EQ(journal_.entries(), std::vector<std::string>{delivered});
    EXPECT_EQ(journal_.threadOf(delivered), "main worker");
  }
  // Proves an answer relayed directly: the entry is there while the worker is still held. The same
  // list is expected again after the worker has run, which catches an answer that is relayed and
  // then posted a second time.
  void expectRelayedOnly(unsigned int event, unsigned int param1, const Bytes& record, const std::string& delivered) {
    SCOPED_TRACE(delivered);
    EXPECT_EQ(deliverGated(event, param1, record), std::vector<std::string>{delivered});
    EXPECT_EQ(journal_.entries(), std::vector<std::string>{delivered});
  }
  // Reads the cached pairing data back through the secret-config query. The return code is handed
  // out separately because an empty string alone cannot tell a cleared entry from a failed read.
  static SecureString cachedPairToken(int* rc) {
    SecureString value;
    *rc = commonutil::CommonUtilPrivateManager::querySecretConfigInfo(LoginKRO::offlinePairKey(), value);
    return value;
  }
  // Looks for a text in the files directly inside the test's directory; it does not descend into
  // subdirectories.
  bool anyFileHolds(const std::string& text) const {
    for (const auto& entry : std::filesystem::directory_iterator(tempDir())) {
      // Opened as binary and read whole, so that no byte is translated and a text cannot be missed
      // by falling across two reads.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Activation: the fields for a success, the message for every code.
TEST_F(KroDeviceEventsTest, ActivationCarriesItsMessageForEveryCode) {
  // Zeroed first, and text2 is left unset on purpose: the comparison below expects "" in second
  // place, so a shift between neighbouring fields would show.
  tagLOGIN_S_ACTIVE_BY_CODE_RESULT record{};
  PutText(record.text1, "t1");
  PutText(record.text3, "t3");
  record.value1 = 512;
  PutText(record.text4, "t4");
  PutText(record.message, "activated");
  PutText(record.text5, "t5");
  PutText(record.text8, "t8");
  const std::string entry = R"(result OnActiveByCodeResult(0, "activated", {ActiveByCodeRspInfo}))";
  expectPostedOnly(QOR_LOGIN_EVT_ACTIVE_BY_CODE_RESULT, 0, BytesOf(record), entry);
  auto info = journal_.record<ActiveByCodeRspInfo>("OnActiveByCodeResult");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(std::vector<std::string>({info->text1, info->text2, info->text3, info->text4, info->text5, info->text8}),
            std::vector<std::string>({"t1", "", "t3", "t4", "t5", "t8"}));
  EXPECT_EQ(info->value1, 512);

  // The same filled record with code 21: the message still arrives, but text1 and value1 come out
  // as "" and 0, so the fields depend on the code and not on the record being there.
  expectPostedOnly(QOR_LOGIN_EVT_ACTIVE_BY_CODE_RESULT, 21, BytesOf(record),
                   R"(result OnActiveByCodeResult(21, "activated", {ActiveByCodeRspInfo}))");
  info = journal_.record<ActiveByCodeRspInfo>("OnActiveByCodeResult");
  EXPECT_EQ(info->text1, "");
  EXPECT_EQ(info->value1, 0);
  // With no record there is no message to take, and the host still hears the code, with an empty
  // text.
  expectPostedOnly(QOR_LOGIN_EVT_ACTIVE_BY_CODE_RESULT, 21, Bytes(),
                   R"(result OnActiveByCodeResult(21, "", {ActiveByCodeRspInfo}))");
}

// The detail's texts come from 0, 128, 512, 256 and 384, and are filled for 0
// and for 412100014 alike; the QR code's flag from its word at 820.
TEST_F(KroDeviceEventsTest, QrCodeAnswers) {
  tagLOGIN_S_QUERY_QR_CODE_DETAIL_RESULT detail{};
  // Three of the texts are written by byte offset and not by member, so the test pins the record's
  // layout itself. The host's text3, text4 and text5 come from 512, 256 and 384, which is not
  // ascending order.
  auto* bytes = reinterpret_cast<char*>(&detail);
  PutText(detail.text1, "at0");
  PutText(detail.text2, "at128");
  std::strcpy(bytes + 256, "at256");
  std::strcpy(bytes + 384, "at384");
  std::strcpy(bytes + 512, "at512");
  detail.value1 = 7;
  PutText(detail.text6, "at772");
  PutText(detail.text7, "at1028");
  PutText(detail.text8, "at1284");
  PutText(detail.message, "detail message");
  struct Case {
    // The code selects the host method as well as the filling. Code 0 goes to the success method,
    // which gets neither code nor message; the other two go to the failure method, so the journal
    // needs to be asked by the name in kept.
    unsigned int code;
    std::string entry;
    const char* kept;
    bool filled;
  };
  // 412100014 is reported as a failure yet carries the details, while 5 is a failure with empty
  // ones. The pair shows that filling does not simply follow the choice of method.
  const Case cases[] = {
      {0, "result OnQueryActiveQrCodeDetailSuccess({QueryQrCodeDetailRspInfo})", "OnQueryActiveQrCodeDetailSuccess",
       true},
      {412100014, R"(result OnQueryActiveQrCodeDetailFailed(412100014, "detail message", {QueryQrCodeDetailRspInfo}))",
       "OnQueryActiveQrCodeDetailFailed", true},
      {5, R"(result OnQueryActiveQrCodeDetailFailed(5, "detail message", {QueryQrCodeDetailRspInfo}))",
       "OnQueryActiveQrCodeDetailFailed", false},
  };
  for (const Case& c : cases) {
    expectPostedOnly(QOR_LOGIN_EVT_QUERYQR_CODE_DETAIL_RESULT, c.code, BytesOf(detail), c.entry);
    const auto info = journal_.record<QueryQrCodeDetailRspInfo>(c.kept);
    ASSERT_TRUE(info.has_value());
    const std::vector<std::string> texts = {info->text1, info->text2, info->text3, info->text4,
                                            info->text5, info->text6, info->text7, info->text8};
    // Each text names the offset it was written at, so a mismatch shows directly which bytes were
    // read. An unfilled answer must be eight empty strings.
    EXPECT_EQ(texts, c.filled ? std::vector<std::string>(
                                    {"at0", "at128", "at512", "at256", "at384", "at772", "at1028", "at1284"})
                              : std::vector<std::string>(8));
    EXPECT_EQ(info->value1, c.filled ? 7 : 0);
  }

  tagLOGIN_S_QUERY_QR_CODE_RESULT qr{};
  PutText(qr.text1, "qr");
  qr.value1 = 3;
  // The lowest 16 bits of 0x10000 are zero, so the flag comes out true only if the whole word is
  // tested; narrowing it to a byte or a 16-bit value first would give false.
  qr.flag1 = 0x10000;
  PutText(qr.message, "qr message");
  expectPostedOnly(QOR_LOGIN_EVT_QUERYQR_CODE_RESULT, 0, BytesOf(qr),
                   R"(result OnQueryActiveQrCodeResult(0, "qr message", {QueryQrCodeRspInfo}))");
  const auto info = journal_.record<QueryQrCodeRspInfo>("OnQueryActiveQrCodeResult");
  EXPECT_EQ(info->text1, "qr");
  EXPECT_EQ(info->value1, 3);
  EXPECT_TRUE(info->flag1);
}

// Code 3 with a record passes its message on, and code 0 without one gives an empty message;
// neither the code nor a missing record stops the report.
TEST_F(KroDeviceEventsTest, SipStatusMessageForEveryCode) {
  tagLOGIN_S_SIP_REGISTER_STATUS_RESULT record{};
  PutText(record.message, "sip registered");
  expectPostedOnly(QOR_LOGIN_EVT_REPORT_SIP_REGISTER_STATUS_RESULT, 3, BytesOf(record),
                   R"(result OnReportSipRegisterStatusResult(3, "sip registered"))");
  expectPostedOnly(QOR_LOGIN_EVT_REPORT_SIP_REGISTER_STATUS_RESULT, 0, Bytes(),
                   R"(result OnReportSipRegisterStatusResult(0, ""))");
}

// The newer interface hears the code on the engine's thread; the older one from
// the worker, which got the engine's record; without a record nothing is posted.
TEST_F(KroDeviceEventsTest, ProjectionCodeGoesBothWays) {
  // Replaces the fixture's registration: this answer is heard through the "ui" and "notify"
  // targets, and no "result" entry is expected.
  host_.registerTargets(true, false, false, true);
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT record{};
  PutText(record.projectCode, "PC-42");
  PutText(record.tmpKey, "temporary-key");
  record.validTime = 120;
  // While the worker is held just the newer interface has been told. The "ui" entry joins it in
  // the journal after the gate opens, which also fixes the order of the two.
  EXPECT_EQ(deliverGated(QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT, 0, BytesOf(record)),
            std::vector<std::string>{"notify OnRequestPairCodeNotify({PairCodeResult})"});
  EXPECT_EQ(journal_.entries(),
            (std::vector<std::string>{"notify OnRequestPairCodeNotify({PairCodeResult})",
                                      R"(ui onMaxhubPairCodeChange("PC-42", "temporary-key", 120))"}));
  EXPECT_EQ(journal_.threadOf(R"(ui onMaxhubPairCodeChange("PC-42", "temporary-key", 120))"), "main worker");
  const auto notified = journal_.record<PairCodeResult>("OnRequestPairCodeNotify");
  ASSERT_TRUE(notified.has_value());
  EXPECT_EQ(notified->projectCode, "PC-42");
  EXPECT_EQ(notified->tmpKey, "temporary-key");
  EXPECT_EQ(notified->validTime, 120);

  // A failure is heard by neither; a missing record posts nothing, and the
  // newer interface hears an empty code.
  commonlib_testing::LogCapture log;
  // Empty while the worker is held, and the journal is still empty after it has run, so the
  // failure was neither relayed nor posted.
  EXPECT_TRUE(deliverGated(QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT, 6, BytesOf(record)).empty());
  EXPECT_TRUE(journal_.entries().empty());
  expectRelayedOnly(QOR_LOGIN_EVT_GET_PROJECTION_CODE_RESULT, 0, Bytes(),
                    "notify OnRequestPairCodeNotify({PairCodeResult})");
  EXPECT_EQ(journal_.record<PairCodeResult>("OnRequestPairCodeNotify")->projectCode, "");
  commonlib_testing::FlushLog();
  // The capture began after the first success, so these counts cover two deliveries: the failure
  // with code 6 and the success without a record.
  EXPECT_EQ(log.count("maxhubPairCodeProc result = 6"), 1u);
  EXPECT_EQ(log.count("onRequestPairCodeNotify result : "), 2u);
}

TEST_F(KroDeviceEventsTest, DeviceInformationListFollowsItsCount) {
  // One builder makes three records. value1 = 9 carries over to the later two, which differ from
  // the first in their count.
  qor_login_testing::DeviceInfoBuilder builder;
  builder.SetList({"camera", "speaker"});
  builder.Data().value1 = 9;
  const Bytes listed = builder.TakeEventBytes();
  builder.Data().count = 0;
  const Bytes countZero = builder.TakeEventBytes();
  builder.Data().count = -2;
  const Bytes countNegative = builder.TakeEventBytes();
  struct Case {
    const char* name;
    unsigned int code;
    const Bytes* record;
    int32_t value1;
    int32_t count;
    std::vector<std::string> list;
  };
  const Bytes none;
  // The list is read by the count, for a failure too. Counts of 0 and -2 both give an empty list,
  // while the count itself is passed on unchanged, so the host sees -2. Without a record both
  // numbers are 0.
  const Case cases[] = {
      {"listed", 0, &listed, 9, 2, {"camera", "speaker"}},
      {"failure still read", 4, &listed, 9, 2, {"camera", "speaker"}},
      {"count 0", 0, &countZero, 9, 0, {}},
      {"negative count", 0, &countNegative, 9, -2, {}},
      {"no record", 0, &none, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRelayedOnly(QOR_LOGIN_EVT_GET_DEVICE_INFO_RESULT, c.code, *c.record,
                      "result OnGetDeviceInfoResult(" + std::to_string(c.code) + R"(, "", {DeviceInfoResult}))");
    const auto info = journal_.record<DeviceInfoResult>("OnGetDeviceInfoResult");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->value1, c.value1);
    // The record's count arrives as value2 and its items as list2; list1 has no source in this
    // answer and stays empty.
    EXPECT_EQ(info->value2, c.count);
    EXPECT_EQ(info->list2, c.list);
    EXPECT_TRUE(info->list1.empty());
  }
}

TEST_F(KroDeviceEventsTest, DeviceResourcesForSuccessOnly) {
  // The expiry notice has no counterpart set here, and the host's isResourceExpireNotify is
  // expected to stay false.
  tagLOGIN_S_DEVICE_RESOURCE_RESULT record{};
  record.concurrentIsValid = 1;
  PutText(record.vmrId, "vmr-1");
  PutText(record.vmrGuestPwd, "guest-secret-pwd");
  record.vmrMaxParties = 25;
  record.accessAccountStatus = 2;
  PutText(record.accessAccountExpireDate, "2030-12-31");
  record.isEnableShareVmr = 1;
  record.resourceStatus = 4;
  // Opened before the delivery, so that it covers the handling of the guest password. The host
  // must receive that password in full, but the log must not show it.
  commonlib_testing::LogCapture log;
  expectRelayedOnly(QOR_LOGIN_EVT_QUERY_DEVICE_RESOURCE_RESULT, 0, BytesOf(record),
                    R"(result OnQueryDeviceResourceResult(0, "", {QueryDeviceResourceResult}))");
  auto info = journal_.record<QueryDeviceResourceResult>("OnQueryDeviceResourceResult");
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->concurrentResource.isValid);
  EXPECT_EQ(info->vmrResource.vmrId, "vmr-1");
  EXPECT_EQ(info->vmrResource.guestPwd, "guest-secret-pwd");
  EXPECT_EQ(info->vmrResource.maxParties, 25);
  EXPECT_EQ(info->accessAccountResource.status, 2);
  EXPECT_EQ(info->accessAccountResource.expireDate, "2030-12-31");
  EXPECT_FALSE(info->isResourceExpireNotify);
  EXPECT_TRUE(info->isEnableShareVmr);
  EXPECT_EQ(info->resourceStatus, 4);
  // Log lines still waiting to be written would make the following check pass without proving
  // anything, so they are flushed first.
  commonlib_testing::FlushLog();
  EXPECT_FALSE(log.contains("guest-secret-pwd"));

  // Code 3 with the same record: the host is told, but receives the default values and none of the
  // record's resources.
  expectRelayedOnly(QOR_LOGIN_EVT_QUERY_DEVICE_RESOURCE_RESULT, 3, BytesOf(record),
                    R"(result OnQueryDeviceResourceResult(3, "", {QueryDeviceResourceResult}))");
  info = journal_.record<QueryDeviceResourceResult>("OnQueryDeviceResourceResult");
  EXPECT_EQ(info->vmrResource.vmrId, "");
  EXPECT_EQ(info->resourceStatus, 0);
}

// A successful offline pairing seals the pairing data under origin +
// "offlinePair" and, from the engine's thread, asks for the nonce ticket with the
// stored pair code and the pairing token; the ticket's answer reports it.
TEST_F(KroDeviceEventsTest, OfflinePairingCachesTheTokenSealedAndAsksForTheTicket) {
  manager().UpdatePairCode("PAIR-7");
  qor_login_testing::OfflinePairBuilder builder;
  // The record carries two different texts. pairToken goes into the ticket request and the pairing
  // data goes into the cache; distinct values here show that they are not swapped.
  PutText(builder.Data().pairToken, "jwt-pair-token-from-server");
  builder.SetPairData(std::string("cached-pairing-data-jwt"));
  // Empty while the worker is held, and the next line finds it empty afterwards too: a success
  // says nothing to the host yet.
  EXPECT_TRUE(deliverGated(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, builder.TakeEventBytes()).empty());
  EXPECT_TRUE(journal_.entries().empty()) << "the ticket's answer reports the pairing";

  // Starts at -1 so that the 0 expected below must come from the query itself.
  int rc = -1;
  EXPECT_EQ(cachedPairToken(&rc), "cached-pairing-data-jwt");
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(anyFileHolds("cached-pairing-data-jwt")) << "the pairing data lies in a file in clear";

  const auto request = qor_login_testing::LastCall("qor_login_query_nonce_ticket");
  ASSERT_TRUE(request.has_value());
  // The request is made directly while the pairing answer is being handled, not by a command
  // posted to the worker.
  EXPECT_EQ(request->thread, qor_login_testing::EngineThreadId());
  const auto ticket = request->RecordAs<tagLOGIN_S_QUERY_NONCE_TICKET>();
  ASSERT_TRUE(ticket.has_value());
  EXPECT_STREQ(ticket->pairCode, "PAIR-7");
  EXPECT_STREQ(ticket->pairToken, "jwt-pair-token-from-server");
  EXPECT_EQ(ticket->isOfflinePair, 1u);

  tagLOGIN_S_NONCE_TICKET_RESULT answer{};
  PutText(answer.text1, "nonce");
  PutText(answer.text2, "ticket");
  const std::string reported = R"(result OnRequestPairResult(0, "", {RequestOfflinePairRes}))";
  // The ticket's answer reaches the host through the same OnRequestPairResult as the pairing's own
  // failures, so the host hears one result for the two-step exchange.
  expectRelayedOnly(QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT, 0, BytesOf(answer), reported);
  auto pair = journal_.record<RequestOfflinePairRes>("OnRequestPairResult");
  EXPECT_EQ(pair->text1, "nonce");
  EXPECT_EQ(pair->text2, "ticket");
  // Code 9 with the same record: the code is reported, and the nonce and ticket texts are
  // withheld.
  expectRelayedOnly(QOR_LOGIN_EVT_QUERY_NONCE_TICKET_RESULT, 9, BytesOf(answer),
                    R"(result OnRequestPairResult(9, "", {RequestOfflinePairRes}))");
  pair = journal_.record<RequestOfflinePairRes>("OnRequestPairResult");
  EXPECT_EQ(pair->text1, "");
  EXPECT_EQ(pair->text2, "");
}

TEST_F(KroDeviceEventsTest, OfflinePairingOutcomes) {
  // Seeds the cache with a known value, so that the checks below can tell "left alone" from both
  // "overwritten" and "cleared".
  ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addSecretConfigInfo(LoginKRO::offlinePairKey(), "earlier"));
  qor_login_testing::OfflinePairBuilder withoutData;
  PutText(withoutData.Data().pairToken, "jwt");
  const Bytes noPairData = withoutData.TakeEventBytes();
  int rc = -1;

  // No pairing data: nothing stored, the ticket still asked for.
  EXPECT_TRUE(deliverGated(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, noPairData).empty());
  EXPECT_EQ(qor_login_testing::CallCount("qor_login_query_nonce_ticket"), 1u);
  EXPECT_EQ(cachedPairToken(&rc), "earlier");

  // Another code, or a success without a record: reported, nothing cached or asked.
  expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 7, noPairData,
                    R"(result OnRequestPairResult(7, "", {RequestOfflinePairRes}))");
  expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, Bytes(),
                    R"(result OnRequestPairResult(0, "", {RequestOfflinePairRes}))");
  EXPECT_EQ(cachedPairToken(&rc), "earlier");
  // Still 1, the call made for the first delivery: neither the failure nor the success without a
  // record asked for a ticket.
  EXPECT_EQ(qor_login_testing::CallCount("qor_login_query_nonce_ticket"), 1u);

  // The server rejected the token: it is cleared and the code reported.
  commonlib_testing::LogCapture log;
  for (unsigned int code : {206010079u, 206010080u}) {
    // Seeded again on each pass, because the previous code has already emptied the entry and the
    // second pass would otherwise prove nothing.
    ASSERT_TRUE(commonutil::CommonUtilPrivateManager::addSecretConfigInfo(LoginKRO::offlinePairKey(), "earlier"));
    expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, code, noPairData,
                      "result OnRequestPairResult(" + std::to_string(code) + R"(, "", {RequestOfflinePairRes}))");
    EXPECT_EQ(cachedPairToken(&rc), "");
    // A return code of 0 with an empty text means the entry can still be read and was emptied, as
    // opposed to a query that failed.
    EXPECT_EQ(rc, 0);
  }
  commonlib_testing::FlushLog();
  EXPECT_EQ(log.count("clean jwtPairToken"), 2u);
  EXPECT_FALSE(log.contains("error to save db: "));

  // A refused store is logged; the engine refusing the ticket ends the pairing.
  commonutil::testing::RefuseConfigWrites(true);
  // The engine's own refusal becomes the pairing's reported result. As the host hears 412100001,
  // the ticket was still asked for although the store had just been refused.
  qor_login_testing::ForceResult("qor_login_query_nonce_ticket", 412100001, 1);
  qor_login_testing::OfflinePairBuilder withData;
  PutText(withData.Data().pairToken, "jwt");
  withData.SetPairData(std::string("data"));
  expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, withData.TakeEventBytes(),
                    R"(result OnRequestPairResult(412100001, "", {RequestOfflinePairRes}))");
  // The refusal is a switch outside the fixture's objects, so it is turned off again as soon as
  // the delivery is over.
  commonutil::testing::RefuseConfigWrites(false);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("error to save db: 0"));
}

// A pairing token beyond its 512-byte field is not cut: the field stays empty,
// the copy failure is logged, and the request goes out with the pair code.
TEST_F(KroDeviceEventsTest, OverlongPairingTokenIsLeftOut) {
  manager().UpdatePairCode("PAIR-8");
  qor_login_testing::OfflinePairBuilder builder;
  // 600 characters fit the pairing answer's field but not the request's 512-byte one, so the
  // overflow happens when the token is copied across.
  std::memset(builder.Data().pairToken, 'x', 600);
  commonlib_testing::LogCapture log;
  deliverAndSettle(QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT, 0, 0, builder.TakeEventBytes());
  const auto request = qor_login_testing::LastCall("qor_login_query_nonce_ticket");
  ASSERT_TRUE(request.has_value());
  const auto ticket = request->RecordAs<tagLOGIN_S_QUERY_NONCE_TICKET>();
  ASSERT_TRUE(ticket.has_value());
  EXPECT_STREQ(ticket->pairCode, "PAIR-8");
  // Empty, and not the first 511 characters: a cut token would look valid to the reader of the
  // request while matching nothing.
  EXPECT_STREQ(ticket->pairToken, "");
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("secure func return err: "));
}

// The credential of the latest success is kept protected; refusals named by the
// server pass through, anything else is 412200014 and keeps the credential.
TEST_F(KroDeviceEventsTest, CredentialAnswers) {
  struct Case {
    const char* name;
    unsigned int code;
    bool withText;
    uint32_t reported;
    const char* kept;
  };
  // The first row has to stay first, since the later ones expect its credential to survive. Codes
  // 222020004 to 222020006 pass through unchanged; 222020007, just past the range, turns into
  // 412200014, as does a 0 without a record. Even the real success is reported under a code of its
  // own, 412200013.
  const Case cases[] = {
      {"obtained", 0, true, 412200013u, "credential-1"},
      {"refused by the server", 222020005u, true, 222020005u, "credential-1"},
      {"first refusal code", 222020004u, true, 222020004u, "credential-1"},
      {"last refusal code", 222020006u, true, 222020006u, "credential-1"},
      {"without a record", 0, false, 412200014u, "credential-1"},
      {"other failure", 222020007u, true, 412200014u, "credential-1"},
  };
  commonlib_testing::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT, c.code,
                      c.withText ? TextEventBytes(c.code == 0 ? "credential-1" : "credential-2") : Bytes(),
                      "result OnRequestPairResult(" + std::to_string(c.reported) + R"(, "", {RequestOfflinePairRes}))");
    const SecureString kept = LoginKRO::getPairCredential();
    // Two separate checks: the stored form must not contain the clear text, and it must still
    // decrypt to the expected one.
    EXPECT_EQ(std::string(kept.c_str()).find("credential-"), std::string::npos) << "kept in clear";
    EXPECT_EQ(reveal(kept), c.kept);
  }
  // A second success replaces the credential that the failures above left in place.
  expectRelayedOnly(QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT, 0, TextEventBytes("credential-3"),
                    R"(result OnRequestPairResult(412200013, "", {RequestOfflinePairRes}))");
  EXPECT_EQ(reveal(LoginKRO::getPairCredential()), "credential-3");
  commonlib_testing::FlushLog();
  // One capture spans all deliveries of this test, and the shared prefix covers each of the three
  // credentials.
  EXPECT_FALSE(log.contains("credential-"));
}

// The pairing request reads the credential on another thread than the engine's,
// which replaces it: every read sees one whole credential (and, under the thread
// sanitizer, no race).
TEST_F(KroDeviceEventsTest, CredentialIsReadWhileTheEngineReplacesIt) {
  host_.unregisterAll();
  // Sets a whole credential before the reader starts; otherwise its first read could meet an empty
  // value or one left from elsewhere and count it as torn.
  deliver(QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT, 0, 0, TextEventBytes("credential-b"));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  // The reader only counts mismatches in an atomic, and the test thread judges the total after the
  // join. A text that cannot be decrypted comes back as the marker and is counted too.
  std::thread reader([&] {
    while (!done.load()) {
      const std::string clear = reveal(LoginKRO::getPairCredential());
      if (clear != "credential-a" && clear != "credential-b") ++torn;
    }
  });
  // Even rounds send "credential-a" and odd ones "credential-b". The last round is 199, so the
  // credential left at the end must be "credential-b".
  for (int i = 0; i < 200; ++i) {
    qor_login_testing::InjectEvent(QOR_LOGIN_EVT_REQUEST_CREDENTIAL_RESULT, 0, 0,
                                   TextEventBytes(i % 2 == 0 ? "credential-a" : "credential-b"));
  }
  ASSERT_TRUE(qor_login_testing::WaitIdle());
  // The reader is stopped after the engine has become idle, so that its reads can overlap the
  // replacements up to the last one.
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(reveal(LoginKRO::getPairCredential()), "credential-b");
}

TEST_F(KroDeviceEventsTest, PlainRelaysOnTheEngineThread) {
  // These four answers carry no record, so the message is empty. Different codes, 4, 5, 6 and 0,
  // show that each answer passes on its own code and that a success takes the same path as a
  // failure.
  expectRelayedOnly(QOR_LOGIN_EVT_SCAN_FOR_JOIN_RESULT, 4, Bytes(), R"(result OnScanPairCodeForJoinResult(4, ""))");
  expectRelayedOnly(QOR_LOGIN_EVT_REPORT_PAIR_LINK_INFO_RESULT, 5, Bytes(), R"(result OnReportPairLinkResult(5, ""))");
  expectRelayedOnly(QOR_LOGIN_EVT_UNBIND_PAIR_LINK_RESULT, 6, Bytes(), R"(result OnUnbindPairLinkResult(6, ""))");
  expectRelayedOnly(QOR_LOGIN_EVT_REMOVE_DEVICE_BINDING_RESULT, 0, Bytes(),
                    R"(result OnRemoveDeviceBindingResult(0, ""))");
}

}  // namespace
}  // namespace loginlogic
