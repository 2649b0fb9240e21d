// The upgrade download, its cancellation, the version query and both
// upload-information requests, driven through the facade: the records as the
// engine receives them, the proxy rules with their "url: " line, the engine
// calls on the main worker from the posted copy, and every refusal reported
// once through the request's own answer (the engine sends nothing after it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_records.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "manager_fixture.h"
#include "qor_commonlib/testing.h"
#include "qor_login/account_records.h"
#include "qor_login/kro_records.h"
#include "qor_login/testing.h"
#include "record_fields.h"

namespace {

using namespace loginlogic;
using manager_testing::FieldText;
using manager_testing::LastRecord;
using Entries = std::vector<std::string>;

// Engine function names, used as keys for looking up recorded calls, counting them and forcing
// their results.
constexpr char kDownload[] = "qor_login_download_upgrade_file";
constexpr char kVersion[] = "qor_login_query_version_info";
constexpr char kUploadInfo[] = "qor_login_get_upload_info";

using record_fields::put;

// Both helpers replace a whole stored record rather than edit one field, and what they store stays
// in force until the next call. A test that makes several requests therefore sets the access type
// or proxies again whenever the next request needs other ones.
class UpgradeTest : public manager_testing::HostedManagerFixture {
 protected:
  void SetUp() override {
    HostedManagerFixture::SetUp();
    // Gives the threads the names that threadOf() is later compared with, "main worker" and
    // "test".
    manager_testing::NameModuleThreads(journal_);
  }

  // Stores an otherwise default login record, so whatever an earlier record held is gone
  // afterwards.
  void setAccessType(int32_t accessType) {
    LoginManagerInfo info;
    info.authInfo.networkMode.accessType = accessType;
    manager().setLoginManagerInfo(info);
  }
  // Puts both proxies on a single site. useGlobalProxy sits on the result itself, not on the site,
  // and is what the version query test switches.
  static void setSignalProxies(const std::string& vekProxy, bool useGlobal, const std::string& globalProxy) {
    LoginResultInfo result;
    SiteInfo site;
    site.vekSignalProxyUri = vekProxy;
    site.globalSignalProxyUri = globalProxy;
    result.siteInfoList.push_back(site);
    result.useGlobalProxy = useGlobal;
    LoginKRO::getInst().setLoginResultInfo(&result);
  }
};

// Only the host of the URL changes. From "proxy.example;other.example" the first entry is taken,
// and since it names no port, the URL keeps its own 8080 along with its path and query.
TEST_F(UpgradeTest, TheDownloadUrlTakesTheSignalProxyOnlyOnAccessTypeOne) {
  struct Case {
    int32_t accessType;
    std::string proxy;
    std::string sentUrl;
    bool logged;
  };
  const std::string url = "https://dl.example:8080/pkg/client.bin?v=2";
  // The second row separates the branch from its effect: with access type 1 and no proxy the URL
  // stays as it was, yet the "url: " line is still written. The last two rows have a proxy to use
  // but the wrong access type, so neither the rewrite nor the line may appear.
  const std::vector<Case> cases = {
      {1, "proxy.example;other.example", "https://proxy.example:8080/pkg/client.bin?v=2", true},
      {1, "", url, true},
      {0, "proxy.example", url, false},
      {2, "proxy.example", url, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.accessType << " " << c.proxy);
    qor_login_testing::Reset();
    // A new capture for each row: rows two to four send the same URL, so the line logged by row
    // two would otherwise break the rows that expect none.
    commonlib_testing::LogCapture log;
    setAccessType(c.accessType);
    setSignalProxies(c.proxy, false, "");
    DownloadUpgradeInfoParam param;
    param.value1 = 3;
    param.url = url;
    param.text1 = "after-url";
    param.flag1 = true;
    param.value2 = 4;

    EXPECT_EQ(0, LoginLogic::getInst().downloadUpgradeFile(param));
    // The facade's 0 comes back before the worker has necessarily called the engine, so the record
    // may be read only after this wait.
    manager_testing::QuiesceModule();

    const auto request = LastRecord<tagLOGIN_S_DOWNLOAD_UPGRADE_INFO>(kDownload);
    EXPECT_EQ(3, request.value1);
    EXPECT_EQ(c.sentUrl, FieldText(request.url));
    EXPECT_EQ("after-url", FieldText(request.text1));
    EXPECT_EQ(1u, request.flag);
    EXPECT_EQ(4, request.value2);
    // Checked both ways: for access types 0 and 2 the line must be absent.
    EXPECT_EQ(c.logged, log.contains("url: " + c.sentUrl));
    EXPECT_EQ(manager_testing::MainWorkerThreadId(), qor_login_testing::LastCall(kDownload)->thread);
  }
}

TEST_F(UpgradeTest, AnEmptyUrlOnTheProxyBranchIsStillLoggedAndAnOverlongOneIsSentEmpty) {
  setAccessType(1);
  setSignalProxies("proxy.example", false, "");
  commonlib_testing::LogCapture log;
  DownloadUpgradeInfoParam param;
  EXPECT_EQ(0, LoginLogic::getInst().downloadUpgradeFile(param));
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log.contains("url: "));

  // Leaves the proxy branch, so the length comes from the caller's URL alone: 19 characters of
  // prefix plus 512, 531 in all.
  setAccessType(0);
  param.url = "https://dl.example/" + std::string(512, 'a');
  EXPECT_EQ(0, LoginLogic::getInst().downloadUpgradeFile(param));
  manager_testing::QuiesceModule();
  EXPECT_TRUE(log.contains("secure func return err: "));
  // A URL that cannot be copied does not stop the request. Both downloads reach the engine, the
  // second with an empty field instead of a truncated address.
  EXPECT_EQ(2u, qor_login_testing::CallCount(kDownload));
  EXPECT_EQ("", FieldText(LastRecord<tagLOGIN_S_DOWNLOAD_UPGRADE_INFO>(kDownload).url));
}

// Here the proxy entry carries a port and the URL has none, so "global.example:9000" supplies both
// parts and only "/query" is kept. The site's other proxy is left empty, so the rewritten host can
// only come from the global one.
TEST_F(UpgradeTest, TheVersionQueryTakesTheGlobalProxyOnlyWhenTheLoginSaysSo) {
  const std::string url = "https://ver.example/query";
  for (const bool useGlobal : {true, false}) {
    SCOPED_TRACE(useGlobal);
    commonlib_testing::LogCapture log;
    setSignalProxies("", useGlobal, "global.example:9000;second.example");
    QueryVersionInfoParam param;
    param.value1 = 1;
    param.url = url;
    param.text1 = "one";
    param.text2 = "two";
    param.text3 = "three";
    param.value2 = 2;

    EXPECT_EQ(0, LoginLogic::getInst().queryVersionInfo(param));
    manager_testing::QuiesceModule();

    const std::string sent = useGlobal ? "https://global.example:9000/query" : url;
    const auto request = LastRecord<tagLOGIN_S_QUERY_VERSION_INFO>(kVersion);
    EXPECT_EQ(1, request.value1);
    EXPECT_EQ(sent, FieldText(request.url));
    EXPECT_EQ("one", FieldText(request.text1));
    EXPECT_EQ("two", FieldText(request.text2));
    EXPECT_EQ("three", FieldText(request.text3));
    EXPECT_EQ(2, request.value2);
    EXPECT_EQ(useGlobal, log.contains("url: "));
    EXPECT_EQ(manager_testing::MainWorkerThreadId(), qor_login_testing::LastCall(kVersion)->thread);
  }
}

// The two forms number their values in opposite order: 22 is value2 in the parameter but value1 in
// the plain record, and both end up in isIntranet, while 21 ends up in the engine's value2. In
// both, text1 becomes fileName, and text2 and text3 move down to the engine's text1 and text2.
TEST_F(UpgradeTest, BothUploadInfoFormsFillTheSameRecord) {
  RequestUploadInfoParam param;
  param.value1 = 21;
  param.text1 = "file.zip";
  param.text2 = "second";
  param.text3 = "third";
  param.flag1 = true;
  param.value2 = 22;
  EXPECT_EQ(0, LoginLogic::getInst().requestUploadInfo(param));
  manager_testing::QuiesceModule();
  // Copied before the direct request below, which becomes the last call of the same engine
  // function.
  const auto fromParam = LastRecord<tagLOGIN_S_REQUEST_UPLOAD_INFO>(kUploadInfo);
  EXPECT_EQ(manager_testing::MainWorkerThreadId(), qor_login_testing::LastCall(kUploadInfo)->thread);

  tagLoginGetUploadInfoParam plain;
  std::memset(&plain, 0, sizeof(plain));
  put(plain.text1, "file.zip");
  plain.value1 = 22;
  plain.flag = 7;  // any non-zero value is sent as 1
  put(plain.text2, "second");
  plain.value2 = 21;
  put(plain.text3, "third");
  // Runs the engine call on the calling thread before returning, so no wait is needed before the
  // record is read.
  LoginLogicPrivate::getInst().getUploadInfo(&plain);
  const auto fromPlain = LastRecord<tagLOGIN_S_REQUEST_UPLOAD_INFO>(kUploadInfo);
  EXPECT_EQ(std::this_thread::get_id(), qor_login_testing::LastCall(kUploadInfo)->thread);

  for (const auto& request : {fromParam, fromPlain}) {
    EXPECT_EQ("file.zip", FieldText(request.fileName));
    EXPECT_EQ(22u, request.isIntranet);
    EXPECT_EQ(1, request.value1);
    EXPECT_EQ("second", FieldText(request.text1));
    EXPECT_EQ(21, request.value2);
    EXPECT_EQ("third", FieldText(request.text2));
  }

  // A plain record whose texts fill their arrays without a terminator: the
  // copy stops at the array's end and fails for the shorter engine field.
  commonlib_testing::LogCapture log;
  std::memset(plain.text1, 'f', sizeof(plain.text1));
  LoginLogicPrivate::getInst().getUploadInfo(&plain);
  EXPECT_TRUE(log.contains("secure func return err:"));
  EXPECT_EQ("", FieldText(LastRecord<tagLOGIN_S_REQUEST_UPLOAD_INFO>(kUploadInfo).fileName));

  LoginLogicPrivate::getInst().getUploadInfo(nullptr);
  // Three calls are the posted one, the plain one and the unterminated one; the null pointer adds
  // none and reports nothing either.
  EXPECT_EQ(3u, qor_login_testing::CallCount(kUploadInfo));
  EXPECT_TRUE(journal_.entries().empty());
}

TEST_F(UpgradeTest, EveryRefusalIsReportedOnceAndTheCancelsCodeAlways) {
  // Each function refuses once with 5. The second cancel therefore gets 0, which shows that a
  // cancel reports its code on success too.
  for (const char* function : {kDownload, kVersion, kUploadInfo, "qor_login_cancel_download_upgrade"}) {
    qor_login_testing::ForceResult(function, 5, 1);
  }
  commonlib_testing::LogCapture log;
  LoginLogic& login = LoginLogic::getInst();
  // All five calls return 0 although four are refused: the return value does not carry the
  // engine's code, which arrives only through the callbacks.
  EXPECT_EQ(0, login.downloadUpgradeFile(DownloadUpgradeInfoParam()));
  EXPECT_EQ(0, login.queryVersionInfo(QueryVersionInfoParam()));
  EXPECT_EQ(0, login.requestUploadInfo(RequestUploadInfoParam()));
  EXPECT_EQ(0, login.cancelDownloadUpgrade());
  EXPECT_EQ(0, login.cancelDownloadUpgrade());
  manager_testing::QuiesceModule();

  const Entries worker = {"result OnDownloadUpgradeFileResult(5, \"\")",
                          "result OnQueryVersionInfoResult(5, \"\", {QueryVersionResult})",
                          "result OnRequestUploadInfoResult(5, \"\", {RequestUploadResult})",
                          "result OnCancelDownloadUpgradeResult(5, \"\")",
                          "result OnCancelDownloadUpgradeResult(0, \"\")"};
  EXPECT_EQ(worker, journal_.entries());
  for (const std::string& entry : worker) EXPECT_EQ("main worker", journal_.threadOf(entry));
  const auto upload = journal_.record<RequestUploadResult>("OnRequestUploadInfoResult");
  ASSERT_TRUE(upload.has_value());
  EXPECT_EQ("", upload->text1 + upload->text2 + upload->text3);
  EXPECT_TRUE(log.contains("qor_login_download_upgrade_file refused: 5"));
  EXPECT_TRUE(log.contains("qor_login_query_version_info refused: 5"));

  // The direct request reports its refusal on the caller's thread.
  journal_.clear();
  // A code other than 5 keeps this refusal distinct from the earlier ones.
  qor_login_testing::ForceResult(kUploadInfo, 6, 1);
  tagLoginGetUploadInfoParam plain;
  std::memset(&plain, 0, sizeof(plain));
  LoginLogicPrivate::getInst().getUploadInfo(&plain);
  const std::string refused = "result OnRequestUploadInfoResult(6, \"\", {RequestUploadResult})";
  // Compared before any wait, which proves the report was made inside the call.
  EXPECT_EQ(Entries{refused}, journal_.entries());
  EXPECT_EQ("test", journal_.threadOf(refused));
  manager_testing::QuiesceModule();
  // After the workers are idle there is still one entry, so the refusal was not posted a second
  // time.
  EXPECT_EQ(1u, journal_.entries().size());
}

}  // namespace
