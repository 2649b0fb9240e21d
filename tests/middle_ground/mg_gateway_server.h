// A loopback HTTPS server playing the middle-ground gateway for tests that
// drive a whole login through the module: the login, refresh and logout paths
// answer from per-path scripts (queued replies first, then a standing reply),
// every request lands in the server's journal, and each successful grant hands
// out tokens of its own serial number so a test can tell which reply a later
// request or hand-over carries.
//
// Also the request of such a login, the wait until the module's workers are
// idle, and the readers of what the gateway was sent: the JSON body of a login
// request and the form body of a logout.
#pragma once

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "https_test_server.h"
#include "json_body.h"
#include "loginlogic_login_records.h"
#include "loginlogic_message.h"
#include "qor_login/testing.h"

namespace mg_testing {

constexpr char kGatewayHost[] = "mg.test.local";
constexpr char kAccountPath[] = "/pwenda/mag/v3/LoginPReg";
constexpr char kAuthCodePath[] = "/pwenda/mag/callback/LoginPReg";
constexpr char kPcAuthCodePath[] = "/pwenda/mag/pc/v3/code/LoginPReg";
constexpr char kRefreshPath[] = "/pwenda/mag/refresh/LoginPReg";
constexpr char kLogoutPath[] = "/pwenda/mag/v1/sso/logout";

// What a successful reply grants; the server's standing replies number them.
struct Grant {
  std::string uid = "mg-uid-e2e";
  std::string cryptToken;
  std::string refreshToken;
  std::string meetingUrl = "meeting.e2e.test";
  int expiresIn = 7200;
};

inline zel_test::TestReply GrantReply(const Grant& grant) {
  Json::Value body;
  body["uid"] = grant.uid;
  body["crypt_token"] = grant.cryptToken;
  body["refresh_token"] = grant.refreshToken;
  body["meetingurl"] = grant.meetingUrl;
  body["expires_in"] = grant.expiresIn;
  body["desktopMaa"] = "maa.e2e.test:443";
  return zel_test::MakeReply(200, body.toStyledString());
}

inline zel_test::TestReply JsonReply(int status, const std::string& body) { return zel_test::MakeReply(status, body); }

class MgGatewayServer {
 public:
  // Serves one port on every address; the login paths grant by default.
  explicit MgGatewayServer(std::vector<std::string> addresses = {"127.0.0.1", "127.0.0.2"})
      : MgGatewayServer(OptionsFor(std::move(addresses))) {}
  // A gateway presenting another certificate, or sharing another's CA.
  explicit MgGatewayServer(zel_test::HttpsTestServer::Options options) : server_(std::move(options)) {
    for (const char* path : {kAccountPath, kAuthCodePath, kPcAuthCodePath, kRefreshPath}) {
      routeScripted(path);
    }
    routeScripted(kLogoutPath);
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->standing[kLogoutPath] = JsonReply(200, "{}");
  }

  bool started() const { return server_.started(); }
  int port() const { return server_.port(); }
  const std::string& caFile() const { return server_.certificates().caFile(); }
  zel_test::HttpsTestServer& server() { return server_; }

  // The next reply of `path` (after those queued before it).
  void queue(const std::string& path, zel_test::TestReply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queued[path].push_back(std::move(reply));
  }
  // Every login path (account, both auth codes, refresh) answers `reply` next.
  void queueOnLoginPaths(const zel_test::TestReply& reply) {
    for (const char* path : {kAccountPath, kAuthCodePath, kPcAuthCodePath, kRefreshPath}) {
      queue(path, reply);
    }
  }
  void clearQueues() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queued.clear();
  }
  // The reply of every login path once its queue is empty; cleared, they grant.
  void setStandingOnLoginPaths(const zel_test::TestReply& reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const char* path : {kAccountPath, kAuthCodePath, kPcAuthCodePath, kRefreshPath}) {
      state_->standing[path] = reply;
    }
  }
  void clearStandingOnLoginPaths() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const char* path : {kAccountPath, kAuthCodePath, kPcAuthCodePath, kRefreshPath}) {
      state_->standing.erase(path);
    }
  }
  // The standing grant a login path gave with serial `serial` (1, 2, ...).
  static Grant NumberedGrant(int serial) {
    Grant grant;
    grant.cryptToken = "crypt-token-" + std::to_string(serial);
    // Characters a form text must escape, so the logout shows whether it does.
    grant.refreshToken = "refresh+token&" + std::to_string(serial) + "=/%";
    return grant;
  }
  // The expiry that later standing grants carry.
  void setGrantExpiry(int expiresIn) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->expiresIn = expiresIn;
  }
  // Grants handed out by standing replies so far.
  int grantsGiven() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->grants;
  }

  std::vector<zel_test::TestRequest> requests() const { return server_.requests(); }
  std::vector<zel_test::TestRequest> requests(const std::string& path) const {
    std::vector<zel_test::TestRequest> matching;
    for (zel_test::TestRequest& request : server_.requests()) {
      if (request.path == path) {
        matching.push_back(std::move(request));
      }
    }
    return matching;
  }
  // Requests of every path but the logout.
  std::vector<zel_test::TestRequest> loginRequests() const {
    std::vector<zel_test::TestRequest> matching;
    for (zel_test::TestRequest& request : server_.requests()) {
      if (request.path != kLogoutPath) {
        matching.push_back(std::move(request));
      }
    }
    return matching;
  }
  void clearRequests() { server_.clearRequests(); }

 private:
  struct State {
    mutable std::mutex mutex;
    std::map<std::string, std::deque<zel_test::TestReply>> queued;
    std::map<std::string, zel_test::TestReply> standing;
    int grants = 0;
    int expiresIn = 7200;
  };

  static zel_test::HttpsTestServer::Options OptionsFor(std::vector<std::string> addresses) {
    zel_test::HttpsTestServer::Options options;
    options.addresses = std::move(addresses);
    return options;
  }

  void routeScripted(const std::string& path) {
    std::shared_ptr<State> state = state_;
    server_.On("POST", path, [state, path](const zel_test::TestRequest&) {
      std::lock_guard<std::mutex> lock(state->mutex);
      std::deque<zel_test::TestReply>& queue = state->queued[path];
      if (!queue.empty()) {
        zel_test::TestReply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
      }
      const auto standing = state->standing.find(path);
      if (standing != state->standing.end()) {
        return standing->second;
      }
      Grant grant = NumberedGrant(++state->grants);
      grant.expiresIn = state->expiresIn;
      return GrantReply(grant);
    });
  }

  // Shared with the handlers, which run on the server's threads.
  std::shared_ptr<State> state_ = std::make_shared<State>();
  zel_test::HttpsTestServer server_;
};

// A middle-ground login request of a desktop client of the collaboration
// product for this server, its certificate checked against the test CA.
inline loginlogic::AuthorizeInfoEnhance MiddleGroundRequest(const MgGatewayServer& gateway,
                                                            loginlogic::LOGINLOGIC_E_AUTH_TYPE type,
                                                            const std::string& authCode) {
  loginlogic::AuthorizeInfoEnhance request;
  request.authType = type;
  request.isNuvlet = true;
  request.clientType = 0;
  request.middleGroundAddr = kGatewayHost;
  request.middleGroundPort = gateway.port();
  request.middleGroundLang = "en";
  request.tenantid = "tenant e2e&1";
  request.localIp = "10.0.0.9";
  request.isVerify = 1;
  request.caPath = gateway.caFile();
  if (type == loginlogic::LOGINLOGIC_E_AUTH_TYPE_ACCOUNT) {
    request.username = "alice";
    request.password = SecureString("mg-Password-2718");
  } else {
    request.middleGroundAuthCode = authCode;
  }
  return request;
}

// Every command queued on the middle-ground worker so far has run.
inline void MiddleGroundBarrier() {
  auto reached = std::make_shared<std::promise<void>>();
  std::future<void> done = reached->get_future();
  ASSERT_EQ(0, loginlogic::MsgMiddleGroundThreadMgr::getInst()->PushAsyncCmd(std::function<int()>([reached] {
    reached->set_value();
    return 0;
  })));
  ASSERT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(20)));
}

// The engine, the main worker and the middle-ground worker until none of them
// has anything left: one login crosses them several times.
inline void DrainModule() {
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(qor_login_testing::WaitIdle());
    ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
    MiddleGroundBarrier();
    ASSERT_EQ(0, loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  }
}

using zel_test::ParseJsonBody;

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one form value; `ok` turns false on a bare character that a form
// value must carry escaped ('&', '=', '+' is read as a blank as forms do).
inline std::string FormDecode(const std::string& text, bool& ok) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' || c == '=') {
      ok = false;
      out.push_back(c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The (name, decoded value) pairs of a form body in their order; `ok` is false
// when a pair has no '=' or a value holds a character it must escape.
inline std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body, bool& ok) {
  ok = true;
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string piece = body.substr(start, end - start);
    const size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      ok = false;
      pairs.emplace_back(FormDecode(piece, ok), std::string());
    } else {
      pairs.emplace_back(FormDecode(piece.substr(0, equals), ok), FormDecode(piece.substr(equals + 1), ok));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace mg_testing
