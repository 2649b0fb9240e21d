// Uploads: the record is copied and the file opened during the call; the body
// (the file, or a form of the options and the file) goes out on the library's
// thread, which reports progress and exactly one completion, never inside the
// call and never under a lock of the library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "multipart_body.h"
#include "qor_httptrans/qor_http.h"
#include "qor_httptrans/testing.h"
#include "trelisc/securec.h"

namespace {

using zel_test::HttpsTestServer;
using zel_test::TestReply;
using zel_test::TestRequest;

// Uploads are started through an Upload record, and what the library reports back is collected in
// one global recorder. OnComplete and OnProgress append to it under its mutex, while the test
// thread blocks in Wait and then checks copies of the lists. Wait counts completions since the
// last Reset, so a test with several uploads waits for a growing total. The fixture resets the
// recorder before a test and afterwards waits for the library to go idle before it checks that no
// handle or transfer is left.
struct Completion {
  uint32_t handle = 0;
  int32_t error = -1;
  bool hasResponse = false;
  uint32_t status = 0;
  std::string body;
  std::thread::id thread;
  // The value of sharedValue read under callerLock; -1 means that it was not read.
  int sharedValueSeen = -1;
};

// One progress call with its arguments in order. OnProgress fills it by position, so the fields
// must keep this order.
struct Progress {
  uint32_t handle;
  uint64_t total;
  uint64_t sent;
  uint32_t fourth;
};

// The member mutex guards the two lists and callerLock guards sharedValue while uploads run.
// OnComplete takes them one after the other, never nested, so a test that holds callerLock does
// not block access to the lists.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Completion> completions;
  std::vector<Progress> progress;
  // A lock of the caller's own that the completion takes too.
  std::mutex callerLock;
  int sharedValue = 0;

  // Clears sharedValue under mutex and not under callerLock, so it belongs in SetUp, before the
  // test has started an upload.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    completions.clear();
    progress.clear();
    sharedValue = 0;
  }
  // Returns false when the time runs out. The predicate is checked before sleeping, so completions
  // that came before the call count too. More than count also satisfies it, which is why tests
  // that expect an exact number compare the size afterwards.
  bool Wait(size_t count, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return completions.size() >= count; });
  }
  // Returns a copy, so the test can go through it without the lock while callbacks still append.
  std::vector<Completion> Completions() {
    std::lock_guard<std::mutex> lock(mutex);
    return completions;
  }
  std::vector<Progress> Progresses() {
    std::lock_guard<std::mutex> lock(mutex);
    return progress;
  }
};
// Global because the callbacks have no context argument through which a test could pass its own
// recorder.
Recorder g_recorder;

// Gathers the event in a local, reads the shared value, releases the handle and only then
// publishes the event. A test woken by Wait can therefore rely on the handle having been released
// already.
uint32_t OnComplete(uint32_t handle, int32_t error, HttpUploadResponse* rsp) {
  Completion event;
  event.handle = handle;
  event.error = error;
  event.thread = std::this_thread::get_id();
  if (rsp != nullptr) {
    event.hasResponse = true;
    event.status = rsp->ulStatusCode;
    // The length is given, so a body with zero bytes is kept whole, and the copy lets the event
    // outlive the response.
    if (rsp->stHttpBody != nullptr) event.body.assign(rsp->stHttpBody, static_cast<size_t>(rsp->bodyLen));
  }
  {
    // Waits for as long as a test holds callerLock around Start. If the library called this from
    // inside Start, the thread would wait for a lock it already holds, so tests that hold it also
    // show that the callback comes from elsewhere.
    std::lock_guard<std::mutex> caller(g_recorder.callerLock);
    event.sharedValueSeen = g_recorder.sharedValue;
  }
  EXPECT_EQ(QOR_HTTP_OK, qor_http_release_handle(handle));
  {
    std::lock_guard<std::mutex> lock(g_recorder.mutex);
    g_recorder.completions.push_back(event);
  }
  g_recorder.changed.notify_all();
  return 0;
}

// Does not notify, because Wait looks at completions only.
void OnProgress(uint32_t handle, uint64_t total, uint64_t sent, uint32_t fourth) {
  std::lock_guard<std::mutex> lock(g_recorder.mutex);
  g_recorder.progress.push_back({handle, total, sent, fourth});
}

// An upload record whose texts and sub-records live as long as the object.
struct Upload {
  httpUploadParam rec;
  HttpTlsParam tls;
  std::string url;
  std::string path;
  std::vector<HttpHeaderEntry> headers;
  std::vector<std::string> optionTexts;
  std::vector<FormOption> options;

  // The record points into this object's own url, path and tls, so an Upload must not be copied or
  // moved: the copy's record would still point at the old object. Tests that need several keep
  // them on the heap. Zeroing comes first, since it would wipe the pointers; it also leaves the
  // header and form lists empty and tlsMode at 0.
  Upload(std::string target, std::string file, int method = QOR_HTTP_METHOD_PUT)
      : url(std::move(target)), path(std::move(file)) {
    std::memset(&rec, 0, sizeof(rec));
    std::memset(&tls, 0, sizeof(tls));
    rec.url = &url[0];
    rec.localFile = &path[0];
    rec.method = method;
    rec.tcp_timeout = 10;
    rec.req_timeout = 30;
    rec.completionCallback = OnComplete;
    rec.progressCallback = OnProgress;
    rec.tlsInfo = &tls;
  }
  Upload& Verify(const std::string& caFile) {
    tls.tlsMode = 1;
    strcpy_s(tls.caCertPath, sizeof(tls.caCertPath), caFile.c_str());
    return *this;
  }
  // Adds to the headers given before. The list pointer and count are set again after each
  // push_back, because growth may move the entries and leave the old pointer dangling.
  Upload& Header(const std::string& name, const std::string& value) {
    HttpHeaderEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    strcpy_s(entry.header_name, sizeof(entry.header_name), name.c_str());
    strcpy_s(entry.header_value, sizeof(entry.header_value), value.c_str());
    headers.push_back(entry);
    rec.headerList = headers.data();
    rec.headerCount = static_cast<uint32_t>(headers.size());
    return *this;
  }
  // Replaces an earlier form. The texts are stored first as name, value, name, value, and pointers
  // are taken only when that list is complete, since growing it could move the strings. Two fields
  // give four texts and options that start at index 0 and 2.
  Upload& Form(std::vector<std::pair<std::string, std::string>> fields) {
    optionTexts.clear();
    for (auto& field : fields) {
      optionTexts.push_back(field.first);
      optionTexts.push_back(field.second);
    }
    options.clear();
    for (size_t i = 0; i < optionTexts.size(); i += 2) options.push_back({optionTexts[i].c_str(), optionTexts[i + 1].c_str()});
    rec.pstFormOptions = options.data();
    rec.formOptionCount = static_cast<uint32_t>(options.size());
    return *this;
  }
  int Start(uint32_t* handle) { return qor_http_upload_file(&rec, handle); }
};

class HttpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder.Reset();
    // A writable array, because mkdtemp puts the generated name in place of the X characters.
    char pattern[] = "/tmp/zel_http_upload_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(nullptr, made);
    folder_ = made;
    qor_http_testing::SetResolveOverride("mg.test.local", "127.0.0.1");
  }
  // The test hooks are switched off first. The wait must come before the counts, or an upload
  // still finishing would show up as a leak, and its late completion could land in the next test's
  // recorder. The folder goes last, when no transfer should need its files.
  void TearDown() override {
    qor_http_testing::RepeatUploadHandle(0);
    qor_http_testing::CompleteUploadsAsCallReturns(false);
    EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(10000));
    EXPECT_EQ(0, qor_http_testing::LiveUploadHandles());
    EXPECT_EQ(0, qor_http_testing::LiveTransfers());
    qor_http_testing::ClearResolveOverrides();
    qor_http_testing::ResetTimeoutUnit();
    std::filesystem::remove_all(folder_);
  }
  std::string MakeFile(const std::string& name, const std::string& content) {
    std::string path = folder_ + "/" + name;
    // The temporary stream is destroyed at the end of the statement, so the content is flushed and
    // the file closed before an upload opens it.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Bytes starting 7, 138, 18 that repeat only after 251 positions. As 251 is prime, a block lost,
  // doubled or moved by a power-of-two size does not line up with the pattern and the comparison
  // fails.
  static std::string Pattern(size_t size) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + 7) % 251);
    return content;
  }
  std::string folder_;
};

TEST_F(HttpUploadTest, FileIsTheBodyAndOneCompletionFollowsOnTheLibraryThread) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("PUT", "/bucket/a.zip", zel_test::MakeReply(200, "stored"));
  const std::string content = Pattern(700 * 1024);
  std::string path = MakeFile("a.zip", content);

  qor_http_testing::RecordRequests(true);
  Upload upload(server.url("/bucket/a.zip"), path);
  upload.Verify(server.certificates().caFile()).Header("Content-Type", "application/zip").Header("X-Auth-Token", "");
  uint32_t handle = 0;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle));
  EXPECT_NE(0u, handle);
  // The record is the caller's again at once: the library copied what it needs.
  std::memset(upload.headers.data(), 0, upload.headers.size() * sizeof(HttpHeaderEntry));
  // Same length, so the text is overwritten in the buffer rec.url points to. Had the library kept
  // the pointer, the request could miss its route.
  upload.url.assign(upload.url.size(), 'x');

  ASSERT_TRUE(g_recorder.Wait(1));
  // Measured from before Start until the completion was seen, to bound the number of reports
  // below: 250 ms would allow 250 / 100 + 2 = 4.
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  auto completions = g_recorder.Completions();
  ASSERT_EQ(1u, completions.size());
  EXPECT_EQ(handle, completions[0].handle);
  EXPECT_EQ(0, completions[0].error);
  ASSERT_TRUE(completions[0].hasResponse);
  EXPECT_EQ(200u, completions[0].status);
  EXPECT_EQ("stored", completions[0].body);
  EXPECT_NE(std::this_thread::get_id(), completions[0].thread);

  auto requests = server.requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("PUT", requests[0].method);
  // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 700 KiB.
  EXPECT_TRUE(requests[0].body == content) << "the body is the file, byte for byte";
  EXPECT_EQ("application/zip", requests[0].header("Content-Type"));

  // The test server drops a header without a value; the journal shows it went out.
  auto recorded = qor_http_testing::RecordedRequests();
  qor_http_testing::RecordRequests(false);
  ASSERT_EQ(1u, recorded.size());
  EXPECT_EQ("upload", recorded[0].kind);
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/zip"}, {"X-Auth-Token", ""}}),
            recorded[0].headers);
  EXPECT_TRUE(recorded[0].verifyPeer);
  EXPECT_EQ(server.certificates().caFile(), recorded[0].caFile);

  auto progress = g_recorder.Progresses();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(content.size(), progress.back().sent) << "the last count is always reported";
  EXPECT_EQ(content.size(), progress.back().total);
  // At most ten reports a second, plus the last one.
  EXPECT_LE(progress.size(), static_cast<size_t>(elapsedMs / 100 + 2)) << elapsedMs << " ms";
  // Starting at 0 with a strict comparison also rules out a first report of nothing sent.
  uint64_t previous = 0;
  for (const Progress& step : progress) {
    EXPECT_EQ(handle, step.handle);
    EXPECT_EQ(0u, step.fourth);
    EXPECT_GT(step.sent, previous) << "a report only when the count grew";
    previous = step.sent;
  }
}

TEST_F(HttpUploadTest, EachMethodSendsTheFileAndOtherCodesAreRefused) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.SetFallback([](const TestRequest&) { return zel_test::MakeReply(201, ""); });
  std::string path = MakeFile("b.bin", "abc123");
  struct Case {
    int method;
    int expected;
    const char* sent;
  };
  const Case cases[] = {{QOR_HTTP_METHOD_POST, QOR_HTTP_OK, "POST"},
                        {QOR_HTTP_METHOD_PUT, QOR_HTTP_OK, "PUT"},
                        {QOR_HTTP_METHOD_GET, QOR_HTTP_OK, "GET"},
                        {5, QOR_HTTP_ERR_PARAM, nullptr},
                        {QOR_HTTP_METHOD_DELETE, QOR_HTTP_ERR_PARAM, nullptr}};
  size_t accepted = 0;
  for (const Case& c : cases) {
    Upload upload(server.url("/m"), path, c.method);
    upload.Verify(server.certificates().caFile());
    uint32_t handle = 0;
    EXPECT_EQ(c.expected, upload.Start(&handle)) << "method " << c.method;
    // A refused method has no completion to wait for, and its sent is null, which must not reach
    // the comparison with a string.
    if (c.expected != QOR_HTTP_OK) continue;
    ++accepted;
    ASSERT_TRUE(g_recorder.Wait(accepted));
    auto requests = server.requests();
    ASSERT_EQ(accepted, requests.size());
    EXPECT_EQ(c.sent, requests.back().method);
    EXPECT_EQ("6", requests.back().header("Content-Length")) << c.sent;
    // The test server reads no body of a GET.
    if (c.method != QOR_HTTP_METHOD_GET) {
      EXPECT_EQ("abc123", requests.back().body) << c.sent;
    }
  }
  // The file is opened during the call, so its absence is the return value of Start and not a
  // completion.
  Upload missing(server.url("/m"), folder_ + "/missing.bin");
  uint32_t handle = 0;
  EXPECT_EQ(QOR_HTTP_ERR_FILE, missing.Start(&handle));
  Upload noUrl(server.url("/m"), path);
  noUrl.rec.url = nullptr;
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, noUrl.Start(&handle));
  EXPECT_EQ(QOR_HTTP_ERR_PARAM, qor_http_upload_file(nullptr, &handle));
  // Gives a stray completion time to arrive before the count is compared with the three accepted
  // uploads.
  EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(5000));
  EXPECT_EQ(accepted, g_recorder.Completions().size()) << "a refused upload is never completed";
}

TEST_F(HttpUploadTest, FormOptionsLeadTheFilePartInTheirOrder) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("POST", "/feedback", zel_test::MakeReply(200, "{}"));
  const std::string content = Pattern(5000);
  std::string path = MakeFile("windows_2024.zip", content);
  Upload upload(server.url("/feedback"), path, QOR_HTTP_METHOD_POST);
  upload.Verify(server.certificates().caFile()).Header("Content-Type", "application/zip").Header("X-Auth-Token", "t");
  upload.Form({{"feedbackDTO", "{\n\t\"a\" : 1\n}\n"}, {"second", "two"}});
  uint32_t handle = 0;
  ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle));
  ASSERT_TRUE(g_recorder.Wait(1));
  EXPECT_EQ(0, g_recorder.Completions()[0].error);
  EXPECT_EQ(200u, g_recorder.Completions()[0].status);

  auto requests = server.requests();
  ASSERT_EQ(1u, requests.size());
  // The request's own type has to be the multipart one, while the Content-Type given in the
  // headers moves to the file part, as checked below.
  auto form = zel_test::ParseMultipart(requests[0].header("Content-Type"), requests[0].body);
  ASSERT_TRUE(form.valid) << requests[0].header("Content-Type");
  EXPECT_EQ((std::vector<std::string>{"feedbackDTO", "second", "file"}), form.names());
  EXPECT_EQ("{\n\t\"a\" : 1\n}\n", form.find("feedbackDTO")->data);
  EXPECT_FALSE(form.find("feedbackDTO")->hasFileName);
  const zel_test::FormPart* file = form.find("file");
  ASSERT_NE(nullptr, file);
  // The part carries only the last component of the path, without the test folder.
  EXPECT_EQ("windows_2024.zip", file->fileName);
  EXPECT_EQ("application/zip", file->contentType);
  EXPECT_TRUE(file->data == content);
  EXPECT_EQ("t", requests[0].header("X-Auth-Token"));
}

// An HTTP error status is still an answer: error stays 0 and the status and body are passed on.
// Only a failed transport sets error, and then there is no response.
TEST_F(HttpUploadTest, AnswersAndFailuresReachTheCompletion) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.Reply("PUT", "/403", zel_test::MakeReply(403, "<Error>AccessDenied</Error>"));
  server.Reply("PUT", "/413", zel_test::MakeReply(413, ""));
  server.Reply("PUT", "/500", zel_test::MakeReply(500, "busy"));
  TestReply drop = zel_test::MakeReply(200, std::string(4096, 'd'));
  drop.dropAfterHeaders = true;
  server.Reply("PUT", "/drop", drop);
  TestReply late = zel_test::MakeReply(200, "late");
  late.delayMs = 3000;
  server.Reply("PUT", "/late", late);
  std::string path = MakeFile("c.bin", Pattern(2048));
  // Time-outs in units of 20 ms: the late answer overruns the 4-unit transfer bound.
  qor_http_testing::SetTimeoutUnitMs(20);
  struct Case {
    const char* route;
    int32_t error;
    uint32_t status;
    // Null means that no response is expected; an empty text means a response with an empty body.
    const char* body;
  };
  const Case cases[] = {{"/403", 0, 403, "<Error>AccessDenied</Error>"},
                        {"/413", 0, 413, ""},
                        {"/500", 0, 500, "busy"},
                        {"/drop", QOR_HTTP_ERR_NETWORK, 0, nullptr},
                        {"/late", QOR_HTTP_ERR_TIMEOUT, 0, nullptr}};
  size_t count = 0;
  for (const Case& c : cases) {
    Upload upload(server.url(c.route), path);
    upload.Verify(server.certificates().caFile());
    upload.rec.tcp_timeout = 50;
    // 4 units are 80 ms, far below the 3000 ms delay, while the other routes get 50 units, which
    // is one second.
    upload.rec.req_timeout = std::string(c.route) == "/late" ? 4 : 50;
    uint32_t handle = 0;
    ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle)) << c.route;
    ASSERT_TRUE(g_recorder.Wait(++count)) << c.route;
    Completion done = g_recorder.Completions().back();
    EXPECT_EQ(handle, done.handle);
    EXPECT_EQ(c.error, done.error) << c.route;
    EXPECT_EQ(c.body != nullptr, done.hasResponse) << c.route << ": a transport error has no response";
    if (c.body != nullptr) {
      EXPECT_EQ(c.status, done.status) << c.route;
      EXPECT_EQ(c.body, done.body) << c.route;
    }
  }
}

// A failed verification is found after Start has returned QOR_HTTP_OK, so it arrives as a
// completion. The second upload therefore waits for a total of two.
TEST_F(HttpUploadTest, VerificationFollowsTheModeAndTheCaPath) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.SetFallback([](const TestRequest&) { return zel_test::MakeReply(200, ""); });
  std::string path = MakeFile("d.bin", "x");
  {
    Upload upload(server.url("/v"), path);
    upload.tls.tlsMode = 1;  // the system's store knows no test CA
    uint32_t handle = 0;
    ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle));
    ASSERT_TRUE(g_recorder.Wait(1));
    EXPECT_EQ(QOR_HTTP_ERR_TLS_VERIFY, g_recorder.Completions().back().error);
  }
  {
    Upload upload(server.url("/v"), path);
    upload.tls.tlsMode = 0;
    uint32_t handle = 0;
    ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle));
    ASSERT_TRUE(g_recorder.Wait(2));
    EXPECT_EQ(0, g_recorder.Completions().back().error) << "mode 0 alone turns verification off";
  }
}

TEST_F(HttpUploadTest, HandlesAreUniqueAndTheCallerMayHoldItsLockAcrossTheCall) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  TestReply slow = zel_test::MakeReply(200, "");
  // The delay makes it likely that earlier uploads are still running when the next handle is given
  // out.
  slow.delayMs = 50;
  server.SetFallback([slow](const TestRequest&) { return slow; });
  std::string path = MakeFile("e.bin", "e");
  std::vector<uint32_t> handles;
  std::vector<std::unique_ptr<Upload>> uploads;
  for (int i = 0; i < 4; ++i) {
    uploads.push_back(std::make_unique<Upload>(server.url("/u"), path));
    uploads.back()->Verify(server.certificates().caFile());
    uint32_t handle = 0;
    // Held across Start and released at the end of each round. A Start that waited for a
    // completion would hang here, as OnComplete needs the same lock.
    std::lock_guard<std::mutex> caller(g_recorder.callerLock);
    ASSERT_EQ(QOR_HTTP_OK, uploads.back()->Start(&handle));
    g_recorder.sharedValue = i + 1;
    for (uint32_t seen : handles) EXPECT_NE(seen, handle);
    handles.push_back(handle);
  }
  ASSERT_TRUE(g_recorder.Wait(4));
  EXPECT_EQ(4u, g_recorder.Completions().size());
}

TEST_F(HttpUploadTest, ACompletionRacingTheReturnWaitsForTheCallersLock) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  server.SetFallback([](const TestRequest&) { return zel_test::MakeReply(200, ""); });
  std::string path = MakeFile("f.bin", "f");
  qor_http_testing::CompleteUploadsAsCallReturns(true);
  Upload upload(server.url("/r"), path);
  upload.Verify(server.certificates().caFile());
  uint32_t handle = 0;
  {
    std::lock_guard<std::mutex> caller(g_recorder.callerLock);
    ASSERT_EQ(QOR_HTTP_OK, upload.Start(&handle));
    // The response is in and its completion has started: it waits for this lock.
    EXPECT_EQ(1u, server.requestCount());
    // Written after Start has returned but before the lock is released. The completion must see
    // the handle; a 0 would mean that it got past the lock too early. The scope has to end before
    // Wait, or the completion could not finish.
    g_recorder.sharedValue = static_cast<int>(handle);
  }
  ASSERT_TRUE(g_recorder.Wait(1));
  EXPECT_EQ(static_cast<int>(handle), g_recorder.Completions()[0].sharedValueSeen);
}

TEST_F(HttpUploadTest, ARepeatedHandleReplacesTheEarlierUpload) {
  HttpsTestServer server;
  ASSERT_TRUE(server.started());
  TestReply slow = zel_test::MakeReply(200, "");
  // Keeps the first upload in flight while the second takes over its handle.
  slow.delayMs = 200;
  server.SetFallback([slow](const TestRequest&) { return slow; });
  std::string path = MakeFile("g.bin", "g");
  qor_http_testing::RepeatUploadHandle(77);
  Upload first(server.url("/first"), path);
  Upload second(server.url("/second"), path);
  first.Verify(server.certificates().caFile());
  second.Verify(server.certificates().caFile());
  uint32_t a = 0;
  uint32_t b = 0;
  ASSERT_EQ(QOR_HTTP_OK, first.Start(&a));
  ASSERT_EQ(QOR_HTTP_OK, second.Start(&b));
  EXPECT_EQ(77u, a);
  EXPECT_EQ(77u, b);
  ASSERT_TRUE(g_recorder.Wait(1));
  // The first completion alone proves little, as a second could follow; the count is final only
  // when both transfers have ended.
  EXPECT_TRUE(qor_http_testing::WaitDownloadsIdle(5000));
  EXPECT_EQ(1u, g_recorder.Completions().size()) << "only the upload that holds the handle completes";
}

}  // namespace
