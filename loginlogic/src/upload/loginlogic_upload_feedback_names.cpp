// The two paths of a feedback request (the archive and the name the upload
// address is asked for) and the nickname masking they use.
#include <string>

#include "qor_commonlib/log_stream.h"
#include "upload/loginlogic_upload_feedback.h"
#include "upload/loginlogic_upload_utils.h"
#include "win32compat/fswalk.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/public_util.h"

namespace loginlogic {

namespace {

constexpr size_t kAnonymousPrefixBytes = 4;
// Room for the UTF-8 form of a masked nickname.
constexpr size_t kNicknameCapacity = 4096;

// A name part as a file-name text: a separator would lead out of the
// destination folder and "*" is no file-name character where the names were
// first made, so both become "x".
std::string FileNamePart(std::string text) {
  for (char& c : text) {
    if (c == '/' || c == '\\' || c == '*') c = 'x';
  }
  return text;
}

std::string Folder(const std::string& destPath) {
  if (destPath.empty() || destPath.back() == '/') return destPath;
  return destPath + kUploadPathSeparator;
}

std::string Tail(const std::string& time, const std::string& product) {
  return std::string(kUploadWindowsPrefix) + time + "_" + product + ".zip";
}

}  // namespace

std::string FeedbackLog::MaskWideString(const std::string& utf8) {
  std::u16string wide;
  if (!win32compat::Utf8ToUtf16(utf8, &wide)) return "***";
  const size_t n = wide.size();
  std::u16string masked;
  if (n == 0) {
    return std::string();
  } else if (n <= 3) {
    masked = u"***";
  } else if (n == 4) {
    masked = u"***" + wide.substr(3);
  } else if (n <= 11) {
    const size_t head = (n - 3) / 2;
    masked = wide.substr(0, head) + u"***" + wide.substr(head + 3);
  } else {
    masked = wide.substr(0, 5) + u"*****" + wide.substr(n - 5);
  }
  std::string out;
  // A cut inside a surrogate pair cannot be written back: masked as a whole.
  if (!win32compat::Utf16ToUtf8(masked, &out, kNicknameCapacity)) return "***";
  return out;
}

FeedbackZipNames FeedbackLog::MakeZipNames(const FeedbackNameParts& parts) {
  using commonutil::CommonUtilPrivateManager;
  const std::string dir = Folder(parts.destPath);
  const std::string product = FileNamePart(commonutil::PublicUtil::urlEncode(parts.productName));
  const std::string account =
      FileNamePart(CommonUtilPrivateManager::FilterWord(parts.account, commonutil::FILTER_WORD_TYPE_GENERAL));

  FeedbackZipNames names;
  names.zipPath = dir + account + "_" + Tail(parts.zipTime, product);
  if (!parts.anonymous) {
    names.uploadName = dir + account + "_" + Tail(parts.uploadTime, product);
    return names;
  }
  std::string prefix = CommonUtilPrivateManager::FilterWord(parts.account, commonutil::FILTER_WORD_TYPE_USER_NAME);
  if (prefix.size() > kAnonymousPrefixBytes) prefix.resize(kAnonymousPrefixBytes);
  std::string uploadName = dir + FileNamePart(prefix) + "_";
  if (!parts.nickname.empty()) uploadName += FileNamePart(MaskWideString(parts.nickname)) + "_";
  names.uploadName = uploadName + Tail(parts.uploadTime, product);
  return names;
}

}  // namespace loginlogic
