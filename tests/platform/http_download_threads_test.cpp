// Downloads: started by the call, run on the library's thread, reported through
// progress and exactly one result, never on the caller's thread; files replaced
// only by complete 2xx bodies; handles released and cancelled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "trelisc/securec.h"

namespace {

using zel_test::AddressMode;
using zel_test::HttpsTestServer;
using zel_test::TestReply;
using zel_test::TestRequest;

struct ProgressEvent {
  uint32_t handle;
  uint64_t total;
  uint64_t received;
  std::thread::id thread;
};

// A full copy of one result call. The test thread reads it after the callback has returned, and in
// one test after the handle was released, so it keeps no pointer into the library's response
// record.
struct ResultEvent {
  uint32_t handle = 0;
  int result = -1;
  bool hasResponse = false;
  uint32_t status = 0;
  bool bodyPointerSet = false;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::thread::id thread;
  int releaseResult = -1;  // when released from inside the callback
};

// What the callbacks saw; they are plain functions, so the recorder is global.
struct Recorder {
  // Guards both lists and the flag: callbacks write from a library thread while the test thread
  // waits, reads or resets.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ProgressEvent> progress;
  std::vector<ResultEvent> results;
  bool releaseInResult = false;

  // Runs before each test and again before each table row. Without it WaitResults(1) would return
  // at once on the previous row's result, and Results()[0] would be that old entry.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    progress.clear();
    results.clear();
    releaseInResult = false;
  }
  // The predicate is checked before sleeping, so a result that came in before the wait began still
  // counts. More results than asked for also satisfy it; a test that needs exactly one compares
  // the size itself. False means the time ran out.
  bool WaitResults(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return results.size() >= count; });
  }
  std::vector<ResultEvent> Results() {
    std::lock_guard<std::mutex> lock(mutex);
    return results;
  }
  std::vector<ProgressEvent> ProgressOf(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ProgressEvent> mine;
    for (const auto& event : progress) {
      if (event.handle == handle) mine.push_back(event);
    }
    return mine;
  }
};
Recorder g_recorder;

void OnProgress(uint32_t handle, uint64_t total, uint64_t received) {
  std::lock_guard<std::mutex> lock(g_recorder.mutex);
  g_recorder.progress.push_back({handle, total, received, std::this_thread::get_id()});
}

// Copies the response first, then releases if asked, then publishes the event, so a waiter that
// sees the result also sees the finished release and its code.
int OnResult(uint32_t handle, int result, HttpDownloadResponse* rsp) {
  ResultEvent event;
  event.handle = handle;
  event.result = result;
  event.thread = std::this_thread::get_id();
  if (rsp != nullptr) {
    event.hasResponse = true;
    event.status = rsp->ulStatusCode;
    event.bodyPointerSet = rsp->stHttpBody != nullptr;
    // The length comes from bodyLen, so zero bytes inside the body survive and no terminator is
    // needed.
    if (rsp->stHttpBody != nullptr) event.body.assign(rsp->stHttpBody, static_cast<size_t>(rsp->bodyLen));
    for (HttpResponseHeaderNode* node = rsp->headerList; node != nullptr; node = node->next) {
      event.headers.emplace_back(node->name, node->value);
    }
  }
  // The flag is copied and the lock dropped before the library is called. The recorder's mutex is
  // thus not held across a release, and a callback on another thread is not blocked by it.
  bool release;
  {
    std::lock_guard<std::mutex> lock(g_recorder.mutex);
    release = g_recorder.releaseInResult;
  }
  if (release) event.releaseResult = qor_http_release_handle(handle);
  {
    std::lock_guard<std::mutex> lock(g_recorder.mutex);
    g_recorder.results.push_back(event);
  }
  g_recorder.changed.notify_all();
  return 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string HeaderOf(const ResultEvent& event, const std::string& name) {
  for (const auto& header : event.headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return header.second;
  }
  return "<absent>";
}

// A download record whose texts live as long as the object.
struct Download {
  // Holds plain pointers into the members below. A copied or moved Download would still point at
  // the old object's strings and TLS record, so build it where it will stay.
  HttpDownloadParam rec;
  HttpTlsParam tls;
  std::string url;
  std::string path;
  std::string body;
  std::vector<HttpHeaderItem> headers;

  explicit Download(std::string target, std::string file = std::string()) : url(std::move(target)), path(std::move(file)) {
    // Leaves body, body_len, header and header_num at null and zero, which makes a plain GET
    // unless Post() fills them.
    std::memset(&rec, 0, sizeof(rec));
    std::memset(&tls, 0, sizeof(tls));
    rec.url = url.c_str();
    // An empty name becomes a null pointer, the form in which the tests ask for the body in
    // memory.
    rec.file_path = path.empty() ? nullptr : path.c_str();
    rec.tcp_timeout = 10;
    rec.req_timeout = 30;
    rec.rspCallback = OnResult;
    rec.progressCallback = OnProgress;
    rec.tlsParam = &tls;  // verification off unless Verify()
  }
  Download& Verify(const std::string& caFile) {
    tls.tlsMode = 1;
    strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), caFile.c_str());
    return *this;
  }
  Download& Post(const std::string& text, const std::string& headerName, const std::string& headerValue) {
    body = text;
    rec.body = body.c_str();
    rec.body_len = static_cast<uint32_t>(body.size());
    HttpHeaderItem item;
    std::memset(&item, 0, sizeof(item));
    strcpy_s(item.header_name, sizeof(item.header_name), headerName.c_str());
    strcpy_s(item.header_value, sizeof(item.header_value), headerValue.c_str());
    headers.push_back(item);
    rec.header = headers.data();
    rec.header_num = 1;
    return *this;
  }
  // Uses EXPECT because the ASSERT macros need a function returning void. If the start fails, the
  // caller still goes on, and its wait for a result runs out.
  uint32_t Start() {
    uint32_t handle = 0;
    EXPECT_EQ(QOR_HTTP_OK, qor_http_download_file(&rec, &handle));
    EXPECT_NE(0u, handle);
    return handle;
  }
};

class HttpDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder.Reset();
    // mkdtemp writes the generated name over the six X characters, so the pattern must be a
    // writable array.
    char pattern[] = "/tmp/zel_http_download_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(nullptr, made);
    folder_ = made;
  }
  void TearDown() override {
    // Must come first. The counts below, the resets and the removal of the folder all assume that
    // no transfer is still running or writing there.
    EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(5000));
    EXPECT_EQ(0, qor_http_testing::LiveDownloadHandles());
    EXPECT_EQ(0, qor_http_testing::LiveTransfers());
    qor_http_testing::ClearResolveOverrides();
    qor_http_testing::ResetTimeoutUnit();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(HttpDownloadTest, FileArrivesWithProgressThenOneResultOnTheLibraryThread) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  std::string content(300 * 1024, '\0');
  // 26 does not divide the usual block sizes: a 16384-byte block, say, ends 4 letters further on,
  // so a repeated or swapped block changes the text and the comparison notices.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  TestReply reply = zel_test::MakeReply(200, content);
  reply.contentType = "application/octet-stream";
  server.Reply("GET", "/config.zip", reply);
  // The origin name reaches the loopback server without a name server.
  qor_http_testing::SetResolveOverride("mg.test.local", "127.0.0.1");

  std::string target = folder_ + "/config.zip";
  Download download(server.url("/config.zip"), target);
  download.Verify(server.certificates().caFile());
  uint32_t handle = download.Start();
  EXPECT_NE('\0', download.rec.requestId[0]);

  ASSERT_TRUE(g_recorder.WaitResults(1, 5000));
  auto results = g_recorder.Results();
  ASSERT_EQ(1u, results.size());
  const ResultEvent& result = results[0];
  EXPECT_EQ(handle, result.handle);
  EXPECT_EQ(QOR_HTTP_OK, result.result);
  ASSERT_TRUE(result.hasResponse);
  EXPECT_EQ(200u, result.status);
  EXPECT_FALSE(result.bodyPointerSet) << "the body went to the file";
  EXPECT_EQ("application/octet-stream", HeaderOf(result, "Content-Type"));
  EXPECT_NE(std::this_thread::get_id(), result.thread);
  EXPECT_EQ(content, ReadFile(target));
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));

  auto progress = g_recorder.ProgressOf(handle);
  ASSERT_FALSE(progress.empty());
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(result.thread, progress[i].thread);
    if (i > 0) {
      // Strictly greater: a second report for the same byte count fails. The last one must reach
      // 300 * 1024 = 307200 for both received and total.
      EXPECT_GT(progress[i].received, progress[i - 1].received);
    }
  }
  EXPECT_EQ(content.size(), progress.back().received);
  EXPECT_EQ(content.size(), progress.back().total);

  EXPECT_EQ(1, qor_http_testing::LiveDownloadHandles());
  EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_release_handle(handle)) << "released once only";
  EXPECT_EQ(1u, g_recorder.Results().size()) << "exactly one result";
}

// Where the body goes, by status and by whether a file was named.
TEST_F(HttpDownloadTest, OnlyAComplete2xxBodyReplacesTheFile) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("GET", "/ok", zel_test::MakeReply(200, "new content"));
  server.Reply("GET", "/missing", zel_test::MakeReply(404, "not here"));
  server.Reply("GET", "/empty", zel_test::MakeReply(200, ""));
  // In the /missing row the file holds "old content" before and after, while "not here" from the
  // 404 reaches memory although a file was named.
  struct Case {
    const char* path;
    bool withFile;
    uint32_t status;
    std::string fileAfter;   // "<none>" when no file should exist
    std::string memoryBody;  // what the response record carries
  } cases[] = {
      {"/ok", true, 200, "new content", ""},
      {"/missing", true, 404, "old content", "not here"},
      {"/empty", true, 200, "", ""},
      {"/ok", false, 200, "<none>", "new content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.withFile ? " to a file" : " to memory"));
    g_recorder.Reset();
    std::string target = folder_ + "/target.bin";
    // Each row starts from a known state: no file for memory, "old content" for a file. The
    // temporary stream closes at the end of its statement, so the text is written out before the
    // download starts.
    std::filesystem::remove(target);
    if (c.withFile) std::ofstream(target) << "old content";
    Download download(server.urlAt("127.0.0.1", c.path), c.withFile ? target : std::string());
    uint32_t handle = download.Start();
    ASSERT_TRUE(g_recorder.WaitResults(1, 5000));
    ResultEvent result = g_recorder.Results()[0];
    // A 404 is OK here too: this code tells whether an exchange took place, and the status tells
    // how it ended.
    EXPECT_EQ(QOR_HTTP_OK, result.result);
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.memoryBody, result.body);
    EXPECT_EQ(!c.memoryBody.empty(), result.bodyPointerSet);
    if (c.fileAfter == "<none>") {
      EXPECT_FALSE(std::filesystem::exists(target));
    } else {
      EXPECT_EQ(c.fileAfter, ReadFile(target));
    }
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
  }
}

TEST_F(HttpDownloadTest, TransportFailuresReachTheResultWithoutAResponseAndLeaveNoFile) {
  HttpsTestServer server({"127.0.0.1", "127.0.0.2"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.SetAddressMode("127.0.0.2", AddressMode::kRefuse));
  TestReply slow = zel_test::MakeReply(200, "late");
  slow.delayMs = 3000;
  server.Reply("GET", "/slow", slow);
  TestReply cut = zel_test::MakeReply(200, "partial");
  cut.dropAfterHeaders = true;
  server.Reply("GET", "/cut", cut);
  // One unit is now 25 ms: 4 units give the slow row 100 ms against a 3000 ms answer, and 400
  // units give the others 10 s, longer than the 5 s wait for the result.
  qor_http_testing::SetTimeoutUnitMs(25);
  struct Case {
    const char* name;
    std::string url;
    int result;
  } cases[] = {
      {"refused", server.urlAt("127.0.0.2", "/x"), QOR_HTTP_ERR_NETWORK},
      {"too slow", server.urlAt("127.0.0.1", "/slow"), QOR_HTTP_ERR_TIMEOUT},
      {"cut mid-body", server.urlAt("127.0.0.1", "/cut"), QOR_HTTP_ERR_NETWORK},
      {"certificate refused", server.urlAt("127.0.0.1", "/x"), QOR_HTTP_ERR_TLS_VERIFY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_recorder.Reset();
    std::string target = folder_ + "/never.bin";
    Download download(c.url, target);
    // 100 ms for the slow answer; the others must fail for their own reason.
    download.rec.tcp_timeout = 400;
    download.rec.req_timeout = c.result == QOR_HTTP_ERR_TIMEOUT ? 4 : 400;
    // The URL carries the address, which the server's certificate does not name, so verification
    // fails though the CA is the right one.
    if (c.result == QOR_HTTP_ERR_TLS_VERIFY) download.Verify(server.certificates().caFile());
    uint32_t handle = download.Start();
    ASSERT_TRUE(g_recorder.WaitResults(1, 5000));
    ResultEvent result = g_recorder.Results()[0];
    EXPECT_EQ(c.result, result.result);
    EXPECT_FALSE(result.hasResponse);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
    EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
  }
}

TEST_F(HttpDownloadTest, ABodyMakesItAPostWithTheCallersHeaders) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.On("POST", "/query", [](const TestRequest& request) {
    return zel_test::MakeReply(200, request.body + "|" + request.header("traceid"));
  });
  Download download(server.urlAt("127.0.0.1", "/query"));
  download.Post("{\"k\":1}", "traceid", "pc-{abc}");
  uint32_t handle = download.Start();
  // The record is the caller's again at once: the library took copies.
  download.body.assign(download.body.size(), 'X');
  // Both overwrites keep the sizes, so the record's pointers stay valid. Late reading by the
  // library would show up as X characters or a missing header in the echo.
  std::memset(download.headers.data(), 0, sizeof(HttpHeaderItem));
  ASSERT_TRUE(g_recorder.WaitResults(1, 5000));
  EXPECT_EQ("{\"k\":1}|pc-{abc}", g_recorder.Results()[0].body);
  EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
}

TEST_F(HttpDownloadTest, TheResultCallbackMayReleaseItsOwnHandle) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("GET", "/a", zel_test::MakeReply(200, "a"));
  {
    // Set after SetUp, whose Reset clears the flag, and before the first start, so even the
    // quickest result sees it.
    std::lock_guard<std::mutex> lock(g_recorder.mutex);
    g_recorder.releaseInResult = true;
  }
  // Pointers, since a vector of Download objects would move them when growing and leave their
  // records pointing at old strings.
  std::vector<Download*> downloads;
  for (int i = 0; i < 6; ++i) downloads.push_back(new Download(server.urlAt("127.0.0.1", "/a")));
  std::vector<uint32_t> handles;
  for (Download* download : downloads) handles.push_back(download->Start());
  ASSERT_TRUE(g_recorder.WaitResults(handles.size(), 5000));
  auto results = g_recorder.Results();
  ASSERT_EQ(handles.size(), results.size());
  for (const ResultEvent& result : results) {
    EXPECT_EQ(QOR_HTTP_OK, result.result);
    EXPECT_EQ("a", result.body);
    EXPECT_EQ(QOR_HTTP_OK, result.releaseResult);
  }
  EXPECT_EQ(0, qor_http_testing::LiveDownloadHandles());
  for (uint32_t handle : handles) EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_release_handle(handle));
  for (Download* download : downloads) delete download;
}

TEST_F(HttpDownloadTest, ReleasingARunningDownloadCancelsItWithoutAnyCallback) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  TestReply slow = zel_test::MakeReply(200, "late");
  slow.delayMs = 3000;
  server.Reply("GET", "/slow", slow);
  std::string target = folder_ + "/cancelled.bin";
  Download download(server.urlAt("127.0.0.1", "/slow"), target);
  uint32_t handle = download.Start();
  // Makes sure the transfer is really under way; without it the release might hit a download that
  // had not yet connected.
  ASSERT_TRUE(server.waitForRequests(1, 5000));
  EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
  // 2000 ms is shorter than the server's 3000 ms delay, so this holds only if the release cuts the
  // transfer short instead of waiting for the answer. After it no late callback can slip past the
  // checks below.
  EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(2000));
  EXPECT_TRUE(g_recorder.Results().empty());
  EXPECT_TRUE(g_recorder.ProgressOf(handle).empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(HttpDownloadTest, BadArgumentsStartNothing) {
  // A value the library must leave alone: the check further down shows that refused calls do not
  // write the handle.
  uint32_t handle = 77;
  Download download("https://127.0.0.1:1/x");
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_download_file(nullptr, &handle));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_download_file(&download.rec, nullptr));
  download.rec.url = nullptr;
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_download_file(&download.rec, &handle));
  EXPECT_EQ(77u, handle);
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_release_handle(0));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_release_handle(123456));
  EXPECT_TRUE(g_recorder.Results().empty());
}

}  // namespace
