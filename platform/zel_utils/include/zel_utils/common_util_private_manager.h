// The utility module's services for the login module: word filters for the
// log, the configuration database and the device GUID.
#pragma once

#include <cstdint>
#include <string>

#include "zel_utils/config_cache.h"
#include "zel_utils/secure_string.h"

namespace commonutil {

struct tagZelPingParam;
class ZelPingCallBack;

// What kind of value a text is, so the filter masks it the right way.
enum FILTER_WORD_TYPE : int {
  FILTER_WORD_TYPE_GENERAL = 0,    // ids, nonces, signatures, tokens, certificate paths
  FILTER_WORD_TYPE_ACCOUNT = 1,    // account names
  FILTER_WORD_TYPE_USER_NAME = 2,  // user and display names
  FILTER_WORD_TYPE_IP = 3          // local and registering addresses
};

class CommonUtilPrivateManager {
 public:
  // The text masked for the log; deterministic, "" stays "". An unknown type
  // masks as FILTER_WORD_TYPE_GENERAL.
  static std::string FilterWord(const std::string& text, FILTER_WORD_TYPE type);

  // Reads the entry under `key` into `out` (key and strvalue). 0 on success, with
  // *count (when given) set to 1; otherwise a CONFIG_CACHE_* code, logged, and
  // `out` and *count unchanged.
  static int QueryConfigCacheByKey(const std::string& key, ZelConfigCache& out, int* count = nullptr);
  // Stores the entry, replacing one under the same key. 0 on success.
  static int SingleAddConfigCache(const ZelConfigCache& entry);
  // SingleAddConfigCache of (key, value); false when the database refused it.
  static bool addConfigInfo(const std::string& key, const std::string& value);
  // Stores `value` sealed under `key` (AES-256-GCM under the installation key, a
  // 32-byte key in a mode-0600 file beside the database, created on first use);
  // the clear value reaches neither the database nor the log. An empty value is
  // stored empty, which clears the entry. False when no key can be had, the
  // database refused the write or no database is named.
  static bool addSecretConfigInfo(const std::string& key, const SecureString& value);
  // 0 and the clear value ("" for a cleared entry). Otherwise `value` is empty
  // and the result a CONFIG_CACHE_* code, logged: CONFIG_CACHE_NO_KEY when the key
  // file is missing or unusable, CONFIG_CACHE_NOT_UNSEALED when the stored value
  // does not open (damaged, sealed under another key or another entry's).
  static int querySecretConfigInfo(const std::string& key, SecureString& value);
  // Names the database file; the next operation opens it (creating the table).
  static void SetConfigDbPath(const std::string& path);

  // Writes the device GUID text (36 characters, stable per device) with its zero
  // into out. 0 on success; non-zero, with out[0] = 0 when size > 0, when out is
  // null or too small.
  static int GetDeviceGuid(char* out, uint32_t size);

  // Pings `count` (1 to 3) addresses (zel_utils/ping.h); the measurements reach
  // `callback` later, on a thread of the utility module, with `callId`. 0 when
  // accepted; non-zero, and nothing delivered, for a null array or callback or
  // a count outside 1..3.
  static int StartPingAddr(tagZelPingParam* params, int count, uint32_t callId, ZelPingCallBack* callback);
};

}  // namespace commonutil
