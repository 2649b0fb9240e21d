/*
 * Runs a small HTTP or HTTPS server inside the test process, on several IPv4 addresses that share
 * one port, with certificates it makes itself. TestCertificates issues two CAs and three server
 * certificates when it is built and writes the first CA to a temporary folder for clients to load.
 * Requests enter through the library's catch-all handlers, are turned into a TestRequest by
 * Handle, then journaled and routed by Dispatch; the TestReply travels back the same way. Library
 * threads and the test thread share the routes, fallback and journal under one mutex, and one
 * condition variable reports both new requests and shutdown. An address can be switched while the
 * server lives between serving, refusing and resetting connections.
 */
#include "https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

// The server library ships uninstrumented: ThreadSanitizer cannot see the
// atomics its own threads synchronise with, and reports races inside it that
// are none of the code under test. Reports with a frame of ours still show.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif

namespace zel_test {

// ---- certificates ---------------------------------------------------------------

namespace {

// Owns both pointers. Issue stores them here as soon as they exist, so when it throws halfway the
// destructor still frees what was made; the OpenSSL free functions accept null for whatever was
// not.
struct KeyAndCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~KeyAndCert() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// Builds one extension from OpenSSL's text syntax. The context tells it where derived values come
// from: "hash" is computed from the subject's key, "keyid" is read from the issuer. With a null
// issuer the certificate stands in as its own.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (extension == nullptr) return false;
  // X509_add_ext stores a copy, so the extension made here has to be freed whether or not adding
  // worked; -1 appends it after those already present.
  bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for `commonName`, self-signed when issuer is null.
void Issue(KeyAndCert* out, const std::string& commonName, bool isCa, const KeyAndCert* issuer, long serial) {
  out->key = EVP_EC_gen("P-256");
  out->cert = X509_new();
  if (out->key == nullptr || out->cert == nullptr) throw std::runtime_error("key generation failed");
  X509* cert = out->cert;
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Both times are relative to now. Starting an hour back keeps a fresh certificate valid when
  // clocks differ a little; it expires seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
  // Has to come before the extensions: the subject key identifier below is a hash of this key.
  X509_set_pubkey(cert, out->key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer->cert) : name);
  X509* issuerCert = issuer != nullptr ? issuer->cert : nullptr;
  bool ok = AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  if (isCa) {
    ok = ok && AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Clients match the host against the subject alternative name. It is written as a DNS entry,
    // so commonName has to be a host name; an IP address put here would not count as an IP entry.
    std::string san = "DNS:" + commonName;
    ok = ok && AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExtension(cert, issuerCert, NID_key_usage, "critical,digitalSignature");
    ok = ok && AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    ok = ok && AddExtension(cert, issuerCert, NID_subject_alt_name, san.c_str());
    // Copies the issuer's subject key identifier, and "always" makes a missing one an error. That
    // is why the CA must be issued, with its own identifier, before any certificate it signs.
    ok = ok && AddExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's size, so 0 means failure.
  EVP_PKEY* signer = issuer != nullptr ? issuer->key : out->key;
  if (!ok || X509_sign(cert, signer, EVP_sha256()) == 0) throw std::runtime_error("certificate signing failed");
}

void WritePem(const std::string& path, X509* cert) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  PEM_write_X509(file, cert);
  std::fclose(file);
}

}  // namespace

// `ca` signs `origin` and `otherName`, `unknownCa` signs `unknownCaOrigin`. Only the certificate
// of `ca` is written to disk, so a client that loads it can build a chain for the first two but
// not for the third.
struct TestCertificates::Impl {
  KeyAndCert ca;
  KeyAndCert unknownCa;
  KeyAndCert origin;
  KeyAndCert otherName;
  KeyAndCert unknownCaOrigin;

  const KeyAndCert& of(Kind kind) const {
    switch (kind) {
      case Kind::kOtherName: return otherName;
      case Kind::kUnknownCa: return unknownCaOrigin;
      default: return origin;
    }
  }
};

TestCertificates::TestCertificates(const std::string& hostName) : hostName_(hostName), impl_(new Impl()) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
  // pointer to a literal. The returned pointer refers to the same array.
  char pattern[] = "/tmp/zel_https_test_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = made;
  // The CAs come first, since issuing the others reads their keys and identifiers. Serials differ
  // so that no two certificates of one issuer share a number.
  Issue(&impl_->ca, "zel test CA", true, nullptr, 1);
  Issue(&impl_->unknownCa, "zel untrusted CA", true, nullptr, 2);
  Issue(&impl_->origin, hostName_, false, &impl_->ca, 3);
  // The chain of this one is valid and only the name is wrong, so a client that checks the chain
  // but not the host would accept it.
  Issue(&impl_->otherName, "other.test.local", false, &impl_->ca, 4);
  Issue(&impl_->unknownCaOrigin, hostName_, false, &impl_->unknownCa, 5);
  caFile_ = folder_ + "/ca.pem";
  WritePem(caFile_, impl_->ca.cert);
  caFolder_ = folder_ + "/cadir";
  std::filesystem::create_directory(caFolder_);
  char hashName[32];
  // OpenSSL finds a CA in a folder by file name: the subject name's hash as eight hex digits, then
  // a counter for names with equal hashes. A hash of 0x1a2b3c gives "001a2b3c.0".
  std::snprintf(hashName, sizeof(hashName), "%08lx.0", X509_subject_name_hash(impl_->ca.cert));
  WritePem(caFolder_ + "/" + hashName, impl_->ca.cert);
}

TestCertificates::~TestCertificates() {
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Both pointers stay owned by this object and must not be freed by the caller. They are really
// X509* and EVP_PKEY*, and users such as MakeServer cast them back.
void* TestCertificates::certificate(Kind kind) const { return impl_->of(kind).cert; }
void* TestCertificates::privateKey(Kind kind) const { return impl_->of(kind).key; }

// ---- requests ---------------------------------------------------------------------

namespace {
// Header names compare without regard to case. The size check comes first because std::equal reads
// as many characters of b as a has; the casts are needed because tolower is undefined for negative
// char values.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Gives the first match when a header is repeated. A missing header and one with an empty value
// both give an empty string; hasHeader tells them apart.
std::string TestRequest::header(const std::string& name) const {
  for (const auto& item : headers) {
    if (SameName(item.first, name)) return item.second;
  }
  return std::string();
}

bool TestRequest::hasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& item) { return SameName(item.first, name); });
}

// ---- the server -------------------------------------------------------------------

namespace {

// A socket on address:port that never listens: connects to it are refused.
int BindOnly(const std::string& address, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT, as happens
  // when SetAddressMode restarts an address on the same port.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton takes only a dotted IPv4 address: a name such as "localhost" fails here, and the
  // socket is closed before -1 is returned.
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// socket is closed before returning, so another process can take the port before it is used;
// StartAll retries for that reason.
int FreePort(const std::string& address) {
  int fd = BindOnly(address, 0);
  if (fd < 0) return -1;
  sockaddr_in where{};
  socklen_t length = sizeof(where);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
  ::close(fd);
  return ntohs(where.sin_port);
}

}  // namespace

// The working part behind HttpsTestServer. Library threads enter through Handle, while the test
// thread starts and stops listeners and edits routes.
struct HttpsTestServer::Impl {
  Options options;
  // Shared by all addresses. It stays the same when an address changes its mode, so URLs handed
  // out earlier remain correct.
  int port = -1;
  bool started = false;

  // Guards stopping, routes, fallback and journal, which library threads use while the test reads
  // or changes them.
  mutable std::mutex mutex;
  // Signalled when the journal grows and when stopping is set. The two kinds of waiter,
  // waitForRequests and a delayed reply, share it, so it needs notify_all: waking a single thread
  // could pick the wrong one.
  mutable std::condition_variable changed;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, TestHandler> routes;
  TestHandler fallback;
  std::vector<TestRequest> journal;

  // One listener per address, in one of the three modes.
  struct Listener {
    AddressMode mode = AddressMode::kServe;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Used by the refusing and the resetting mode; -1 while serving, where the library holds its
    // own socket.
    int fd = -1;
    // Atomic because the accept thread polls it while StopListener sets it from another thread.
    std::atomic<bool> closing{false};
  };
  // Held by pointer because a Listener, with its atomic, cannot be moved, and the accept thread
  // keeps the address of `closing`.
  std::map<std::string, std::unique_ptr<Listener>> listeners;

  // Journals the request before any handler runs, so a request is recorded even if nothing answers
  // it or the answer is slow. The match on method and path is exact; otherwise the fallback is
  // taken, and without one the reply is 404.
  TestReply Dispatch(const TestRequest& request) {
    TestHandler handler;
    {
      std::lock_guard<std::mutex> lock(mutex);
      journal.push_back(request);
      auto route = routes.find({request.method, request.path});
      // Copied so it can run after the lock is released. A handler may then call On or requests()
      // without deadlocking, and a slow one does not hold up other requests.
      handler = route != routes.end() ? route->second : fallback;
    }
    changed.notify_all();
    if (!handler) {
      TestReply notFound;
      notFound.status = 404;
      notFound.contentType = "text/plain";
      return notFound;
    }
    return handler(request);
  }

  void Handle(const httplib::Request& in, httplib::Response& out) { Handle(in, out, in.body); }

  // `body` as it came on the wire (a multipart form too, which the library
  // would otherwise take apart and leave out of in.body).
  void Handle(const httplib::Request& in, httplib::Response& out, const std::string& body) {
    TestRequest request;
    request.localAddress = in.local_addr;
    // Null on a plain HTTP connection. The name is null too when the client sent no server name in
    // its TLS handshake, and serverName is then left as it was.
    if (in.ssl != nullptr) {
      const char* name = SSL_get_servername(in.ssl, TLSEXT_NAMETYPE_host_name);
      if (name != nullptr) request.serverName = name;
    }
    request.method = in.method;
    request.target = in.target;
    request.path = in.path;
    for (const char* scheme : {"http://", "https://"}) {
      if (request.path.compare(0, std::strlen(scheme), scheme) == 0) {
        size_t slash = request.path.find('/', std::strlen(scheme));
        request.path = slash == std::string::npos ? "/" : request.path.substr(slash);
      }
    }
    for (const auto& header : in.headers) request.headers.emplace_back(header.first, header.second);
    request.body = body;

    TestReply reply = Dispatch(request);
    // The request is already in the journal here, so a test can wait for it and act while the
    // reply is pending. Waiting on `changed` rather than sleeping lets StopAll cut the delay
    // short.
    if (reply.delayMs > 0) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
    }
    out.status = reply.status;
    for (const auto& header : reply.headers) out.set_header(header.first.c_str(), header.second);
    if (reply.dropAfterHeaders) {
      // Announces 64 bytes more than the body and then supplies none, since the provider fails on
      // its first call. A reply with a 10-byte body promises 74, and the client sees the
      // connection end before the content is complete.
      out.set_content_provider(reply.body.size() + 64, reply.contentType.c_str(),
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    out.set_content(reply.body, reply.contentType.c_str());
  }

  // A form as the library parsed it (with the boundary the request's
  // Content-Type names), written out again in the canonical form: the parts in
  // order, each with its disposition, its type and its bytes.
  static std::string ReadMultipart(const httplib::Request& in, const httplib::ContentReader& reader) {
    std::string type = in.get_header_value("Content-Type");
    std::string boundary;
    size_t at = type.find("boundary=");
    if (at != std::string::npos) boundary = type.substr(at + 9);
    // A quoted boundary loses its first and last character: "abc" in quotes has five characters,
    // and substr(1, 3) leaves abc.
    if (boundary.size() >= 2 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    std::vector<httplib::MultipartFormData> parts;
    // The library calls the first function once at the start of each part and the second for each
    // piece of its content, perhaps several times per part, so the bytes are appended to the
    // latest part.
    reader(
        [&parts](const httplib::MultipartFormData& part) {
          parts.push_back(part);
          return true;
        },
        [&parts](const char* data, size_t length) {
          if (!parts.empty()) parts.back().content.append(data, length);
          return true;
        });
    // With boundary X, a field named a holding 1 becomes the line --X, its disposition line, an
    // empty line, 1, and the closing --X--. Lines end in CR LF, and the file name and type are
    // written only when not empty.
    std::string body;
    for (const auto& part : parts) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
      if (!part.filename.empty()) body += "; filename=\"" + part.filename + "\"";
      body += "\r\n";
      if (!part.content_type.empty()) body += "Content-Type: " + part.content_type + "\r\n";
      body += "\r\n" + part.content + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
  }

  std::unique_ptr<httplib::Server> MakeServer() {
    std::unique_ptr<httplib::Server> server;
    if (options.tls) {
      auto* certs = options.certificates.get();
      server.reset(new httplib::SSLServer(static_cast<X509*>(certs->certificate(options.certificate)),
                                          static_cast<EVP_PKEY*>(certs->privateKey(options.certificate))));
    } else {
      server.reset(new httplib::Server());
    }
    server->set_tcp_nodelay(true);
    // Idle or stalled connections occupy a library thread, and stopping waits for those threads.
    // The short timeouts limit how long StopListener can hang in join.
    server->set_keep_alive_timeout(1);
    server->set_read_timeout(2, 0);
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { Handle(in, out); };
    // Used for the methods that carry a body. With a content reader the library leaves in.body
    // empty, so the bytes are collected here and handed to Handle separately.
    auto rawBodyHandler = [this](const httplib::Request& in, httplib::Response& out,
                                 const httplib::ContentReader& reader) {
      std::string body;
      if (in.is_multipart_form_data()) {
        body = ReadMultipart(in, reader);
      } else {
        reader([&body](const char* data, size_t length) {
          body.append(data, length);
          return true;
        });
      }
      Handle(in, out, body);
    };
    // The patterns match every path, so routing is left to Dispatch, and requests for unknown
    // paths reach the journal as well.
    server->Get(".*", handler);
    server->Post(".*", rawBodyHandler);
    server->Put(".*", rawBodyHandler);
    server->Delete(".*", handler);
    server->Patch(".*", rawBodyHandler);
    server->Options(".*", handler);
    return server;
  }

  bool StartListener(const std::string& address, Listener* listener) {
    // A listener is reused after StopListener has set this flag; left true, the new accept loop
    // would end at once.
    listener->closing = false;
    switch (listener->mode) {
      case AddressMode::kServe: {
        listener->server = MakeServer();
        // Binding happens on the calling thread, so a port already taken shows up as a false
        // return and not as a failure inside the new thread.
        if (!listener->server->is_valid() || !listener->server->bind_to_port(address.c_str(), port)) {
          listener->server.reset();
          return false;
        }
        // The thread borrows this pointer. It stays valid because StopListener joins the thread
        // before it destroys the server.
        httplib::Server* server = listener->server.get();
        listener->thread = std::thread([server] { server->listen_after_bind(); });
        // stop() only works once the server runs.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
      }
      case AddressMode::kRefuse:
        listener->fd = BindOnly(address, port);
        return listener->fd >= 0;
      case AddressMode::kCloseOnAccept: {
        listener->fd = BindOnly(address, port);
        if (listener->fd < 0 || ::listen(listener->fd, 16) != 0) return false;
        int fd = listener->fd;
        std::atomic<bool>* closing = &listener->closing;
        listener->thread = std::thread([fd, closing] {
          // poll gives up after 20 ms, so the loop looks at `closing` regularly even if no client
          // ever connects; a blocking accept would leave StopListener stuck in join.
          while (!closing->load()) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
              // A reset rather than an orderly close, as a crashing peer gives.
              linger hard{1, 0};
              ::setsockopt(accepted, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
              ::close(accepted);
            }
          }
        });
        return true;
      }
    }
    return false;
  }

  // Signals first, then joins, and only then frees the server and closes the socket, because the
  // thread uses both until it ends. It also copes with a listener that failed to start: a null
  // server, a thread never started and an fd of -1 are each skipped. Afterwards the listener can
  // be started again.
  void StopListener(Listener* listener) {
    listener->closing = true;
    if (listener->server) listener->server->stop();
    if (listener->thread.joinable()) listener->thread.join();
    listener->server.reset();
    if (listener->fd >= 0) ::close(listener->fd);
    listener->fd = -1;
  }

  // Every address must get the same port, yet FreePort tests it on the first address only and
  // releases it again. If any address cannot bind it, all are stopped and another port is tried,
  // up to 20 times.
  bool StartAll() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      port = FreePort(options.addresses.empty() ? "127.0.0.1" : options.addresses[0]);
      if (port <= 0) continue;
      bool all = true;
      for (const auto& address : options.addresses) {
        auto listener = std::make_unique<Listener>();
        all = StartListener(address, listener.get());
        // Stored even when starting failed, so that StopAll also releases what a half-started
        // listener still holds.
        listeners[address] = std::move(listener);
        if (!all) break;
      }
      if (all) return true;
      StopAll();
    }
    return false;
  }

  void StopAll() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set and announced before any listener is stopped: replies waiting out a delay then finish
      // at once, and the joins do not have to wait for them.
      stopping = true;
    }
    changed.notify_all();
    for (auto& entry : listeners) StopListener(entry.second.get());
    listeners.clear();
    std::lock_guard<std::mutex> lock(mutex);
    // Cleared again because StartAll may try another port after this; left true, it would cancel
    // every later reply delay.
    stopping = false;
  }
};

HttpsTestServer::HttpsTestServer(std::vector<std::string> addresses)
    : HttpsTestServer([&] {
        Options options;
        options.addresses = std::move(addresses);
        return options;
      }()) {}

HttpsTestServer::HttpsTestServer(Options options) : impl_(new Impl()) {
  // A client that gives up mid-answer must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  impl_->options = std::move(options);
  // Needed even without TLS, since url() takes its host name from the certificates, and needed
  // before StartAll, where MakeServer reads them. Passing in the certificates of another server
  // lets both be reached with one CA file.
  if (!impl_->options.certificates) impl_->options.certificates = std::make_shared<TestCertificates>();
  // A failed start does not throw; tests have to ask started().
  impl_->started = impl_->StartAll();
}

HttpsTestServer::~HttpsTestServer() { impl_->StopAll(); }

bool HttpsTestServer::started() const { return impl_->started; }
int HttpsTestServer::port() const { return impl_->port; }
const TestCertificates& HttpsTestServer::certificates() const { return *impl_->options.certificates; }
std::shared_ptr<TestCertificates> HttpsTestServer::sharedCertificates() const {
  return impl_->options.certificates;
}

// Uses the name in the certificate, so the client has to resolve that name to one of the server's
// addresses. urlAt puts the address itself in the URL instead.
std::string HttpsTestServer::url(const std::string& path) const {
  return urlAt(impl_->options.certificates->hostName(), path);
}

std::string HttpsTestServer::urlAt(const std::string& address, const std::string& path) const {
  return std::string(impl_->options.tls ? "https://" : "http://") + address + ":" + std::to_string(impl_->port) +
         path;
}

// Replaces an earlier handler for the same method and path, also while the server is running. A
// request already past its lookup finishes with the old one.
void HttpsTestServer::On(const std::string& method, const std::string& path, TestHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
}

void HttpsTestServer::Reply(const std::string& method, const std::string& path, TestReply reply) {
  On(method, path, [reply](const TestRequest&) { return reply; });
}

void HttpsTestServer::SetFallback(TestHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fallback = std::move(handler);
}

// Restarts one address on the unchanged port and leaves the others running. An address that was
// not among the options gives false; asking for the current mode does nothing.
bool HttpsTestServer::SetAddressMode(const std::string& address, AddressMode mode) {
  auto found = impl_->listeners.find(address);
  if (found == impl_->listeners.end()) return false;
  Impl::Listener* listener = found->second.get();
  if (listener->mode == mode) return true;
  impl_->StopListener(listener);
  listener->mode = mode;
  return impl_->StartListener(address, listener);
}

// Returns a copy, so the caller can walk through it while further requests arrive.
std::vector<TestRequest> HttpsTestServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->journal;
}

size_t HttpsTestServer::requestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->journal.size();
}

void HttpsTestServer::clearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->journal.clear();
}

// The count covers requests since the last clearRequests, not since this call. If enough are
// already there it returns true without waiting; on a timeout it returns whether the count has
// been reached by then.
bool HttpsTestServer::waitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return impl_->journal.size() >= count; });
}

}  // namespace zel_test
