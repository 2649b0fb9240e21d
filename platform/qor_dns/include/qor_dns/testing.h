// Test controls of the resolver: answers by host name, so that no test asks a
// real name server.
#pragma once

#include <string>
#include <vector>

namespace qor_dns_testing {

// From now on `host` resolves to these address texts (in this order, each
// filtered by the family asked); an empty list makes it fail.
void SetAnswer(const std::string& host, std::vector<std::string> addresses);
void ClearAnswers();
// Hosts asked since the last ClearAnswers, overridden or not, in order.
std::vector<std::string> AskedHosts();

}  // namespace qor_dns_testing
