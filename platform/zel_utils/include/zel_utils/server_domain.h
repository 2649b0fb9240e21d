// The server domain identity and the domain-suffix strategy of the deployment.
// The identity is the part of the server host names that the suffix strategy
// rewrites ("<identity>.com" becomes "<identity>.<suffix>"); empty when the
// deployment has none, and then no address is rewritten.
#pragma once

#include <string>

namespace commonutil {

class ServerDomain {
 public:
  static std::string GetServerDomainIdentity();
  // Set by the deployment (and by tests); empty clears it.
  static void SetServerDomainIdentity(const std::string& identity);

  // The suffix in force and whether the strategy's mode is non-zero.
  static void SetServerDomainStrategy(const std::string& suffix, bool modeNonZero);
  static std::string GetServerDomainSuffix();
  static bool IsServerDomainModeNonZero();
};

}  // namespace commonutil
