#include "installation_key.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "trelisc/securec.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

constexpr mode_t kKeyFileMode = 0600;

// Serialises creation inside the process; link() settles it between processes.
std::mutex& CreationMutex() {
  static std::mutex* mutex = new std::mutex;  // leaked: module threads may seal during exit
  return *mutex;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `size` bytes; the count read, or -1.
ssize_t ReadUpTo(int fd, unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string RandomSuffix() {
  unsigned char bytes[8] = {};
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
    return std::string();
  }
  char text[sizeof(bytes) * 2 + 1] = {};
  for (std::size_t i = 0; i < sizeof(bytes); ++i) {
    std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  }
  return text;
}

// Creates `path` exclusively with mode 0600 and writes the key into it. The file
// exists with fewer bytes only while it is being written, which is why the
// normal route writes a private file and links it into place instead.
bool WriteNewKeyFile(const std::string& path, const InstallationKey& key) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kKeyFileMode);
  if (fd < 0) {
    return false;
  }
  // The process umask may have taken bits away, never added any; set the mode exactly.
  bool ok = fchmod(fd, kKeyFileMode) == 0 && WriteAll(fd, key.data(), InstallationKey::kBytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(path.c_str());
  }
  return ok;
}

// The new key is written completely under a private name and then linked to
// the key path, which fails when another process got there first: nobody ever
// reads a half-written key, and an existing key is never replaced.
void CreateKeyFile(const std::string& keyPath) {
  InstallationKey key;
  if (RAND_bytes(key.data(), static_cast<int>(InstallationKey::kBytes)) != 1) {
    ZEL_UTILS_LOG_ERROR << "installation key not created: no random bytes";
    return;
  }
  const std::string suffix = RandomSuffix();
  if (suffix.empty()) {
    ZEL_UTILS_LOG_ERROR << "installation key not created: no random bytes";
    return;
  }
  const std::string temporary = keyPath + ".new-" + suffix;
  if (!WriteNewKeyFile(temporary, key)) {
    ZEL_UTILS_LOG_ERROR << "installation key not created, errno " << errno;
    return;
  }
  if (link(temporary.c_str(), keyPath.c_str()) != 0) {
    const int linkError = errno;
    if (linkError != EEXIST) {
      // A file system without hard links: create the key file in place.
      if (!WriteNewKeyFile(keyPath, key) && errno != EEXIST) {
        ZEL_UTILS_LOG_ERROR << "installation key not created, errno " << errno;
      }
    }
  }
  unlink(temporary.c_str());
}

}  // namespace

InstallationKey::~InstallationKey() { memset_s(bytes_, sizeof(bytes_), 0, sizeof(bytes_)); }

std::string KeyFilePathFor(const std::string& databasePath) {
  return databasePath.empty() ? std::string() : databasePath + ".key";
}

KeyFileState ReadInstallationKey(const std::string& keyPath, InstallationKey& key) {
  if (keyPath.empty()) {
    return KeyFileState::kMissing;
  }
  const int fd = open(keyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? KeyFileState::kMissing : KeyFileState::kUnusable;
  }
  struct stat info {};
  KeyFileState state = KeyFileState::kUnusable;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size == static_cast<off_t>(InstallationKey::kBytes)) {
    // One byte more than the key is asked for, so a file that grew since fstat fails too.
    unsigned char buffer[InstallationKey::kBytes + 1] = {};
    if (ReadUpTo(fd, buffer, sizeof(buffer)) == static_cast<ssize_t>(InstallationKey::kBytes)) {
      memcpy_s(key.data(), InstallationKey::kBytes, buffer, InstallationKey::kBytes);
      state = KeyFileState::kLoaded;
    }
    memset_s(buffer, sizeof(buffer), 0, sizeof(buffer));
  }
  close(fd);
  return state;
}

bool ReadOrCreateInstallationKey(const std::string& keyPath, InstallationKey& key) {
  if (keyPath.empty()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(CreationMutex());
  KeyFileState state = ReadInstallationKey(keyPath, key);
  if (state == KeyFileState::kMissing) {
    CreateKeyFile(keyPath);
    state = ReadInstallationKey(keyPath, key);
  }
  if (state != KeyFileState::kLoaded) {
    ZEL_UTILS_LOG_ERROR << "installation key unusable";
    return false;
  }
  return true;
}

}  // namespace commonutil
