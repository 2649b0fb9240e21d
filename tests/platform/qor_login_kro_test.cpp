// The gateway login's engine requests and the user-data builder: each request is
// journaled with its record or arguments, refused without its record, and takes a
// forced code; the builder keeps to the fixed areas and hands the band-width array
// over with an event's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qor_login/qor_login_kro.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

namespace engine = qor_login_testing;
using qor_login_testing::PutText;
using qor_login_testing::UserDataBuilder;

// Drives the gateway login's request functions from one table and tests the user-data builder on
// its own. RequestCases pairs a call with a check of its journal entry, and two tests walk that
// table, so a new row is covered both as a plain call and with a forced code. The fixture resets
// the engine before and after each of its tests. The builder tests need no engine and so use no
// fixture; the last one watches the allocation counter to follow who owns the band-width array.
class QorLoginKroRequests : public ::testing::Test {
 protected:
  void SetUp() override { engine::Reset(); }
  void TearDown() override { engine::Reset(); }
};

// The function text must be the exact name that call invokes, because LastCall, ForceResult and
// SetAutoResponder look the function up by it. An ASSERT inside check leaves only that lambda, so
// the test still goes on with the next row.
struct RequestCase {
  const char* function;
  std::function<int()> call;
  std::function<void(const engine::EngineCall&)> check;
};

// Rows that pass a record zero it first and then set a few fields to non-zero values, so a record
// that was not copied would show up in check.
std::vector<RequestCase> RequestCases() {
  std::vector<RequestCase> cases;
  cases.push_back({"qor_login_authorize_and_get_userdata",
                   [] {
                     tagLOGIN_S_AUTHORIZE_PARAM param{};
                     param.auth_type = 21;
                     param.sno = -7;
                     PutText(param.password, "clear-password");
                     PutText(param.refresh_account, "refresh-account");
                     const int code = qor_login_authorize_and_get_userdata(&param);
                     std::memset(&param, 0, sizeof(param));  // the caller wipes at once
                     return code;
                   },
                   [](const engine::EngineCall& call) {
                     // The caller has zeroed its own struct by now, so a password found here
                     // proves that the journal took a copy during the call.
                     const auto param = call.RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
                     ASSERT_TRUE(param.has_value());
                     EXPECT_EQ(param->auth_type, 21u);
                     EXPECT_STREQ(param->password, "clear-password");
                     EXPECT_STREQ(param->refresh_account, "refresh-account");
                     // Plain numbers can also be read as text, with the sign kept: -7 comes back
                     // as "-7".
                     EXPECT_EQ(call.Field("sno"), "-7");
                     EXPECT_EQ(call.Field("auth_type"), "21");
                   }});
  cases.push_back({"qor_login_logout", [] { return qor_login_logout(42); },
                   [](const engine::EngineCall& call) {
                     // This call takes a number and no struct, so the record is empty and the
                     // number is found as a field.
                     EXPECT_TRUE(call.record.empty());
                     EXPECT_EQ(call.Field("sno"), "42");
                   }});
  cases.push_back({"qor_login_query_corp_resource", [] { return qor_login_query_corp_resource(); },
                   [](const engine::EngineCall& call) { EXPECT_TRUE(call.record.empty()); }});
  cases.push_back({"qor_login_get_upload_info",
                   [] {
                     tagLOGIN_S_REQUEST_UPLOAD_INFO request{};
                     PutText(request.fileName, "audit.png");
                     request.isIntranet = 1;
                     request.value2 = 9;
                     return qor_login_get_upload_info(&request);
                   },
                   [](const engine::EngineCall& call) {
                     const auto request = call.RecordAs<tagLOGIN_S_REQUEST_UPLOAD_INFO>();
                     ASSERT_TRUE(request.has_value());
                     EXPECT_STREQ(request->fileName, "audit.png");
                     EXPECT_EQ(request->isIntranet, 1u);
                     EXPECT_EQ(request->value2, 9);
                   }});
  cases.push_back({"qor_login_query_nonce_ticket",
                   [] {
                     tagLOGIN_S_QUERY_NONCE_TICKET request{};
                     PutText(request.pairCode, "123456");
                     PutText(request.pairToken, "pair-token");
                     request.isOfflinePair = 1;
                     return qor_login_query_nonce_ticket(&request);
                   },
                   [](const engine::EngineCall& call) {
                     const auto request = call.RecordAs<tagLOGIN_S_QUERY_NONCE_TICKET>();
                     ASSERT_TRUE(request.has_value());
                     EXPECT_STREQ(request->pairCode, "123456");
                     EXPECT_STREQ(request->pairToken, "pair-token");
                     EXPECT_EQ(request->isOfflinePair, 1u);
                   }});
  cases.push_back({"qor_login_change_register_password",
                   [] {
                     tagLOGIN_S_CHANGE_REGISTER_PASSWORD request{};
                     PutText(request.text1, "account");
                     PutText(request.serverAddr, "register.example.com");
                     request.serverPort = 443;
                     return qor_login_change_register_password(&request);
                   },
                   [](const engine::EngineCall& call) {
                     const auto request = call.RecordAs<tagLOGIN_S_CHANGE_REGISTER_PASSWORD>();
                     ASSERT_TRUE(request.has_value());
                     EXPECT_STREQ(request->text1, "account");
                     EXPECT_STREQ(request->serverAddr, "register.example.com");
                     EXPECT_EQ(request->serverPort, 443u);
                   }});
  return cases;
}

TEST_F(QorLoginKroRequests, EachRequestIsJournaledWithWhatTheCallerHandedOver) {
  for (const RequestCase& c : RequestCases()) {
    EXPECT_EQ(c.call(), 0) << c.function;
    // The journal is not reset between rows. LastCall still finds the right entry because each row
    // has a function name of its own.
    const auto call = engine::LastCall(c.function);
    ASSERT_TRUE(call.has_value()) << c.function;
    EXPECT_EQ(call->result, 0);
    c.check(*call);
  }
}

TEST_F(QorLoginKroRequests, AForcedCodeIsReturnedAndLeavesNoAnswer) {
  for (const RequestCase& c : RequestCases()) {
    int answers = 0;
    engine::SetAutoResponder(c.function, [&answers](const engine::EngineCall&) { ++answers; });
    // The last argument is how many calls the code holds for. The first call below returns
    // 412100005 and gets no answer, the second returns 0 and gets one, so answers ends at 1.
    engine::ForceResult(c.function, 412100005, 1);
    EXPECT_EQ(c.call(), 412100005) << c.function;
    EXPECT_EQ(engine::LastCall(c.function)->result, 412100005);
    EXPECT_EQ(c.call(), 0) << c.function;  // forced once only
    // The responder writes to a local of this loop pass, so the engine has to be idle before the
    // count is read and the variable goes away.
    ASSERT_TRUE(engine::WaitIdle());
    EXPECT_EQ(answers, 1) << c.function;
  }
}

TEST_F(QorLoginKroRequests, ARequestWithoutItsRecordIsRefused) {
  EXPECT_EQ(qor_login_authorize_and_get_userdata(nullptr), QOR_LOGIN_ERR_INVALID_PARAM);
  EXPECT_EQ(qor_login_get_upload_info(nullptr), QOR_LOGIN_ERR_INVALID_PARAM);
  EXPECT_EQ(qor_login_query_nonce_ticket(nullptr), QOR_LOGIN_ERR_INVALID_PARAM);
  EXPECT_EQ(qor_login_change_register_password(nullptr), QOR_LOGIN_ERR_INVALID_PARAM);
  // A refused call is still journaled: the null call above counts as one, with an empty record.
  EXPECT_EQ(engine::CallCount("qor_login_authorize_and_get_userdata"), 1u);
  EXPECT_TRUE(engine::LastCall("qor_login_authorize_and_get_userdata")->record.empty());
}

TEST(UserDataBuilder, FixedAreasFillUpToTheirCapacities) {
  UserDataBuilder builder;
  // The first site is kept because the loops further down fill the arrays nested inside it.
  tagLOGIN_S_SITE_INFO* first = nullptr;
  for (int i = 0; i < QOR_LOGIN_MAX_SITE_NUM; ++i) {
    tagLOGIN_S_SITE_INFO* site = builder.AddSite();
    ASSERT_NE(site, nullptr) << i;
    // AddSite returns a pointer straight into the builder's record, so what is written through it
    // lands in sites[i] without a further step.
    EXPECT_EQ(site, &builder.Data().sites[i]);
    if (first == nullptr) {
      first = site;
    }
  }
  // At capacity the builder returns null and leaves the count as it was, so callers that may
  // overfill have to check the pointer.
  EXPECT_EQ(builder.AddSite(), nullptr);
  EXPECT_EQ(builder.Data().siteNum, QOR_LOGIN_MAX_SITE_NUM);

  for (int i = 0; i < QOR_LOGIN_MAX_MEDIA_NODE_NUM; ++i) {
    ASSERT_NE(UserDataBuilder::AddNode(*first), nullptr) << i;
  }
  EXPECT_EQ(UserDataBuilder::AddNode(*first), nullptr);
  EXPECT_EQ(first->mediaAccessNodeNum, QOR_LOGIN_MAX_MEDIA_NODE_NUM);

  for (int i = 0; i < QOR_LOGIN_MAX_RELATION_STRATEGY_NUM; ++i) {
    EXPECT_TRUE(UserDataBuilder::AddRelationStrategyName(*first, "name"));
  }
  EXPECT_FALSE(UserDataBuilder::AddRelationStrategyName(*first, "one too many"));
  EXPECT_EQ(first->relationStrategyNum, QOR_LOGIN_MAX_RELATION_STRATEGY_NUM);

  // The index runs from 0 to QOR_LOGIN_OPT_DETECT_ADDR_NUM - 1. The constant itself is one past
  // the end and is refused.
  EXPECT_FALSE(UserDataBuilder::SetProbeAddress(*first, QOR_LOGIN_OPT_DETECT_ADDR_NUM, "n", "1.1.1.1", "", 1));
  EXPECT_TRUE(UserDataBuilder::SetProbeAddress(*first, QOR_LOGIN_OPT_DETECT_ADDR_NUM - 1, "n", "1.1.1.1", "", 1));
}

TEST(UserDataBuilder, ATextThatDoesNotFitLeavesTheFieldEmpty) {
  char field[8];
  EXPECT_TRUE(PutText(field, "1234567"));
  EXPECT_STREQ(field, "1234567");
  // Eight characters need nine bytes with the terminator, and the field has eight. The text is not
  // cut to fit, and the "1234567" from before is wiped, so a failed write leaves neither a partial
  // nor an old value.
  EXPECT_FALSE(PutText(field, "12345678"));
  EXPECT_STREQ(field, "");
}

TEST(UserDataBuilder, PointedTextsAndArraysStayWithTheBuilder) {
  UserDataBuilder builder;
  EXPECT_EQ(builder.Data().jwtToken, nullptr);
  builder.SetJwtToken("jwt");
  builder.SetAppConfig("{}");
  builder.SetQpaVqeParam("qpa");
  builder.SetConfigItems({{"a", "1"}, {"b", "2"}});
  // An absent word is stored as a null pointer and still counted, so the array has two entries and
  // a reader must be ready for null in the second.
  builder.SetSensitiveWords({std::string("w1"), std::nullopt});
  builder.AddMeetingRoom();
  PutText(builder.AddMeetingRoom().text1, "second");
  // The record holds pointers to texts and arrays that the builder owns, so it can be read only
  // while the builder lives.
  const tagLOGIN_S_KRO_USER_DATA& d = builder.Data();
  EXPECT_STREQ(d.jwtToken, "jwt");
  EXPECT_STREQ(d.appConfig, "{}");
  EXPECT_STREQ(d.qpaVqeParam, "qpa");
  ASSERT_EQ(d.corpConfig.configItemNum, 2);
  EXPECT_STREQ(d.corpConfig.configItems[1].value, "2");
  ASSERT_EQ(d.corpConfig.sensitiveWordNum, 2);
  EXPECT_STREQ(d.corpConfig.sensitiveWords[0], "w1");
  EXPECT_EQ(d.corpConfig.sensitiveWords[1], nullptr);
  ASSERT_EQ(d.vmrNum, 2);
  EXPECT_STREQ(d.vmrList[1].text1, "second");  // the array follows every addition
}

TEST(UserDataBuilder, TheBandWidthArrayGoesWithTheEventBytes) {
  // The checks compare with this starting value, not with zero, so blocks that are already live do
  // not matter.
  const long long before = mirt_testing::LiveAllocations();
  platform_common::Bytes bytes;
  {
    UserDataBuilder builder;
    ASSERT_TRUE(builder.SetBandWidths({{"720p", 1536}}));
    ASSERT_TRUE(builder.SetBandWidths({{"360p", 512}, {"1080p", 3072}}));  // the first is released
    EXPECT_EQ(mirt_testing::LiveAllocations(), before + 1);
    bytes = builder.TakeEventBytes();
    // Taking the bytes clears the builder's own pointer, which leaves its destructor nothing to
    // free. Without that the array would be released while the bytes still point to it.
    EXPECT_EQ(builder.Data().corpConfig.videoQualityBandWidths, nullptr);
  }
  // The builder is gone and did not free what travels with the bytes.
  EXPECT_EQ(mirt_testing::LiveAllocations(), before + 1);
  ASSERT_EQ(bytes.size(), sizeof(tagLOGIN_S_KRO_USER_DATA));
  // The bytes are a flat copy of the record. The array is a separate heap block reached through
  // the pointer inside, so whoever takes the bytes must also free that block.
  auto* record = reinterpret_cast<tagLOGIN_S_KRO_USER_DATA*>(bytes.data());
  ASSERT_EQ(record->corpConfig.videoQualityBandWidthNum, 2);
  EXPECT_STREQ(record->corpConfig.videoQualityBandWidths[1].name, "1080p");
  // The free works on this local copy of the pointer. The field in the record keeps its old value
  // and must not be followed afterwards.
  void* block = record->corpConfig.videoQualityBandWidths;
  MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__);
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);

  {
    UserDataBuilder unsent;
    ASSERT_TRUE(unsent.SetBandWidths({{"360p", 512}}));
  }
  EXPECT_EQ(mirt_testing::LiveAllocations(), before);  // never handed over: the builder frees it
}

}  // namespace
