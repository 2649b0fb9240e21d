// The configuration database: one SQLite file with the table
// config(key TEXT PRIMARY KEY, value TEXT). Values reach SQLite only as bound
// parameters; no statement is ever built from a key or a value.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "zel_utils/config_cache.h"

namespace commonutil {

class ConfigDatabase {
 public:
  static ConfigDatabase& Instance();

  void SetPath(const std::string& path);
  // The file named last; empty when none is.
  std::string Path();
  void Close();
  // While set, every write is refused as the database refusing it would be.
  void SetWritesRefused(bool refused);

  // 0 and the value, or a CONFIG_CACHE_* code.
  int Query(const std::string& key, std::string* value);
  int Put(const std::string& key, const std::string& value);

 private:
  ConfigDatabase() = default;
  // Opens the file and creates the table when needed; false when unavailable.
  bool EnsureOpenLocked();
  void CloseLocked();

  std::mutex mutex_;
  std::string path_;
  sqlite3* db_ = nullptr;
  bool writesRefused_ = false;
};

}  // namespace commonutil
