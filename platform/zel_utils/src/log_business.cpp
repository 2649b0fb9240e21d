// The log folders: the host's folder and the folders named below it.
#include "zel_utils/log_business.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "zel_utils_log.h"

namespace commonutil {

namespace {

std::mutex& PathMutex() {
  static auto* mutex = new std::mutex;  // outlives exit-time callers
  return *mutex;
}
std::string& LogFolder() {
  static auto* folder = new std::string;
  return *folder;
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Puts a single slash at the end of a non-empty folder, since GenerateLogPath appends the name
// directly: "/data/log" is stored as "/data/log/". An empty folder stays empty, which
// GenerateLogPath takes as no folder set.
void LogBusiness::SetLogPath(const std::string& folder) {
  std::string text = folder;
  if (!text.empty() && text.back() != '/') text += '/';
  std::lock_guard<std::mutex> lock(PathMutex());
  LogFolder() = text;
}

std::string LogBusiness::GetLogPath() {
  std::lock_guard<std::mutex> lock(PathMutex());
  return LogFolder();
}

std::string LogBusiness::GenerateLogPath(const std::string& kind) {
  if (!IsBareName(kind)) {
    ZEL_UTILS_LOG_ERROR << "GenerateLogPath: not a folder name";
    return std::string();
  }
  // GetLogPath takes and releases the mutex itself, so the folder is made without holding it.
  const std::string base = GetLogPath();
  if (base.empty()) return std::string();
  const std::string folder = base + kind + "/";
  // A folder left from an earlier call gives EEXIST and counts as success. Other failures are only
  // logged and the path is still returned, so an empty result means a refused name or no log
  // folder.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    ZEL_UTILS_LOG_ERROR << "GenerateLogPath: cannot create the folder, errno " << errno;
  }
  return folder;
}

}  // namespace commonutil
