// The simulated access gateway: accounts, issued tokens and the answers built
// from them. Guarded by one mutex, since answers are built on the engine thread
// while a test may install or remove the gateway.
#include "qor_login/simulated_gateway.h"

#include <json/json.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "qor_login/scripted_answers.h"

namespace qor_login_testing {

namespace {

// Responders are found by function name, so these texts must equal the names that the request
// functions put into Request::function.
constexpr const char* kAuthorize = "qor_login_authorize_and_get_userdata";
constexpr const char* kLogout = "qor_login_logout";
constexpr const char* kConfigDownload = "qor_login_get_vek_config_info";

// refreshTokens holds indexes into accounts, so the two must be replaced or cleared together.
// issued is never reset, which keeps serials rising across installations; successes starts again
// at 0.
struct Gateway {
  std::mutex mutex;
  std::vector<SimulatedAccount> accounts;
  SimulatedGatewayOptions options;
  std::map<std::string, std::size_t> refreshTokens;  // token -> account index
  uint64_t issued = 0;
  std::size_t successes = 0;
};

Gateway& TheGateway() {
  static Gateway* gateway = new Gateway();  // answers may still be built at exit
  return *gateway;
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  // Cuts a text that does not fit, leaving room for the terminator: with N = 4, "abc" is kept
  // whole and "abcd" becomes "abc".
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Auth type 0 is handled as a password login; a type that is neither 0 nor listed here gets
// unsupportedCode.
bool IsTokenLogin(uint32_t engineAuthType) {
  return engineAuthType == 6 || engineAuthType == 7 || engineAuthType == 10 || engineAuthType == 15 ||
         engineAuthType == 22;
}

// The request's copy holds the password in clear: wiped when the answer is built.
struct WipedParam {
  std::optional<tagLOGIN_S_AUTHORIZE_PARAM> value;
  ~WipedParam() {
    if (value) {
      // Writing through volatile keeps the compiler from dropping these stores to an object that
      // is about to end.
      volatile unsigned char* bytes = reinterpret_cast<volatile unsigned char*>(&*value);
      for (std::size_t i = 0; i < sizeof(*value); ++i) bytes[i] = 0;
    }
  }
};

// Finds the account by password or refresh token, then issues new tokens or answers with the
// refusal code. The lock is held to the end because account points into gw.accounts. A first
// success for the uuid "u1" yields "sim-kro-u1-1" and "sim-refresh-u1-1", and the latter then
// leads back to the same account.
ScriptedEvent Answer(const EngineCall& request) {
  WipedParam wiped{request.RecordAs<tagLOGIN_S_AUTHORIZE_PARAM>()};
  const auto& param = wiped.value;
  Gateway& gw = TheGateway();
  std::lock_guard<std::mutex> lock(gw.mutex);
  // Starts with the most general refusal; each branch narrows the code before its lookup, so a
  // failed lookup needs no handling of its own.
  int code = gw.options.unsupportedCode;
  const SimulatedAccount* account = nullptr;
  std::size_t accountIndex = 0;
  if (param) {
    if (param->auth_type == 0) {
      code = gw.options.wrongPasswordCode;
      // The loop does not stop at a match, so of two identical entries the last one is used.
      for (std::size_t i = 0; i < gw.accounts.size(); ++i) {
        const SimulatedAccount& candidate = gw.accounts[i];
        if (candidate.username == param->username && candidate.password == param->password) {
          account = &candidate;
          accountIndex = i;
        }
      }
    } else if (IsTokenLogin(param->auth_type)) {
      code = gw.options.unknownTokenCode;
      // A token stays in the map after use, so it keeps working beside the newly issued one until
      // the gateway is installed again or removed.
      const auto token = gw.refreshTokens.find(param->refresh_token);
      if (token != gw.refreshTokens.end()) {
        accountIndex = token->second;
        account = &gw.accounts[accountIndex];
      }
    }
  }
  if (account == nullptr) {
    // The builder is made and called at once. Without a fill function the user data is zero except
    // for the serial number.
    return AuthorizeAnswer(code)(request);
  }
  ++gw.successes;
  // Counted only on success, so refused logins leave no gaps in the serials.
  ++gw.issued;
  const std::string serial = std::to_string(gw.issued);
  const std::string kroToken = "sim-kro-" + account->uuid + "-" + serial;
  const std::string refreshToken = "sim-refresh-" + account->uuid + "-" + serial;
  gw.refreshTokens[refreshToken] = accountIndex;
  const SimulatedAccount copy = *account;
  const std::string serverAddress = param->server_addr;
  const uint32_t serverPort = param->server_port;
  return AuthorizeAnswer(0, [=](tagLOGIN_S_KRO_USER_DATA& data) {
    Put(data.kroToken, kroToken);
    Put(data.username, copy.username);
    Put(data.ucLoginAccount, copy.username);
    Put(data.uuid, copy.uuid);
    Put(data.corpId, copy.corpId);
    Put(data.refreshToken, refreshToken);
    Put(data.kroServerUriFromQor, serverAddress);
    data.kroServerPortFromQor = static_cast<int32_t>(serverPort);
    data.expires = copy.tokenValiditySeconds;
    // Widened before doubling: 2000000000 seconds gives 4000000000, which a 32-bit int could not
    // hold.
    data.refreshValidPeriod = static_cast<uint64_t>(copy.tokenValiditySeconds) * 2u;
  })(request);
}

}  // namespace

// All or nothing: entries are collected in a local list and swapped in at the end, so on failure
// accounts is unchanged and error says why. An empty array is valid and gives no accounts.
bool ParseSimulatedAccounts(const std::string& json, std::vector<SimulatedAccount>& accounts, std::string& error) {
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string parseErrors;
  std::istringstream input(json);
  if (!Json::parseFromStream(builder, input, &root, &parseErrors)) {
    error = "accounts file is not JSON: " + parseErrors;
    return false;
  }
  // The object test comes first because looking up a key in, say, a JSON array is an error in
  // JsonCpp. A missing key reads as null and fails the array test.
  if (!root.isObject() || !root["accounts"].isArray()) {
    error = "accounts file has no \"accounts\" array";
    return false;
  }
  std::vector<SimulatedAccount> parsed;
  for (const Json::Value& entry : root["accounts"]) {
    // The username must not be empty, but the password may be.
    if (!entry.isObject() || !entry["username"].isString() || !entry["password"].isString() ||
        entry["username"].asString().empty()) {
      error = "an account needs a \"username\" and a \"password\"";
      return false;
    }
    SimulatedAccount account;
    account.username = entry["username"].asString();
    account.password = entry["password"].asString();
    // An optional field of the wrong type is treated as missing. Without a uuid, the user "ann"
    // gets "sim-uuid-ann".
    account.uuid = entry["uuid"].isString() ? entry["uuid"].asString() : "sim-uuid-" + account.username;
    account.corpId = entry["corp_id"].isString() ? entry["corp_id"].asString() : "";
    // A value such as 1.5 or one beyond the range of int fails this test and leaves the default
    // validity.
    if (entry["token_validity_s"].isInt()) {
      account.tokenValiditySeconds = entry["token_validity_s"].asInt();
    }
    parsed.push_back(account);
  }
  accounts.swap(parsed);
  return true;
}

// The accounts are in place before the responders, so the first answer already sees them. The
// gateway's lock is released before ScriptAnswers takes its own.
void InstallSimulatedGateway(const std::vector<SimulatedAccount>& accounts, const SimulatedGatewayOptions& options) {
  {
    Gateway& gw = TheGateway();
    std::lock_guard<std::mutex> lock(gw.mutex);
    gw.accounts = accounts;
    gw.options = options;
    gw.refreshTokens.clear();
    gw.successes = 0;
  }
  // A script of one answer repeats it, so each later call is answered the same way.
  ScriptAnswers(kAuthorize, {ScriptedAnswer{AnswerFate::kDeliver, Answer}});
  ScriptAnswers(kLogout, {ScriptedAnswer{AnswerFate::kDeliver, LogoutAnswer(0)}});
  if (options.configurationText.empty()) {
    // Removes the script of an earlier installation, whose configuration would otherwise still be
    // delivered.
    ScriptAnswers(kConfigDownload, {});
  } else {
    ScriptAnswers(kConfigDownload,
                  {ScriptedAnswer{AnswerFate::kDeliver, VekConfigAnswer(0, options.configurationText.c_str())}});
  }
}

// Installs with the default options. If parsing fails, a gateway installed earlier keeps running
// unchanged.
bool InstallSimulatedGatewayFromJson(const std::string& json, std::string& error) {
  std::vector<SimulatedAccount> accounts;
  if (!ParseSimulatedAccounts(json, accounts, error)) {
    return false;
  }
  InstallSimulatedGateway(accounts);
  return true;
}

// The responders go first, so no new answers start. One already under way finds either the old
// accounts or none, since the clearing happens under the lock.
void RemoveSimulatedGateway() {
  ScriptAnswers(kAuthorize, {});
  ScriptAnswers(kLogout, {});
  ScriptAnswers(kConfigDownload, {});
  Gateway& gw = TheGateway();
  std::lock_guard<std::mutex> lock(gw.mutex);
  gw.accounts.clear();
  gw.refreshTokens.clear();
  gw.successes = 0;
}

// Counts successful logins, by password or token, since the last installation or removal.
std::size_t SimulatedSuccessCount() {
  Gateway& gw = TheGateway();
  std::lock_guard<std::mutex> lock(gw.mutex);
  return gw.successes;
}

}  // namespace qor_login_testing
