// Files and folders over POSIX. The last error is kept per thread, as the
// system's last error is on Windows, so a caller reads the error of its own call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "qor_os_adapter/mirt.h"
#include "qor_os_adapter/testing.h"

namespace {

// The Windows sharing violation: the file is open in another process.
constexpr int kErrorInUse = 32;

// Only failures write it; a successful call leaves the old value, so read it right after a call
// that failed.
thread_local int t_lastError = 0;

// Returns -1 so that a failing function can record and return in one statement; functions with
// another result type call it just to record.
int Fail(int error) {
  t_lastError = error;
  return -1;
}

std::mutex& FailureMutex() {
  static auto* mutex = new std::mutex;  // outlives exit-time callers
  return *mutex;
}
// Guarded by FailureMutex, which the caller must hold.
std::set<std::string>& InUseNames() {
  static auto* names = new std::set<std::string>;
  return *names;
}

// Only the last component counts: "a/b/log.txt" and "log.txt" both match the name "log.txt".
bool IsForcedInUse(const char* path) {
  std::string text(path);
  size_t slash = text.find_last_of('/');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  std::lock_guard<std::mutex> lock(FailureMutex());
  return InUseNames().count(name) != 0;
}

// A write may take fewer bytes than asked, so the rest is offered again until nothing is left. On
// false, errno still holds the cause.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

MIRT_FILE* MIRT_Fopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    Fail(EINVAL);
    return nullptr;
  }
  FILE* file = std::fopen(path, mode);
  if (file == nullptr) Fail(errno);
  return file;
}

int MIRT_Fclose(MIRT_FILE* file) {
  // Closing null counts as success and leaves the last error alone.
  if (file == nullptr) return 0;
  return std::fclose(file) == 0 ? 0 : Fail(errno);
}

// Copies through a part file next to dst, so the final rename stays within one folder. Until that
// rename succeeds an existing dst keeps its old content, and each failure after the part file is
// opened removes it again.
int MIRT_CopyFile(const char* src, const char* dst) {
  if (src == nullptr || dst == nullptr) return Fail(EINVAL);
  int in = ::open(src, O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);
  struct stat info;
  if (::fstat(in, &info) != 0) {
    // Kept before close, which may overwrite errno.
    int error = errno;
    ::close(in);
    return Fail(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(in);
    // Whatever is not a regular file ends here, pipes and devices as well as folders.
    return Fail(EISDIR);
  }
  // Written beside the target and renamed over it: a reader never sees half a copy.
  std::string part = std::string(dst) + ".copy-part";
  // O_TRUNC drops what an interrupted copy may have left. The permissions come from 0644 and the
  // umask, not from the source.
  int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    int error = errno;
    ::close(in);
    return Fail(error);
  }
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  int error = errno;
  ::close(in);
  // Closing can report a delayed write error, so a failure here must also prevent the rename.
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(part.c_str(), dst) == 0) return 0;
  // Still ok at this point means the rename failed, so errno is its own.
  if (ok) error = errno;
  ::unlink(part.c_str());
  // EIO fills in when no cause was recorded, so a failure never reports error 0.
  return Fail(error != 0 ? error : EIO);
}

int MIRT_GetFileSize(const char* path, uint32_t* size) {
  if (path == nullptr || size == nullptr) return Fail(EINVAL);
  struct stat info;
  if (::stat(path, &info) != 0) return Fail(errno);
  // Sizes beyond 32 bits are capped, not wrapped: a 5 GiB file reports 0xFFFFFFFF instead of 1
  // GiB.
  uint64_t bytes = static_cast<uint64_t>(info.st_size);
  *size = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
  return 0;
}

// Folders count as existing too. stat follows links, so a dangling link gives 0, as does a path
// that may not be searched; the last error tells these apart.
int MIRT_IsFileExist(const char* path) {
  if (path == nullptr) return 0;
  struct stat info;
  if (::stat(path, &info) != 0) {
    Fail(errno);
    return 0;
  }
  return 1;
}

int MIRT_MkDir(const char* path, int mode) {
  if (path == nullptr) return Fail(EINVAL);
  return ::mkdir(path, static_cast<mode_t>(mode)) == 0 ? 0 : Fail(errno);
}

int MIRT_Remove(const char* path) {
  if (path == nullptr) return Fail(EINVAL);
  // Checked before the removal, so a forced failure leaves the file in place.
  if (IsForcedInUse(path)) return Fail(kErrorInUse);
  return std::remove(path) == 0 ? 0 : Fail(errno);
}

int MIRT_GetLastErr() { return t_lastError; }
// Reads the same per-thread slot as MIRT_GetLastErr.
int MIRT_GetLastSocketErr() { return t_lastError; }

int MIRT_Stat(const char* path, MIRT_STAT* out) {
  if (path == nullptr || out == nullptr) return Fail(EINVAL);
  struct stat info;
  if (::stat(path, &info) != 0) return Fail(errno);
  out->st_size = static_cast<uint64_t>(info.st_size);
  out->st_mode = static_cast<uint32_t>(info.st_mode);
  out->mtime_sec = static_cast<int64_t>(info.st_mtime);
  return 0;
}

// Copies the system's entries into MIRT_DIRENT records, offers each copy to the filter and keeps
// those it answers with non-zero. The "." and ".." entries are included unless the filter drops
// them. The caller owns the list and releases it with MIRT_DestoryNameList, passing the returned
// count.
int MIRT_ScanDir(const char* folder, MIRT_DIRENT*** list, MIRT_SCANDIR_FILTER filter, int /*flags*/) {
  if (list == nullptr) return Fail(EINVAL);
  *list = nullptr;
  if (folder == nullptr) return Fail(EINVAL);
  struct dirent** raw = nullptr;
  int count = ::scandir(folder, &raw, nullptr, nullptr);
  if (count < 0) return Fail(errno);
  // The extra slot keeps the size above zero for an empty result, so null can only mean out of
  // memory; it also leaves a null pointer after the last entry.
  MIRT_DIRENT** kept = static_cast<MIRT_DIRENT**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(MIRT_DIRENT*)));
  int keptCount = 0;
  for (int i = 0; i < count; ++i) {
    // Without the array the loop still runs, to free the system's entries.
    if (kept != nullptr) {
      auto* entry = static_cast<MIRT_DIRENT*>(std::calloc(1, sizeof(MIRT_DIRENT)));
      char* name = entry != nullptr ? ::strdup(raw[i]->d_name) : nullptr;
      if (name != nullptr) {
        entry->d_name = name;
        entry->d_type = raw[i]->d_type;
        if (filter == nullptr || filter(entry) != 0) {
          kept[keptCount++] = entry;
        } else {
          std::free(name);
          std::free(entry);
        }
      } else {
        std::free(entry);
      }
    }
    std::free(raw[i]);
  }
  std::free(raw);
  if (kept == nullptr) return Fail(ENOMEM);
  // Byte order, whatever the locale: the scan order is fixed.
  std::sort(kept, kept + keptCount,
            [](const MIRT_DIRENT* a, const MIRT_DIRENT* b) { return std::strcmp(a->d_name, b->d_name) < 0; });
  *list = kept;
  return keptCount;
}

void MIRT_DestoryNameList(MIRT_DIRENT** list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (list[i] == nullptr) continue;
    std::free(list[i]->d_name);
    std::free(list[i]);
  }
  std::free(list);
}

namespace mirt_testing {
void FailRemoveAsInUse(const std::string& name) {
  std::lock_guard<std::mutex> lock(FailureMutex());
  InUseNames().insert(name);
}
void ClearRemoveFailures() {
  std::lock_guard<std::mutex> lock(FailureMutex());
  InUseNames().clear();
}
}  // namespace mirt_testing
