// The per-installation key that seals secret configuration values.
//
// The key is 32 random bytes in a file of its own beside the configuration
// database (the database path with ".key" appended). The file holds nothing but
// the key, is created once with mode 0600, and is never rewritten: a file of the
// wrong size or one that cannot be read is no key, so the values sealed under it
// read as absent rather than being opened with a guess.
#pragma once

#include <cstddef>
#include <string>

namespace commonutil {

class InstallationKey {
 public:
  static constexpr std::size_t kBytes = 32;

  InstallationKey() = default;
  ~InstallationKey();
  InstallationKey(const InstallationKey&) = delete;
  InstallationKey& operator=(const InstallationKey&) = delete;

  const unsigned char* data() const { return bytes_; }
  unsigned char* data() { return bytes_; }

 private:
  unsigned char bytes_[kBytes] = {};
};

enum class KeyFileState { kLoaded, kMissing, kUnusable };

// The key file that belongs to the database at `databasePath`.
std::string KeyFilePathFor(const std::string& databasePath);

// Reads the key file; `key` is meaningful only for kLoaded.
KeyFileState ReadInstallationKey(const std::string& keyPath, InstallationKey& key);

// Reads the key file, creating it first when there is none. False when no usable
// key results (the reason is logged).
bool ReadOrCreateInstallationKey(const std::string& keyPath, InstallationKey& key);

}  // namespace commonutil
