// The unified-communication account the gateway keeps across a logout belongs
// to the user who logged out: through the whole road (facade, main worker,
// gateway login, scripted engine) the next login hears of it, in its
// completion, its OnLoginResultExt, the status and getUcLoginAccount, only
// when it is the same user's; a speed login never does, and a middle-ground
// success only beside its user's own gateway result.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "engine_road_fixture.h"
#include "middle_ground_access.h"
#include "qor_login/events.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_login/userdata_builder.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::JournalCallback;
using manager_testing::JournalResults;

constexpr char kAuthorize[] = "qor_login_authorize_and_get_userdata";
constexpr char kLogout[] = "qor_login_logout";

// What the engine answers about a user; an empty account: the user has none.
struct EngineUser {
  std::string uuid;
  std::string ucAccount;
  std::string ucSecret;
  std::string authCode;  // the code the answer is issued for, kept with the account
};

const EngineUser kAlice{"uuid-alice", "uc-alice", "uc-secret-alice", "auth-code-alice"};
const EngineUser kAliceWithoutAccount{"uuid-alice", "", "", ""};
const EngineUser kBobWithoutAccount{"uuid-bob", "", "", ""};

// What a login reported about the unified-communication account.
struct Reported {
  std::string completionAccount;
  std::string completionSecret;
  std::string resultExtAccount;
  std::string resultExtSecret;
  std::string statusAccount;
  std::string accessorAccount;
};

class UcAccountOwnerTest : public manager_testing::EngineRoadFixture {
 protected:
  void SetUp() override {
    EngineRoadFixture::SetUp();
    qor_login_testing::SetAutoResponder(kLogout, [](const qor_login_testing::EngineCall& call) {
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_LOGOUT_RESULT, 0,
                                     static_cast<unsigned>(std::stoul(call.fields.at("sno"))));
    });
  }
  // The engine answers every authorisation as `user`; no user: it stays silent.
  void engineAnswersAs(const EngineUser* user) {
    if (user == nullptr) {
      qor_login_testing::SetAutoResponder(kAuthorize, nullptr);
      return;
    }
    qor_login_testing::SetAutoResponder(kAuthorize, [this, user = *user](const qor_login_testing::EngineCall& call) {
      std::lock_guard<std::mutex> lock(buildersMutex_);
      builders_.push_back(std::make_unique<qor_login_testing::UserDataBuilder>());
      tagLOGIN_S_KRO_USER_DATA& data = builders_.back()->Data();
      data.sno = std::stoi(call.fields.at("sno"));
      qor_login_testing::PutText(data.uuid, user.uuid);
      qor_login_testing::PutText(data.kroToken, "kro-token-" + user.uuid);
      qor_login_testing::PutText(data.ucLoginAccount, user.ucAccount);
      qor_login_testing::PutText(data.ucLoginSecret, user.ucSecret);
      qor_login_testing::PutText(data.extSecret, user.authCode);
      data.expires = 3600;
      qor_login_testing::InjectEvent(QOR_LOGIN_EVT_KRO_AUTHORIZE_USERDATA_RESULT, 0, 0,
                                     builders_.back()->TakeEventBytes());
    });
  }
  static AuthorizeInfo accountRequest(const std::string& name) {
    AuthorizeInfo request;
    request.authType = LOGINLOGIC_E_AUTH_TYPE_ACCOUNT;
    request.username = name;
    request.password = SecureString("password-of-" + name);
    request.loginAddress = "gateway.example";
    request.loginPort = 443;
    request.localIp = "10.0.0.9";
    return request;
  }
  // Alice's auth code, the one her kept account was issued for.
  static AuthorizeInfo authCodeRequest() {
    AuthorizeInfo request = accountRequest("");
    request.authType = LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE;
    request.password.clear();
    request.authCodeAuthInfo = AuthCodeAuthorizeInfo(SecureString(kAlice.authCode.c_str()), "device-1");
    return request;
  }
  static AuthorizeInfo speedRequest() {
    AuthorizeInfo request = accountRequest("carol");
    request.isMobileSLogin = 1;
    return request;
  }
  void login(AuthorizeInfo request, const EngineUser* answer) {
    engineAnswersAs(answer);
    journal_.clear();
    ASSERT_EQ(0, LoginLogic::getInst().login(request, new JournalCallback(journal_, "login")));
    drain();
    ASSERT_FALSE(journal_.entries().empty()) << "the login was reported";
    ASSERT_EQ("login onSuccess", journal_.entries().front());
  }
  void loginAndLogout(const std::string& name, const EngineUser& answer) {
    login(accountRequest(name), &answer);
    ASSERT_EQ(0, LoginLogic::getInst().logout(nullptr));
    drain();
    ASSERT_EQ(LOGINLOGIC_E_KRO_STATUS_UNLOGIN, LoginKRO::getInst().getKroState());
  }
  Reported reported() {
    const LoginCompletedResult completion = journal_.lastSuccess();
    const LoginCompletedResult resultExt = journal_.lastResultExt();
    return {completion.ucLoginAccount, completion.ucLoginSecret, resultExt.ucLoginAccount,
            resultExt.ucLoginSecret, manager().getLoginStateInfo().ucLoginAccount,
            LoginManager::getUcLoginAccount()};
  }
};

void expectReported(const Reported& expected, const Reported& actual) {
  EXPECT_EQ(expected.completionAccount, actual.completionAccount) << "completion";
  EXPECT_EQ(expected.completionSecret, actual.completionSecret) << "completion";
  EXPECT_EQ(expected.resultExtAccount, actual.resultExtAccount) << "OnLoginResultExt";
  EXPECT_EQ(expected.resultExtSecret, actual.resultExtSecret) << "OnLoginResultExt";
  EXPECT_EQ(expected.statusAccount, actual.statusAccount) << "status";
  EXPECT_EQ(expected.accessorAccount, actual.accessorAccount) << "getUcLoginAccount";
}

// Alice, with an account, logs in and out; then the next login on the client.
TEST_F(UcAccountOwnerTest, TheKeptAccountReachesOnlyTheNextLoginOfItsOwnUser) {
  struct Case {
    const char* what;
    AuthorizeInfo request;
    const EngineUser* answer;  // null: no gateway answer
    bool sameUser;
  };
  const Case cases[] = {
      {"then Bob, who has none", accountRequest("bob"), &kBobWithoutAccount, false},
      {"then Alice again, her answer without one", accountRequest("alice"), &kAliceWithoutAccount, true},
      {"then a speed login", speedRequest(), nullptr, false},
      {"then Alice by the auth code her account was issued for", authCodeRequest(), &kAliceWithoutAccount, true},
  };
  const Reported alices{kAlice.ucAccount, kAlice.ucSecret, kAlice.ucAccount,
                        kAlice.ucSecret,  kAlice.ucAccount, kAlice.ucAccount};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loginAndLogout("alice", kAlice);
    login(c.request, c.answer);
    expectReported(c.sameUser ? alices : Reported{}, reported());
    const std::shared_ptr<LoginResultInfo> stored = LoginKRO::getInst().getLoginResultInfo();
    ASSERT_TRUE(stored);
    if (c.answer != nullptr) {
      EXPECT_EQ(c.sameUser ? kAlice.ucAccount : "", stored->ucLoginAccount) << "the stored result";
    }
  }
}

// The auth code of the kept account logs in with that account: the engine is
// asked with Alice's account and secret, not with the code.
TEST_F(UcAccountOwnerTest, AnAuthCodeLoginOfTheOwnerPresentsTheKeptAccountToTheEngine) {
  loginAndLogout("alice", kAlice);
  login(authCodeRequest(), &kAliceWithoutAccount);
  const auto call = qor_login_testing::LastCall(kAuthorize);
  ASSERT_TRUE(call);
  const auto record = call->RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>();
  ASSERT_TRUE(record);
  EXPECT_EQ(0u, record->auth_type);
  EXPECT_STREQ("uc-alice", record->username);
  EXPECT_STREQ("uc-secret-alice", record->password);
}

// A speed login is reported before any gateway answer, so even while the
// account's owner is still logged in it is not told of the account.
TEST_F(UcAccountOwnerTest, ASpeedLoginIsNeverToldOfTheKeptAccount) {
  login(accountRequest("alice"), &kAlice);
  ASSERT_EQ(kAlice.ucAccount, journal_.lastSuccess().ucLoginAccount);
  login(speedRequest(), nullptr);
  EXPECT_EQ("", journal_.lastSuccess().ucLoginAccount);
  EXPECT_EQ("", journal_.lastSuccess().ucLoginSecret);
  EXPECT_EQ("", journal_.lastResultExt().ucLoginAccount);
  EXPECT_EQ("", journal_.lastResultExt().ucLoginSecret);
}

// The engine's secret field holds 256 bytes: a secret too long for 128 is
// still a usable one and replaces the account the user had before.
TEST_F(UcAccountOwnerTest, ASecretLongerThan127CharactersIsCarried) {
  for (const size_t length : {200u, 255u}) {
    SCOPED_TRACE(length);
    loginAndLogout("alice", kAlice);
    const EngineUser renewed{kAlice.uuid, "uc-alice-renewed", std::string(length, 's'), ""};
    login(accountRequest("alice"), &renewed);
    expectReported({renewed.ucAccount, renewed.ucSecret, renewed.ucAccount, renewed.ucSecret, renewed.ucAccount,
                    renewed.ucAccount},
                   reported());
  }
}

// A middle-ground login is told of the account only when the gateway result
// stored beside it is its user's own: not another user's, and not what
// Alice's logout left behind.
TEST_F(UcAccountOwnerTest, AMiddleGroundSuccessHearsOfTheAccountOnlyFromItsUsersOwnGatewayResult) {
  struct Case {
    const char* what;
    const char* middleGroundUid;
    bool loggedOut;
    const char* reported;
  };
  const Case cases[] = {
      {"Alice's own result", "uuid-alice", false, "uc-alice"},
      {"another user's result", "uuid-bob", false, ""},
      {"what Alice's logout left", "uuid-alice", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoginResultInfo alice;
    alice.result = 0;
    alice.uuid = kAlice.uuid;
    alice.ucLoginAccount = kAlice.ucAccount;
    const std::string secret = EncryptUtils::getInst()->EncryptToString(kAlice.ucSecret);
    alice.ucLoginSecret = SecureString(secret.data(), secret.size());
    LoginKRO::getInst().setLoginResultInfo(&alice);
    if (c.loggedOut) {
      LoginKRO::getInst().resetLoginResult();
    }
    LoginManagerInfo record;
    record.loginIntent = true;
    record.isInLogininging = true;
    record.authInfo.isNuvlet = true;
    record.authInfo.clientType = 0;
    ASSERT_EQ(1, record.authInfo.isMiddleGroundAuth());
    manager().setLoginManagerInfo(record);
    MiddleGroundLoginResult middleGround;
    middleGround.uid = c.middleGroundUid;
    MiddleGroundTestAccess::setResult(middleGround);
    journal_.clear();

    ASSERT_EQ(0, MsgMainThreadMgr::getInst()->PushSyncCmd([this] {
      manager().getCallbackManager().setLoginCallback(new JournalCallback(journal_, "login"));
      manager().onAccessLoginSuccess();
      return manager().notifyUIInfoChange();
    }));

    const std::string expectedSecret = *c.reported != '\0' ? kAlice.ucSecret : "";
    expectReported({c.reported, expectedSecret, c.reported, expectedSecret, c.reported, c.reported}, reported());
  }
}

}  // namespace
