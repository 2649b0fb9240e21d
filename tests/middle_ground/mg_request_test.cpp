// Middle-ground requests and replies against a loopback gateway at
// "mg.test.local": what each auth type and request kind sends, the device
// identity it carries, the result code of every kind of reply, what a success
// stores, the logout form, the stop of an outdated request after one address,
// and that no log line or telemetry record holds a secret in clear.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "json_body.h"
#include "logiclogic_middle_ground.h"
#include "logiclogic_middle_ground_request.h"
#include "middle_ground_access.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_rs_cache.h"
#include "loginlogic_utils.h"
#include "qor_commonlib/testing.h"
#include "rs_test_support.h"
#include "qor_httptrans/testing.h"
#include "qor_os_adapter/mirt.h"
#include "qor_track/testing.h"
#include "win32compat/testing.h"

namespace {

using zel_test::ParseJsonBody;

using loginlogic::HttpRsp;
using loginlogic::LoginMiddleGround;
using loginlogic::LoginMiddleGroundDataGroup;
using loginlogic::LoginMiddleGroundInfo;
using loginlogic::LoginMiddleGroundRequest;
using loginlogic::MiddleGroundLoginResult;
using loginlogic::MiddleGroundTestAccess;

// Plays logins, refreshes and logouts against an in-process HTTPS server, and feeds hand-made
// replies straight to the parser and the success store. Info and Group build a request,
// sendRequest turns it into an HttpRsp, parseRequestResult gives that a result code, and
// loginOrRefreshtokenSuccessProc stores a success in the LoginMiddleGround singleton. One server
// serves the whole suite, while its replies, the telemetry, the simulated Windows state and the
// stored result are reset for each test. Singleton and test hooks are shared by the process, so a
// test that changes more than the fixture resets has to undo it itself.
constexpr char kHost[] = "mg.test.local";
// Auth type 0 uses this path for logins and refreshes alike. Types 5 and 6 each have a login path
// of their own but share the refresh path.
constexpr char kAccountPath[] = "/pwenda/mag/v3/LoginPReg";
constexpr char kCallbackPath[] = "/pwenda/mag/callback/LoginPReg";
constexpr char kRefreshPath[] = "/pwenda/mag/refresh/LoginPReg";
constexpr char kCodePath[] = "/pwenda/mag/pc/v3/code/LoginPReg";
constexpr char kLogoutPath[] = "/pwenda/mag/v1/sso/logout";

// Secrets long enough that a masked form can never show them whole; the
// password holds what JSON must escape.
const std::string kPassword = "Pa\"ss\\word-3f9a&x=1\xC3\xA9";
const std::string kProxyPassword = "proxy-Pa55-77e1c0";
const std::string kAuthCode = "auth-code-91b2f0c4d8e7a6";
const std::string kRefreshToken = "refresh-token-5e4d3c2b1a0f";
const std::string kCryptToken = "crypt-token-0a1b2c3d4e5f6a7b";

// Gives a set, so that comparing it with the expected names reports a superfluous member as well
// as a missing one. The value has to be an object or null, since jsoncpp refuses to list the
// members of other types.
std::set<std::string> MemberNames(const Json::Value& object) {
  std::set<std::string> names;
  for (const std::string& name : object.getMemberNames()) names.insert(name);
  return names;
}

// Looks at the whole journal since its last clear, so counts are per case only where the test
// clears it first.
std::vector<qor_track::testing::Call> UserTrackEvents(const std::string& eventName) {
  std::vector<qor_track::testing::Call> events;
  for (const auto& call : qor_track::testing::CallsOf("Track_AddUserTrack")) {
    if (call.args["eventName"].asString() == eventName) events.push_back(call);
  }
  return events;
}

// The parser adds one of these for each parse of a reply it does not understand, also when it is
// told not to log.
std::vector<qor_track::testing::Call> UnprocessedEvents() {
  return UserTrackEvents("ut_event_sdk_login_middleground_unprocess_err");
}

// These come from the success store, not from the parser, when the stored expires_in is below 30
// or above 14400.
std::vector<qor_track::testing::Call> ExpiresInEvents() {
  return UserTrackEvents("ut_event_sdk_middleground_refresh_expires_in");
}

// Builds a reply the transport delivered without error: enCode keeps its default, and a test that
// wants a transport failure sets it afterwards. An empty authCode makes it look like the reply to
// a refresh.
HttpRsp Reply(int status, const std::string& body, const std::string& authCode = std::string()) {
  HttpRsp rsp;
  rsp.sno = 4;
  rsp.httpStatusCode = status;
  rsp.body = body;
  rsp.authCode = authCode;
  return rsp;
}

class MgRequestTest : public ::testing::Test {
 protected:
  // Two loopback addresses let the fail-over test have one host answer differently on each. The
  // override leads the host name to the first of them without a name server.
  static void SetUpTestSuite() {
    server_ = new zel_test::HttpsTestServer({"127.0.0.1", "127.0.0.2"});
    qor_http_testing::SetResolveOverride(kHost, "127.0.0.1");
  }
  // Drops the override along with the server, so that the host name no longer leads to an address
  // where nothing listens.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    qor_http_testing::ClearResolveOverrides();
  }

  void SetUp() override {
    // GoogleTest skips the test body after a fatal failure in SetUp, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(server_->started());
    server_->clearRequests();
    // Puts a success reply on each path. A test that needs another answer replaces it, and this
    // loop brings the success back before the next test.
    for (const char* path : {kAccountPath, kCallbackPath, kRefreshPath, kCodePath, kLogoutPath}) {
      server_->Reply("POST", path, zel_test::MakeReply(200, "{\"crypt_token\":\"" + kCryptToken + "\"}"));
    }
    qor_track::testing::Reset();
    win32compat_testing::Reset();
    // The three numbers are the latest login, refresh and reconnect request, in that order.
    MiddleGroundTestAccess::setLastSnos(0, 0, 0);
    MiddleGroundTestAccess::setResult(MiddleGroundLoginResult());
    // Keeps what is handed to the transport, such as time-outs and certificate settings, which the
    // server could not report. TearDown turns it off again.
    qor_http_testing::RecordRequests(true);
  }
  void TearDown() override {
    qor_http_testing::RecordRequests(false);
    win32compat_testing::Reset();
    MiddleGroundTestAccess::setResult(MiddleGroundLoginResult());
  }

  // Describes a login the test server accepts: its own port, its CA file and certificate checking
  // turned on. The password is put in encrypted, while the request body is expected to hold it in
  // clear, so the request code has to decrypt it on the way out. The server must be running,
  // because the port and the CA file are taken from it.
  static LoginMiddleGroundInfo Info(int32_t authType) {
    LoginMiddleGroundInfo info;
    info.needLogin = 1;
    info.authType = authType;
    info.username = "alice.example";
    info.password = ToSecure(loginlogic::EncryptUtils::getInst()->EncryptToString(kPassword));
    info.tenantid = "tenant-42";
    info.middleGroundAddress = kHost;
    info.middleGroundPort = static_cast<uint32_t>(server_->port());
    info.middleGroundLang = "en_US";
    info.middleGroundUserAgent = "ZelClient/1.0";
    info.middleGroundAuthMode = 3;
    // Set for each auth type, so the exact check of the body's members also shows that account
    // logins and refreshes do not send it.
    info.middleGroundAuthCode = kAuthCode;
    info.isVerify = 1;
    info.caPath = server_->certificates().caFile();
    info.localIp = "192.168.10.20";
    return info;
  }

  // Adds to Info what differs from request to request. connectType 0 is a login, 1 a refresh and 2
  // a reconnect, so type 5 with connectType 1 and a token is a refresh by token. Tests about
  // outdated requests set sno and middleGround afterwards.
  static LoginMiddleGroundDataGroup Group(int32_t authType, int32_t connectType, const std::string& authCode,
                                          const std::string& refreshToken) {
    LoginMiddleGroundDataGroup group;
    group.info = Info(authType);
    group.connectType = connectType;
    group.sno = 4;
    group.authCode = authCode;
    group.refreshToken = refreshToken;
    return group;
  }

  // Copies by range, so a zero byte within the text does not end it.
  static SecureString ToSecure(const std::string& text) { return SecureString(text.begin(), text.end()); }

  // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite and null outside
  // of them.
  static zel_test::HttpsTestServer* server_;
};

zel_test::HttpsTestServer* MgRequestTest::server_ = nullptr;

// --- What goes out ----------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  int32_t authType;
  int32_t connectType;
  std::string authCode;      // in the data group
  std::string refreshToken;  // in the data group
  const char* path;
  // The members expected in addition to tenantid, thirdAuthType and deviceInfo, which each request
  // carries.
  std::map<std::string, std::string> credentials;
};

// Checks the response first and then the one request the server received. Auth type 0 has no
// refresh of its own and sends name and password again, while types 5 and 6 send refresh_token
// even when it is empty.
TEST_F(MgRequestTest, EachAuthTypeAndKindSendsItsPathHeadersAndBody) {
  const std::map<std::string, std::string> account = {
      {"loginName", "alice.example"}, {"password", kPassword}, {"publicKeyFlag", "df"}};
  const std::vector<ShapeCase> cases = {
      {"account login", 0, 0, "", "", kAccountPath, account},
      {"account refresh logs in again", 0, 1, "", "", kAccountPath, account},
      {"account reconnect logs in again", 0, 2, "", "", kAccountPath, account},
      {"code login", 5, 0, kAuthCode, "", kCallbackPath, {{"code", kAuthCode}}},
      {"code refresh", 5, 1, "", kRefreshToken, kRefreshPath, {{"refresh_token", kRefreshToken}}},
      {"code refresh without an earlier success", 5, 2, "", "", kRefreshPath, {{"refresh_token", ""}}},
      {"pc code login", 6, 0, kAuthCode, "", kCodePath, {{"code", kAuthCode}}},
      {"pc code refresh", 6, 1, "", kRefreshToken, kRefreshPath, {{"refresh_token", kRefreshToken}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->clearRequests();
    LoginMiddleGroundDataGroup group = Group(c.authType, c.connectType, c.authCode, c.refreshToken);
    const HttpRsp rsp = LoginMiddleGroundRequest::sendRequest(group);

    EXPECT_EQ(0, rsp.enCode);
    EXPECT_EQ(200, rsp.httpStatusCode);
    // Number, kind and auth code come back from the data group, since the server's reply holds
    // just a crypt_token. The success store later takes the auth code from this response.
    EXPECT_EQ(4, rsp.sno);
    EXPECT_EQ(c.connectType, rsp.connectType);
    EXPECT_EQ(c.authCode, rsp.authCode);
    std::string message;
    EXPECT_EQ(loginlogic::kMiddleGroundReplySuccess, LoginMiddleGround::parseRequestResult(rsp, message, true));

    const std::vector<zel_test::TestRequest> requests = server_->requests();
    // A 200 ends the request after one address, so a second request would mean a needless retry.
    ASSERT_EQ(1u, requests.size());
    const zel_test::TestRequest& request = requests.front();
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ(c.path, request.path);
    // The server name and the host header keep the configured name, although the connection goes
    // to 127.0.0.1.
    EXPECT_EQ(kHost, request.serverName);
    EXPECT_EQ("application/json", request.header("Content-Type"));
    EXPECT_EQ("ZelClient/1.0", request.header("User-Agent"));
    EXPECT_EQ(kHost, request.header("host"));
    EXPECT_EQ("en_US", request.header("lang"));
    // Just the start of the trace id is fixed. rfind with position 0 can match nowhere but at the
    // start, so 0 means the prefix is there.
    EXPECT_EQ(0u, request.header("traceid").rfind("pc-{", 0)) << request.header("traceid");

    // The styled text of the JSON library, one member per line, and a final line feed.
    ASSERT_FALSE(request.body.empty());
    EXPECT_EQ('\n', request.body.back());
    EXPECT_NE(std::string::npos, request.body.find("\n   \"tenantid\" : \"tenant-42\""));
    const Json::Value body = ParseJsonBody(request.body);
    ASSERT_TRUE(body.isObject()) << request.body;
    // Grows by the case's credentials and is then compared as a whole, so a refresh that also sent
    // a password would fail here.
    std::set<std::string> expectedNames = {"tenantid", "thirdAuthType", "deviceInfo"};
    for (const auto& credential : c.credentials) {
      expectedNames.insert(credential.first);
      EXPECT_TRUE(body[credential.first].isString()) << credential.first;
      EXPECT_EQ(credential.second, body[credential.first].asString()) << credential.first;
    }
    EXPECT_EQ(expectedNames, MemberNames(body));
    EXPECT_EQ("tenant-42", body["tenantid"].asString());
    // asString would turn the number 3 into "3" as well, so the type is checked separately: the
    // auth mode has to go out as text.
    EXPECT_TRUE(body["thirdAuthType"].isString());
    EXPECT_EQ("3", body["thirdAuthType"].asString());
    EXPECT_TRUE(body["deviceInfo"].isArray());
  }
}

// Compares the settings handed to the transport with what reaches the server. The first part
// varies the certificate check, the second sends the request through a proxy that refuses the
// connection.
TEST_F(MgRequestTest, TimeoutsCertificateCheckAndProxyGoIntoTheTransport) {
  struct TlsCase {
    const char* name;
    int32_t isVerify;
    bool withCa;
    bool verifyPeer;
    bool reachesServer;  // the test CA is in no system store
  };
  const std::vector<TlsCase> cases = {
      {"verified against the given CA", 1, true, true, true},
      {"verified against the system store", 1, false, true, false},
      {"verification turned off by the host", 0, false, false, true},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks read the front of the recording, which would otherwise still be the previous
    // case's request.
    qor_http_testing::ClearRecordedRequests();
    server_->clearRequests();
    LoginMiddleGroundDataGroup group = Group(0, 0, "", "");
    group.info.isVerify = c.isVerify;
    // Without a path the transport gets an empty caFile, which means the system store as long as
    // checking is on.
    if (!c.withCa) group.info.caPath.clear();
    const HttpRsp rsp = LoginMiddleGroundRequest::sendRequest(group);

    const auto recorded = qor_http_testing::RecordedRequests();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(10000, recorded.front().connectTimeoutMs);
    EXPECT_EQ(30000, recorded.front().totalTimeoutMs);
    EXPECT_EQ(c.verifyPeer, recorded.front().verifyPeer);
    EXPECT_EQ(c.verifyPeer, recorded.front().verifyHost);
    EXPECT_EQ(c.withCa ? server_->certificates().caFile() : std::string(), recorded.front().caFile);
    // A refused certificate ends the TLS handshake before any HTTP data is sent, so the server
    // counts no request.
    EXPECT_EQ(c.reachesServer, server_->requestCount() == 1u);
    std::string message;
    EXPECT_EQ(c.reachesServer ? loginlogic::kMiddleGroundReplySuccess : loginlogic::kMiddleGroundRequestFailure,
              LoginMiddleGround::parseRequestResult(rsp, message, true));
  }

  // Nothing listens on 127.0.0.3: the proxy refuses, which is a network failure.
  qor_http_testing::ClearRecordedRequests();
  LoginMiddleGroundDataGroup group = Group(0, 0, "", "");
  group.info.proxyInfo.m_strProxyServer = "127.0.0.3";
  group.info.proxyInfo.m_iProxyPort = server_->port();
  group.info.proxyInfo.m_strProxyAccount = "proxy-user";
  group.info.proxyInfo.m_strProxyAccountPswd =
      ToSecure(loginlogic::EncryptUtils::getInst()->EncryptToString(kProxyPassword));
  const HttpRsp rsp = LoginMiddleGroundRequest::sendRequest(group);
  const auto recorded = qor_http_testing::RecordedRequests();
  ASSERT_FALSE(recorded.empty());
  EXPECT_NE(std::string::npos, recorded.front().proxy.find("127.0.0.3"));
  EXPECT_EQ(static_cast<uint32_t>(server_->port()), recorded.front().proxyPort);
  EXPECT_EQ("proxy-user", recorded.front().proxyAccount);
  // The recording keeps the length instead of the password. It has to be the 17 characters of the
  // clear text, although the encrypted form was put into the group.
  EXPECT_EQ(kProxyPassword.size(), recorded.front().proxyPasswordLength);
  EXPECT_EQ(128, rsp.enCode);
  EXPECT_EQ(0, rsp.httpStatusCode);
  EXPECT_TRUE(rsp.body.empty());
  std::string message;
  EXPECT_EQ(loginlogic::kMiddleGroundNetworkFailure, LoginMiddleGround::parseRequestResult(rsp, message, true));
}

// The group does hold an auth code, but auth type 2 has no request that uses it. The failure shows
// as a non-zero enCode without any traffic, and the parser turns it into the general request
// failure, which may be retried.
TEST_F(MgRequestTest, AnAuthTypeWithoutCredentialsSendsNothingAndFails) {
  LoginMiddleGroundDataGroup group = Group(2, 0, kAuthCode, "");
  const HttpRsp rsp = LoginMiddleGroundRequest::sendRequest(group);
  EXPECT_NE(0, rsp.enCode);
  EXPECT_EQ(0u, server_->requestCount());
  std::string message;
  EXPECT_EQ(loginlogic::kMiddleGroundRequestFailure, LoginMiddleGround::parseRequestResult(rsp, message, true));
}

// A header value that cannot be copied is logged and skipped, and the headers after it are still
// set. Login and logout are both checked, as each is sent by a method of its own.
TEST_F(MgRequestTest, AValueTooLongForItsFieldIsLeftOutAndTheRequestStillGoesOut) {
  // One byte more than the header value field holds with its zero.
  const std::string longAgent(sizeof(HttpHeaderItem::header_value), 'a');
  struct LongCase {
    const char* name;
    bool logout;
    const char* path;
  };
  const std::vector<LongCase> cases = {
      {"login", false, kAccountPath},
      {"logout", true, kLogoutPath},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->clearRequests();
    commonlib_testing::LogCapture capture;
    commonlib_testing::ScopedLogLevel level(2);
    LoginMiddleGroundDataGroup group = Group(0, 0, "", "");
    group.info.middleGroundUserAgent = longAgent;
    if (c.logout) {
      // Logout takes its token from the result it is given, so the case needs one even though the
      // User-Agent is what is tested.
      MiddleGroundLoginResult result;
      result.crypt_token = kCryptToken;
      EXPECT_EQ(0, LoginMiddleGroundRequest::logoutProc(group.info, result));
    } else {
      EXPECT_EQ(0, LoginMiddleGroundRequest::sendRequest(group).enCode);
    }

    const std::vector<zel_test::TestRequest> requests = server_->requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(c.path, requests.front().path);
    // Rules out the long value and leaves open whether the header is missing or holds something
    // else.
    EXPECT_NE(longAgent, requests.front().header("User-Agent"));
    EXPECT_EQ("en_US", requests.front().header("lang"));
    EXPECT_TRUE(capture.contains("secure function return error"));
  }
}

TEST_F(MgRequestTest, DeviceInfoListsEveryAdapterThenCpuIdThenGuid) {
  // The second value comes first in the expected text, and leading zeros are kept: 0x000906EA and
  // 0xBFEBFBFF read BFEBFBFF000906EA.
  win32compat_testing::SetCpuId(0x000906EA, 0xBFEBFBFF);
  struct DeviceCase {
    const char* name;
    std::vector<win32compat::MacAddress> adapters;
    // Without a value the machine has no id, and the GUID entry is left out instead of being sent
    // empty. With 32 digits the id is regrouped as 8-4-4-4-12.
    std::optional<std::string> machineId;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const std::vector<DeviceCase> cases = {
      // Three adapters do not fit the first buffer: the query is asked again.
      {"three adapters and a machine id",
       {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0xf0, 0x0d, 0xba, 0xbe, 0x00, 0x01}, {0x02, 0x42, 0xac, 0x11, 0x00, 0x02}},
       std::string("0123456789abcdef0123456789abcdef"),
       {{"MAC", "00-1A-2B-3C-4D-5E"},
        {"MAC", "F0-0D-BA-BE-00-01"},
        {"MAC", "02-42-AC-11-00-02"},
        {"CPUID", "BFEBFBFF000906EA"},
        {"GUID", "01234567-89ab-cdef-0123-456789abcdef"}}},
      {"no adapter and no machine id", {}, std::nullopt, {{"CPUID", "BFEBFBFF000906EA"}}},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    commonlib_testing::LogCapture capture;
    commonlib_testing::ScopedLogLevel level(2);
    win32compat_testing::SetAdapters(c.adapters);
    win32compat_testing::SetMachineId(c.machineId);
    Json::Value body(Json::objectValue);
    // getDeviceInfo adds to the body it is given; this member shows that what was there before
    // survives.
    body["tenantid"] = "kept";
    EXPECT_EQ(0, LoginMiddleGroundRequest::getDeviceInfo(body));
    EXPECT_EQ("kept", body["tenantid"].asString());
    const Json::Value& list = body["deviceInfo"];
    ASSERT_TRUE(list.isArray());
    // Both lists are indexed by the same counter below, so a difference in size has to end the
    // test here.
    ASSERT_EQ(c.expected.size(), list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      // The outer parentheses keep the comma inside the braces from splitting the macro's
      // arguments.
      EXPECT_EQ((std::set<std::string>{"deviceType", "deviceValue"}), MemberNames(list[i]));
      EXPECT_EQ(c.expected[i].first, list[i]["deviceType"].asString()) << i;
      EXPECT_EQ(c.expected[i].second, list[i]["deviceValue"].asString()) << i;
      // Each value identifies the machine: its log line shows it masked.
      EXPECT_TRUE(capture.contains(c.expected[i].first + " = ")) << i;
      for (const std::string& line : capture.lines()) {
        EXPECT_EQ(std::string::npos, line.find(c.expected[i].second)) << line;
      }
    }
  }
}

// --- Reply codes ------------------------------------------------------------------------

TEST_F(MgRequestTest, EveryKindOfReplyGetsItsResultCode) {
  // One reply and what the parser makes of it. The first check that applies decides: transport
  // result, HTTP status, readable JSON, a non-empty crypt_token, a numeric code of 401, and last
  // the errorCode. That is why a 503 with a token still fails and why 401 wins over errorCode
  // 4005.
  struct ParseCase {
    const char* name;
    int32_t enCode;
    int32_t status;
    std::string body;
    int32_t expected;
    // Filled from errorMessage only when the parser gets as far as the errorCode. In the row with
    // code 401 it stays empty although the body says "m", and a message that is not a string
    // counts as empty too.
    std::string message;
    bool unprocessed;  // records the user-track event
  };
  // The errorCode rows pin how the text becomes a number: "1145 locked" reads as 1145, "x1031" as
  // 0. 4294968327 is 1031 plus 2 to the power of 32, so cutting it to 32 bits would turn it into
  // the known code 1031; it has to stay unknown instead.
  const std::vector<ParseCase> cases = {
      {"refused, unreachable or reset", 128, 0, "", loginlogic::kMiddleGroundNetworkFailure, "", false},
      {"time-out stays retryable", 129, 0, "", loginlogic::kMiddleGroundRequestFailure, "", false},
      {"certificate refused", 130, 0, "", loginlogic::kMiddleGroundRequestFailure, "", false},
      {"final refusal of the transport", 160, 0, "", 10005, "", false},
      {"status other than 200 whatever the body", 0, 503, "{\"crypt_token\":\"t\"}",
       loginlogic::kMiddleGroundRequestFailure, "", false},
      {"not JSON", 0, 200, "<html>busy</html>", loginlogic::kMiddleGroundReplyNotUnderstood, "", true},
      {"crypt_token wins over an errorCode", 0, 200, "{\"crypt_token\":\"t\",\"errorCode\":\"4005\"}",
       loginlogic::kMiddleGroundReplySuccess, "", false},
      {"an empty crypt_token is no success", 0, 200, "{\"crypt_token\":\"\",\"errorCode\":\"1031\"}", 10018, "",
       false},
      {"code 401 as a number", 0, 200, "{\"code\":401,\"errorMessage\":\"m\",\"errorCode\":\"4005\"}", 10008, "",
       false},
      {"code 401 as a string falls through", 0, 200, "{\"code\":\"401\"}",
       loginlogic::kMiddleGroundReplyNotUnderstood, "", true},
      {"string errorCode with a message", 0, 200, "{\"errorCode\":\"4005\",\"errorMessage\":\"x\"}", 10013, "x",
       false},
      {"numeric errorCode is not read", 0, 200, "{\"errorCode\":4005,\"errorMessage\":\"x\"}",
       loginlogic::kMiddleGroundReplyNotUnderstood, "x", true},
      {"largest server code", 0, 200, "{\"errorCode\":\"412000\"}", 10012, "", false},
      {"leading number of the text", 0, 200, "{\"errorCode\":\"1145 locked\"}", 10012, "", false},
      {"unknown server code", 0, 200, "{\"errorCode\":\"9999\"}", loginlogic::kMiddleGroundReplyNotUnderstood, "",
       true},
      {"JSON that is no object", 0, 200, "[401]", loginlogic::kMiddleGroundReplyNotUnderstood, "", true},
      {"crypt_token that is no string", 0, 200, "{\"crypt_token\":5,\"errorCode\":\"1031\"}", 10018, "", false},
      {"errorMessage that is no string", 0, 200, "{\"errorCode\":\"4003\",\"errorMessage\":7}", 10016, "", false},
      {"errorCode without a leading number reads as 0", 0, 200, "{\"errorCode\":\"x1031\"}",
       loginlogic::kMiddleGroundReplyNotUnderstood, "", true},
      {"errorCode beyond 32 bits", 0, 200, "{\"errorCode\":\"4294968327\"}",
       loginlogic::kMiddleGroundReplyNotUnderstood, "", true},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRsp rsp = Reply(c.status, c.body);
    // Reply leaves the transport result at its default, so the case's own value is put in
    // afterwards.
    rsp.enCode = c.enCode;
    qor_track::testing::ClearJournal();
    // The state machine reads a reply again without logs: the code and the
    // event are the same each time.
    for (const bool withLog : {true, false}) {
      std::string message;
      EXPECT_EQ(c.expected, LoginMiddleGround::parseRequestResult(rsp, message, withLog)) << withLog;
      EXPECT_EQ(c.message, message) << withLog;
    }
    // Two events for two parses: withLog silences the log lines but not the telemetry.
    EXPECT_EQ(c.unprocessed ? 2u : 0u, UnprocessedEvents().size());
  }
}

// The mapping and the set behind isInErrorCodeSet have to agree: a result that is mapped but
// missing from the set would be retried in spite of the refusal. Several server codes share one
// result, as 4004 and 4005 both become 10013.
TEST_F(MgRequestTest, CodesOfServerRefusalsAreNeverRetriedAndTheOthersAre) {
  // Every server code the gateway refuses with, and what it becomes.
  const std::map<std::string, int32_t> refusals = {
      {"401", 10008},    {"1031", 10018},   {"1000", 10006},  {"1030", 10006},  {"1100", 10006},
      {"1101", 10006},   {"1102", 10006},   {"1103", 10006},  {"1200", 10006},  {"1201", 10006},
      {"1202", 10006},   {"1145", 10012},   {"1146", 10007},  {"4003", 10016},  {"4006", 10017},
      {"4004", 10013},   {"4005", 10013},   {"41566", 10013}, {"41567", 10013}, {"41516", 10013},
      {"41568", 10014},  {"41524", 10015},  {"412000", 10012},
  };
  for (const auto& refusal : refusals) {
    std::string message;
    const int32_t code = LoginMiddleGround::parseRequestResult(
        Reply(200, "{\"errorCode\":\"" + refusal.first + "\"}"), message, false);
    EXPECT_EQ(refusal.second, code) << refusal.first;
    EXPECT_TRUE(loginlogic::LoginUtils::isInErrorCodeSet(code)) << refusal.first;
  }
  EXPECT_TRUE(UnprocessedEvents().empty());
  // This result comes from transport code 160 and not from a server code, so the table above
  // cannot cover it.
  EXPECT_TRUE(loginlogic::LoginUtils::isInErrorCodeSet(10005));
  for (const int32_t retryable : {loginlogic::kMiddleGroundReplyNotUnderstood, loginlogic::kMiddleGroundNetworkFailure,
                                  loginlogic::kMiddleGroundRequestFailure}) {
    EXPECT_FALSE(loginlogic::LoginUtils::isInErrorCodeSet(retryable)) << retryable;
  }
}

// --- Success store ------------------------------------------------------------------------

TEST_F(MgRequestTest, ASuccessReplyStoresEveryFieldWithItsDefault) {
  // A missing or textual expires_in is stored as 7200, a missing refresh_expires_in as 0. Values
  // such as 20 or 20000 are stored unchanged and only reported, so the event warns but does not
  // correct. The default lies inside the range and reports nothing.
  struct StoreCase {
    const char* name;
    // Starts with a comma unless empty, because it is pasted in after tavrol, just ahead of the
    // closing brace.
    std::string extra;  // members after the common ones
    int32_t expiresIn;
    int32_t refreshExpiresIn;
    bool expiresInEvent;
  };
  const std::vector<StoreCase> cases = {
      {"no expires_in", "", 7200, 0, false},
      {"expires_in as text", ",\"expires_in\":\"3600\"", 7200, 0, false},
      {"usual expires_in", ",\"expires_in\":3600,\"refresh_expires_in\":86400", 3600, 86400, false},
      {"expires_in below 30", ",\"expires_in\":20", 20, 0, true},
      {"expires_in above 14400", ",\"expires_in\":20000", 20000, 0, true},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    qor_track::testing::ClearJournal();
    const HttpRsp rsp = Reply(200,
                              "{\"uid\":\"u-1\",\"desktopMaa\":\"maa.test:443\",\"druvelUrl\":\"https://d.test\","
                              "\"crypt_token\":\"" + kCryptToken + "\",\"meetingurl\":\"https://m.test\","
                              "\"ssoLoginUrl\":\"https://sso.test\",\"tenantAdminPortal\":\"https://admin.test\","
                              "\"phoneNumber\":\"+4915112345678\",\"refresh_token\":\"" + kRefreshToken +
                                  "\",\"tavrol\":{\"menus\":[1,2]}" + c.extra + "}",
                              kAuthCode);
    EXPECT_EQ(0, LoginMiddleGround::getInst().loginOrRefreshtokenSuccessProc(const_cast<HttpRsp*>(&rsp)));
    const MiddleGroundLoginResult stored = LoginMiddleGround::getInst().getMiddleGroundLoginResult();
    EXPECT_EQ("u-1", stored.uid);
    EXPECT_EQ("maa.test:443", stored.desktopMaa);
    EXPECT_EQ("https://d.test", stored.druvelUrl);
    EXPECT_EQ(kCryptToken, stored.crypt_token);
    EXPECT_EQ("https://m.test", stored.meetingurl);
    EXPECT_EQ("https://sso.test", stored.ssoLoginUrl);
    EXPECT_EQ("https://admin.test", stored.tenantAdminPortal);
    EXPECT_EQ("+4915112345678", stored.phoneNumber);
    EXPECT_EQ(kRefreshToken, stored.refresh_token);
    EXPECT_EQ(kAuthCode, stored.authCode);
    EXPECT_EQ(c.expiresIn, stored.expires_in);
    EXPECT_EQ(c.refreshExpiresIn, stored.refresh_expires_in);
    // tavrol is an object in the reply but text in the store, so both sides are parsed before they
    // are compared.
    EXPECT_EQ(ParseJsonBody("{\"menus\":[1,2]}"), ParseJsonBody(stored.tavrol)) << stored.tavrol;
    EXPECT_NE(std::string::npos, stored.tavrol.find('\n')) << "styled text";
    const auto events = ExpiresInEvents();
    ASSERT_EQ(c.expiresInEvent ? 1u : 0u, events.size());
    if (c.expiresInEvent) {
      // The event carries the odd value itself as text, here "20" or "20000".
      EXPECT_EQ(std::to_string(c.expiresIn), events.front().args["code"].asString());
    }
  }
}

// Four replies and a null pass through the same singleton, so the steps depend on their order. A
// member missing from a reply clears its field, as uid shows after the refresh. The auth code is
// the exception: an empty one keeps code-1, a new one replaces it.
TEST_F(MgRequestTest, ARefreshReplyOverwritesEveryFieldButKeepsTheAuthCodeThatWon) {
  LoginMiddleGround& mg = LoginMiddleGround::getInst();
  HttpRsp login = Reply(200, "{\"uid\":\"u-1\",\"crypt_token\":\"c-1\",\"refresh_token\":\"r-1\",\"tavrol\":{}}",
                        "code-1");
  ASSERT_EQ(0, mg.loginOrRefreshtokenSuccessProc(&login));

  // A null tavrol counts as missing and is stored as empty text, not as the word null.
  HttpRsp refresh = Reply(200, "{\"crypt_token\":\"c-2\",\"tavrol\":null}");
  ASSERT_EQ(0, mg.loginOrRefreshtokenSuccessProc(&refresh));
  MiddleGroundLoginResult stored = mg.getMiddleGroundLoginResult();
  EXPECT_EQ("", stored.uid);
  EXPECT_EQ("", mg.getUid());
  EXPECT_EQ("c-2", mg.getCryptToken());
  EXPECT_EQ("", stored.refresh_token);
  EXPECT_EQ("", stored.tavrol);
  EXPECT_EQ("code-1", stored.authCode);

  HttpRsp relogin = Reply(200, "{\"uid\":\"u-3\",\"crypt_token\":\"c-3\"}", "code-3");
  ASSERT_EQ(0, mg.loginOrRefreshtokenSuccessProc(&relogin));
  EXPECT_EQ("code-3", mg.getMiddleGroundLoginResult().authCode);
  EXPECT_EQ("u-3", mg.getUid());

  // Neither a body that is not JSON nor a missing reply changes anything.
  HttpRsp broken = Reply(200, "not json", "code-4");
  // An unreadable body returns 0 like a success, and just the null pointer returns 1, so the
  // return value does not tell whether anything was stored. The new code-4 is dropped together
  // with the body.
  EXPECT_EQ(0, mg.loginOrRefreshtokenSuccessProc(&broken));
  EXPECT_EQ(1, mg.loginOrRefreshtokenSuccessProc(nullptr));
  stored = mg.getMiddleGroundLoginResult();
  EXPECT_EQ("u-3", stored.uid);
  EXPECT_EQ("code-3", stored.authCode);
}

// wipeJson descends through objects and arrays and overwrites each string in place. Members and
// array positions remain, so the wiped values can still be looked up, and numbers keep their
// value.
TEST_F(MgRequestTest, AParsedReplyIsWipedDownToItsNestedValues) {
  Json::Value root;
  ASSERT_TRUE(LoginMiddleGroundRequest::parseBody(
      "{\"crypt_token\":\"" + kCryptToken + "\",\"expires_in\":3600,\"data\":{\"list\":[\"" + kRefreshToken +
          "\",{\"code\":\"" + kAuthCode + "\"}]}}",
      root));
  LoginMiddleGroundRequest::wipeJson(root);
  // Expects as many zero bytes as the token had characters. A string that was merely emptied would
  // fail, since the comparison includes the length.
  EXPECT_EQ(std::string(kCryptToken.size(), '\0'), root["crypt_token"].asString());
  EXPECT_EQ(std::string(kRefreshToken.size(), '\0'), root["data"]["list"][0].asString());
  EXPECT_EQ(std::string(kAuthCode.size(), '\0'), root["data"]["list"][1]["code"].asString());
  EXPECT_EQ(3600, root["expires_in"].asInt());
}

// --- Logout -------------------------------------------------------------------------------

TEST_F(MgRequestTest, LogoutSendsAnEncodedFormWithTheTokenAsAuthorization) {
  // Tenant and token hold characters that would break a form if sent as they are. "r&t=1+/% x" has
  // to become r%26t%3D1%2B%2F%25%20x, with the space as %20 and not as a plus sign.
  LoginMiddleGroundInfo info = Info(5);
  info.tenantid = "t&enant=1";
  info.middleGroundAuthMode = 2;
  MiddleGroundLoginResult result;
  result.crypt_token = kCryptToken;
  result.refresh_token = "r&t=1+/% x";
  EXPECT_EQ(0, LoginMiddleGroundRequest::logoutProc(info, result));

  const std::vector<zel_test::TestRequest> requests = server_->requests();
  ASSERT_EQ(1u, requests.size());
  const zel_test::TestRequest& request = requests.front();
  EXPECT_EQ("POST", request.method);
  EXPECT_EQ(kLogoutPath, request.path);
  EXPECT_EQ("application/x-www-form-urlencoded", request.header("Content-Type"));
  // The crypt token travels in this header alone; the form in the body carries the refresh token.
  EXPECT_EQ(kCryptToken, request.header("x-qzt-Authorization"));
  EXPECT_EQ(kHost, request.header("host"));
  EXPECT_EQ("ZelClient/1.0", request.header("User-Agent"));
  EXPECT_EQ("en_US", request.header("lang"));
  EXPECT_TRUE(request.hasHeader("traceid"));
  EXPECT_EQ("refresh_token=r%26t%3D1%2B%2F%25%20x&thirdAuthType=2&tenantid=t%26enant%3D1&publicKeyFlag=1",
            request.body);

  const auto recorded = qor_http_testing::RecordedRequests();
  ASSERT_FALSE(recorded.empty());
  // Logout gives up after 5 seconds in total, where a login may take 30.
  EXPECT_EQ(5000, recorded.front().connectTimeoutMs);
  EXPECT_EQ(5000, recorded.front().totalTimeoutMs);
  EXPECT_TRUE(recorded.front().verifyPeer);
}

// --- Stale requests -----------------------------------------------------------------------

TEST_F(MgRequestTest, OnlyTheLatestRequestOfItsKindGoesOnAfterAnAddress) {
  // The latest numbers are 7 for logins, 8 for refreshes and 9 for reconnects, and checkNeedStop
  // compares with the one for the group's connectType. Reconnect number 8 is therefore outdated
  // although 8 is the latest refresh.
  MiddleGroundTestAccess::setLastSnos(7, 8, 9);
  LoginMiddleGround& mg = LoginMiddleGround::getInst();
  HttpSynSendParam param{};
  // stop tells the transport to try no further address, and remember is set when the latest
  // request of its kind is answered with 200. An outdated request stops even after a 200 but is
  // not remembered.
  struct StopCase {
    const char* name;
    int32_t connectType;
    uint32_t sno;
    bool withOwner;
    int32_t result;
    int32_t status;
    bool stop;
    bool remember;
  };
  const std::vector<StopCase> cases = {
      {"latest login answered 200", 0, 7, true, 0, 200, true, true},
      {"latest refresh answered 500", 1, 8, true, 0, 500, false, false},
      {"latest reconnect refused", 2, 9, true, 128, 0, false, false},
      {"outdated login answered 200", 0, 6, true, 0, 200, true, false},
      {"outdated reconnect refused", 2, 8, true, 128, 0, true, false},
      {"unknown kind", 3, 7, true, 0, 500, true, false},
      {"no owner is never outdated", 0, 1, false, 0, 500, false, false},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoginMiddleGroundDataGroup group;
    group.connectType = c.connectType;
    group.sno = c.sno;
    // Without an owner there is no latest number to compare with, so number 1 goes on to the next
    // address after a 500 just as a current request would.
    group.middleGround = c.withOwner ? &mg : nullptr;
    param.resp_code = c.status;
    // Starts as false, so the rows that expect false also pass when checkNeedStop leaves the flag
    // untouched.
    bool remember = false;
    EXPECT_EQ(c.stop, LoginMiddleGroundRequest::checkNeedStop(c.result, &param, &remember, &group));
    EXPECT_EQ(c.remember, remember);
  }
  // Number 8 is current for kind 1, whereas 7 belongs to the logins. Kind -1 matches nothing.
  EXPECT_TRUE(mg.checkIsLastSno(1, 8));
  EXPECT_FALSE(mg.checkIsLastSno(1, 7));
  EXPECT_FALSE(mg.checkIsLastSno(-1, 0));
}

// Runs the same decision through the real transport. Number 7 gets the 500, goes on to the second
// address and returns its 200; number 6 ends with the 500 of the first.
TEST_F(MgRequestTest, AnOutdatedRequestEndsAfterTheFirstAddressWhileTheLatestFailsOver) {
  // The first address answers 500, the second 200.
  server_->On("POST", kAccountPath, [](const zel_test::TestRequest& request) {
    // The address the connection came in on tells the two apart, since host name and port are the
    // same for both.
    return request.localAddress == "127.0.0.1" ? zel_test::MakeReply(500, "{}")
                                              : zel_test::MakeReply(200, "{\"crypt_token\":\"t\"}");
  });
  // Sets both addresses in a fixed order, because the expected list below depends on which is
  // tried first.
  rs_testing::SetResolvedAddresses(kHost, "127.0.0.1", "127.0.0.2");
  MiddleGroundTestAccess::setLastSnos(7, 0, 0);

  struct FailOverCase {
    const char* name;
    uint32_t sno;
    std::vector<std::string> addresses;
    int32_t status;
  };
  const std::vector<FailOverCase> cases = {
      {"latest", 7, {"127.0.0.1", "127.0.0.2"}, 200},
      {"outdated", 6, {"127.0.0.1"}, 500},
  };
  for (const FailOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->clearRequests();
    LoginMiddleGroundDataGroup group = Group(0, 0, "", "");
    group.sno = c.sno;
    // Without the owner the number would not be compared, and the outdated request would fail over
    // as well.
    group.middleGround = &LoginMiddleGround::getInst();
    const HttpRsp rsp = LoginMiddleGroundRequest::sendRequest(group);
    std::vector<std::string> reached;
    for (const zel_test::TestRequest& request : server_->requests()) reached.push_back(request.localAddress);
    EXPECT_EQ(c.addresses, reached);
    EXPECT_EQ(c.status, rsp.httpStatusCode);
  }
  // The cache outlives the test, so the host's entry is replaced by an empty one to keep these two
  // addresses out of later tests.
  loginlogic::RSCache::getInst().setRsAddressNode(kHost, loginlogic::RsAddressNode());
}

// --- Secrets ------------------------------------------------------------------------------

TEST_F(MgRequestTest, NoLogLineOrTelemetryRecordHoldsASecret) {
  // The capture opens before the first request and stays open to the end, so a single search
  // covers the requests, the failing replies, the success store and the logout.
  commonlib_testing::LogCapture capture;
  commonlib_testing::ScopedLogLevel level(2);

  LoginMiddleGroundDataGroup account = Group(0, 0, "", "");
  // Nothing listens there, so this request fails and its error path runs with the account password
  // and the proxy password at hand.
  account.info.proxyInfo.m_strProxyServer = "127.0.0.3";
  account.info.proxyInfo.m_iProxyPort = 1;
  account.info.proxyInfo.m_strProxyAccountPswd =
      ToSecure(loginlogic::EncryptUtils::getInst()->EncryptToString(kProxyPassword));
  LoginMiddleGroundRequest::sendRequest(account);
  LoginMiddleGroundDataGroup code = Group(5, 0, kAuthCode, "");
  LoginMiddleGroundRequest::sendRequest(code);
  LoginMiddleGroundDataGroup refresh = Group(5, 1, "", kRefreshToken);
  LoginMiddleGroundRequest::sendRequest(refresh);

  // Failing replies that carry credentials are logged and recorded.
  std::string message;
  // 9999 is no known server code, so the body itself goes into an event. It holds credentials at
  // the top level and one level down, and one under a name in mixed case.
  const std::string failing = "{\"errorCode\":\"9999\",\"refresh_token\":\"" + kRefreshToken + "\",\"code\":\"" +
                              kAuthCode + "\",\"data\":{\"accessToken\":\"" + kCryptToken + "\"}}";
  EXPECT_EQ(loginlogic::kMiddleGroundReplyNotUnderstood,
            LoginMiddleGround::parseRequestResult(Reply(200, failing), message, true));
  Json::Value withPassword;
  // A known code, so this reply is logged but adds no event for an unprocessed reply. That is why
  // two such events are expected below and not three.
  withPassword["errorCode"] = "4005";
  withPassword["password"] = kPassword;
  EXPECT_EQ(10013, LoginMiddleGround::parseRequestResult(
                       Reply(200, loginlogic::LoginUtils::jsonToString(withPassword)), message, true));
  // Text that is not JSON has no members to mask one by one, so the token in it must not be shown
  // at all.
  LoginMiddleGround::parseRequestResult(Reply(200, "no json " + kCryptToken), message, true);

  HttpRsp success = Reply(200, "{\"uid\":\"u-1\",\"crypt_token\":\"" + kCryptToken + "\",\"refresh_token\":\"" +
                                   kRefreshToken + "\"}",
                          kAuthCode);
  LoginMiddleGround::getInst().loginOrRefreshtokenSuccessProc(&success);
  MiddleGroundLoginResult stored = LoginMiddleGround::getInst().getMiddleGroundLoginResult();
  LoginMiddleGroundRequest::logoutProc(account.info, stored);

  // With an empty capture the loops below would pass without having checked a line.
  ASSERT_FALSE(capture.lines().empty());
  // The second entry is the start of the password as JSON text writes it, with the quote escaped.
  // Searching for the clear password alone would miss it in a logged body.
  for (const std::string& secret : {kPassword, std::string("Pa\\\"ss"), kProxyPassword, kAuthCode, kRefreshToken,
                                    kCryptToken}) {
    for (const std::string& line : capture.lines()) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    for (const auto& call : qor_track::testing::Journal()) {
      const std::string text = loginlogic::LoginUtils::jsonToString(call.args);
      EXPECT_EQ(std::string::npos, text.find(secret)) << text;
    }
  }

  // The masked body still tells what went wrong.
  const auto events = UnprocessedEvents();
  ASSERT_EQ(2u, events.size());
  const Json::Value recorded = ParseJsonBody(events.front().args["code"].asString());
  EXPECT_EQ("9999", recorded["errorCode"].asString());
  // The whole value is replaced, so not even its length shows, while the names and the errorCode
  // stay readable for diagnosis.
  EXPECT_EQ("***", recorded["refresh_token"].asString());
  EXPECT_EQ("***", recorded["code"].asString());
  EXPECT_EQ("***", recorded["data"]["accessToken"].asString());
  // Just the length is recorded: 8 characters of "no json " plus the token's 28 make 36.
  EXPECT_EQ("(not JSON, length " + std::to_string(8 + kCryptToken.size()) + ")",
            events.back().args["code"].asString());
}

}  // namespace
