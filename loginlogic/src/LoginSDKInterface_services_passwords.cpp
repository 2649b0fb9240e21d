// ILogin slots 23 and 24: the two password changes that the SDK interface
// sends to the login engine itself.
#include <cstring>
#include <string>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_network_settings.h"
#include "LoginSDKInterface_services.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

constexpr int32_t kBadParameter = 412200002;
// ChangeRegisterPwd answers a null record with this -1, while ModifyPassword answers with
// kBadParameter, so a host that compares codes has to know both.
constexpr int32_t kNoRecord = -1;

// A text that does not fit leaves the field empty: 1, else 0.
template <std::size_t N>
int copyView(char (&field)[N], std::string_view text) {
  // One byte is kept for the terminator: an 8-byte field takes up to 7 characters, and a text of 8
  // is refused whole instead of being cut.
  if (text.size() >= N) {
    field[0] = '\0';
    return 1;
  }
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return 0;
}

}  // namespace

namespace sdk_services {

// Adds one to copyFailures for each text that does not fit, five at most, and does not reset it,
// so the caller has to start from 0. The address and port are those of the main server in use.
tagLOGIN_S_CHANGE_REGISTER_PASSWORD ChangePasswordRequest(std::string_view text1, std::string_view text2,
                                                           std::string_view text3, std::string_view text4,
                                                           int& copyFailures) {
  tagLOGIN_S_CHANGE_REGISTER_PASSWORD request;
  std::memset(&request, 0, sizeof(request));
  copyFailures += copyView(request.text1, text1);
  copyFailures += copyView(request.text2, text2);
  copyFailures += copyView(request.text3, text3);
  copyFailures += copyView(request.text4, text4);
  const ZELSDK::tagServerInfo server = network_settings::InUse(network_settings::Server::kMain);
  copyFailures += copyView(request.serverAddr, FieldView(server.serverAddr));
  request.serverPort = server.serverPort;
  return request;
}

int32_t RefuseNull(const char* operation) {
  LOGIC_LOG_ERR << operation << " Parm error!";
  return kBadParameter;
}

// Takes the record by reference so that the wipe clears the caller's own copy, passwords included.
// memset_s is used because a plain memset of a record that is not read again may be optimised
// away. The record is blank afterwards and cannot be sent a second time.
int SendChangePassword(tagLOGIN_S_CHANGE_REGISTER_PASSWORD& request) {
  const int code = qor_login_change_register_password(&request);
  (void)memset_s(&request, sizeof(request), 0, sizeof(request));
  return code;
}

}  // namespace sdk_services

int32_t LoginImpl::ModifyPassword(const ZELSDK::tagPasswordInfo* info) {
  if (info == nullptr) {
    return sdk_services::RefuseNull("ModifyPassword");
  }
  // The engine changes the password of the account it is given: the one that
  // logged in.
  const std::string account = LoginManager::getInst().getAccount();
  int copyFailures = 0;
  // The account fills both text1 and text4, with the old password in text2 and the new one in
  // text3. An account too long for either account field therefore counts as two failures.
  tagLOGIN_S_CHANGE_REGISTER_PASSWORD request =
      sdk_services::ChangePasswordRequest(account, sdk_services::FieldView(info->oldPassword),
                                          sdk_services::FieldView(info->newPassword), account, copyFailures);
  if (copyFailures != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copyFailures;
  }
  return sdk_services::SendChangePassword(request);
}

int32_t LoginImpl::ChangeRegisterPwd(const ZELSDK::tagChangeRegisterPwdInfo* info) {
  if (info == nullptr) {
    LOGIC_LOG_ERR << "ChangeRegisterPwd Parm error!";
    return kNoRecord;
  }
  int copyFailures = 0;
  tagLOGIN_S_CHANGE_REGISTER_PASSWORD request = sdk_services::ChangePasswordRequest(
      sdk_services::FieldView(info->text1), sdk_services::FieldView(info->text2), sdk_services::FieldView(info->text3),
      sdk_services::FieldView(info->text4), copyFailures);
  const int code = sdk_services::SendChangePassword(request);
  // Logged after the send, so that one line carries both the number of failed copies and the
  // engine's code.
  if (copyFailures != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyFailures << ", ret = " << code;
  }
  return code;
}

}  // namespace loginlogic
