// Secret configuration values (cached tokens): sealed under the installation
// key before they reach the database, so the database file never holds one in
// clear. A value that cannot be opened reads as no value, and the reason is
// logged without the value.
#include "config_database.h"
#include "installation_key.h"
#include "secret_seal.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

bool CommonUtilPrivateManager::addSecretConfigInfo(const std::string& key, const SecureString& value) {
  try {
    ConfigDatabase& database = ConfigDatabase::Instance();
    std::string stored;
    // An empty value skips the sealing and is stored as an empty string, so saving one neither
    // needs nor creates a key file. querySecretConfigInfo reads it back as success with an empty
    // value.
    if (!value.empty()) {
      const std::string databasePath = database.Path();
      if (databasePath.empty()) {
        ZEL_UTILS_LOG_ERROR << "secret config entry not saved: no database, key length " << key.size();
        return false;
      }
      // Lives only in this block; its destructor wipes the key bytes on each way out, exceptions
      // included.
      InstallationKey sealingKey;
      if (!ReadOrCreateInstallationKey(KeyFilePathFor(databasePath), sealingKey)) {
        ZEL_UTILS_LOG_ERROR << "secret config entry not saved: no key, key length " << key.size();
        return false;
      }
      // The configuration key goes into the seal, so the same name must be used to open the value
      // again.
      if (!SealValue(sealingKey, key, value, stored)) {
        ZEL_UTILS_LOG_ERROR << "secret config entry not sealed, value length " << value.size();
        return false;
      }
    }
    const int rc = database.Put(key, stored);
    if (rc != 0) {
      ZEL_UTILS_LOG_ERROR << "error to save db, result " << rc;
    }
    return rc == 0;
  } catch (...) {
    ZEL_UTILS_LOG_ERROR << "secret config entry not saved";
    return false;
  }
}

int CommonUtilPrivateManager::querySecretConfigInfo(const std::string& key, SecureString& value) {
  // Wiped before anything can fail, so the caller never mistakes an earlier value for the result.
  SecureWipe(value);
  int rc = CONFIG_CACHE_DB_ERROR;
  try {
    ConfigDatabase& database = ConfigDatabase::Instance();
    std::string stored;
    rc = database.Query(key, &stored);
    if (rc == 0 && !stored.empty()) {
      InstallationKey sealingKey;
      // Reading uses the variant that never creates a key file. A fresh random key could not open
      // a value sealed earlier, and creating one would hide that the real key is gone: the next
      // query would report CONFIG_CACHE_NOT_UNSEALED instead of CONFIG_CACHE_NO_KEY.
      const KeyFileState state = ReadInstallationKey(KeyFilePathFor(database.Path()), sealingKey);
      if (state != KeyFileState::kLoaded) {
        rc = CONFIG_CACHE_NO_KEY;
        ZEL_UTILS_LOG_ERROR << "secret config entry not readable: "
                            << (state == KeyFileState::kMissing ? "no key file" : "key file unusable");
      } else if (!UnsealValue(sealingKey, key, stored, value)) {
        rc = CONFIG_CACHE_NOT_UNSEALED;
        ZEL_UTILS_LOG_ERROR << "secret config entry does not open, sealed length " << stored.size();
      }
    }
  } catch (...) {
    // An exception may come after the query had already set a result, so both value and code are
    // put back to the failed state.
    SecureWipe(value);
    rc = CONFIG_CACHE_DB_ERROR;
  }
  if (rc != 0) {
    ZEL_UTILS_LOG_INFO << "secret config entry not read, result " << rc << ", key length " << key.size();
  }
  return rc;
}

namespace testing {

std::string SecretKeyFilePath() { return KeyFilePathFor(ConfigDatabase::Instance().Path()); }

}  // namespace testing

}  // namespace commonutil
