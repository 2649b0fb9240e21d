// The fragment that marks host names of the international site. Its logins take
// the international DNS backup addresses, and no network diagnosis runs after
// the first login to it.
#pragma once

namespace loginlogic {

inline constexpr const char* kIntlSiteFragment = "intl";

}  // namespace loginlogic
