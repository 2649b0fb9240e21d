#include "qor_login/quick_join_builder.h"

#include <cstring>

#include "trelisc/securec.h"

namespace qor_login_testing {

QuickJoinBuilder::QuickJoinBuilder() : record_(new tagLOGIN_S_QUICK_JOIN_RESULT()) {}

QuickJoinBuilder::~QuickJoinBuilder() {
  // The account and conference passwords and the tokens are in clear.
  memset_s(record_.get(), sizeof(*record_), 0, sizeof(*record_));
}

bool QuickJoinBuilder::SetExtension(bool present, const std::string& text, uint32_t number1, uint32_t number2) {
  tagLOGIN_S_QUICK_JOIN_EXTENSION extension{};
  extension.present = present ? 1u : 0u;
  extension.number1 = number1;
  extension.number2 = number2;
  const bool fits = PutText(extension.text, text);
  std::memcpy(userData_.Data().corpConfig.reserved5, &extension, sizeof(extension));
  return fits;
}

platform_common::Bytes QuickJoinBuilder::TakeEventBytes() {
  // The user data's bytes carry its band-width array; the builder's own copy of the
  // record must not point at it afterwards.
  platform_common::Bytes userData = userData_.TakeEventBytes();
  std::memcpy(&record_->userData, userData.data(), sizeof(record_->userData));
  platform_common::Bytes bytes = platform_common::CopyBytes(record_.get(), sizeof(*record_));
  record_->userData.corpConfig.videoQualityBandWidths = nullptr;
  return bytes;
}

}  // namespace qor_login_testing
