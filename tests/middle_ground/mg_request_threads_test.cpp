// Requests posted through LoginMiddleGround::request run on the middle-ground
// worker and reach the loopback gateway at "mg.test.local": an auth code goes
// out only until a reply was won with it, after which the stored refresh token
// stands in for it. The replies go back to the main worker, where requests that
// are no longer the latest of their kind are dropped.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "json_body.h"
#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "middle_ground_access.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_message.h"
#include "qor_commonlib/testing.h"
#include "qor_httptrans/testing.h"

namespace {

using zel_test::ParseJsonBody;

using loginlogic::LoginMiddleGround;
using loginlogic::LoginMiddleGroundInfo;
using loginlogic::MiddleGroundLoginResult;
using loginlogic::MiddleGroundTestAccess;

constexpr char kHost[] = "mg.test.local";
const std::string kStoredCode = "auth-code-won-7c1d9e";
const std::string kStoredRefreshToken = "refresh-token-stored-3a8b";

TEST(MgRequestThreadsTest, AnAuthCodeIsSentUntilAReplyWasWonWithIt) {
  zel_test::HttpsTestServer server({"127.0.0.1"});
  ASSERT_TRUE(server.started());
  qor_http_testing::SetResolveOverride(kHost, "127.0.0.1");
  server.SetFallback([](const zel_test::TestRequest&) { return zel_test::MakeReply(200, "{\"crypt_token\":\"t\"}"); });

  commonlib_testing::LogCapture capture;
  commonlib_testing::ScopedLogLevel level(2);
  MiddleGroundLoginResult stored;
  stored.authCode = kStoredCode;
  stored.refresh_token = kStoredRefreshToken;
  MiddleGroundTestAccess::setResult(stored);
  // Every request below is outdated on arrival: its reply is dropped on the
  // main worker and changes nothing there.
  MiddleGroundTestAccess::setLastSnos(1000, 1000, 1000);

  struct CodeCase {
    const char* name;
    int32_t authType;
    int32_t connectType;
    std::string inputCode;
    const char* path;
    const char* credential;
    std::string value;
  };
  const std::vector<CodeCase> cases = {
      {"the code that won, callback login", 5, 1, kStoredCode, "/pwenda/mag/refresh/LoginPReg", "refresh_token",
       kStoredRefreshToken},
      {"a new code, callback login", 5, 0, "auth-code-new-0f2e", "/pwenda/mag/callback/LoginPReg", "code",
       "auth-code-new-0f2e"},
      {"the code that won, pc login", 6, 2, kStoredCode, "/pwenda/mag/refresh/LoginPReg", "refresh_token",
       kStoredRefreshToken},
      {"a new code, pc login", 6, 0, "auth-code-new-0f2e", "/pwenda/mag/pc/v3/code/LoginPReg", "code",
       "auth-code-new-0f2e"},
      {"an account login carries neither", 0, 1, kStoredCode, "/pwenda/mag/v3/LoginPReg", "loginName", "bob"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    LoginMiddleGroundInfo info;
    info.needLogin = 1;
    info.authType = c.authType;
    info.username = "bob";
    const std::string protectedPassword = loginlogic::EncryptUtils::getInst()->EncryptToString("pw-bob-1");
    info.password = SecureString(protectedPassword.begin(), protectedPassword.end());
    info.middleGroundAddress = kHost;
    info.middleGroundPort = static_cast<uint32_t>(server.port());
    info.middleGroundUserAgent = "ZelClient/1.0";
    info.middleGroundAuthCode = c.inputCode;
    info.isVerify = 1;
    info.caPath = server.certificates().caFile();
    info.localIp = "10.0.0.5";

    EXPECT_EQ(0, LoginMiddleGround::getInst().request(info, c.connectType, static_cast<uint32_t>(i + 1)));
    ASSERT_TRUE(server.waitForRequests(i + 1, 10000));
    const zel_test::TestRequest request = server.requests().at(i);
    EXPECT_EQ(c.path, request.path);
    const Json::Value body = ParseJsonBody(request.body);
    EXPECT_EQ(c.value, body[c.credential].asString()) << request.body;
    EXPECT_FALSE(body.isMember(std::string(c.credential) == "code" ? "refresh_token" : "code")) << request.body;
  }

  MiddleGroundTestAccess::drainWorker();
  loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
  const MiddleGroundLoginResult after = LoginMiddleGround::getInst().getMiddleGroundLoginResult();
  EXPECT_EQ(kStoredCode, after.authCode);
  EXPECT_EQ(kStoredRefreshToken, after.refresh_token);
  EXPECT_EQ("", after.crypt_token);

  // Each posting logged its request, with the code and the token it carried masked.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(capture.contains("request sno = " + std::to_string(i + 1) + ", connectType = ")) << i;
  }
  EXPECT_TRUE(capture.contains("m_strProxyAccountPswd.len =0"));
  for (const std::string& secret : {kStoredCode, kStoredRefreshToken, std::string("auth-code-new-0f2e")}) {
    for (const std::string& line : capture.lines()) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
  }

  MiddleGroundTestAccess::setResult(MiddleGroundLoginResult());
  MiddleGroundTestAccess::setLastSnos(0, 0, 0);
  qor_http_testing::ClearResolveOverrides();
}

}  // namespace
