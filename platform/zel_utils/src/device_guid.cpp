// The device GUID: derived from the machine id, so it stays the same across
// runs and installs on one machine, while the machine id itself never leaves it
// (only a salted hash of it does).
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "trelisc/securec.h"
#include "zel_utils/common_util.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/testing.h"
#include "zel_utils_log.h"

namespace commonutil {

namespace {

constexpr const char* kMachineIdPaths[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
constexpr const char* kSalt = "zel_utils device guid v1:";

struct GuidState {
  std::mutex mutex;
  std::string machineIdPath;  // test override; empty = the system's files
  std::string fixedGuid;      // test override
  std::string cached;
};

// Leaked on purpose: GUID reads may run on module threads during exit.
GuidState& State() {
  static GuidState* state = new GuidState;
  return *state;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

std::string MachineSeed(const std::string& overridePath) {
  if (!overridePath.empty()) {
    return FirstLine(overridePath);
  }
  for (const char* path : kMachineIdPaths) {
    std::string id = FirstLine(path);
    if (!id.empty()) {
      return id;
    }
  }
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) == 0 && host[0] != '\0') {
    ZEL_UTILS_LOG_WARN << "no machine id, device guid derived from the host name";
    return std::string("host:") + host;
  }
  return std::string();
}

// SHA-256 of the salted seed, laid out as a name-based GUID (version 5 bits).
std::string GuidFromSeed(const std::string& seed) {
  const std::string input = kSalt + seed;
  unsigned char digest[EVP_MAX_MD_SIZE] = {};
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 16) {
    return std::string();
  }
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  char text[37] = {};
  std::snprintf(text, sizeof(text),
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", digest[0], digest[1],
                digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9], digest[10],
                digest[11], digest[12], digest[13], digest[14], digest[15]);
  return text;
}

std::string CurrentGuid() {
  GuidState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.fixedGuid.empty()) {
    return state.fixedGuid;
  }
  if (state.cached.empty()) {
    const std::string seed = MachineSeed(state.machineIdPath);
    if (seed.empty()) {
      ZEL_UTILS_LOG_ERROR << "no source for the device guid";
      return std::string();
    }
    state.cached = GuidFromSeed(seed);
  }
  return state.cached;
}

int WriteGuid(char* out, uint32_t size) {
  if (out == nullptr || size == 0) {
    return -1;
  }
  try {
    const std::string guid = CurrentGuid();
    if (guid.empty()) {
      out[0] = '\0';
      return -1;
    }
    return strcpy_s(out, size, guid.c_str()) == 0 ? 0 : -1;
  } catch (...) {
    out[0] = '\0';
    return -1;
  }
}

}  // namespace

int CommonUtilPrivateManager::GetDeviceGuid(char* out, uint32_t size) { return WriteGuid(out, size); }

int CommonUtil::GetDeviceGuid(char* out, uint32_t size) { return WriteGuid(out, size); }

namespace testing {

void SetMachineIdPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().machineIdPath = path;
  State().cached.clear();
}

void SetDeviceGuid(const std::string& guid) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().fixedGuid = guid;
}

void Reset() {
  SetMachineIdPath(std::string());
  SetDeviceGuid(std::string());
  SetConfigDbPath(std::string());
  RefuseConfigWrites(false);
  ForceConfigCacheQueryResult(0);
  SetCommonConfigPath(std::string());
  ResetPing();
  ClearAuditCalls();
}

}  // namespace testing

}  // namespace commonutil

// OpenSSL frees its global state from an exit handler of its own. The module's
// workers are never joined, and one still inside a cipher or digest call when
// the host exits would use freed state; so the library keeps its state until
// the process is gone. Runs at load, before anything else can initialise it.
__attribute__((constructor)) static void KeepOpenSslStateUntilExit() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
