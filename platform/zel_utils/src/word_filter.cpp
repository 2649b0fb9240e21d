// Word filters of the utility module: each filter type is the logging
// library's rule for that kind of value, so both modules mask alike.
#include "qor_commonlib/log_stream.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/public_util.h"

namespace commonutil {

namespace {

constexpr int kRuleGeneral = 0;
constexpr int kRuleUserName = 2;
constexpr int kRuleLocalAddress = 3;
constexpr int kRulePath = 4;
constexpr int kRuleAccount = 10;

int RuleOf(FILTER_WORD_TYPE type) {
  switch (type) {
    case FILTER_WORD_TYPE_ACCOUNT:
      return kRuleAccount;
    case FILTER_WORD_TYPE_USER_NAME:
      return kRuleUserName;
    case FILTER_WORD_TYPE_IP:
      return kRuleLocalAddress;
    case FILTER_WORD_TYPE_GENERAL:
    default:
      return kRuleGeneral;
  }
}

}  // namespace

std::string CommonUtilPrivateManager::FilterWord(const std::string& text, FILTER_WORD_TYPE type) {
  if (text.empty()) {
    return std::string();
  }
  return LogStream::FilterWord(text, RuleOf(type));
}

std::string PublicUtil::filterWordGeneral(const std::string& path) {
  if (path.empty()) {
    return std::string();
  }
  return LogStream::FilterWord(path, kRulePath);
}

}  // namespace commonutil
