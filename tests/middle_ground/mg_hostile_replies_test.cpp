// Thousands of generated middle-ground replies through the reply parser and
// the success store: each reply gets the result code its transport result,
// status and body give, a success stores exactly what its members say, nothing
// crashes or leaks, and no token or code of a reply reaches a log line or a
// telemetry record.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "hostile_json.h"
#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "loginlogic_utils.h"
#include "middle_ground_access.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace {

using loginlogic::HttpRsp;
using loginlogic::LoginMiddleGround;
using loginlogic::MiddleGroundLoginResult;
using loginlogic::MiddleGroundTestAccess;
using zel_test::HostileJson;

constexpr uint64_t kSeed = 0x5EED0102;
constexpr int kReplies = 800;
constexpr int32_t kTransportNetwork = 128;
constexpr int32_t kTransportFinalRefusal = 160;
constexpr char kUnprocessedEvent[] = "ut_event_sdk_login_middleground_unprocess_err";
constexpr char kExpiresInEvent[] = "ut_event_sdk_middleground_refresh_expires_in";

// The string fields of a stored success, with the member each comes from.
struct StringField {
  const char* member;
  std::string MiddleGroundLoginResult::*field;
};
const StringField kStringFields[] = {
    {"uid", &MiddleGroundLoginResult::uid},
    {"desktopMaa", &MiddleGroundLoginResult::desktopMaa},
    {"druvelUrl", &MiddleGroundLoginResult::druvelUrl},
    {"crypt_token", &MiddleGroundLoginResult::crypt_token},
    {"meetingurl", &MiddleGroundLoginResult::meetingurl},
    {"ssoLoginUrl", &MiddleGroundLoginResult::ssoLoginUrl},
    {"tenantAdminPortal", &MiddleGroundLoginResult::tenantAdminPortal},
    {"phoneNumber", &MiddleGroundLoginResult::phoneNumber},
    {"refresh_token", &MiddleGroundLoginResult::refresh_token},
};

bool ParseAsTheModule(const std::string& body, Json::Value& root) {
  return commonutil::PublicUtil::SafeParseJson(SecureString(body.begin(), body.end()), root);
}

const Json::Value& Member(const Json::Value& root, const char* key) {
  static const Json::Value null;
  const Json::Value* found = root.isObject() ? root.find(key, key + std::strlen(key)) : nullptr;
  return found != nullptr ? *found : null;
}

// A JSON integer (not a float) that fits 32 bits.
bool IsInt32(const Json::Value& value) {
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

std::string StringOf(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// The decimal number a text starts with; 0 for none, and for one beyond 32
// bits, which no server code is.
int32_t LeadingNumber(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  return static_cast<int32_t>(number);
}

struct Verdict {
  int32_t code;
  std::string message;
  bool unprocessed;  // the reply is recorded as one that was not understood
};

// `parsed` and `root`: the body as the module's reader reads it.
Verdict Expected(const HttpRsp& rsp, bool parsed, const Json::Value& root) {
  if (rsp.enCode != 0) {
    const int32_t code = rsp.enCode == kTransportNetwork       ? loginlogic::kMiddleGroundNetworkFailure
                         : rsp.enCode == kTransportFinalRefusal ? 10005
                                                                : loginlogic::kMiddleGroundRequestFailure;
    return {code, "", false};
  }
  if (rsp.httpStatusCode != 200) return {loginlogic::kMiddleGroundRequestFailure, "", false};
  if (!parsed) return {loginlogic::kMiddleGroundReplyNotUnderstood, "", true};
  if (!StringOf(Member(root, "crypt_token")).empty()) return {loginlogic::kMiddleGroundReplySuccess, "", false};
  const Json::Value& code = Member(root, "code");
  if (IsInt32(code) && code.asInt() == 401) return {10008, "", false};
  const std::string message = StringOf(Member(root, "errorMessage"));
  const Json::Value& errorCode = Member(root, "errorCode");
  const auto& codes = loginlogic::ServerCodeErrorMap();
  const auto mapped = codes.find(LeadingNumber(errorCode.isString() ? errorCode.asString() : "0"));
  if (mapped != codes.end()) return {mapped->second, message, false};
  return {loginlogic::kMiddleGroundReplyNotUnderstood, message, true};
}

// A reply as a middle-ground server, a broken proxy or an attacker might send it.
class ReplyMaker {
 public:
  explicit ReplyMaker(HostileJson& gen) : gen_(gen) {}

  HttpRsp next() {
    zel_test::HostileRandom& random = gen_.random();
    HttpRsp rsp;
    rsp.sno = static_cast<int32_t>(random.below(1000));
    rsp.connectType = static_cast<int32_t>(random.below(4)) - 1;
    rsp.enCode = random.percent(85) ? 0
                                    : random.pick(std::vector<int32_t>{kTransportNetwork, kTransportFinalRefusal, -1, 1,
                                                                       std::numeric_limits<int32_t>::min()});
    rsp.httpStatusCode =
        random.percent(85) ? 200 : random.pick(std::vector<int32_t>{0, 199, 201, 401, 500, -200, 0x7FFFFFFF});
    rsp.authCode = random.percent(40) ? gen_.canary() : random.percent(50) ? std::string() : gen_.hostileString();
    rsp.body = random.percent(5) ? gen_.hostileString() : gen_.text(body());
    return rsp;
  }

 private:
  Json::Value body() {
    zel_test::HostileRandom& random = gen_.random();
    if (random.percent(3)) return gen_.anyValue(2);
    Json::Value root(Json::objectValue);
    auto some = [&](const char* key, const Json::Value& value) {
      if (random.percent(60)) root[key] = value;
    };
    some("crypt_token", gen_.perhaps(Json::Value(random.percent(80) ? gen_.canary() : std::string())));
    some("refresh_token", gen_.perhaps(Json::Value(gen_.canary())));
    for (const char* key : {"uid", "desktopMaa", "druvelUrl", "meetingurl", "ssoLoginUrl", "tenantAdminPortal",
                            "phoneNumber", "errorMessage"}) {
      some(key, gen_.perhaps(Json::Value("https://m.example")));
    }
    some("expires_in", gen_.perhaps(Json::Value(static_cast<Json::Int>(random.below(20000)))));
    some("refresh_expires_in", gen_.perhaps(Json::Value(86400)));
    some("tavrol", gen_.perhaps(gen_.anyValue(2)));
    some("code", gen_.perhaps(random.percent(50) ? Json::Value(401) : Json::Value(gen_.canary())));
    some("errorCode", gen_.perhaps(Json::Value(random.pick(std::vector<std::string>{
                          "401", "1031", "1145 locked", "4005", "412000", "9999", " 4005", "+1146", "-401",
                          "4294968327", "x1031", "41524\x01", ""}))));
    // Credentials under names the log masking must recognise, at any depth.
    if (random.percent(40)) {
      const std::string key = random.pick(std::vector<std::string>{"access_token", "password", "client_secret",
                                                                   "authCode", "idToken", "newPassword"});
      (random.percent(50) ? root : root["data"]["list"][0u])[key] = gen_.canary();
    }
    if (random.percent(10)) root[gen_.hostileKey()] = gen_.anyValue(2);
    return root;
  }

  HostileJson& gen_;
};

// The names under which the log shows a reply's value only masked.
bool NamesACredential(const std::string& key) {
  std::string lower;
  for (const char c : key) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "code" || lower == "authcode" || lower.find("password") != std::string::npos ||
         lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos;
}

size_t EventCount(const char* name) {
  size_t count = 0;
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    if (call.args["eventName"].asString() == name) ++count;
  }
  return count;
}

void ExpectNoSecretInTelemetry() {
  for (const qor_track::testing::Call& call : qor_track::testing::Journal()) {
    EXPECT_FALSE(HostileJson::HoldsCanary(call.args.toStyledString())) << call.function;
  }
}

void ExpectStored(const HttpRsp& rsp, bool parsed, const Json::Value& root, const MiddleGroundLoginResult& before,
                  const MiddleGroundLoginResult& after) {
  if (!parsed || !root.isObject()) {
    // Nothing to store: the last success stays as it was.
    for (const StringField& f : kStringFields) EXPECT_EQ(before.*f.field, after.*f.field) << f.member;
    EXPECT_EQ(before.tavrol, after.tavrol);
    EXPECT_EQ(before.authCode, after.authCode);
    EXPECT_EQ(before.expires_in, after.expires_in);
    EXPECT_EQ(0u, EventCount(kExpiresInEvent));
    return;
  }
  // Every field is overwritten: a member that is missing or not a string clears it.
  for (const StringField& f : kStringFields) EXPECT_EQ(StringOf(Member(root, f.member)), after.*f.field) << f.member;
  const Json::Value& expiresIn = Member(root, "expires_in");
  const int32_t expected = IsInt32(expiresIn) ? expiresIn.asInt() : 7200;
  EXPECT_EQ(expected, after.expires_in);
  const Json::Value& refreshExpiresIn = Member(root, "refresh_expires_in");
  EXPECT_EQ(IsInt32(refreshExpiresIn) ? refreshExpiresIn.asInt() : 0, after.refresh_expires_in);
  const Json::Value& tavrol = Member(root, "tavrol");
  if (tavrol.isNull()) {
    EXPECT_EQ("", after.tavrol);
  } else {
    // JSON text carries only UTF-8: a broken sequence comes back as U+FFFD.
    Json::Value stored;
    EXPECT_TRUE(ParseAsTheModule(after.tavrol, stored)) << HostileJson::Excerpt(after.tavrol);
    if (HostileJson::AllUtf8(tavrol)) {
      EXPECT_EQ(tavrol, stored) << HostileJson::Excerpt(after.tavrol);
    }
  }
  // A reply without a code (a refresh) keeps the code that won the login.
  EXPECT_EQ(rsp.authCode.empty() ? before.authCode : rsp.authCode, after.authCode);
  EXPECT_EQ(expected < 30 || expected > 14400 ? 1u : 0u, EventCount(kExpiresInEvent));
}

class MgHostileRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor_track::testing::Reset();
    MiddleGroundTestAccess::setResult(MiddleGroundLoginResult());
  }
  void TearDown() override { MiddleGroundTestAccess::setResult(MiddleGroundLoginResult()); }
};

TEST_F(MgHostileRepliesTest, EveryReplyGetsTheCodeItsContentGivesAndNoSecretIsLogged) {
  HostileJson gen(kSeed);
  ReplyMaker maker(gen);
  LoginMiddleGround& mg = LoginMiddleGround::getInst();
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  int read = 0;
  std::map<int32_t, int> codes;
  for (int index = 0; index < kReplies && !HasFailure(); ++index) {
    HttpRsp rsp = maker.next();
    Json::Value root;
    const bool parsed = ParseAsTheModule(rsp.body, root);
    if (parsed && !HostileJson::CanariesUnderSecretKeys(root, NamesACredential)) continue;
    ++read;
    SCOPED_TRACE("seed " + std::to_string(gen.seed()) + ", reply " + std::to_string(index) + ": enCode " +
                 std::to_string(rsp.enCode) + ", status " + std::to_string(rsp.httpStatusCode) + ", body " +
                 HostileJson::Excerpt(rsp.body));
    capture.clear();
    qor_track::testing::ClearJournal();
    const Verdict verdict = Expected(rsp, parsed, root);
    ++codes[verdict.code];

    // Read twice, as the state machine does: once with its log lines, once without.
    for (const bool withLog : {true, false}) {
      std::string message;
      EXPECT_EQ(verdict.code, LoginMiddleGround::parseRequestResult(rsp, message, withLog)) << withLog;
      EXPECT_EQ(verdict.message, message) << withLog;
    }
    EXPECT_EQ(verdict.unprocessed ? 2u : 0u, EventCount(kUnprocessedEvent));
    ExpectNoSecretInTelemetry();

    qor_track::testing::ClearJournal();
    const MiddleGroundLoginResult before = mg.getMiddleGroundLoginResult();
    EXPECT_EQ(0, mg.loginOrRefreshtokenSuccessProc(&rsp));
    ExpectStored(rsp, parsed, root, before, mg.getMiddleGroundLoginResult());
    ExpectNoSecretInTelemetry();

    for (const std::string& line : capture.lines()) {
      EXPECT_FALSE(HostileJson::HoldsCanary(line)) << HostileJson::Excerpt(line, 2000);
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
  if (HasFailure()) return;  // the run stopped at the failing reply
  // Only the few whose bent text moved a secret under an ordinary name are left out,
  // and the replies reach every kind of result.
  EXPECT_GT(read, kReplies * 9 / 10);
  for (const int32_t code : {loginlogic::kMiddleGroundReplySuccess, loginlogic::kMiddleGroundReplyNotUnderstood,
                             loginlogic::kMiddleGroundNetworkFailure, loginlogic::kMiddleGroundRequestFailure, 10005,
                             10008, 10013}) {
    EXPECT_GT(codes[code], 5) << code;
  }
}

// Two keys that differ only after a zero byte stay two keys in the stored menus.
TEST_F(MgHostileRepliesTest, MenusKeepKeysThatHoldAZeroByte) {
  HttpRsp rsp;
  rsp.httpStatusCode = 200;
  rsp.body = "{\"crypt_token\":\"t\",\"tavrol\":{\"m\\u0000a\":1,\"m\\u0000b\":2}}";
  ASSERT_EQ(0, LoginMiddleGround::getInst().loginOrRefreshtokenSuccessProc(&rsp));
  Json::Value stored;
  ASSERT_TRUE(ParseAsTheModule(LoginMiddleGround::getInst().getMiddleGroundLoginResult().tavrol, stored));
  Json::Value expected;
  expected[std::string("m\0a", 3)] = 1;
  expected[std::string("m\0b", 3)] = 2;
  EXPECT_EQ(expected, stored);
}

}  // namespace
