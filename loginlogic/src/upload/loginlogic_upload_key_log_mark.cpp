// The mark file of the key-log upload: zips whose deletion failed because
// another process held them open, one bare name a line, retried at each call.
#include <cstdio>
#include <string>

#include "loginlogic_log.h"
#include "qor_commonlib/log_stream.h"
#include "qor_os_adapter/mirt.h"
#include "upload/loginlogic_upload_key_log.h"
#include "zel_utils/log_business.h"

namespace loginlogic {

namespace {

// One line without its line break (LF or CR LF); false at the end of the file.
bool readLine(MIRT_FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') {
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return any;
}

}  // namespace

void UploadKeyLog::MarkDeleteFile(const std::string& zipName) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  markedFiles_.clear();
  if (!zipName.empty()) {
    markedFiles_.insert(zipName);
  }
  const std::string logFolder = commonutil::LogBusiness::GetLogPath();
  const std::string folder = key_log::Folder();
  if (logFolder.empty() || folder.empty()) {
    // Before the log folder is known a bare name would resolve against the
    // process's current folder.
    LOGIC_LOG_WARN << "no log folder yet, mark file not read";
    return;
  }
  const std::string markFile = key_log::MarkFilePath();

  if (MIRT_IsFileExist(markFile.c_str()) == 0) {
    MIRT_FILE* created = MIRT_Fopen(markFile.c_str(), "w+");
    if (created == nullptr) {
      LOGIC_LOG_ERR << "open file error! errno: " << MIRT_GetLastErr();
      return;
    }
    MIRT_Fclose(created);
  } else {
    MIRT_FILE* listed = MIRT_Fopen(markFile.c_str(), "r");
    if (listed == nullptr) {
      LOGIC_LOG_ERR << "open file error! errno: " << MIRT_GetLastErr();
      return;
    }
    std::string line;
    while (readLine(listed, line)) {
      // The file holds bare names of the key-log folder; any other line would
      // let the file pick what is deleted.
      if (!key_log::IsBareFileName(line)) {
        if (!line.empty()) {
          LOGIC_LOG_ERR << "mark file line dropped, not a bare file name: "
                        << LogStream::FilterWord(line, 4);
        }
        continue;
      }
      if (MIRT_Remove((folder + line).c_str()) != 0 && MIRT_GetLastErr() == key_log::kErrorSharingViolation) {
        markedFiles_.insert(line);
      }
    }
    MIRT_Fclose(listed);
  }

  MIRT_Remove(markFile.c_str());
  MIRT_FILE* written = MIRT_Fopen(markFile.c_str(), "a");
  if (written == nullptr) {
    LOGIC_LOG_ERR << "open file error! errno: " << MIRT_GetLastErr();
    return;
  }
  for (const std::string& name : markedFiles_) {
    std::fputs(name.c_str(), written);
    std::fputc('\n', written);
  }
  MIRT_Fclose(written);
}

bool UploadKeyLog::IsMarkedDeleteFile(const std::string& zipName) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return markedFiles_.count(zipName) != 0;
}

}  // namespace loginlogic
