// Builds the engine's quick anonymous join record: the temporary account and the
// tokens set directly, the user data through a UserDataBuilder, and the extension
// block in the user data's corporate record.
//
// Ownership is the user data's (userdata_builder.h): its texts and arrays stay the
// builder's and must outlive the event; its band-width array travels with the
// bytes to the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform_common/wiped_bytes.h"
#include "qor_login/event_records_join.h"
#include "qor_login/userdata_builder.h"

namespace qor_login_testing {

class QuickJoinBuilder {
 public:
  QuickJoinBuilder();
  ~QuickJoinBuilder();
  QuickJoinBuilder(const QuickJoinBuilder&) = delete;
  QuickJoinBuilder& operator=(const QuickJoinBuilder&) = delete;

  // The temporary account and the tokens. Its user-data part is written from
  // UserData() when the bytes are taken: set the user data there.
  tagLOGIN_S_QUICK_JOIN_RESULT& Data() { return *record_; }
  UserDataBuilder& UserData() { return userData_; }

  // The extension block, in the user data's corporate reserved words; false, with
  // the text left empty, when the text does not fit its 16 bytes.
  bool SetExtension(bool present, const std::string& text, uint32_t number1, uint32_t number2);

  // The whole record for an event; the user data's band-width array goes with it.
  // Keep the builder alive until the event has been handled.
  platform_common::Bytes TakeEventBytes();

 private:
  std::unique_ptr<tagLOGIN_S_QUICK_JOIN_RESULT> record_;
  UserDataBuilder userData_;
};

}  // namespace qor_login_testing
