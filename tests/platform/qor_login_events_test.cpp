// The engine's event records that point at buffers: each builder's record reaches
// the callback whole, with what it points to readable during the call; buffers the
// module frees go with the event bytes once, and the engine reports a server-data
// record whose pointer the module left set. The records' layouts are asserted by
// their headers, included here.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qor_login/event_builders.h"
#include "qor_login/event_records.h"
#include "qor_login/qor_login.h"
#include "qor_login/quick_join_builder.h"
#include "qor_login/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

namespace engine = qor_login_testing;
using engine::PutText;

// What the module's side does with an event; runs on the engine thread while the
// test waits in DeliverEvent.
std::function<void(unsigned int, unsigned int, unsigned int, void*)> g_onEvent;

// The one callback registered with the engine. It forwards to whatever g_onEvent holds, so each
// case can swap its receiver without registering again. With no receiver set, the event is
// ignored.
void OnEvent(unsigned int eventId, unsigned int param1, unsigned int param2, const void* data) {
  if (g_onEvent) {
    // As the module does: the record is writable where it hands a buffer over.
    g_onEvent(eventId, param1, param2, const_cast<void*>(data));
  }
}

class QorLoginEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Reset();
    ASSERT_EQ(qor_login_init("", 0, ""), 0);
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&OnEvent), 0);
    // Taken last, so blocks that are live after the reset, init and registration belong to the
    // baseline and not to the test.
    allocationsBefore_ = mirt_testing::LiveAllocations();
  }
  void TearDown() override {
    engine::Reset();
    // The receiver left here captured locals of the finished test by reference and must not run
    // again; once it is cleared, OnEvent does nothing.
    g_onEvent = nullptr;
  }

  long long allocationsBefore_ = 0;
};

// Takes the pointer by value, so only this local copy is nulled and the caller's field or variable
// keeps its old value.
void FreeHandedOver(void* block) { MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__); }

// One builder: it fills a record and returns its event bytes, keeping itself alive
// in `keep`; `read` checks the record inside the callback, freeing what the module
// owns the way the module does.
struct BuilderCase {
  const char* name;
  unsigned int eventId;
  // The type is erased, but shared_ptr<void> still remembers the deleter of the builder it was
  // made from, so dropping `keep` runs the right destructor.
  std::function<platform_common::Bytes(std::shared_ptr<void>& keep)> build;
  // The record arrives untyped. Each reader casts it to the type that belongs to the case's event
  // id, so the two must be changed together.
  std::function<void(void* record)> read;
};

// Builds the table that the delivery test walks through. In the first six cases the pointed-to
// buffers stay with the builder and `read` only looks at them. In the last three `read` must also
// free a block, or the allocation count after delivery is off by one.
std::vector<BuilderCase> BuilderCases() {
  std::vector<BuilderCase> cases;
  cases.push_back({"slider images", QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::SliderResultBuilder>();
                     // One image is given and one left out, so the reader checks both a filled
                     // pointer and a null one.
                     b->SetImages(std::string("shadow-png"), std::nullopt);
                     PutText(b->Data().token, "slider-token");
                     b->Data().pointY = 37;
                     // The event bytes hold raw pointers to data the builder owns. Without this
                     // the builder would die when the lambda returns, and the callback would read
                     // freed memory.
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_REQUEST_SLIDER_RESULT*>(data);
                     // ASSERT stops this reader before the text is read through a null pointer. It
                     // returns from the lambda only, not from the test.
                     ASSERT_NE(r->shadowImage, nullptr);
                     EXPECT_STREQ(r->shadowImage, "shadow-png");
                     EXPECT_EQ(r->cutImage, nullptr);
                     EXPECT_STREQ(r->token, "slider-token");
                     EXPECT_EQ(r->pointY, 37u);
                   }});
  cases.push_back({"controller slider texts", QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::ControllerSliderResultBuilder>();
                     PutText(b->Data().text1, "first");
                     // text1 is written into the record itself, while text2 and text3 are pointers
                     // the builder sets; the missing text2 must arrive as null.
                     b->SetPointedTexts(std::nullopt, std::string("third"));
                     b->Data().value3 = 9;
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_CONTROLLER_SLIDER_RESULT*>(data);
                     EXPECT_STREQ(r->text1, "first");
                     EXPECT_EQ(r->text2, nullptr);
                     ASSERT_NE(r->text3, nullptr);
                     EXPECT_STREQ(r->text3, "third");
                     EXPECT_EQ(r->value3, 9u);
                   }});
  cases.push_back({"device-info list", QOR_LOGIN_EVT_GET_DEVICE_INFO_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::DeviceInfoBuilder>();
                     b->Data().value1 = 4;
                     // The builder derives the count from the list: two texts give the count of 2
                     // checked below.
                     b->SetList({"camera", "speaker"});
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_DEVICE_INFO_RESULT*>(data);
                     EXPECT_EQ(r->value1, 4u);
                     ASSERT_EQ(r->count, 2);
                     EXPECT_STREQ(r->list[0], "camera");
                     EXPECT_STREQ(r->list[1], "speaker");
                   }});
  cases.push_back({"version list", QOR_LOGIN_EVT_QUERY_VERSION_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::VersionInfoBuilder>();
                     PutText(b->Data().text11, "last text");
                     // EXPECT and not ASSERT, since a failing ASSERT returns without a value and
                     // would not compile in a lambda that returns bytes.
                     EXPECT_TRUE(b->SetList({"note 1", "note 2"}));
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_VERSION_INFO_RESULT*>(data);
                     EXPECT_STREQ(r->text11, "last text");
                     ASSERT_EQ(r->listCount, 2);
                     // The second entry is the telling one: a wrong entry size would leave the
                     // first readable and shift only those after it.
                     EXPECT_STREQ(r->list[1].text, "note 2");
                   }});
  cases.push_back({"audit status entries", QOR_LOGIN_EVT_LIST_IMAGE_AUDIT_STATUS_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::AuditStatusListBuilder>();
                     // Sets the count to 2 and returns the array, which is filled in place.
                     tagLOGIN_S_IMAGE_AUDIT_STATUS* entries = b->SetEntries(2);
                     PutText(entries[1].text, "file-2");
                     entries[1].result = 3;
                     b->Data().userData = 0xC0FFEEu;
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_IMAGE_AUDIT_STATUS_LIST*>(data);
                     ASSERT_EQ(r->count, 2);
                     EXPECT_STREQ(r->entries[1].text, "file-2");
                     EXPECT_EQ(r->entries[1].result, 3);
                     EXPECT_EQ(r->userData, 0xC0FFEEu);
                   }});
  cases.push_back({"offline-pair data", QOR_LOGIN_EVT_REQUEST_OFFLINE_PAIR_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::OfflinePairBuilder>();
                     PutText(b->Data().pairToken, "pair-token");
                     // Unlike pairToken, which is written into the record, this text is reached
                     // through a pointer, so the reader checks for null first.
                     b->SetPairData(std::string("cached-pairing-token"));
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     const auto* r = static_cast<tagLOGIN_S_OFFLINE_PAIR_RESULT*>(data);
                     EXPECT_STREQ(r->pairToken, "pair-token");
                     ASSERT_NE(r->pairData, nullptr);
                     EXPECT_STREQ(r->pairData, "cached-pairing-token");
                   }});
  // The module's own buffers: read, then freed by the receiver.
  cases.push_back({"applicant array", QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::CorpApplicantListBuilder>();
                     // Five entries are set and then replaced by two. If the first block stayed
                     // alive, one extra allocation would remain after delivery.
                     EXPECT_NE(b->SetApplicants(5), nullptr);
                     tagLOGIN_S_CORP_APPLICANT* applicants = b->SetApplicants(2);  // releases the first block
                     PutText(applicants[1].text7, "seventh");
                     applicants[1].value4 = -5;
                     b->Data().value3 = 11;
                     keep = b;
                     // Ownership of the applicants block leaves with the bytes: the builder no
                     // longer frees it, so the receiver must do so exactly once.
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     auto* r = static_cast<tagLOGIN_S_CORP_APPLICANT_LIST*>(data);
                     EXPECT_EQ(r->value3, 11u);
                     ASSERT_EQ(r->count, 2);
                     EXPECT_STREQ(r->applicants[1].text7, "seventh");
                     EXPECT_EQ(r->applicants[1].value4, -5);
                     // The record's own pointer stays set after this, and still no kept buffer is
                     // expected, because that report concerns the server-data event.
                     FreeHandedOver(r->applicants);
                   }});
  cases.push_back({"server-data JSON", QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::ServerDataJsonBuilder>();
                     EXPECT_TRUE(b->SetJson(R"({"server":"data"})"));
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     auto* r = static_cast<tagLOGIN_S_SERVER_DATA_JSON_NOTIFY*>(data);
                     ASSERT_NE(r->jsonText, nullptr);
                     EXPECT_STREQ(r->jsonText, R"({"server":"data"})");
                     // The free call takes the address of a void pointer, so it nulls this copy
                     // and not the field. The field is nulled by hand below; otherwise the engine
                     // would report it as kept.
                     void* text = r->jsonText;
                     MIRT_MemFreeSetNullD(&text, __LINE__, __FILE__);
                     r->jsonText = nullptr;
                   }});
  cases.push_back({"quick join with user data", QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT,
                   [](std::shared_ptr<void>& keep) {
                     auto b = std::make_shared<engine::QuickJoinBuilder>();
                     PutText(b->Data().confId, "9876");
                     PutText(b->Data().kroToken, "quick-token");
                     // Needs more than 32 bits: cut to 32 it would arrive as 2.
                     b->Data().refreshValidPeriod = 0x100000002ull;
                     PutText(b->UserData().Data().sipAccount, "sip-1");
                     // Adds a site and returns it for filling, so one call gives the siteNum of 1
                     // that the reader expects.
                     PutText(b->UserData().AddSite()->regionName, "region-a");
                     b->UserData().SetJwtToken("jwt");
                     EXPECT_TRUE(b->UserData().SetBandWidths({{"720p", 1536}}));
                     // The extension has no typed field in the record; it travels in the bytes of
                     // corpConfig.reserved5, from which the reader copies it out.
                     EXPECT_TRUE(b->SetExtension(true, "extension", 3, 4));
                     keep = b;
                     return b->TakeEventBytes();
                   },
                   [](void* data) {
                     auto* r = static_cast<tagLOGIN_S_QUICK_JOIN_RESULT*>(data);
                     EXPECT_STREQ(r->confId, "9876");
                     EXPECT_STREQ(r->kroToken, "quick-token");
                     EXPECT_EQ(r->refreshValidPeriod, 0x100000002ull);
                     EXPECT_STREQ(r->userData.sipAccount, "sip-1");
                     ASSERT_EQ(r->userData.siteNum, 1);
                     EXPECT_STREQ(r->userData.sites[0].regionName, "region-a");
                     EXPECT_STREQ(r->userData.jwtToken, "jwt");
                     tagLOGIN_S_QUICK_JOIN_EXTENSION extension;
                     // Copied into a typed local instead of casting the pointer, so the alignment
                     // of the reserved bytes does not matter.
                     std::memcpy(&extension, r->userData.corpConfig.reserved5, sizeof(extension));
                     EXPECT_EQ(extension.present, 1u);
                     EXPECT_STREQ(extension.text, "extension");
                     EXPECT_EQ(extension.number2, 4u);
                     ASSERT_EQ(r->userData.corpConfig.videoQualityBandWidthNum, 1);
                     EXPECT_EQ(r->userData.corpConfig.videoQualityBandWidths[0].value, 1536);
                     // Only the bandwidth array belongs to the receiver. The site list and the JWT
                     // text stay with the builder and must not be freed here.
                     void* block = r->userData.corpConfig.videoQualityBandWidths;
                     MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__);
                   }});
  return cases;
}

TEST_F(QorLoginEvents, EachBuiltRecordReachesTheCallbackWholeAndHandsOverItsBuffersOnce) {
  for (const BuilderCase& c : BuilderCases()) {
    SCOPED_TRACE(c.name);
    // Expectations inside the callback cannot fail if it never runs, so this flag proves that it
    // did. It also stays false when the event id or the data check stops the receiver early.
    bool read = false;
    // Capturing by reference works because DeliverEvent returns only after the callback has
    // finished, while c and read are still alive.
    g_onEvent = [&](unsigned int eventId, unsigned int, unsigned int, void* data) {
      ASSERT_EQ(eventId, c.eventId);
      ASSERT_NE(data, nullptr);
      c.read(data);
      read = true;
    };
    {
      // The inner scope ends the builder's life before allocations are counted, so the count
      // covers what the receiver freed and what the builder released.
      std::shared_ptr<void> keep;
      const platform_common::Bytes bytes = c.build(keep);
      ASSERT_TRUE(engine::DeliverEvent(c.eventId, 0, 0, bytes));
      EXPECT_TRUE(read);
    }
    // Whatever went to the receiver was freed there once; the builder freed the rest.
    EXPECT_EQ(mirt_testing::LiveAllocations(), allocationsBefore_);
    EXPECT_TRUE(engine::KeptHandOvers().empty());
  }
}

TEST_F(QorLoginEvents, ABuilderThatNeverHandedItsBuffersOverFreesThem) {
  {
    // TakeEventBytes is never called in this block, so both builders still own their buffers and
    // must free them when the scope ends: two live blocks inside, none after.
    engine::CorpApplicantListBuilder applicants;
    ASSERT_NE(applicants.SetApplicants(0), nullptr);  // count 0 still has a block, as the engine's
    EXPECT_EQ(applicants.Data().count, 0);
    engine::ServerDataJsonBuilder json;
    ASSERT_TRUE(json.SetJson("{}"));
    EXPECT_EQ(mirt_testing::LiveAllocations(), allocationsBefore_ + 2);
  }
  EXPECT_EQ(mirt_testing::LiveAllocations(), allocationsBefore_);

  engine::VersionInfoBuilder version;
  // The second text is too long for its field. SetList reports failure, keeps the entry that fits
  // and leaves the other empty instead of cutting it short.
  EXPECT_FALSE(version.SetList({"fits", std::string(512, 'x')}));
  EXPECT_STREQ(version.Data().list[0].text, "fits");
  EXPECT_STREQ(version.Data().list[1].text, "");
}

// What the receiver does with the server-data JSON, and whether the engine reports it.
struct ServerDataCase {
  const char* name;
  unsigned int eventId;
  bool withJson;
  // A receiver that does not free the text stores its pointer in leftOver, so the test can count
  // the block as alive and free it afterwards.
  std::function<void(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY&, void*& leftOver)> receive;
  bool reported;
};

// The engine judges by the pointer field once the callback has returned, not by whether the block
// is still allocated. So a text freed through a copy is reported although nothing leaks, while a
// freed and nulled one is not.
TEST_F(QorLoginEvents, AServerDataPointerLeftSetAfterTheCallbackIsReported) {
  const std::vector<ServerDataCase> cases = {
      {"freed and nulled", QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, true,
       [](tagLOGIN_S_SERVER_DATA_JSON_NOTIFY& r, void*&) {
         void* text = r.jsonText;
         MIRT_MemFreeSetNullD(&text, __LINE__, __FILE__);
         r.jsonText = nullptr;
       },
       false},
      {"freed through a copy of the pointer", QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, true,
       [](tagLOGIN_S_SERVER_DATA_JSON_NOTIFY& r, void*&) {
         // Only the copy is nulled: the block is gone, but jsonText still holds its old address,
         // and that is what gets reported.
         void* copy = r.jsonText;
         MIRT_MemFreeSetNullD(&copy, __LINE__, __FILE__);
       },
       true},
      {"kept", QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, true,
       [](tagLOGIN_S_SERVER_DATA_JSON_NOTIFY& r, void*& leftOver) { leftOver = r.jsonText; }, true},
      {"no JSON", QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY, false, [](tagLOGIN_S_SERVER_DATA_JSON_NOTIFY&, void*&) {},
       false},
      {"another event", QOR_LOGIN_EVT_TEMPLATE_ADDR_NOTIFY, true,
       [](tagLOGIN_S_SERVER_DATA_JSON_NOTIFY& r, void*& leftOver) { leftOver = r.jsonText; }, false},
  };
  for (const ServerDataCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Also empties the list of kept buffers: the "no JSON" case expects none right after the
    // "kept" case produced one. The callback is registered anew after it.
    engine::Reset();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&OnEvent), 0);
    // Starts as null for each case, so a pointer from an earlier case is neither counted nor freed
    // twice.
    void* leftOver = nullptr;
    g_onEvent = [&](unsigned int, unsigned int, unsigned int, void* data) {
      c.receive(*static_cast<tagLOGIN_S_SERVER_DATA_JSON_NOTIFY*>(data), leftOver);
    };
    engine::ServerDataJsonBuilder builder;
    if (c.withJson) {
      ASSERT_TRUE(builder.SetJson(R"({"a":1})"));
    }
    // Whatever the result code: the module owns the text from arrival.
    ASSERT_TRUE(engine::DeliverEvent(c.eventId, 412100001, 0, builder.TakeEventBytes()));

    const std::vector<engine::KeptHandOver> kept = engine::KeptHandOvers();
    if (c.reported) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0].eventId, QOR_LOGIN_EVT_SERVER_DATA_JSON_NOTIFY);
      // The report names the field by its offset in the record, which shows which pointer was left
      // set.
      EXPECT_EQ(kept[0].offset, offsetof(tagLOGIN_S_SERVER_DATA_JSON_NOTIFY, jsonText));
    } else {
      EXPECT_TRUE(kept.empty());
    }
    // The engine leaves a kept buffer alone: it shows as a leak until freed here.
    EXPECT_EQ(mirt_testing::LiveAllocations(), allocationsBefore_ + (leftOver != nullptr ? 1 : 0));
    // Cases that left nothing over pass null here.
    FreeHandedOver(leftOver);
  }
  engine::Reset();
  EXPECT_TRUE(engine::KeptHandOvers().empty());
}

}  // namespace
