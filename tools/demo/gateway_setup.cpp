/*
 * Parses the account text and installs a simulated gateway that serves those accounts and the
 * compiled-in client configuration. A text that does not parse ends the call before anything is
 * installed. On success one line lists the accounts with their token lifetimes in seconds.
 */
#include "gateway_setup.h"

#include <vector>

#include "embedded.h"
#include "qor_login/simulated_gateway.h"

namespace zel_demo {

bool InstallSimulatedGateway(const std::string& accountText, std::ostream& out) {
  std::vector<qor_login_testing::SimulatedAccount> accounts;
  std::string error;
  if (!qor_login_testing::ParseSimulatedAccounts(accountText, accounts, error)) {
    out << "!! the account file is not usable: " << error << "\n";
    return false;
  }
  qor_login_testing::SimulatedGatewayOptions options;
  options.configurationText = DemoConfigFile();
  qor_login_testing::InstallSimulatedGateway(accounts, options);
  out << "== simulated access gateway installed with " << accounts.size() << " account(s):";
  for (const qor_login_testing::SimulatedAccount& account : accounts) {
    out << " " << account.username << " (token valid " << account.tokenValiditySeconds << " s)";
  }
  out << "\n";
  return true;
}

}  // namespace zel_demo
