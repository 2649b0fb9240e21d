// One entry of the utility module's configuration database.
#pragma once

#include <string>

namespace commonutil {

struct ZelConfigCache {
  std::string key;
  std::string strvalue;
};

// Results of the configuration database operations besides 0 (success).
constexpr int CONFIG_CACHE_NOT_FOUND = 1;     // no entry under the key
constexpr int CONFIG_CACHE_NO_DATABASE = 2;   // no database file named, or it cannot be opened
constexpr int CONFIG_CACHE_DB_ERROR = 3;      // the database refused the statement
// Results of the secret entries only.
constexpr int CONFIG_CACHE_NO_KEY = 4;        // the installation key file is missing or unusable
constexpr int CONFIG_CACHE_NOT_UNSEALED = 5;  // the stored value does not open (damaged or not sealed)

}  // namespace commonutil
