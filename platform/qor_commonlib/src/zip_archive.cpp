// Zip archives over minizip. The archive is written to "<path>.part" and
// renamed over the path when it closes whole, so a failed archive never
// replaces an older file and a reader never sees half an archive.
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/zip.h"

struct QorZipArchive {
  zipFile zip = nullptr;
  std::string path;
  std::string partPath;
  // Set once an entry fails after it was begun in the archive. From then on zip_add refuses
  // further files and zip_close discards the part file.
  bool broken = false;
};

namespace {

constexpr const char* kLogModule = "qor_commonlib";
constexpr size_t kReadChunk = 256 * 1024;
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull;

// Gives the text after the last slash: "/data/logs/a.txt" becomes "a.txt", and a path without a
// slash comes back whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FillTime(const struct stat& info, zip_fileinfo* fileInfo) {
  // Zeroed first because minizip reads the other members too, and so that the date is defined if
  // localtime_r fails.
  std::memset(fileInfo, 0, sizeof(*fileInfo));
  std::time_t when = info.st_mtime;
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return;
  fileInfo->tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  fileInfo->tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  fileInfo->tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  fileInfo->tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  fileInfo->tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // struct tm counts years from 1900, so 124 becomes 2024. The month above stays 0 to 11, which is
  // the range minizip takes.
  fileInfo->tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

}  // namespace

QOR_ZIP_HANDLE zip_open(const char* path, int /*flags*/, int* err) {
  if (err != nullptr) *err = 0;
  if (path == nullptr || path[0] == '\0') {
    if (err != nullptr) *err = EINVAL;
    return nullptr;
  }
  auto* archive = new (std::nothrow) QorZipArchive;
  if (archive == nullptr) {
    if (err != nullptr) *err = ENOMEM;
    return nullptr;
  }
  archive->path = path;
  archive->partPath = archive->path + ".part";
  archive->zip = zipOpen64(archive->partPath.c_str(), APPEND_STATUS_CREATE);
  if (archive->zip == nullptr) {
    // EIO stands in when errno is 0, so that a null handle comes with a non-zero error.
    int error = errno != 0 ? errno : EIO;
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "zip_open failed, errno: " << error << ", path: "
                                         << LogStream::FilterWord(archive->path, 4);
    delete archive;
    if (err != nullptr) *err = error;
    return nullptr;
  }
  return archive;
}

int zip_add(QOR_ZIP_HANDLE archive, const char* filePath, const char* entryName, int level) {
  if (archive == nullptr || archive->zip == nullptr || filePath == nullptr) return -1;
  // The failures up to the opening of the entry leave the archive usable: the caller may skip a
  // missing or non-regular file and add others.
  if (archive->broken) return -1;
  FILE* source = std::fopen(filePath, "rb");
  if (source == nullptr) return -1;
  struct stat info;
  if (::fstat(fileno(source), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(source);
    return -1;
  }
  std::string name = entryName != nullptr && entryName[0] != '\0' ? entryName : BaseName(filePath);
  zip_fileinfo fileInfo;
  FillTime(info, &fileInfo);
  // The size decides up front whether the entry gets zip64 fields, since its local header is
  // written before the data. A file of 4294967295 bytes or more gets them.
  int zip64 = static_cast<uint64_t>(info.st_size) >= kZip64Threshold ? 1 : 0;
  // Levels outside -1 to 9 fall back to -1, zlib's default: 12 becomes -1. Level 0 stores the data
  // uncompressed through method 0 below.
  int zlibLevel = level < -1 || level > 9 ? -1 : level;
  int method = zlibLevel == 0 ? 0 : Z_DEFLATED;
  if (zipOpenNewFileInZip64(archive->zip, name.c_str(), &fileInfo, nullptr, 0, nullptr, 0, nullptr, method,
                            zlibLevel, zip64) != ZIP_OK) {
    std::fclose(source);
    archive->broken = true;
    return -1;
  }
  std::vector<char> buffer(kReadChunk);
  int result = 0;
  for (;;) {
    size_t got = std::fread(buffer.data(), 1, buffer.size(), source);
    if (got > 0 && zipWriteInFileInZip(archive->zip, buffer.data(), static_cast<unsigned>(got)) != ZIP_OK) {
      result = -1;
      break;
    }
    // A short read means the end of the file or an error, and ferror tells which. A file of 600
    // KiB is read as 256, 256 and 88 KiB; one of exactly 256 KiB needs a second read that returns
    // 0.
    if (got < buffer.size()) {
      if (std::ferror(source)) result = -1;
      break;
    }
  }
  std::fclose(source);
  // Runs after a failed read or write as well, so that the entry does not stay open in the
  // archive.
  if (zipCloseFileInZip(archive->zip) != ZIP_OK) result = -1;
  if (result != 0) {
    archive->broken = true;
    QOR_LOG(kLogModule, LOG_LEVEL_ERROR) << "zip_add failed, entry: " << LogStream::FilterWord(name, 4);
  }
  return result;
}

int zip_close(QOR_ZIP_HANDLE archive) {
  if (archive == nullptr) return -1;
  // zipClose writes the central directory, so it has to succeed before the rename. It also runs
  // for a broken archive, to release the file.
  int result = zipClose(archive->zip, nullptr) == ZIP_OK ? 0 : -1;
  if (archive->broken) result = -1;
  if (result == 0 && std::rename(archive->partPath.c_str(), archive->path.c_str()) != 0) result = -1;
  if (result != 0) ::unlink(archive->partPath.c_str());
  // The handle is gone whatever the result, so the caller must not use it again even after -1.
  delete archive;
  return result;
}
