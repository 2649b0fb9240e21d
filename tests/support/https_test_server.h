// Loopback HTTP(S) servers for tests of the transport and of everything built on
// it: one port served on several loopback addresses (127.0.0.1, 127.0.0.2, ...),
// with a certificate for an origin host name made at run time, programmable
// routes, a journal of requests and injected faults.
//
//   zel_test::HttpsTestServer server({"127.0.0.1", "127.0.0.2"});
//   server.On("POST", "/api", [](const zel_test::TestRequest& r) { return zel_test::TestReply{200, "{}"}; });
//   server.SetAddressMode("127.0.0.1", zel_test::AddressMode::kRefuse);
//   ... "https://mg.test.local:" + std::to_string(server.port()) + "/api", pinned to 127.0.0.2
//
// Every server listens only on loopback addresses; nothing here reaches further.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zel_test {

// A test CA and certificates issued by it, made with OpenSSL when constructed
// and written into a temporary folder that the destructor removes.
class TestCertificates {
 public:
  explicit TestCertificates(const std::string& hostName = "mg.test.local");
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::string& hostName() const { return hostName_; }
  // The CA certificate as a PEM file.
  const std::string& caFile() const { return caFile_; }
  // A folder holding the CA under its subject hash ("<hash>.0"), as a CA path.
  const std::string& caFolder() const { return caFolder_; }
  // The temporary folder itself, for other files of the test.
  const std::string& folder() const { return folder_; }

  // Which certificate a server presents.
  enum class Kind {
    kOrigin,      // for hostName(), issued by the test CA
    kOtherName,   // for "other.test.local", issued by the test CA
    kUnknownCa,   // for hostName(), issued by a CA that nobody trusts
  };
  // OpenSSL X509* and EVP_PKEY* of that certificate, owned by this object.
  void* certificate(Kind kind) const;
  void* privateKey(Kind kind) const;

  struct Impl;

 private:
  std::string hostName_;
  std::string folder_;
  std::string caFile_;
  std::string caFolder_;
  std::unique_ptr<Impl> impl_;
};

struct TestRequest {
  std::string localAddress;  // the loopback address that accepted the connection
  std::string serverName;    // the TLS server name the client sent ("" without TLS or SNI)
  std::string method;
  std::string path;          // without query; an absolute-form target (proxy) is cut to its path
  std::string target;        // the request target as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

struct TestReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  int delayMs = 0;               // waits before answering (cut short when the server stops)
  bool dropAfterHeaders = false; // sends the status and headers, then closes mid-body
};

inline TestReply MakeReply(int status, std::string body) {
  TestReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

using TestHandler = std::function<TestReply(const TestRequest&)>;

enum class AddressMode {
  kServe,          // answers requests
  kRefuse,         // nothing listens: a connect is refused at once
  kCloseOnAccept,  // accepts and closes at once, before any TLS or HTTP byte
};

class HttpsTestServer {
 public:
  struct Options {
    std::vector<std::string> addresses{"127.0.0.1"};
    bool tls = true;
    TestCertificates::Kind certificate = TestCertificates::Kind::kOrigin;
    // Shared certificates; made afresh for "mg.test.local" when null.
    std::shared_ptr<TestCertificates> certificates;
  };

  // Starts serving on one free port on every address; started() tells whether
  // that worked.
  explicit HttpsTestServer(Options options);
  explicit HttpsTestServer(std::vector<std::string> addresses = {"127.0.0.1"});
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  bool started() const;
  int port() const;
  const TestCertificates& certificates() const;
  std::shared_ptr<TestCertificates> sharedCertificates() const;

  // "https://<origin host>:<port><path>" (http:// without TLS).
  std::string url(const std::string& path) const;
  // The same with the host replaced by `address`.
  std::string urlAt(const std::string& address, const std::string& path) const;

  // Routes by method and exact path; the last one set for a pair wins. Requests
  // that match none get the fallback (404 with an empty body unless set).
  void On(const std::string& method, const std::string& path, TestHandler handler);
  void Reply(const std::string& method, const std::string& path, TestReply reply);
  void SetFallback(TestHandler handler);

  // Switches one address between serving, refusing and closing.
  bool SetAddressMode(const std::string& address, AddressMode mode);

  std::vector<TestRequest> requests() const;
  size_t requestCount() const;
  void clearRequests();
  // Waits until at least `count` requests arrived, at most timeoutMs.
  bool waitForRequests(size_t count, int timeoutMs) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel_test
