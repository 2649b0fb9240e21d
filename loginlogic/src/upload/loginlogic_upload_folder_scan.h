// Folder scans and bounded texts shared by the key-log and audio uploaders.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "qor_os_adapter/mirt.h"

namespace loginlogic {
namespace upload_files {

// The names a scan's filter kept, in the scan's order (byte order of names);
// empty when the folder cannot be read.
inline std::vector<std::string> ScanNames(const std::string& folder, MIRT_SCANDIR_FILTER filter) {
  std::vector<std::string> names;
  MIRT_DIRENT** list = nullptr;
  const int count = MIRT_ScanDir(folder.c_str(), &list, filter, 0);
  for (int i = 0; i < count; ++i) {
    if (list[i] != nullptr && list[i]->d_name != nullptr) {
      names.emplace_back(list[i]->d_name);
    }
  }
  MIRT_DestoryNameList(list, count < 0 ? 0 : count);
  return names;
}

// Whether the scan entry's name holds `needle`.
inline bool EntryNameHolds(const MIRT_DIRENT* entry, const char* needle) {
  return entry != nullptr && entry->d_name != nullptr && MIRT_StrStr(entry->d_name, needle) != nullptr;
}

// A fixed text field read up to its terminator or its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

inline bool HoldsSeparator(const std::string& text) {
  return text.find('/') != std::string::npos || text.find('\\') != std::string::npos;
}

inline bool EndsWithSeparator(const std::string& text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

}  // namespace upload_files
}  // namespace loginlogic
