// The SDK's common configuration file: a flat JSON object of strings, read on
// every lookup (lookups are rare; a changed file is seen at once).
#include <fstream>
#include <iterator>
#include <mutex>

#include "zel_utils/public_util.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

constexpr std::streamoff kMaxConfigFileBytes = 1 << 20;

struct CommonConfigPath {
  std::mutex mutex;
  std::string path;
};

// Leaked on purpose: lookups may run on module threads during static destruction.
CommonConfigPath& ConfigPath() {
  static CommonConfigPath* path = new CommonConfigPath;
  return *path;
}

std::string CurrentPath() {
  std::lock_guard<std::mutex> lock(ConfigPath().mutex);
  return ConfigPath().path;
}

bool ReadSmallFile(const std::string& path, SecureString& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxConfigFileBytes) {
    ZEL_UTILS_LOG_ERROR << "common config file refused, size " << static_cast<long long>(size);
    return false;
  }
  in.seekg(0, std::ios::beg);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

void PublicUtil::SetCommonConfigPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(ConfigPath().mutex);
  ConfigPath().path = path;
}

std::string PublicUtil::GetUrlFromCommonConfig(const std::string& key) {
  try {
    const std::string path = CurrentPath();
    if (path.empty()) {
      return std::string();
    }
    SecureString text;
    Json::Value root;
    if (!ReadSmallFile(path, text) || !SafeParseJson(text, root) || !root.isObject()) {
      ZEL_UTILS_LOG_WARN << "common config file missing or not a JSON object";
      return std::string();
    }
    const Json::Value& value = root[key];
    if (value.isString() || value.isNumeric() || value.isBool()) {
      return value.asString();
    }
  } catch (...) {
    // Lookups never throw into the callers.
  }
  return std::string();
}

namespace testing {

void SetCommonConfigPath(const std::string& path) { PublicUtil::SetCommonConfigPath(path); }

}  // namespace testing

}  // namespace commonutil
