// LoadLibrary / GetProcAddress / FreeLibrary over in-process tables and dlopen.
#include "win32compat/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "win32compat/testing.h"

struct Win32CompatModule {
  // Set for a library served in process; the table is a copy, so removing the
  // installation later leaves handles already given out working.
  std::optional<std::map<std::string, FARPROC>> table;
  void* dlHandle = nullptr;
};

namespace {

struct LoaderState {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, FARPROC>> installed;
  std::set<HMODULE> open;
  std::optional<std::string> folderOverride;
};

// Never destroyed: a library may be released by a thread still running at exit.
LoaderState& state() {
  static LoaderState* const instance = new LoaderState();
  return *instance;
}

thread_local std::string t_lastError;

// The folder of the binary that holds this function.
std::string ownBinaryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownBinaryFolder), &info) == 0 || info.dli_fname == nullptr) {
    return std::string();
  }
  std::string file = info.dli_fname;
  if (file.empty() || file.front() != '/') {
    // The program itself is named as it was started, maybe relative to a
    // folder the process has left since: the kernel's link names it in full.
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
      return std::string();
    }
    file.assign(buffer, static_cast<size_t>(length));
  }
  const std::string::size_type slash = file.rfind('/');
  if (slash == std::string::npos) {
    return std::string();
  }
  return file.substr(0, slash == 0 ? 1 : slash);
}

std::string moduleFolder() {
  {
    LoaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.folderOverride) {
      return *s.folderOverride;
    }
  }
  return ownBinaryFolder();
}

std::string maskFolder(std::string text, const std::string& folder) {
  if (folder.empty()) {
    return text;
  }
  for (std::string::size_type at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 3)) {
    text.replace(at, folder.size(), "***");
  }
  return text;
}

}  // namespace

namespace win32compat {

std::string GetLoadLibraryError() { return t_lastError; }

std::string LibraryPathBesideModule(const std::string& fileName) {
  const std::string folder = moduleFolder();
  if (folder.empty()) {
    return std::string();
  }
  std::string stem = fileName;
  const std::string dll = ".dll";
  if (stem.size() > dll.size() && stem.compare(stem.size() - dll.size(), dll.size(), dll) == 0) {
    stem.resize(stem.size() - dll.size());
  }
  return folder + (folder.back() == '/' ? "" : "/") + "lib" + stem + ".so";
}

}  // namespace win32compat

HMODULE LoadLibrary(const char* fileName) {
  t_lastError.clear();
  if (fileName == nullptr || *fileName == '\0') {
    t_lastError = "no library name";
    return nullptr;
  }
  LoaderState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.installed.find(fileName);
    if (it != s.installed.end()) {
      auto* module = new Win32CompatModule();
      module->table = it->second;
      s.open.insert(module);
      return module;
    }
  }
  // A bare name would let the loader's search path pick the file: only the
  // full path beside this binary is tried.
  const std::string folder = moduleFolder();
  const std::string path = win32compat::LibraryPathBesideModule(fileName);
  if (path.empty()) {
    t_lastError = "the folder of the module binary is not known";
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    t_lastError = maskFolder(reason != nullptr ? reason : "dlopen failed", folder);
    return nullptr;
  }
  auto* module = new Win32CompatModule();
  module->dlHandle = handle;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.open.insert(module);
  return module;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (module == nullptr || procName == nullptr) {
    return nullptr;
  }
  LoaderState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.open.count(module) == 0) {
    return nullptr;
  }
  if (module->table) {
    auto it = module->table->find(procName);
    return it == module->table->end() ? nullptr : it->second;
  }
  dlerror();
  void* symbol = dlsym(module->dlHandle, procName);
  return reinterpret_cast<FARPROC>(symbol);
}

int FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    return 0;
  }
  LoaderState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.open.erase(module) == 0) {
      return 0;
    }
  }
  if (module->dlHandle != nullptr) {
    dlclose(module->dlHandle);
  }
  delete module;
  return 1;
}

namespace win32compat_testing {

void InstallInProcessLibrary(const std::string& fileName, std::map<std::string, FARPROC> entryPoints) {
  LoaderState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.installed[fileName] = std::move(entryPoints);
}

void RemoveInProcessLibrary(const std::string& fileName) {
  LoaderState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.installed.erase(fileName);
}

void SetModuleFolder(std::optional<std::string> folder) {
  LoaderState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.folderOverride = std::move(folder);
}

int OpenLibraryHandles() {
  LoaderState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.open.size());
}

}  // namespace win32compat_testing
