/*
 * Holds configuration items as byte vectors in one mutex-guarded map, behind a C interface. The
 * integer functions are a thin layer that packs and unpacks 4 bytes, so both kinds of access share
 * the same items.
 */
#include "qor_cfg/qor_cfg.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "qor_cfg/testing.h"

namespace {

class CfgStore {
 public:
  void Set(int item, const uint8_t* bytes, size_t size) {
    // Copied before locking to keep the critical section to a lookup and a swap. The swap leaves
    // the old bytes in value, which is destroyed after the lock is released.
    std::vector<uint8_t> value(bytes, bytes + size);
    std::lock_guard<std::mutex> lock(mutex_);
    items_[item].swap(value);
  }

  // Copies at most `capacity` bytes; false when the item was never written.
  bool Get(int item, uint8_t* out, size_t capacity, size_t* length) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(item);
    if (it == items_.end()) {
      return false;
    }
    // The copy is cut to the capacity, but length receives the full stored size, so callers can
    // detect a mismatch.
    const size_t n = it->second.size() < capacity ? it->second.size() : capacity;
    if (n > 0) {
      std::memcpy(out, it->second.data(), n);
    }
    *length = it->second.size();
    return true;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
  }

  std::map<int, std::vector<uint8_t>> Copy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::vector<uint8_t>> items_;
};

// Deliberately leaked: modules keep reading and writing items from their worker
// threads while static objects are being destroyed at exit.
CfgStore& Store() {
  static CfgStore* store = new CfgStore;
  return *store;
}

}  // namespace

extern "C" int32_t QorGetGlobalInt32CfgWithDefVal(int item, int32_t def) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  size_t length = 0;
  // A 6-byte item fills all four bytes here yet reports length 6, so the default is returned
  // rather than a partial value.
  if (!Store().Get(item, bytes, sizeof(bytes), &length) || length != sizeof(bytes)) {
    return def;
  }
  // The bytes 88 13 00 00 (hex) give 0x1388, which is 5000, whatever the byte order of the
  // machine.
  const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

extern "C" int QorSetGlobalInt32Cfg(int item, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  Store().Set(item, bytes, sizeof(bytes));
  return 0;
}

extern "C" int QorGetGlobalCfg(int item, void* buf, uint32_t size) {
  if (buf == nullptr) {
    return -1;
  }
  size_t length = 0;
  // A buffer smaller than the item still yields 0, with no sign that the value was cut.
  return Store().Get(item, static_cast<uint8_t*>(buf), size, &length) ? 0 : -1;
}

extern "C" int QorSetGlobalCfg(int item, const void* buf, uint32_t size) {
  if (buf == nullptr || size == 0) {
    return -1;
  }
  Store().Set(item, static_cast<const uint8_t*>(buf), size);
  return 0;
}

namespace qor_cfg::testing {

void Reset() { Store().Clear(); }

std::map<int, std::vector<uint8_t>> Snapshot() { return Store().Copy(); }

}  // namespace qor_cfg::testing
