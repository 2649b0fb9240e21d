// Helpers shared by the four uploaders: the upload record of the HTTP library,
// the turn of an upload URL towards the object-storage signal proxy, zip
// archives of files and folders, folder walks and small file operations.
//
// Every operation is static, keeps no state and runs on its caller's thread.
// Paths are UTF-8 with "/" between folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qor_commonlib/zip.h"
#include "qor_httptrans/records.h"

namespace loginlogic {

// The folder separator of every path join of the uploaders.
extern const char* const kUploadPathSeparator;
// The prefix of feedback zip names.
extern const char* const kUploadWindowsPrefix;

// The three texts that address one upload.
struct UploadUrlInfo {
  std::string url;
  std::string contentType;
  std::string method;
};

// How one upload ended, as its completion callback reads it.
struct UploadCompletion {
  bool succeeded = false;  // a response with status 200
  int32_t code = 0;        // the transport error, or the response's status
};

class UploadUtils {
 public:
  // Reads the arguments of a completion callback and logs them the way every
  // uploader does, each line but the body's led by `logPrefix`: a transport
  // error or a missing response, the status, and the body of a status other
  // than 200.
  static UploadCompletion ReadCompletion(const char* logPrefix, int32_t error, const HttpUploadResponse* response);

  // Fills a zeroed record: proxy sub-record (only with useProxy, the current
  // login's proxy with its password in clear), TLS sub-record from the
  // telemetry library's certificate settings, copies of the file path and URL,
  // the method code (exact "PUT" 2, "POST" 0, "GET" 3, else 5), the headers
  // ["Content-Type", "X-Auth-Token"], an empty extInfo and the time-outs 10 and
  // 300. 0 when every bounded copy and allocation worked, else non-zero: the
  // caller clears the record and sends nothing (a URL of 2048 characters or
  // more fails).
  static int ConstructHTTPParams(httpUploadParam* param, const std::string& filePath, const UploadUrlInfo& info,
                                 HttpUploadCompletionCallback callback, bool useProxy);
  // Wipes and frees what the builders allocated; pointers become null. A record
  // never filled is left as it is.
  static void ClearParam(httpUploadParam* param);
  // With network access type 1: replaces the URL's host by the signal-proxy URI
  // and returns whether that URI was not empty. Otherwise false, URL unchanged.
  static bool ReplaceSignalProxyAddr(std::string& url);

  // Zips the non-empty pieces of a '|'-separated list of files and folders into
  // zipPath at the zlib level (-1 default); a missing piece is skipped. The
  // result of zip_close: 0 when the archive was written.
  static int ZipFileList(const std::string& fileList, const std::string& zipPath, int level);
  // Adds one file (under its base name) or one folder (every file below it,
  // named from the folder's own name down); 0 when added, 1 when the path does
  // not exist or cannot be converted.
  static int doCompress(QOR_ZIP_HANDLE archive, const std::string& path, int level);

  // Appends every file below the folder, at any depth, as a full path. Links to
  // folders are not walked (a loop would never end).
  static void GetFilesInDir(const std::string& dirPath, std::vector<std::string>& files);
  // One folder level of that walk; the folder path ends with the separator.
  static void WinGetFilesInDir(const std::string& dirPath, std::vector<std::string>& files);

  // Copies sourceDir + name to targetDir + name (both folders end with the separator).
  static void CopyFileByName(const std::string& sourceDir, const std::string& targetDir, const std::string& name);
  // The size of the file, 0 when it cannot be examined.
  static uint64_t GetFileSize(const std::string& path);
  // The path up to its last separator (the one before a trailing separator);
  // a bare name is returned as it is.
  static std::string GetParentDir(const std::string& path);
  static bool IsFileExist(const std::string& path);
  static bool IsDirectory(const std::string& path);
  // The local time as "2024_03_05_07_08_09".
  static std::string GetTimeString();
};

}  // namespace loginlogic
