// Thousands of generated requests through ProcessRecvMsg: every text that is a
// command is answered in the form its command gives, every other one is
// dropped without a word, nothing crashes or leaks, and no planted credential
// comes back in a reply, a notification, a log line or a telemetry record.
//
// The requests stay inside this process: every login fails its checks before
// it could reach a server (the local address is never usable and no speed
// login is asked for), every feedback zips into the test's folder and is
// refused its upload address, and the log folder is the test's own. Everything
// else in a request is fair game.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "LoginLogicService.h"
#include "hostile_json.h"
#include "loginlogic_service.h"
#include "manager_fixture.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"

namespace {

using zel_test::HostileJson;

constexpr uint64_t kSeed = 0x5EED0012;
constexpr int kRequests = 1500;
constexpr uint32_t kCmdMask = 0x2FFFF;
constexpr int kAuthTypeBindWeChat = 18;
// The only file a feedback command may list: a relative name that exists nowhere.
constexpr const char* kFeedbackFile = "x.example";

// Credentials the service reads from a request, and the other names its
// masking knows; each may hide at any depth.
const std::vector<std::string> kSecretKeys = {
    "password", "proxy_pwd",   "proxyPassword", "middle_ground_token", "middle_ground_auth_code", "register_token",
    "authCode", "authToken",   "newPassWord",   "token",               "verifyCode",              "sliderToken",
    "signature", "nonce",
};

// Where the service shows a request (an error reply, a log line), these
// values are masked, and everything under "header".
bool IsMaskedKey(const std::string& key) {
  return key == "header" || std::find(kSecretKeys.begin(), kSecretKeys.end(), key) != kSecretKeys.end();
}

// What the service does with one text, by the rules of its command.
enum class Answer { kNothing, kPlain, kInit, kError, kLogin, kLogout };

const char* Name(Answer answer) {
  switch (answer) {
    case Answer::kNothing: return "nothing";
    case Answer::kPlain: return "plain reply";
    case Answer::kInit: return "init reply";
    case Answer::kError: return "error reply";
    case Answer::kLogin: return "login reply";
    case Answer::kLogout: return "logout reply";
  }
  return "?";
}

// The service reads its text up to the first zero byte, with the module's reader.
bool ParseAsTheService(const std::string& text, Json::Value& request) {
  const std::string seen(text.c_str());
  return commonutil::PublicUtil::SafeParseJson(SecureString(seen.begin(), seen.end()), request);
}

const Json::Value* Member(const Json::Value& object, const char* key) {
  return object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
}

// A member lookup inside a value that is neither an object nor null throws.
bool LookupThrows(const Json::Value* value) { return value != nullptr && !value->isNull() && !value->isObject(); }

Answer Expected(bool parsed, const Json::Value& request) {
  if (!parsed || !request.isObject()) return Answer::kNothing;
  const Json::Value* cmd = Member(request, "cmd");
  if (cmd == nullptr || !cmd->isUInt()) return Answer::kNothing;
  const Json::Value* param = Member(request, "param");
  const bool badParam = LookupThrows(param);
  switch (cmd->asUInt() & kCmdMask) {
    case 1:
      return badParam ? Answer::kError : Answer::kInit;
    case 2:
    case 6:
    case 7:
      return Answer::kPlain;
    case 3: {
      if (badParam || (param != nullptr && (LookupThrows(Member(*param, "appid_auth_info")) ||
                                            LookupThrows(Member(*param, "authCodeAuthInfo"))))) {
        return Answer::kError;
      }
      const Json::Value* authType = param != nullptr ? Member(*param, "auth_type") : nullptr;
      // A refused WeChat binding answers through its own result, never its callback.
      const bool binding = authType != nullptr && authType->isInt() && authType->asInt() == kAuthTypeBindWeChat;
      return binding ? Answer::kNothing : Answer::kLogin;
    }
    case 4:
      return Answer::kLogout;
    case 5:
    case 8:
      return badParam ? Answer::kError : Answer::kPlain;
    case 12:
      return badParam ? Answer::kError : Answer::kPlain;
    case 14: {
      // The server setting answers with a notification, at once.
      const bool badPart = param != nullptr && param->isObject() &&
                           (LookupThrows(Member(*param, "serverInfo")) || LookupThrows(Member(*param, "proxyInfo")));
      return badParam || badPart ? Answer::kError : Answer::kNothing;
    }
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
      // The account commands answer through notifications or not at all.
      return badParam ? Answer::kError : Answer::kNothing;
    case 13:
      // The feedback answers with notification 12 only, whatever "param" holds.
      return Answer::kNothing;
    default:  // 9 to 11 are not sent here (they go to the network), 26 answers
              // nothing, the rest is no command
      return Answer::kNothing;
  }
}

// A generated request: hostile throughout, with the members each command
// reads, so that most texts get deep into a handler.
class RequestMaker {
 public:
  RequestMaker(HostileJson& gen, std::string logFolder) : gen_(gen), logFolder_(std::move(logFolder)) {}

  std::string next() {
    zel_test::HostileRandom& random = gen_.random();
    if (random.percent(2)) return gen_.text(gen_.anyValue(2));
    // The commands with a handler behind them come up more often; the login,
    // which reads the most members, most often.
    const uint32_t id = random.percent(25)   ? 3
                        : random.percent(35) ? random.pick(std::vector<uint32_t>{1, 2, 4, 5, 6, 7, 8, 25, 26})
                                             : static_cast<uint32_t>(1 + random.below(26));
    if (id >= 9 && id <= 11) {
      return next();  // their one-shot threads would reach out to whatever URL came up
    }
    Json::Value request(Json::objectValue);
    if (!random.percent(3)) request["cmd"] = cmd(id);
    if (random.percent(70)) request["sno"] = gen_.perhaps(Json::Value(Json::UInt(random.below(100000))));
    if (random.percent(60)) request["description"] = gen_.perhaps(Json::Value("request"));
    if (random.percent(90)) request["param"] = random.percent(85) ? param(id) : gen_.anyValue(1);
    if (random.percent(10)) request[gen_.hostileKey()] = gen_.anyValue(1);
    if (request.isMember("param") && request["param"].isObject()) keepInSandbox(request["param"]);
    return gen_.text(request);
  }

 private:
  Json::Value cmd(uint32_t id) {
    zel_test::HostileRandom& random = gen_.random();
    switch (random.below(20)) {
      case 0: return Json::Value(id | 0x10000u);  // bit 16 is ignored
      case 1: return Json::Value(id | (1u << (18 + random.below(14))));  // so are bits 18 to 31
      case 2: return Json::Value(id | 0x20000u);  // bit 17 is not
      case 3: return Json::Value(static_cast<double>(id));
      case 4: return Json::Value(std::to_string(id));
      case 5: return Json::Value(id + 0.5);
      case 6: return Json::Value(Json::UInt(random.pick(std::vector<uint32_t>{0, 27, 28, 65536, 131072})));
      case 7: return Json::Value(-static_cast<Json::Int>(id));
      case 8: return gen_.hostileNumber();
      default: return Json::Value(id);
    }
  }

  Json::Value plain(const char* usual) { return gen_.perhaps(Json::Value(usual)); }
  Json::Value number(Json::Int usual) { return gen_.perhaps(Json::Value(usual)); }
  Json::Value secret() { return gen_.perhaps(Json::Value(gen_.canary()), 80); }

  // Some of `keys`, each drawn by `make`.
  template <class Make>
  void some(Json::Value& object, std::initializer_list<const char*> keys, Make make) {
    for (const char* key : keys) {
      if (gen_.random().percent(75)) object[key] = make(key);
    }
  }

  Json::Value param(uint32_t id) {
    zel_test::HostileRandom& random = gen_.random();
    Json::Value param(Json::objectValue);
    auto text = [this](const char*) { return plain("x.example"); };
    auto integer = [this](const char*) { return number(static_cast<Json::Int>(gen_.random().below(30))); };
    auto credential = [this](const char*) { return secret(); };
    switch (id) {
      case 1:
        some(param, {"log_level"}, integer);
        break;
      case 3:
        some(param, {"auth_type", "clientType", "verify_mode", "middle_ground_port", "middle_ground_auth_mode",
                     "kro_port", "need_modify_pwd", "proxy_port"},
             integer);
        some(param, {"username", "tenantid", "ca_cert_path", "middle_ground_addr", "middle_ground_lang", "kro_addr",
                     "client_version", "proxy_addr", "proxy_account"},
             text);
        some(param, {"password", "middle_ground_token", "middle_ground_auth_code", "register_token", "proxy_pwd"},
             credential);
        param["appid_auth_info"] = random.percent(85) ? appIdPart() : gen_.anyValue(1);
        param["authCodeAuthInfo"] = random.percent(85) ? authCodePart() : gen_.anyValue(1);
        break;
      case 5:
        some(param, {"proxy_addr", "proxy_account"}, text);
        some(param, {"proxy_port"}, integer);
        some(param, {"proxy_pwd"}, credential);
        break;
      case 8:
        some(param, {"domain", "ip"}, text);
        break;
      case 25:
        some(param, {"version", "appId", "osName", "deviceModel"}, text);
        break;
      case 13: {
        // The archive goes to the test's folder; the listed files exist nowhere.
        param["dest_path"] = logFolder_ + "/";
        some(param, {"product_name"}, text);
        if (random.percent(70)) {
          Json::Value files(Json::arrayValue);
          for (size_t i = random.below(3); i > 0; --i) {
            files.append(random.percent(80) ? Json::Value(kFeedbackFile) : gen_.hostileNumber());
          }
          param["file_path"] = random.percent(90) ? files : Json::Value(kFeedbackFile);
        }
        Json::Value report(Json::objectValue);
        some(report, {"user_name", "corp_name", "email", "phone", "detail_content"}, text);
        param["feed_back"] = random.percent(85) ? report : gen_.anyValue(1);
        break;
      }
      default:
        break;
    }
    // Credentials where no handler looks, which the masking must find all the same.
    if (random.percent(30)) param["nested"]["list"][0u][random.pick(kSecretKeys)] = secret();
    if (random.percent(20)) param[random.pick(kSecretKeys)] = secret();
    if (random.percent(15)) {
      Json::Value& header = param["header"];
      if (random.percent(50)) {
        header[0u]["name"] = "Authorization";
        header[0u]["value"] = secret();
      } else {
        header["Cookie"] = secret();
      }
    }
    for (size_t i = random.below(3); i > 0; --i) param[gen_.hostileKey()] = gen_.anyValue(2);
    return param;
  }

  Json::Value appIdPart() {
    Json::Value part(Json::objectValue);
    some(part, {"appId", "corpId", "userId", "userName", "userEmail", "userPhone"},
         [this](const char*) { return plain("app"); });
    // Until its expiry time the pair is the login's bearer credential.
    some(part, {"signature", "nonce"}, [this](const char*) { return secret(); });
    some(part, {"expireTime", "clientType"}, [this](const char*) { return number(50); });
    return part;
  }

  Json::Value authCodePart() {
    Json::Value part(Json::objectValue);
    some(part, {"authCode"}, [this](const char*) { return secret(); });
    some(part, {"deviceId"}, [this](const char*) { return plain("device"); });
    return part;
  }

  // No login may pass its checks (it would go out to a server): the local
  // address is left out, empty, the loopback one or not a text, and a speed
  // login is never asked for. The log folder is the test's own or none.
  void keepInSandbox(Json::Value& param) {
    zel_test::HostileRandom& random = gen_.random();
    param.removeMember("local_ip");
    param.removeMember("is_speed_login");
    param.removeMember("log_path");
    switch (random.below(4)) {
      case 0: param["local_ip"] = ""; break;
      case 1: param["local_ip"] = "127.0.0.1"; break;
      case 2: param["local_ip"] = gen_.random().percent(50) ? gen_.hostileNumber() : Json::Value(Json::arrayValue); break;
      default: break;
    }
    if (random.percent(50)) {
      param["is_speed_login"] =
          random.pick(std::vector<Json::Value>{Json::Value(0), Json::Value("1"), Json::Value(1.5), Json::Value(true),
                                               Json::Value(Json::UInt64(4294967296ULL)), Json::Value()});
    }
    if (random.percent(50)) {
      param["log_path"] = random.percent(50) ? Json::Value(logFolder_) : gen_.anyValue(0);
      if (param["log_path"].isString() && param["log_path"].asString() != logFolder_) param["log_path"] = "";
    }
  }

  HostileJson& gen_;
  std::string logFolder_;
};

// A text that was bent on the way could still name another log folder or a
// usable login; such a text is not sent.
bool StaysInSandbox(bool parsed, const Json::Value& request, const std::string& logFolder) {
  const Json::Value* param = parsed ? Member(request, "param") : nullptr;
  if (param == nullptr || !param->isObject()) return true;
  const Json::Value* cmd = Member(request, "cmd");
  if (cmd != nullptr && cmd->isUInt() && (cmd->asUInt() & kCmdMask) == 13) {
    // A feedback zips what it lists into its destination: only the test's folder and no real file.
    const Json::Value* dest = Member(*param, "dest_path");
    if (dest == nullptr || !dest->isString() || dest->asString() != logFolder + "/") return false;
    const Json::Value* files = Member(*param, "file_path");
    if (files != nullptr && files->isArray()) {
      for (const Json::Value& file : *files) {
        if (file.isString() && file.asString() != kFeedbackFile) return false;
      }
    }
  }
  const Json::Value* logPath = Member(*param, "log_path");
  const Json::Value* localIp = Member(*param, "local_ip");
  const Json::Value* speed = Member(*param, "is_speed_login");
  if (logPath != nullptr && logPath->isString() && !logPath->asString().empty() && logPath->asString() != logFolder) {
    return false;
  }
  if (localIp != nullptr && localIp->isString() && !localIp->asString().empty() && localIp->asString() != "127.0.0.1") {
    return false;
  }
  return speed == nullptr || !speed->isInt() || speed->asInt() == 0;
}

class HostileRequestsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // A feedback is refused its upload address at once: it never leaves the process.
    qor_login_testing::ForceResult("qor_login_get_upload_info", 7);
    ProcessRecvMsg("{}");  // creates the service object
    service_ = loginlogic::g_pstService.load();
    ASSERT_NE(nullptr, service_);
    Drain();
    // Notifications are checked as well as replies.
    manager().getCallbackManager().setGlobalCallback(service_);
  }
  void TearDown() override {
    manager_testing::QuiesceModule();
    Drain();
    ManagerFixture::TearDown();
  }

  static std::vector<std::string> Drain() {
    std::vector<std::string> texts;
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      texts.emplace_back(text);
      FreeExportMsg(text);
    }
    return texts;
  }

  loginlogic::LoginLogicService* service_ = nullptr;
};

// "description" only when a string (or the default), "rsp" the command as
// sent, "sno" only when unsigned, and nothing but `extra` besides.
void ExpectEcho(const Json::Value& reply, const Json::Value& request, const char* defaultDescription,
                std::vector<std::string> extra) {
  std::vector<std::string> names = extra;
  const Json::Value* description = Member(request, "description");
  if (description != nullptr && description->isString()) {
    if (HostileJson::AllUtf8(*description)) {
      EXPECT_EQ(*description, reply["description"]);
    } else {
      EXPECT_TRUE(reply["description"].isString());
    }
    names.push_back("description");
  } else if (defaultDescription != nullptr) {
    EXPECT_EQ(defaultDescription, reply["description"].asString());
    names.push_back("description");
  }
  EXPECT_EQ(Member(request, "cmd")->asUInt(), reply["rsp"].asUInt());
  names.push_back("rsp");
  const Json::Value* sno = Member(request, "sno");
  if (sno != nullptr && sno->isUInt()) {
    EXPECT_EQ(sno->asUInt(), reply["sno"].asUInt());
    names.push_back("sno");
  }
  std::vector<std::string> got = reply.getMemberNames();
  std::sort(names.begin(), names.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(names, got);
}

void ExpectAnswer(Answer answer, const Json::Value& request, const std::vector<Json::Value>& replies) {
  ASSERT_EQ(answer == Answer::kNothing ? 0u : 1u, replies.size()) << "expected " << Name(answer);
  if (replies.empty()) return;
  const Json::Value& reply = replies[0];
  switch (answer) {
    case Answer::kPlain:
      ExpectEcho(reply, request, nullptr, {});
      break;
    case Answer::kInit:
      ExpectEcho(reply, request, "init", {"result"});
      EXPECT_EQ(Json::Value(0), reply["result"]);
      break;
    case Answer::kError:
      ExpectEcho(reply, request, nullptr, {"result", "reason", "src_req"});
      EXPECT_EQ(Json::Value(1), reply["result"]);
      ASSERT_TRUE(reply["reason"].isString());
      EXPECT_EQ(0u, reply["reason"].asString().rfind("some param is not correct! ", 0)) << reply["reason"];
      EXPECT_EQ(*Member(request, "cmd"), reply["src_req"]["cmd"]);
      break;
    case Answer::kLogin:
      // Every login here fails its checks: a code, and the (empty) message.
      ExpectEcho(reply, request, nullptr, {"result", "param"});
      EXPECT_TRUE(reply["result"].isInt() && reply["result"].asInt() != 0) << reply["result"];
      ASSERT_TRUE(reply["param"].isObject());
      EXPECT_EQ(std::vector<std::string>{"message"}, reply["param"].getMemberNames());
      EXPECT_TRUE(reply["param"]["message"].isString());
      break;
    case Answer::kLogout:
      ExpectEcho(reply, request, nullptr, {"result"});
      EXPECT_TRUE(reply["result"].isInt());
      break;
    case Answer::kNothing:
      break;
  }
}

TEST_F(HostileRequestsTest, EveryCommandIsAnsweredByItsRulesAndNoCredentialComesBack) {
  HostileJson gen(kSeed);
  RequestMaker maker(gen, tempDir());
  commonlib_testing::ScopedLogLevel everything(LOG_LEVEL_DEBUG);
  commonlib_testing::LogCapture capture;
  const std::string ownThread = "] [" + std::to_string(static_cast<long>(syscall(SYS_gettid))) + "] [";
  int sent = 0;
  std::map<Answer, int> answers;
  for (int index = 0; index < kRequests && !HasFailure(); ++index) {
    const std::string text = maker.next();
    Json::Value request;
    const bool parsed = ParseAsTheService(text, request);
    if (!StaysInSandbox(parsed, request, tempDir())) continue;
    if (parsed && !HostileJson::CanariesUnderSecretKeys(request, IsMaskedKey)) continue;
    SCOPED_TRACE("seed " + std::to_string(gen.seed()) + ", request " + std::to_string(index) + ": " +
                 HostileJson::Excerpt(text));
    const Answer answer = Expected(parsed, request);
    ++answers[answer];
    capture.clear();
    qor_track::testing::ClearJournal();

    ProcessRecvMsg(text.c_str());
    ++sent;
    const bool command = parsed && request.isObject() && Member(request, "cmd") != nullptr &&
                         Member(request, "cmd")->isUInt();
    if (!command) {
      // A text that is no command is dropped without a log line (the workers
      // may still be writing theirs about earlier requests).
      for (const std::string& line : capture.lines()) {
        EXPECT_EQ(std::string::npos, line.find(ownThread)) << line;
      }
    } else {
      // Logins, logouts and renewals end on the main worker.
      manager_testing::QuiesceModule();
    }

    std::vector<std::string> outs = Drain();
    if (command && (Member(request, "cmd")->asUInt() & kCmdMask) == 13) {
      // Every feedback ends with its notification 12 (the engine refuses the
      // upload address at once); the next request finds the uploader idle.
      const auto feedbackNotified = [&outs] {
        for (const std::string& out : outs) {
          if (out.find("LOGINLOGIC_ON_FEED_BACK_LOG") != std::string::npos) return true;
        }
        return false;
      };
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!feedbackNotified() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (std::string& out : Drain()) outs.push_back(std::move(out));
      }
      EXPECT_TRUE(feedbackNotified());
    }
    std::vector<Json::Value> replies;
    for (const std::string& out : outs) {
      EXPECT_FALSE(HostileJson::HoldsCanary(out)) << HostileJson::Excerpt(out, 2000);
      Json::Value value;
      ASSERT_TRUE(ParseAsTheService(out, value) && value.isObject()) << HostileJson::Excerpt(out);
      if (value.isMember("notify")) {
        EXPECT_TRUE(value["notify"].isUInt() && value["description"].isString()) << HostileJson::Excerpt(out);
      } else {
        replies.push_back(value);
      }
    }
    ExpectAnswer(answer, request, replies);
    const std::vector<std::string> lines = capture.lines();
    for (const std::string& line : lines) {
      EXPECT_FALSE(HostileJson::HoldsCanary(line)) << HostileJson::Excerpt(line, 2000);
    }
    for (const qor_track::testing::Call& call : qor_track::testing::Journal()) {
      Json::Value args = call.args;
      // The upload parameters carry the login's proxy password in clear: the
      // telemetry library logs in at that proxy itself. Nothing else may.
      if (call.function == "Track_ConfigUploadParam") {
        args.removeMember("proxyPassword");
      }
      EXPECT_FALSE(HostileJson::HoldsCanary(args.toStyledString())) << call.function;
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
  if (HasFailure()) return;  // the run stopped at the failing request
  // Nearly every text gets through the two checks above, and the texts reach
  // every kind of answer.
  EXPECT_GT(sent, kRequests * 9 / 10);
  for (const Answer answer : {Answer::kNothing, Answer::kPlain, Answer::kInit, Answer::kError, Answer::kLogin,
                              Answer::kLogout}) {
    EXPECT_GT(answers[answer], 20) << Name(answer);
  }
}

}  // namespace
