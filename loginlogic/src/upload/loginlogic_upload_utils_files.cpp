// The uploaders' file work: zip archives of files and folders, the folder walk
// and small file operations.
#include <cstdio>
#include <string>
#include <vector>

#include "loginlogic_log.h"
#include "qor_os_adapter/mirt.h"
#include "upload/loginlogic_upload_utils.h"
#include "win32compat/fswalk.h"

namespace loginlogic {

namespace {

// The conversion buffer of one folder entry's name.
constexpr size_t kEntryNameCapacity = 260;

// The emptiness test comes first because back() on an empty string is undefined.
bool EndsWithSeparator(const std::string& path) { return !path.empty() && path.back() == '/'; }

bool ToWide(const std::string& path, std::u16string* wide) { return win32compat::Utf8ToUtf16(path, wide); }

}  // namespace

// Walks the list from bar to bar. For "a||b" it takes "a", skips the empty piece between the bars,
// then takes "b". The result of each doCompress is ignored, so one missing path does not stop the
// rest.
int UploadUtils::ZipFileList(const std::string& fileList, const std::string& zipPath, int level) {
  int error = 0;
  QOR_ZIP_HANDLE archive = zip_open(zipPath.c_str(), 0, &error);
  size_t start = 0;
  // The bound includes the end of the text: after a trailing bar, as in "a|", start equals the
  // size, the last piece is empty and the loop breaks.
  while (start <= fileList.size()) {
    size_t bar = fileList.find('|', start);
    size_t end = bar == std::string::npos ? fileList.size() : bar;
    if (end > start) doCompress(archive, fileList.substr(start, end - start), level);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return zip_close(archive);
}

int UploadUtils::doCompress(QOR_ZIP_HANDLE archive, const std::string& path, int level) {
  std::u16string wide;
  if (!ToWide(path, &wide) || !win32compat::WideAccess(wide)) return 1;
  LOGIC_LOG_INFO << "[doCompress] start, zipLevel: " << level;
  // A trailing separator is enough to treat the path as a folder, without asking the file system.
  if (!EndsWithSeparator(path) && !win32compat::WideIsDirectory(wide)) {
    zip_add(archive, path.c_str(), "", level);
    LOGIC_LOG_INFO << "[doCompress] end";
    return 0;
  }
  // Entries are named from the folder's own name down: the separator in front of it.
  size_t base = std::string::npos;
  if (EndsWithSeparator(path)) {
    // The search starts before the trailing separator, or it would find that one and lose the
    // folder's name. For "C:/logs/app/" it starts at index 10 and finds 7, so entries begin with
    // "app/". The size test keeps the subtraction from wrapping for a lone "/".
    base = path.size() >= 2 ? path.rfind('/', path.size() - 2) : std::string::npos;
  } else {
    base = path.rfind('/');
  }
  // The walk builds full paths by appending names, so the folder must end with the separator.
  std::string folder = EndsWithSeparator(path) ? path : path + kUploadPathSeparator;
  std::vector<std::string> files;
  GetFilesInDir(folder, files);
  LOGIC_LOG_INFO << "[doCompress] zip add. filesize: " << files.size();
  // Only files become entries, so an empty folder leaves no trace in the archive.
  for (const std::string& file : files) {
    if (base == std::string::npos || file.size() <= base + 1) continue;
    zip_add(archive, file.c_str(), file.substr(base + 1).c_str(), level);
  }
  LOGIC_LOG_INFO << "[doCompress] end";
  return 0;
}

// Adds the separator that WinGetFilesInDir relies on; the two call each other once per folder
// level. Results are appended, and what the vector already held stays.
void UploadUtils::GetFilesInDir(const std::string& dirPath, std::vector<std::string>& files) {
  if (dirPath.empty()) {
    LOGIC_LOG_INFO << "_dirPath is NULL!";
    return;
  }
  WinGetFilesInDir(EndsWithSeparator(dirPath) ? dirPath : dirPath + kUploadPathSeparator, files);
}

void UploadUtils::WinGetFilesInDir(const std::string& dirPath, std::vector<std::string>& files) {
  std::u16string wide;
  if (!ToWide(dirPath, &wide)) return;
  std::vector<win32compat::WideFindData> entries;
  // A folder that cannot be listed adds nothing, and the caller is not told.
  if (!win32compat::WideFindAll(wide, &entries)) return;
  for (const auto& entry : entries) {
    std::string name;
    // A name that cannot be converted within the buffer is left out, and the walk goes on with the
    // next entry.
    if (!win32compat::Utf16ToUtf8(entry.name, &name, kEntryNameCapacity)) {
      LOGIC_LOG_INFO << "secure func return err: " << 1;
      continue;
    }
    // Following these would list the same folder or its parent again without end.
    if (name == "." || name == "..") continue;
    if (entry.isDirectory) {
      // A link to a folder may lead back up the tree: the walk would never end.
      if (entry.isLink) continue;
      GetFilesInDir(dirPath + name, files);
    } else {
      files.push_back(dirPath + name);
    }
  }
}

// A failed copy is only logged, so a caller that needs the file has to check for it.
void UploadUtils::CopyFileByName(const std::string& sourceDir, const std::string& targetDir, const std::string& name) {
  int result = MIRT_CopyFile((sourceDir + name).c_str(), (targetDir + name).c_str());
  if (result != 0) LOGIC_LOG_ERR << "MIRT_CopyFile err: " << result;
}

uint64_t UploadUtils::GetFileSize(const std::string& path) {
  MIRT_STAT info;
  // The caller cannot tell an unreadable file from an empty one, as both give 0.
  if (MIRT_Stat(path.c_str(), &info) != 0) return 0;
  return info.st_size;
}

std::string UploadUtils::GetParentDir(const std::string& path) {
  if (path.empty()) return path;
  // Steps over a trailing separator: "a/b/" searches from index 2, finds the separator at 1 and
  // gives "a", the same as "a/b".
  size_t from = EndsWithSeparator(path) ? path.size() - 1 : path.size();
  // A lone "/" is returned unchanged; without this test, from - 1 would wrap round.
  if (from == 0) return path;
  size_t last = path.rfind('/', from - 1);
  if (last == std::string::npos) return path;
  return path.substr(0, last);
}

// True for folders too; use IsDirectory to tell them apart.
bool UploadUtils::IsFileExist(const std::string& path) {
  std::u16string wide;
  return ToWide(path, &wide) && win32compat::WideAccess(wide);
}

bool UploadUtils::IsDirectory(const std::string& path) {
  // A path ending in the separator counts as a folder even if nothing exists there.
  if (EndsWithSeparator(path)) return true;
  std::u16string wide;
  return ToWide(path, &wide) && win32compat::WideIsDirectory(wide);
}

std::string UploadUtils::GetTimeString() {
  MIRT_TM now = {};
  MIRT_GetTime(&now);
  char text[64] = {0};
  // The year is counted from 1900 and the month from 0, so 124 and 2 print as "2024_03".
  // Zero-padded parts make the texts sort by time.
  std::snprintf(text, sizeof(text), "%d_%02d_%02d_%02d_%02d_%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min, now.tm_sec);
  return text;
}

}  // namespace loginlogic
