// A simulated access gateway behind the login engine stand-in, for tests and the
// demo host: it answers the authorisation, user-data and logout requests the way
// a gateway would, from a small set of accounts.
//
// Accounts file (JSON):
//   {"accounts":[{"username":"u","password":"p","uuid":"id","corp_id":"c",
//                 "token_validity_s":3600}]}
// "username" and "password" are required; the others have defaults.
//
// Answers, all on the engine's thread through the scripted-answer machinery:
// - account login (engine auth type 0): success with fresh tokens when the name
//   and password match an account, else `wrongPasswordCode`;
// - token and user-data logins (engine auth types 6, 7, 10, 15, 22): success for
//   the account a refresh token was issued to, else `unknownTokenCode`;
// - any other auth type: `unsupportedCode`;
// - logout: result 0 with the request's logout serial number;
// - configuration download: result 0 with the options' configuration text, when set.
// Every success carries the request's serial number, a new gateway token, the
// account's uuid, enterprise, user name and token validity, and a refresh token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor_login_testing {

struct SimulatedAccount {
  std::string username;
  std::string password;
  std::string uuid;
  std::string corpId;
  int32_t tokenValiditySeconds = 3600;
};

struct SimulatedGatewayOptions {
  int wrongPasswordCode = 412100011;
  int unknownTokenCode = 412100015;
  int unsupportedCode = 412100016;
  // The client configuration served: each configuration download is answered
  // with result 0 and this text. Empty: the download stays unanswered.
  std::string configurationText;
};

// Reads an accounts file; false, with `error` set, when it is not valid JSON, has
// no "accounts" array, or an account lacks its name or password.
bool ParseSimulatedAccounts(const std::string& json, std::vector<SimulatedAccount>& accounts, std::string& error);

// Installs the gateway's answers (replacing earlier ones of the same requests).
void InstallSimulatedGateway(const std::vector<SimulatedAccount>& accounts,
                             const SimulatedGatewayOptions& options = SimulatedGatewayOptions());
bool InstallSimulatedGatewayFromJson(const std::string& json, std::string& error);
// Removes the answers and forgets the accounts and issued tokens.
void RemoveSimulatedGateway();

// Successful authorisations since installation.
std::size_t SimulatedSuccessCount();

}  // namespace qor_login_testing
