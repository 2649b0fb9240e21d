// The upload record: what ConstructHTTPParams puts in it from the login's state
// and the upload address, what makes it fail, what ClearParam releases, and the
// turn of the URL towards the signal proxy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "manager_fixture.h"
#include "qor_track/qor_track.h"
#include "qor_track/testing.h"
#include "upload/loginlogic_upload_utils.h"

namespace {

using loginlogic::UploadUrlInfo;
using loginlogic::UploadUtils;

// The tests put login, proxy, certificate or access-type state in place, have ConstructHTTPParams
// build an upload record from it in param_, and check the fields. The record owns memory, so
// between two builds it goes through ClearParam and is then zeroed; TearDown does the last
// release. The final test needs no record and checks only how a URL is rewritten. NoCompletion
// does nothing, because only its address is compared.
uint32_t NoCompletion(uint32_t, int32_t, HttpUploadResponse*) { return 0; }

class UploadRecordTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // ClearParam goes by the pointers in the record. Without this zeroing, TearDown would hand it
    // garbage after a test that never builds one.
    std::memset(&param_, 0, sizeof(param_));
  }
  void TearDown() override {
    UploadUtils::ClearParam(&param_);
    ManagerFixture::TearDown();
  }

  // Stores a successful login in the LoginKRO singleton with a single site. The token comes back
  // as the X-Auth-Token header, and the site's URI is what ReplaceSignalProxyAddr turns a URL
  // towards.
  static void StoreLogin(const std::string& token, const std::string& signalProxyUri) {
    loginlogic::LoginResultInfo result;
    result.result = 0;
    result.kroToken = token;
    loginlogic::SiteInfo site;
    site.vekSignalProxyUri = signalProxyUri;
    result.siteInfoList.push_back(site);
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  }
  void SetProxy(const std::string& server, int port, const std::string& account, const std::string& password) {
    // The login state holds the password encrypted, so it is encrypted here before it is stored;
    // the record is later expected to carry it in clear.
    const std::string protectedText = loginlogic::EncryptUtils::getInst()->EncryptToString(password);
    manager().updateLoginManagerInfo([&](loginlogic::LoginManagerInfo& info) {
      info.proxyInfo.m_strProxyServer = server;
      info.proxyInfo.m_iProxyPort = port;
      info.proxyInfo.m_strProxyAccount = account;
      info.proxyInfo.m_strProxyAccountPswd.assign(protectedText.begin(), protectedText.end());
    });
  }
  void SetAccessType(int type) {
    manager().updateLoginManagerInfo([type](loginlogic::LoginManagerInfo& info) {
      // The cast to the field's own type lets the tests pass plain numbers such as 2.
      info.authInfo.networkMode.accessType = static_cast<decltype(info.authInfo.networkMode.accessType)>(type);
    });
  }
  // Builds into the shared param_ with a fixed local path. Nothing here creates that file, so
  // construction has to succeed without it.
  int Build(const UploadUrlInfo& info, bool useProxy = false) {
    return UploadUtils::ConstructHTTPParams(&param_, "/tmp/up/a.zip", info, NoCompletion, useProxy);
  }

  httpUploadParam param_;
};

TEST_F(UploadRecordTest, MethodTextsGiveTheirCodesAndAnyOtherFive) {
  struct Case {
    const char* method;
    int32_t code;
  };
  // The match is case-sensitive: "POST" gives 0 but "post" gives 5. An unknown method is not an
  // error, as the build still returns 0.
  const Case cases[] = {{"PUT", 2}, {"POST", 0}, {"GET", 3}, {"post", 5}, {"Put", 5}, {"", 5}, {"DELETE", 5}};
  for (const Case& c : cases) {
    // The release has to come before the memset, which would otherwise wipe the only pointers to
    // the previous round's memory.
    UploadUtils::ClearParam(&param_);
    std::memset(&param_, 0, sizeof(param_));
    EXPECT_EQ(0, Build({"https://store.test/a", "application/zip", c.method})) << c.method;
    EXPECT_EQ(c.code, param_.method) << c.method;
  }
}

TEST_F(UploadRecordTest, TheRecordCarriesTheAddressHeadersTlsAndTimeOuts) {
  StoreLogin("tok-123", "");
  qor_track::testing::SetCertInfo("/etc/zel/ca.pem", 1);
  ASSERT_EQ(0, Build({"https://store.test/bucket/a.zip?sig=1", "application/zip", "PUT"}));
  ASSERT_NE(nullptr, param_.url);
  EXPECT_STREQ("https://store.test/bucket/a.zip?sig=1", param_.url);
  ASSERT_NE(nullptr, param_.localFile);
  EXPECT_STREQ("/tmp/up/a.zip", param_.localFile);
  EXPECT_EQ(&NoCompletion, param_.completionCallback);
  EXPECT_EQ(nullptr, param_.progressCallback);
  EXPECT_EQ(nullptr, param_.proxySetting) << "no proxy without the flag";
  EXPECT_EQ(10u, param_.tcp_timeout);
  EXPECT_EQ(300u, param_.req_timeout);
  // The order is fixed: the content type from the upload address comes first, then the token from
  // the stored login.
  ASSERT_EQ(2u, param_.headerCount);
  ASSERT_NE(nullptr, param_.headerList);
  EXPECT_STREQ("Content-Type", param_.headerList[0].header_name);
  EXPECT_STREQ("application/zip", param_.headerList[0].header_value);
  EXPECT_STREQ("X-Auth-Token", param_.headerList[1].header_name);
  EXPECT_STREQ("tok-123", param_.headerList[1].header_value);
  ASSERT_NE(nullptr, param_.tlsInfo);
  EXPECT_EQ(1, param_.tlsInfo->tlsMode);
  EXPECT_STREQ("/etc/zel/ca.pem", param_.tlsInfo->caCertPath);
  // The extension block is allocated even though its texts are empty and its value is 0, while the
  // form options stay null.
  ASSERT_NE(nullptr, param_.extInfo);
  EXPECT_STREQ("", param_.extInfo->text1);
  EXPECT_STREQ("", param_.extInfo->text2);
  EXPECT_EQ(0u, param_.extInfo->value);
  EXPECT_EQ(nullptr, param_.pstFormOptions);
}

TEST_F(UploadRecordTest, TlsFollowsTheStoredCertificateSettings) {
  struct Case {
    bool store;
    uint32_t mode;
    int32_t expected;
  };
  // Nothing stored verifies against the system's store; a stored 0 turns it off.
  const Case cases[] = {{false, 0, 1}, {true, 0, 0}, {true, 1, 1}, {true, 7, 1}};
  for (const Case& c : cases) {
    // Clears the settings of the previous round, so that the case without a store really finds
    // none.
    qor_track::testing::Reset();
    if (c.store) qor_track::testing::SetCertInfo("", c.mode);
    UploadUtils::ClearParam(&param_);
    std::memset(&param_, 0, sizeof(param_));
    ASSERT_EQ(0, Build({"https://store.test/a", "t", "PUT"}));
    // The stored mode is reduced to 0 or 1, so 7 gives 1.
    EXPECT_EQ(c.expected, param_.tlsInfo->tlsMode) << "stored " << c.store << " mode " << c.mode;
    EXPECT_STREQ("", param_.tlsInfo->caCertPath);
  }
}

TEST_F(UploadRecordTest, AnEmptyTokenGivesAnEmptyValue) {
  ASSERT_EQ(0, Build({"https://store.test/a", "", "PUT"}));
  // An empty content type or token does not drop its header; the count stays 2 and the value is an
  // empty string, not null.
  ASSERT_EQ(2u, param_.headerCount);
  EXPECT_STREQ("Content-Type", param_.headerList[0].header_name);
  EXPECT_STREQ("", param_.headerList[0].header_value);
  EXPECT_STREQ("X-Auth-Token", param_.headerList[1].header_name);
  EXPECT_STREQ("", param_.headerList[1].header_value);
}

TEST_F(UploadRecordTest, TheProxyFlagCopiesTheLoginsProxyWithItsPasswordInClear) {
  SetProxy("proxy.corp.test", 3128, "alice", "pr0xy-secret");
  ASSERT_EQ(0, Build({"https://store.test/a", "t", "PUT"}, true));
  ASSERT_NE(nullptr, param_.proxySetting);
  EXPECT_STREQ("proxy.corp.test", param_.proxySetting->proxyAddress);
  EXPECT_EQ(3128u, param_.proxySetting->proxyPort);
  EXPECT_STREQ("alice", param_.proxySetting->proxyAccount);
  EXPECT_STREQ("pr0xy-secret", param_.proxySetting->proxyPassword);
  UploadUtils::ClearParam(&param_);
  EXPECT_EQ(nullptr, param_.proxySetting);
}

TEST_F(UploadRecordTest, ATextTooLongForItsFieldFailsTheConstruction) {
  struct Case {
    std::string url;
    std::string contentType;
    bool fails;
  };
  const Case cases[] = {{"https://s.test/" + std::string(2047 - 15, 'u'), "t", false},
                        {"https://s.test/" + std::string(2048 - 15, 'u'), "t", true},
                        {"https://s.test/a", std::string(1023, 'c'), false},
                        {"https://s.test/a", std::string(1024, 'c'), true}};
  for (const Case& c : cases) {
    UploadUtils::ClearParam(&param_);
    std::memset(&param_, 0, sizeof(param_));
    // A failed build must still leave a record that ClearParam can take, since the next round or
    // TearDown clears it.
    int result = Build({c.url, c.contentType, "PUT"});
    EXPECT_EQ(c.fails, result != 0) << c.url.size() << " / " << c.contentType.size();
  }
}

TEST_F(UploadRecordTest, ClearParamReleasesEverythingAndLeavesAnUnfilledRecordAlone) {
  httpUploadParam untouched;
  std::memset(&untouched, 0, sizeof(untouched));
  UploadUtils::ClearParam(&untouched);
  httpUploadParam zero;
  std::memset(&zero, 0, sizeof(zero));
  // Both records were zeroed with memset, padding included, so a byte comparison shows that
  // ClearParam wrote nothing into an unfilled one.
  EXPECT_EQ(0, std::memcmp(&zero, &untouched, sizeof(zero)));
  UploadUtils::ClearParam(nullptr);

  SetProxy("p.test", 8080, "a", "b");
  // Built with the proxy flag so that proxySetting is allocated too and its release can be
  // checked.
  ASSERT_EQ(0, Build({"https://store.test/a", "t", "PUT"}, true));
  UploadUtils::ClearParam(&param_);
  // The pointers must be reset as well as freed: both the second clear below and the one in
  // TearDown get this same record.
  EXPECT_EQ(nullptr, param_.url);
  EXPECT_EQ(nullptr, param_.localFile);
  EXPECT_EQ(nullptr, param_.headerList);
  EXPECT_EQ(nullptr, param_.extInfo);
  EXPECT_EQ(nullptr, param_.tlsInfo);
  EXPECT_EQ(nullptr, param_.proxySetting);
  EXPECT_EQ(nullptr, param_.pstFormOptions);
  UploadUtils::ClearParam(&param_);  // a second clear finds nothing to free
}

TEST_F(UploadRecordTest, OnlyAccessTypeOneWithAUriTurnsTheUrlTowardsTheSignalProxy) {
  struct Case {
    int accessType;
    const char* uri;
    bool turned;
    const char* url;
  };
  // Only the host and port change; the scheme and path stay. From
  // "vek.proxy.test:8443;backup.test" the first entry is taken, and its port 8443 replaces 443.
  const Case cases[] = {{1, "", false, "https://store.test:443/b/a.zip"},
                        {1, "vek.proxy.test", true, "https://vek.proxy.test:443/b/a.zip"},
                        {1, "vek.proxy.test:8443;backup.test", true, "https://vek.proxy.test:8443/b/a.zip"},
                        {0, "vek.proxy.test", false, "https://store.test:443/b/a.zip"},
                        {2, "vek.proxy.test", false, "https://store.test:443/b/a.zip"}};
  for (const Case& c : cases) {
    SetAccessType(c.accessType);
    StoreLogin("t", c.uri);
    // The URL is rewritten in place, so each round starts from a new copy. When the call returns
    // false, the text must be unchanged.
    std::string url = "https://store.test:443/b/a.zip";
    EXPECT_EQ(c.turned, UploadUtils::ReplaceSignalProxyAddr(url)) << c.accessType << " " << c.uri;
    EXPECT_EQ(c.url, url) << c.accessType << " " << c.uri;
  }
}

}  // namespace
