// The identity and report server handed to telemetry and conference control at
// every change of the login record: the three records, the proxy that the
// uploader uses, and no secret in a log line or in the telemetry file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_cfg/testing.h"
#include "qor_commonlib/testing.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_confctrl/testing.h"
#include "qor_track/testing.h"
#include "trelisc/securec.h"

namespace {

using namespace loginlogic;
namespace tt = qor_track::testing;
namespace ct = qor_confctrl_testing;

// Stores a gateway result in LoginKRO and a login record in LoginManager, calls
// notifyUTParamChange, and then reads the two calls recorded for telemetry and the terminal record
// handed to conference control. The managers and the recordings are process-wide, so resetAll runs
// around each test and before each table row. Telemetry values are read from the first recorded
// call and the terminal record from the last, so a test that notifies twice must reset the
// telemetry journal in between.
constexpr const char* kToken = "kro-access-token-0123456789abcdef";
constexpr const char* kJwt = "eyJhbGciOiJIUzI1NiJ9.jwt-payload-0123456789.signature-abcdef";
// Clear text, as the uploader must receive it. The login record holds the encrypted form, so
// finding this text in a log line or in the telemetry file means that the decrypted value got out.
constexpr const char* kProxyPassword = "proxy-pass-7f3e9a1c";
constexpr const char* kInnerProxyPassword = "inner-pass-5b2d8e4f";

// Produces the form in which the login record and the inner proxy keep a password. Tests pass this
// in and expect the clear text in the upload record, which covers the decryption on the way.
std::string protect(const std::string& secret) { return EncryptUtils::getInst()->EncryptToString(secret); }

// Makes a site with two media nodes. An empty sipTls2 leaves the second node without a TLS
// address, a case that the SIP address list has to skip.
SiteInfo site(const std::string& httpSignalProxy, const std::string& sipTls1, const std::string& sipTls2) {
  SiteInfo info;
  info.httpSignalProxyUri = httpSignalProxy;
  MediaAccessNode first;
  first.sipTlsUri = sipTls1;
  MediaAccessNode second;
  second.sipTlsUri = sipTls2;
  info.mediaAccessNodes = {first, second};
  return info;
}

class TelemetryParamsTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }

  // Puts everything that notifyUTParamChange reads back to its empty state. The recordings are
  // cleared before the setters run, and the first test still expects exactly two telemetry calls
  // after one notify, so these setters must not notify by themselves.
  static void resetAll() {
    tt::Reset();
    ct::Reset();
    // Returns configuration items to the never-written state, which the proxy rows with serverMode
    // -1 depend on.
    qor_cfg::testing::Reset();
    LoginManager& manager = LoginManager::getInst();
    manager.setLoginManagerInfo(LoginManagerInfo());
    manager.setInnerHttpProxy(InnerHttpProxy{});
    LoginManager::setChangedUserName("");
    LoginKRO::getInst().resetLoginResult();
    LoginKRO::getInst().setRealSipAddr("");
    LoginKRO::getInst().setKroState(0);
  }

  // A logged-in gateway result with the values the three records draw on.
  static LoginResultInfo gatewayResult() {
    LoginResultInfo result;
    result.uuid = "user-uuid-4711";
    result.username = "alice";
    result.kroToken = kToken;
    result.jwtToken = kJwt;
    result.corpId = "corp-1";
    result.kroServerUriFromQor = "gw.example.com";
    result.kroServerPortFromQor = 8443;
    // Three TLS addresses over two sites, with an empty one between the first and the second. Both
    // signal proxies are empty and no ops address is set, so by default the report server is the
    // gateway with port 8443.
    result.siteInfoList = {site("", "sip1.example:5061", ""), site("", "sip2.example:5061", "sip3.example:5061")};
    return result;
  }

  static LoginManagerInfo loginRecord() {
    LoginManagerInfo record;
    record.loginIntent = true;
    // Differs from the gateway's "alice", so a test can tell which of the two sources supplied a
    // name.
    record.authInfo.username = "alice@record";
    record.authInfo.caPath = "/etc/ca.pem";
    record.authInfo.isVerify = 1;
    record.authInfo.kroUserAgent = "gateway-ua/1";
    return record;
  }

  static void store(const LoginResultInfo& result, const LoginManagerInfo& record) {
    LoginKRO::getInst().setLoginResultInfo(&result);
    LoginManager::getInst().setLoginManagerInfo(record);
  }

  // Reads the first call since the last reset; at(0) throws if nothing was recorded yet.
  static Json::Value upload() { return tt::CallsOf("Track_ConfigUploadParam").at(0).args; }
  static Json::Value publicSdk() { return tt::CallsOf("Track_ConfigPublicSdkParam").at(0).args; }
  // Returns a copy of the record from the last call. The result of LastCall is dereferenced
  // directly, so at least one notify must have happened before.
  static tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM terminal() {
    return *ct::LastCall("qor_confctrl_set_terminal_public_sdk_param")
                ->RecordAs<tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM>();
  }
};

TEST_F(TelemetryParamsTest, BeforeAnyLoginAllThreeRecordsCarryEmptyValuesInTheirOrder) {
  EXPECT_EQ(0, LoginManager::getInst().notifyUTParamChange());

  const auto journal = tt::Journal();
  // Protects the two indexed reads below. The order is part of the check: upload parameters first,
  // public parameters second.
  ASSERT_EQ(2u, journal.size());
  EXPECT_EQ("Track_ConfigUploadParam", journal[0].function);
  EXPECT_EQ("Track_ConfigPublicSdkParam", journal[1].function);
  const Json::Value up = journal[0].args;
  for (const char* key : {"account", "token", "utUploadParam", "serverUri", "caPath", "proxyServer",
                          "proxyAccount", "proxyPassword"}) {
    // The type is tested first because asString() also returns "" for a JSON null, so the text
    // comparison alone would let a null pointer pass.
    EXPECT_TRUE(up[key].isString()) << key << " is handed over as an empty text, not null";
    EXPECT_EQ("", up[key].asString()) << key;
  }
  EXPECT_EQ(0, up["serverPort"].asInt());
  EXPECT_EQ(0, up["useSignalProxy"].asInt());
  EXPECT_EQ(0, up["proxyPort"].asInt());
  EXPECT_EQ(1, up["isVerify"].asInt()) << "the record's default verifies peers";
  for (const char* key : {"uuid", "userName", "serverUri", "sipAddress", "selfCorpId"}) {
    EXPECT_EQ("", journal[1].args[key].asString()) << key;
  }

  ASSERT_EQ(1u, ct::CallCount("qor_confctrl_set_terminal_public_sdk_param"));
  const auto record = terminal();
  EXPECT_STREQ("", record.uuid);
  EXPECT_STREQ("", record.userName);
  EXPECT_STREQ("", record.serverUri);
  EXPECT_STREQ("", record.sipAddress);
}

// The server is picked in a fixed order: the signal proxy if the access type is 1 and one is
// configured, then the ops address, then the gateway. Only the gateway brings a separate port; the
// other two report port 0.
TEST_F(TelemetryParamsTest, ReportServerFollowsOpsAddressGatewayAddressAndSignalProxy) {
  struct Case {
    const char* label;
    std::string opsUri;
    std::string httpSignalProxy;  // of the second site
    int accessType;
    std::string server;
    int port;
    int useSignalProxy;
  };
  // In the fourth row "sp.example:443;sp2.example" is cut at the semicolon to "sp.example:443";
  // the port stays inside the text and serverPort is 0. That row also sets an ops address, which
  // shows that the signal proxy wins.
  const Case cases[] = {
      {"no ops address: the gateway with its port", "", "", 0, "gw.example.com", 8443, 0},
      {"ops address: port 0", "ops.example.com", "", 0, "ops.example.com", 0, 0},
      {"signal proxy ignored without access type 1", "", "sp.example:443;sp2.example", 0, "gw.example.com", 8443, 0},
      {"access type 1: the signal proxy before its ';'", "ops.example.com", "sp.example:443;sp2.example", 1,
       "sp.example:443", 0, 1},
      {"access type 1 without a signal proxy", "", "", 1, "gw.example.com", 8443, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Needed in each round because upload() and publicSdk() return the first recorded call;
    // without it later rows would be compared with the first row's values.
    resetAll();
    LoginResultInfo result = gatewayResult();
    result.opsUri = c.opsUri;
    // Only the second site gets a signal proxy, so the search has to go on past a first site whose
    // entry is empty.
    result.siteInfoList[1].httpSignalProxyUri = c.httpSignalProxy;
    LoginManagerInfo record = loginRecord();
    record.authInfo.networkMode.accessType = c.accessType;
    store(result, record);
    commonlib_testing::LogCapture log;

    LoginManager::getInst().notifyUTParamChange();

    EXPECT_EQ(c.server, upload()["serverUri"].asString());
    EXPECT_EQ(c.port, upload()["serverPort"].asInt());
    EXPECT_EQ(c.useSignalProxy, upload()["useSignalProxy"].asInt());
    EXPECT_EQ(c.server, publicSdk()["serverUri"].asString());
    EXPECT_EQ(c.server, std::string(terminal().serverUri));
    if (c.accessType == 1) {
      // With no semicolon find() returns npos and substr() keeps the whole text, so the row
      // without a signal proxy expects an empty part here, together with the gateway as server and
      // 0 as the flag.
      EXPECT_TRUE(log.contains("http signal proxy uri: " + c.server + ", httpSignalProxyUriTmp: " +
                               c.httpSignalProxy.substr(0, c.httpSignalProxy.find(';')) +
                               ", bUseSignalProxy: " + std::to_string(c.useSignalProxy)));
    } else {
      EXPECT_FALSE(log.contains("http signal proxy uri: "));
    }
  }
}

TEST_F(TelemetryParamsTest, UploaderGetsTheLoginProxyOrTheInnerHttpProxyInClear) {
  // The braces zero the character arrays, so a field that is not filled reads as an empty text.
  InnerHttpProxy inner{};
  inner.port = 3128;
  strcpy_s(inner.server, sizeof(inner.server), "inner-proxy.example");
  strcpy_s(inner.account, sizeof(inner.account), "inner-user");
  // The inner proxy also keeps its password encrypted, so the expected clear text in the table
  // requires a decryption on this path as well.
  strcpy_s(inner.password, sizeof(inner.password), protect(kInnerProxyPassword).c_str());

  struct Case {
    const char* label;
    bool loginProxy;
    int serverMode;  // -1: item 89 never written
    bool innerProxy;
    std::string server;
    int port;
    std::string account;
    std::string password;
  };
  // A login proxy wins even in server mode 1. The inner proxy is used only when there is no login
  // proxy and the mode is 1; in mode 0 the upload record stays without a proxy although an inner
  // one is set.
  const Case cases[] = {
      {"login proxy", true, -1, true, "proxy.example", 8080, "bob", kProxyPassword},
      {"server mode 1 keeps a login proxy", true, 1, true, "proxy.example", 8080, "bob", kProxyPassword},
      {"server mode 1 without login proxy: the inner proxy", false, 1, true, "inner-proxy.example", 3128,
       "inner-user", kInnerProxyPassword},
      {"server mode 1 without any proxy", false, 1, false, "", 0, "", ""},
      {"another server mode ignores the inner proxy", false, 0, true, "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    resetAll();
    LoginManagerInfo record = loginRecord();
    if (c.loginProxy) {
      const std::string protectedPassword = protect(kProxyPassword);
      record.proxyInfo = ProxyInfo("proxy.example", 8080, "bob",
                                   SecureString(protectedPassword.data(), protectedPassword.size()));
    }
    store(gatewayResult(), record);
    // A mode of -1 skips the write, so that the row runs with the item unset, which is not the
    // same as writing 0.
    if (c.serverMode >= 0) {
      QorSetGlobalInt32Cfg(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, c.serverMode);
    }
    if (c.innerProxy) {
      LoginManager::getInst().setInnerHttpProxy(inner);
    }
    commonlib_testing::LogCapture log;

    LoginManager::getInst().notifyUTParamChange();

    EXPECT_EQ(c.server, upload()["proxyServer"].asString());
    EXPECT_EQ(c.port, upload()["proxyPort"].asInt());
    EXPECT_EQ(c.account, upload()["proxyAccount"].asString());
    EXPECT_EQ(c.password, upload()["proxyPassword"].asString());
    // Both sides are bool: the log line must appear when the inner proxy was chosen and must be
    // absent in the other rows.
    EXPECT_EQ(c.server == "inner-proxy.example", log.contains("using inner http signal proxy uri"));
  }
}

TEST_F(TelemetryParamsTest, IdentityOfAnAnonymousAndOfANamedLogin) {
  struct Case {
    const char* label;
    int isAnonymous;
    std::string resultUserName;
    std::string changedUserName;
    std::string publicUserName;
    std::string terminalUserName;
  };
  // The changed name counts only for anonymous logins: "Alice in conf" is ignored in the first
  // row, while "Guest Visitor" replaces "guest-42" for telemetry in the third. The terminal record
  // gets a user name only when the login is anonymous.
  const Case cases[] = {
      {"named login: the gateway's user name, no terminal name", 0, "alice", "Alice in conf", "alice", ""},
      {"named login without gateway name: the record's", 0, "", "", "alice@record", ""},
      {"anonymous: display name to telemetry, account to conference control", 1, "guest-42", "Guest Visitor",
       "Guest Visitor", "guest-42"},
      {"anonymous without a changed name: the join request's nickname (none yet)", 1, "guest-42", "", "",
       "guest-42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    resetAll();
    LoginResultInfo result = gatewayResult();
    result.username = c.resultUserName;
    LoginManagerInfo record = loginRecord();
    record.authInfo.isAnonymous = c.isAnonymous;
    store(result, record);
    LoginManager::setChangedUserName(c.changedUserName);

    LoginManager::getInst().notifyUTParamChange();

    // The upload account follows its own rule, whether anonymous or not: the gateway's name, or
    // the record's if that is empty. So the second row expects "alice@record" and the last one
    // "guest-42".
    const std::string account = c.resultUserName.empty() ? "alice@record" : c.resultUserName;
    EXPECT_EQ(account, upload()["account"].asString());
    EXPECT_EQ(c.publicUserName, publicSdk()["userName"].asString());
    EXPECT_EQ(c.terminalUserName, std::string(terminal().userName));
    EXPECT_EQ("user-uuid-4711", publicSdk()["uuid"].asString());
    EXPECT_EQ("user-uuid-4711", std::string(terminal().uuid));
    EXPECT_EQ("corp-1", publicSdk()["selfCorpId"].asString());
    EXPECT_EQ("gateway-ua/1", publicSdk()["userAgent"].asString());
    EXPECT_EQ(kToken, upload()["token"].asString());
    EXPECT_EQ(kJwt, upload()["utUploadParam"].asString());
    EXPECT_EQ("/etc/ca.pem", upload()["caPath"].asString());
  }
}

TEST_F(TelemetryParamsTest, SipAddressIsTheRealOneElseEveryTlsAddressOnItsOwnLine) {
  store(gatewayResult(), loginRecord());
  LoginManager::getInst().notifyUTParamChange();
  // Each address is followed by a carriage return, the last one too. The empty address of the
  // first site adds nothing; otherwise two carriage returns would stand in a row after sip1.
  const std::string lines = "sip1.example:5061\rsip2.example:5061\rsip3.example:5061\r";
  EXPECT_EQ(lines, publicSdk()["sipAddress"].asString());
  EXPECT_EQ(lines, std::string(terminal().sipAddress));

  // publicSdk() reads the first call, so the earlier one has to go before the second notify.
  // terminal() reads the last call and needs no such reset.
  tt::Reset();
  LoginKRO::getInst().setRealSipAddr("real-sip.example:5061");
  LoginManager::getInst().notifyUTParamChange();
  EXPECT_EQ("real-sip.example:5061", publicSdk()["sipAddress"].asString());
  EXPECT_STREQ("real-sip.example:5061", terminal().sipAddress);
}

TEST_F(TelemetryParamsTest, TextTooLongForTheTerminalRecordLeavesItsFieldEmptyAndIsReported) {
  LoginResultInfo result = gatewayResult();
  // 8 + 200 + 8 = 216 characters, more than the terminal record's field takes. The copy must then
  // leave the field empty, not cut short, and must not disturb the other fields, as the uuid check
  // shows.
  result.opsUri = "https://" + std::string(200, 'o') + ".example";
  store(result, loginRecord());
  commonlib_testing::LogCapture log;

  EXPECT_EQ(0, LoginManager::getInst().notifyUTParamChange());

  EXPECT_EQ(1u, ct::CallCount("qor_confctrl_set_terminal_public_sdk_param")) << "sent in any case";
  EXPECT_STREQ("", terminal().serverUri);
  EXPECT_STREQ("user-uuid-4711", terminal().uuid);
  EXPECT_TRUE(log.contains("secure func return err:"));
  EXPECT_EQ(result.opsUri, publicSdk()["serverUri"].asString()) << "the telemetry records take any length";
}

TEST_F(TelemetryParamsTest, NoSecretReachesALogLineOrTheTelemetryFile) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/telemetry_params_test_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  // Has to be set before the notify, so that its calls are written to a file in this folder.
  tt::SetTrackFolder(folder);
  LoginManagerInfo record = loginRecord();
  const std::string protectedPassword = protect(kProxyPassword);
  record.proxyInfo =
      ProxyInfo("proxy.example", 8080, "bob", SecureString(protectedPassword.data(), protectedPassword.size()));
  store(gatewayResult(), record);
  commonlib_testing::LogCapture log;

  LoginManager::getInst().notifyUTParamChange();
  // Logged after the notify on purpose: the user id must be known as a sensitive word by then, so
  // that it is masked even in a line that has nothing to do with telemetry.
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "later line naming user-uuid-4711";

  std::ifstream in(tt::TrackFilePath());
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Without this check an empty or missing file would pass the searches for secrets below.
  EXPECT_NE(std::string::npos, file.find("Track_ConfigUploadParam")) << "the file was written";
  for (const char* secret : {kToken, kJwt, kProxyPassword}) {
    EXPECT_EQ(std::string::npos, file.find(secret)) << secret;
    for (const auto& line : log.lines()) {
      EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    }
  }
  EXPECT_FALSE(log.contains("user-uuid-4711")) << "the user id is registered as a sensitive word";
  // Shows that the line was logged with the id masked, not dropped as a whole.
  EXPECT_TRUE(log.contains("later line naming"));
  tt::Reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
