// The middle-ground login with the host on threads of its own: logins from two
// host threads while the gateway still holds the first request, and host
// threads reading the state and asking for refreshes while the timer thread
// refreshes and the test logs out. The workers, the timer thread, the server's
// threads and the host's meet only through copies and the workers' queues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "logiclogic_middle_ground.h"
#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_rs_cache.h"
#include "manager_fixture.h"
#include "mg_gateway_server.h"
#include "qor_httptrans/testing.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;
using mg_testing::MgGatewayServer;

// The names under which the engine double files its calls. SetUp hangs an automatic answer on
// each, and the logout test counts the authorize calls.
constexpr char kAuthorize[] = "qor_login_authorize_and_get_userdata";
constexpr char kEngineLogout[] = "qor_login_logout";

// How each of the host's completion callbacks ended.
class CallbackLedger {
 public:
  // Callbacks arrive on module threads while the test thread reads, so the writers and readers
  // here take the same mutex.
  void fired(const std::string& name, const std::string& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[name].push_back(outcome);
  }
  void destroyed(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++destructions_[name];
  }
  // Returns a copy, so the caller compares it without holding the lock. A name that never fired is
  // inserted by operator[] and reads as an empty list, which is how a test sees that a callback
  // stayed silent.
  std::vector<std::string> outcomes(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcomes_[name];
  }
  // Counted separately from the outcomes because a callback can be deleted without ever being
  // fired: empty outcomes with one destruction means released unfired, and two destructions would
  // mean a double delete.
  int destructions(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return destructions_[name];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> outcomes_;
  std::map<std::string, int> destructions_;
};

// A callback that owns itself: tests create it with new and hand it over, and whichever result
// method runs records its outcome and deletes the object. Code that replaces a callback deletes it
// directly, and the destructor still reports that to the ledger.
class LedgerCallback : public CompletedCallback {
 public:
  LedgerCallback(CallbackLedger& ledger, std::string name) : ledger_(ledger), name_(std::move(name)) {}
  ~LedgerCallback() override { ledger_.destroyed(name_); }
  void onSuccess(const LoginCompletedResult& result) override {
    // The uuid is appended as it comes, so a success without one is recorded as "onSuccess " with
    // a trailing space. The logout expectations below compare against exactly that text.
    ledger_.fired(name_, "onSuccess " + result.uuid);
    // Has to be the last statement, since name_ and ledger_ are gone once the destructor has run.
    delete this;
  }
  void onFailure(int32_t code, std::string) override {
    ledger_.fired(name_, "onFailure " + std::to_string(code));
    delete this;
  }

 private:
  // Held by reference, so the ledger must outlive each callback. It belongs to the fixture, whose
  // TearDown logs out and drains the module before the members are destroyed.
  CallbackLedger& ledger_;
  std::string name_;
};

class MgRoadThreadsTest : public manager_testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_TRUE(gateway_.started());
    // The wall clock starts 1,000,000,000 ms later for each test in the process: 1901000000000 for
    // the first, 1902000000000 for the second. The login objects are singletons that outlive a
    // test, so a time they kept from an earlier test lies far in the past and cannot trip the
    // refresh guard.
    static uint64_t wallStartMs = 1900000000000ull;
    wallStartMs += 1000000000ull;
    mirt_testing::UseManualClock(wallStartMs);
    qor_http_testing::SetResolveOverride(mg_testing::kGatewayHost, "127.0.0.1");
    RSCache::getInst().setRsAddressNode(mg_testing::kGatewayHost, RsAddressNode());
    // The event names and the injected event numbers must agree before the test relies on injected
    // events, so a mismatch stops the test here instead of showing up later as a login that never
    // ends.
    ASSERT_STREQ("LOGIN_E_EVT_LOGOUT_RESULT", LoginKRO::engineEventName(QOR_LOGIN_EVT_LOGOUT_RESULT));
    // Connects the engine double to the module: the events injected by the two responders below
    // reach the login code through this callback.
    ASSERT_EQ(0, qor_login_register_process_notifiy_ex(&LoginKRO::qorLoginCallBack));
    // Plays the engine's side of an authorization: it answers with a user data event as soon as
    // the call is made. The sno is copied from the call into the answer, and a call without a
    // numeric sno throws here.
    qor_login_testing::SetAutoResponder(kAuthorize, [this](const qor_login_testing::EngineCall& call) {
      std::lock_guard<std::mutex> lock(buildersMutex_);
      builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
      // The reference stays valid when the vector grows, because the builders live on the heap and
      // only their pointers move. They are kept until TearDown has finished draining.
      qor_login_testing::UserDataBuilder& builder = *builders_.back();
      builder.Data().sno = std::stoi(call.fields.at("sno"));
      qor_login_testing::PutText(builder.Data().uuid, "uuid-of-the-gateway");
      qor_login_testing::PutText(builder.Data().kroToken, "kro-token-e2e");
      builder.Data().expires = 86400;
      builder.Data().refreshValidPeriod = 172800;
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0, builder.TakeEventBytes());
    });
    qor_login_testing::SetAutoResponder(kEngineLogout, [](const qor_login_testing::EngineCall& call) {
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0,
                                     static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
    });
  }

  // The order matters. The logout needs the engine's automatic answer, so the responders stay
  // until the module is drained. The clock then moves 60 s so that timers still due within that
  // time fire while the gateway and the resolve override exist, and a second drain finishes the
  // work they queued.
  void TearDown() override {
    LoginLogic::getInst().logout(nullptr);
    mg_testing::DrainModule();
    mirt_testing::AdvanceClock(60000);
    mg_testing::DrainModule();
    qor_login_testing::ClearAutoResponders();
    ManagerFixture::TearDown();
    mg_testing::MiddleGroundBarrier();
    qor_http_testing::ClearResolveOverrides();
    mirt_testing::UseRealClock();
    std::lock_guard<std::mutex> lock(buildersMutex_);
    builders_.clear();
  }

  // Gives login() a request and a proxy of its own, so host threads never pass it an object
  // another thread can see. The return value says whether the login was accepted; its outcome
  // comes later through the callback, whose ownership passes on here.
  static int loginFrom(const AuthorizeInfoEnhance& request, CompletedCallback* callback) {
    AuthorizeInfoEnhance copy = request;
    ProxyInfo proxy;
    return LoginLogicPrivate::getInst().login(copy, proxy, callback);
  }

  MgGatewayServer gateway_;
  CallbackLedger ledger_;
  // Guards builders_, which is filled by whichever thread makes the engine call and cleared by the
  // test thread.
  std::mutex buildersMutex_;
  std::vector<std::unique_ptr<qor_login_testing::UserDataBuilder>> builders_;
};

// The gateway holds the first login's request until the second login has been
// taken: the first reply is then stale and dropped, the second login stands.
TEST_F(MgRoadThreadsTest, ANewerLoginFromAnotherThreadOvertakesOneWhoseReplyIsStillOnItsWay) {
  // The gate between the server's thread and the test: both flags are read and written under
  // gateMutex, and the one condition variable announces both the arrival and the release.
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool firstArrived = false;
  bool released = false;
  std::atomic<int> served{0};
  // May run more than once, since the test calls it and ReleaseAtExit calls it again. The second
  // call finds the flag set and wakes nobody.
  auto release = [&] {
    {
      std::lock_guard<std::mutex> lock(gateMutex);
      released = true;
    }
    gateChanged.notify_all();
  };
  // A failed assertion must not leave the server's thread held.
  struct ReleaseAtExit {
    std::function<void()> release;
    ~ReleaseAtExit() { release(); }
  } releaseAtExit{release};
  gateway_.server().On("POST", mg_testing::kAuthCodePath, [&](const zel_test::TestRequest&) {
    // The arrival order decides the grant: the first request is answered with grant 101 and the
    // second with 102, so the stored token tells which reply was accepted.
    const int serial = ++served;
    if (serial == 1) {
      std::unique_lock<std::mutex> lock(gateMutex);
      firstArrived = true;
      gateChanged.notify_all();
      // The predicate makes a release that came before the wait count, and keeps a spurious wakeup
      // from letting the reply out early.
      gateChanged.wait(lock, [&] { return released; });
    }
    mg_testing::Grant grant = MgGatewayServer::NumberedGrant(100 + serial);
    return mg_testing::GrantReply(grant);
  });

  const AuthorizeInfoEnhance first =
      mg_testing::MiddleGroundRequest(gateway_, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, "code-first");
  const AuthorizeInfoEnhance second =
      mg_testing::MiddleGroundRequest(gateway_, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE, "code-second");
  // login() returns 0 while its request is still held, because it does not wait for the gateway.
  // That is why this thread can be joined before the release.
  std::thread hostA([&] { EXPECT_EQ(0, loginFrom(first, new LedgerCallback(ledger_, "first"))); });
  bool arrived = false;
  {
    std::unique_lock<std::mutex> lock(gateMutex);
    // The limit is real time, independent of the manual clock, and turns a request that never
    // arrives into a test failure instead of a hang.
    arrived = gateChanged.wait_for(lock, std::chrono::seconds(20), [&] { return firstArrived; });
  }
  if (!arrived) {
    // FAIL returns from the test, and destroying a std::thread that is still joinable would
    // terminate the process.
    hostA.join();
    FAIL() << "the first login's request never reached the gateway";
  }
  std::thread hostB([&] { EXPECT_EQ(0, loginFrom(second, new LedgerCallback(ledger_, "second"))); });
  hostA.join();
  hostB.join();
  // The second login has been taken on the main worker; its request waits
  // behind the held one on the middle-ground worker.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  // Released only now: had the first reply come back before the second login was taken, it would
  // still have been the latest and would have been accepted.
  release();
  mg_testing::DrainModule();

  EXPECT_EQ(2, served.load());
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, LoginMiddleGround::getInst().getMiddleGroundState());
  // Grant 102 is 100 plus serial 2, the second request. Token 101 here would mean that the
  // overtaken reply had been stored.
  const std::string secondToken = MgGatewayServer::NumberedGrant(102).cryptToken;
  EXPECT_EQ(secondToken, LoginMiddleGround::getInst().getCryptToken()) << "the stale reply stored nothing";
  const std::vector<zel_test::TestRequest> requests = gateway_.requests(mg_testing::kAuthCodePath);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("code-second", mg_testing::ParseJsonBody(requests[1].body)["code"].asString());
  // The replaced callback is released unfired; the second hears its login once.
  EXPECT_TRUE(ledger_.outcomes("first").empty());
  // One destruction with no outcome shows that the first callback was deleted without being
  // called.
  EXPECT_EQ(1, ledger_.destructions("first"));
  // The uid is the one the gateway granted, not the "uuid-of-the-gateway" that the engine's answer
  // in SetUp carries.
  EXPECT_EQ((std::vector<std::string>{"onSuccess mg-uid-e2e"}), ledger_.outcomes("second"));
  EXPECT_EQ(1, ledger_.destructions("second"));
}

// The user logs out from another thread while the gateway still holds the
// login's request: the success that then arrives logs nobody in.
TEST_F(MgRoadThreadsTest, ASuccessArrivingAfterTheLogoutLogsNobodyIn) {
  // The same gate as in the test above, but here each request to the login path waits until the
  // release, since a single login is expected.
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool arrived = false;
  bool released = false;
  auto release = [&] {
    {
      std::lock_guard<std::mutex> lock(gateMutex);
      released = true;
    }
    gateChanged.notify_all();
  };
  struct ReleaseAtExit {
    std::function<void()> release;
    ~ReleaseAtExit() { release(); }
  } releaseAtExit{release};
  gateway_.server().On("POST", mg_testing::kAuthCodePath, [&](const zel_test::TestRequest&) {
    std::unique_lock<std::mutex> lock(gateMutex);
    arrived = true;
    gateChanged.notify_all();
    gateChanged.wait(lock, [&] { return released; });
    return mg_testing::GrantReply(MgGatewayServer::NumberedGrant(200));
  });
  // The engine double's count is compared before and after, so calls from earlier tests do not
  // matter.
  const size_t gatewayCallsBefore = qor_login_testing::CallCount(kAuthorize);

  std::thread host([&] {
    EXPECT_EQ(0, loginFrom(mg_testing::MiddleGroundRequest(gateway_, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE,
                                                           "code-late"),
                           new LedgerCallback(ledger_, "login")));
  });
  bool reached = false;
  {
    std::unique_lock<std::mutex> lock(gateMutex);
    reached = gateChanged.wait_for(lock, std::chrono::seconds(20), [&] { return arrived; });
  }
  // Joined before the assertion on reached, so a failing assertion does not leave a joinable
  // thread behind.
  host.join();
  ASSERT_TRUE(reached) << "the login's request never reached the gateway";
  // The logout is accepted while the login's request is still held at the gateway, so it does not
  // wait for the login to end either.
  std::thread user([&] { EXPECT_EQ(0, LoginLogic::getInst().logout(new LedgerCallback(ledger_, "logout"))); });
  user.join();
  // The empty command is queued behind the logout on the main worker, so when it returns the
  // logout has been processed and the reply released next really is late.
  ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; }));
  release();
  mg_testing::DrainModule();

  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, LoginMiddleGround::getInst().getMiddleGroundState());
  EXPECT_EQ("", LoginMiddleGround::getInst().getCryptToken()) << "the late success stored nothing";
  EXPECT_EQ(gatewayCallsBefore, qor_login_testing::CallCount(kAuthorize)) << "the gateway is never asked";
  EXPECT_EQ(1u, gateway_.requests(mg_testing::kLogoutPath).size());
  EXPECT_FALSE(manager().getLoginManagerInfo().loginIntent);
  // The login's callback may have been failed or released unfired, and both are allowed. Only a
  // reported success would be wrong.
  for (const std::string& outcome : ledger_.outcomes("login")) {
    EXPECT_EQ(std::string::npos, outcome.find("onSuccess")) << outcome;
  }
  EXPECT_EQ((std::vector<std::string>{"onSuccess "}), ledger_.outcomes("logout"));
}

// Host threads read the state and ask for refreshes throughout; every token
// they see is one the gateway granted, and the refresh guard lets at most one
// refresh through per 20 s of the clock.
TEST_F(MgRoadThreadsTest, HostThreadsReadAndRefreshWhileTheTimerRefreshesAndTheUserLogsOut) {
  // Half of 40 s is 20 s, below the 30 s minimum of the refresh period, so the minimum applies.
  gateway_.setGrantExpiry(40);  // the timer refreshes after 30 s
  std::atomic<bool> stop{false};
  std::mutex seenMutex;
  std::set<std::string> seenTokens;
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    // Each reader collects into a set of its own and merges it once at the end, so the readers do
    // not queue on seenMutex and the race with the workers stays tight. They start before the
    // login and therefore also see the empty token.
    readers.emplace_back([&] {
      std::set<std::string> local;
      while (!stop.load()) {
        local.insert(LoginLogic::getInst().getLoginStateInfo().middleGroundToken);
        local.insert(LoginMiddleGround::getInst().getCryptToken());
        (void)LoginMiddleGround::getInst().getUid();
        std::this_thread::yield();
      }
      std::lock_guard<std::mutex> lock(seenMutex);
      seenTokens.insert(local.begin(), local.end());
    });
  }

  ASSERT_EQ(0, loginFrom(mg_testing::MiddleGroundRequest(gateway_, LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE,
                                                         "code-readers"),
                         new LedgerCallback(ledger_, "login")));
  mg_testing::DrainModule();
  ASSERT_EQ(MIDDLEGROUND_STATE_LOGINED, LoginMiddleGround::getInst().getMiddleGroundState());

  std::thread refresher([] {
    for (int i = 0; i < 50; ++i) {
      // Returns 0 for each call, even where the refresh guard later refuses, because the call only
      // hands the request to the main worker.
      EXPECT_EQ(0, LoginLogicPrivate::getInst().handlerMiddleGroundToken());
      std::this_thread::yield();
    }
  });
  // The clock jumps while the refresher is still asking, so its requests may fall at second 0, at
  // second 30, or on both sides. With 20 s between refreshes that leaves at most two, and the
  // timer ensures at least one.
  mirt_testing::AdvanceClock(30000);
  refresher.join();
  mg_testing::DrainModule();
  const size_t refreshes = gateway_.requests(mg_testing::kRefreshPath).size();
  EXPECT_GE(refreshes, 1u) << "the timer's refresh at 30 s";
  EXPECT_LE(refreshes, 2u) << "one at the login's second, one 30 s later";
  EXPECT_EQ(MIDDLEGROUND_STATE_LOGINED, LoginMiddleGround::getInst().getMiddleGroundState());

  ASSERT_EQ(0, LoginLogic::getInst().logout(new LedgerCallback(ledger_, "logout")));
  mg_testing::DrainModule();
  // Stopped only after the logout has been drained, so the readers also run across the moment when
  // the token is cleared.
  stop = true;
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(MIDDLEGROUND_STATE_IDLE, LoginMiddleGround::getInst().getMiddleGroundState());
  EXPECT_EQ(1u, gateway_.requests(mg_testing::kLogoutPath).size());
  // The empty token is what readers see before the login and after the logout, so it counts as
  // allowed.
  std::set<std::string> granted = {""};
  for (int serial = 1; serial <= gateway_.grantsGiven(); ++serial) {
    granted.insert(MgGatewayServer::NumberedGrant(serial).cryptToken);
  }
  // Read without seenMutex: the readers have been joined, and nobody else writes the set.
  for (const std::string& token : seenTokens) {
    EXPECT_EQ(1u, granted.count(token)) << "a token nobody granted: " << token;
  }
  EXPECT_EQ((std::vector<std::string>{"onSuccess mg-uid-e2e"}), ledger_.outcomes("login"));
  EXPECT_EQ(1, ledger_.destructions("login"));
  EXPECT_EQ((std::vector<std::string>{"onSuccess "}), ledger_.outcomes("logout"));
}

}  // namespace
