/*
 * Keeps key/value text entries in one SQLite table and gives the outcome as CONFIG_CACHE_* codes.
 * CommonUtilPrivateManager's entry points pass to the single ConfigDatabase and turn exceptions
 * into codes, so a failed read or write does not throw out of it. The connection opens on the
 * first read or write that needs it; closing it or naming another path only drops it, and the next
 * operation opens it again. One mutex guards path, connection and refusal flag, and is held for a
 * whole operation.
 */
#include "config_database.h"

#include <atomic>

#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

// SQLite waits this long for another connection's lock. The wait happens with mutex_ held, so
// other callers in this process wait as well.
constexpr int kBusyTimeoutMs = 1000;
// A write-ahead log commits without a full sync per statement; a committed value
// still survives the process ending at any point.
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT)";
constexpr const char* kSelectValue = "SELECT value FROM config WHERE key = ?1";
// The primary key makes a second write under the same key replace the row, so a key has at most
// one value.
constexpr const char* kInsertOrReplace = "INSERT OR REPLACE INTO config(key, value) VALUES(?1, ?2)";

// Finalizes the statement whatever way the operation ends.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Preparing can succeed and still give no statement, as for empty SQL, so both are checked.
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  bool BindText(int index, const std::string& text) {
    // The explicit length keeps embedded NUL bytes, and SQLITE_TRANSIENT makes SQLite copy the
    // text, so the caller's string need not outlive the bind.
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }

 private:
  // Must stay declared before rc_: members initialise in declaration order, and rc_'s initialiser
  // fills this handle. The other way round, the null would overwrite it.
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

}  // namespace

// Leaked on purpose: callers on module threads may still reach the database
// while static objects are being destroyed at exit. Each statement commits on
// its own, so nothing is lost when the connection is never closed.
ConfigDatabase& ConfigDatabase::Instance() {
  static ConfigDatabase* database = new ConfigDatabase;
  return *database;
}

void ConfigDatabase::SetPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Naming the same file again keeps the open connection.
  if (path == path_) {
    return;
  }
  CloseLocked();
  path_ = path;
}

std::string ConfigDatabase::Path() {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void ConfigDatabase::SetWritesRefused(bool refused) {
  std::lock_guard<std::mutex> lock(mutex_);
  writesRefused_ = refused;
}

void ConfigDatabase::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
}

// Callers hold mutex_, which is not recursive, so this must not lock it again.
void ConfigDatabase::CloseLocked() {
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

bool ConfigDatabase::EnsureOpenLocked() {
  if (db_ != nullptr) {
    return true;
  }
  if (path_.empty()) {
    ZEL_UTILS_LOG_ERROR << "config database has no file";
    return false;
  }
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own connection lock; that works because db_ is used only under mutex_.
  int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A failure here leaves rc alone, so the database still opens.
    if (sqlite3_exec(db, kJournalMode, nullptr, nullptr, nullptr) != SQLITE_OK) {
      ZEL_UTILS_LOG_WARN << "config database keeps its default journal";
    }
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    ZEL_UTILS_LOG_ERROR << "config database cannot be opened, sqlite code " << rc;
    // A failed open can still hand back a handle that has to be closed; null is accepted too.
    sqlite3_close_v2(db);
    return false;
  }
  // Set only once the table exists, so a non-null db_ is ready for statements.
  db_ = db;
  return true;
}

int ConfigDatabase::Query(const std::string& key, std::string* value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!EnsureOpenLocked()) {
    return CONFIG_CACHE_NO_DATABASE;
  }
  // Declared after the lock, so it is finalized before the mutex is released.
  Statement stmt(db_, kSelectValue);
  if (!stmt.ok() || !stmt.BindText(1, key)) {
    ZEL_UTILS_LOG_ERROR << "config query not prepared, sqlite code " << sqlite3_errcode(db_);
    return CONFIG_CACHE_DB_ERROR;
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) {
    return CONFIG_CACHE_NOT_FOUND;
  }
  if (rc != SQLITE_ROW) {
    ZEL_UTILS_LOG_ERROR << "config query failed, sqlite code " << rc;
    return CONFIG_CACHE_DB_ERROR;
  }
  // The text is fetched before its byte count, so the count matches that form, and copied before
  // the statement is finalized. A NULL column gives an empty value with result 0.
  const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
  const int bytes = sqlite3_column_bytes(stmt.get(), 0);
  value->assign(text == nullptr ? "" : reinterpret_cast<const char*>(text), text == nullptr ? 0 : bytes);
  return 0;
}

int ConfigDatabase::Put(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested before opening, so a refused write gives CONFIG_CACHE_DB_ERROR even when no path is
  // set.
  if (writesRefused_) {
    ZEL_UTILS_LOG_ERROR << "config write refused";
    return CONFIG_CACHE_DB_ERROR;
  }
  if (!EnsureOpenLocked()) {
    return CONFIG_CACHE_NO_DATABASE;
  }
  Statement stmt(db_, kInsertOrReplace);
  if (!stmt.ok() || !stmt.BindText(1, key) || !stmt.BindText(2, value)) {
    ZEL_UTILS_LOG_ERROR << "config write not prepared, sqlite code " << sqlite3_errcode(db_);
    return CONFIG_CACHE_DB_ERROR;
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_DONE) {
    ZEL_UTILS_LOG_ERROR << "config write failed, sqlite code " << rc;
    return CONFIG_CACHE_DB_ERROR;
  }
  return 0;
}

namespace {
// Trivially destructible: readable while statics go.
std::atomic<int> g_forcedQueryResult{0};
}  // namespace

namespace testing {
void ForceConfigCacheQueryResult(int code) { g_forcedQueryResult.store(code); }
}  // namespace testing

// `out` and `count` are written only on success; `count` may be null. A forced code returns before
// the database is touched.
int CommonUtilPrivateManager::QueryConfigCacheByKey(const std::string& key, ZelConfigCache& out, int* count) {
  std::string value;
  int rc = g_forcedQueryResult.load();
  if (rc != 0) {
    ZEL_UTILS_LOG_INFO << "config entry not read, result " << rc << ", key length " << key.size();
    return rc;
  }
  rc = CONFIG_CACHE_DB_ERROR;
  try {
    rc = ConfigDatabase::Instance().Query(key, &value);
    if (rc == 0) {
      out.key = key;
      out.strvalue.swap(value);
      if (count != nullptr) {
        *count = 1;
      }
      return 0;
    }
  } catch (...) {
    rc = CONFIG_CACHE_DB_ERROR;
  }
  ZEL_UTILS_LOG_INFO << "config entry not read, result " << rc << ", key length " << key.size();
  return rc;
}

int CommonUtilPrivateManager::SingleAddConfigCache(const ZelConfigCache& entry) {
  try {
    return ConfigDatabase::Instance().Put(entry.key, entry.strvalue);
  } catch (...) {
    return CONFIG_CACHE_DB_ERROR;
  }
}

bool CommonUtilPrivateManager::addConfigInfo(const std::string& key, const std::string& value) {
  const int rc = SingleAddConfigCache(ZelConfigCache{key, value});
  if (rc != 0) {
    ZEL_UTILS_LOG_ERROR << "error to save db, result " << rc;
  }
  return rc == 0;
}

void CommonUtilPrivateManager::SetConfigDbPath(const std::string& path) { ConfigDatabase::Instance().SetPath(path); }

namespace testing {

void SetConfigDbPath(const std::string& path) { ConfigDatabase::Instance().SetPath(path); }

void CloseConfigDb() { ConfigDatabase::Instance().Close(); }

void RefuseConfigWrites(bool refused) { ConfigDatabase::Instance().SetWritesRefused(refused); }

}  // namespace testing

}  // namespace commonutil
