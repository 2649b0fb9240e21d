// Command 13: the user's feedback, a set of log files compressed and uploaded
// with a short report. The handler only fills the request record and starts the
// upload, which runs on a thread of its own; the host gets no reply and learns
// the outcome from notification 12, the progress from notification 13.
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "LoginLogicService.h"
#include "LoginLogicService_reads.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_record_steps.h"
#include "trelisc/securec.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

using namespace service_reads;

namespace {

constexpr size_t kSlot = static_cast<size_t>(UserUploadInfo::kFilePathSlotSize);

struct FreeDeleter {
  void operator()(char* block) const { std::free(block); }
};

// The request's record and its own copy of "param": the contact data and
// whatever the host put beside them are wiped when the handler leaves,
// whichever way. The path table is freed with it.
struct FeedbackRequest {
  Json::Value param;
  UserUploadInfo info;
  std::unique_ptr<char, FreeDeleter> paths;
  ~FeedbackRequest() {
    UserFeedBackInfo& feedback = info.feedBack;
    for (std::string* text : {&feedback.userName, &feedback.corpName, &feedback.email, &feedback.phone,
                              &feedback.detailContent, &info.destPath, &info.productName}) {
      SecureWipe(*text);
    }
    info.filePath = nullptr;
    LoginLogicQorService::WipeSecrets(param);
  }
};

// Fills the path table from "file_path"; false when it cannot be allocated.
bool ReadPaths(Json::Value& list, FeedbackRequest& request, int& copyErrors) {
  if (!list.isArray()) {
    return true;  // no files
  }
  const Json::ArrayIndex count = list.size();
  if (count > 0) {
    request.paths.reset(static_cast<char*>(std::calloc(count, kSlot)));
    if (!request.paths) {
      LOGIC_LOG_ERR << "uploadInfo.filePath is nullptr";
      return false;
    }
  }
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& element = list[i];
    const char* text = element.isString() ? element.asCString() : "";
    copyErrors += strcpy_s(request.paths.get() + static_cast<size_t>(i) * kSlot, kSlot, text);
  }
  request.info.filePath = request.paths.get();
  request.info.fileCount = static_cast<int32_t>(count);
  return true;
}

void ReadFeedback(Json::Value& param, UserFeedBackInfo& feedback) {
  Json::Value& member = param["feed_back"];
  if (!member.isObject()) {
    return;  // no report: five empty texts
  }
  feedback.userName = ReadString(member, "user_name");
  feedback.corpName = ReadString(member, "corp_name");
  feedback.email = ReadString(member, "email");
  feedback.phone = ReadString(member, "phone");
  feedback.detailContent = ReadString(member, "detail_content");
}

}  // namespace

void LoginLogicService::FeedBackLog(Json::Value& request) {
  // The command never answers with a reply: whatever goes wrong here reaches
  // the host as notification 12 with a non-zero code, as the upload's own
  // refusals do.
  try {
    FeedbackRequest feedback;
    feedback.param = request["param"];
    if (!feedback.param.isObject() && !feedback.param.isNull()) {
      LOGIC_LOG_ERR << "FeedBackLog param is not an object";
      FeedBackLogNotify(1);
      return;
    }
    int copyErrors = 0;
    if (!ReadPaths(feedback.param["file_path"], feedback, copyErrors)) {
      return;
    }
    feedback.info.progressCallback = &loginLogicNotify::FeedBackUploadProgressNotify;
    feedback.info.destPath = ReadString(feedback.param, "dest_path");
    feedback.info.productName = ReadString(feedback.param, "product_name");
    ReadFeedback(feedback.param, feedback.info.feedBack);
    LoginLogic::getInst().compressAndUpload(feedback.info, &loginLogicNotify::FeedBackLogNotify);
    record_steps::logCopyErrors(copyErrors, "err_no = ");
  } catch (const std::exception& error) {
    LOGIC_LOG_ERR << "FeedBackLog failed: " << error.what();
    FeedBackLogNotify(1);
  } catch (...) {
    LOGIC_LOG_ERR << "FeedBackLog failed";
    FeedBackLogNotify(1);
  }
}

}  // namespace loginlogic
