// Steps that several ILogin service operations share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qor_login/kro_records.h"
#include "zelsdk_login.h"

namespace loginlogic {
namespace sdk_services {

// The change-password request with the server in use, zeroed first: the four
// texts are given, the address and port come from the main server. Failed text
// copies (a text that does not fit stays empty) are added to `copyFailures`.
// The texts are views, so that passwords read from the host's record pass
// through no copy that would need a wipe of its own.
tagLOGIN_S_CHANGE_REGISTER_PASSWORD ChangePasswordRequest(std::string_view text1, std::string_view text2,
                                                           std::string_view text3, std::string_view text4,
                                                           int& copyFailures);

// A field of a host record as a view that ends at its NUL or at the field's end.
template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') {
    ++length;
  }
  return std::string_view(field, length);
}

// A null argument that the slot refuses rather than follows: the error line
// "<operation> Parm error!" and 412200002.
int32_t RefuseNull(const char* operation);

// Hands the request to the login engine and wipes all of it as soon as the
// call returns, whatever the result: it holds passwords in clear. The engine's result.
int SendChangePassword(tagLOGIN_S_CHANGE_REGISTER_PASSWORD& request);

}  // namespace sdk_services
}  // namespace loginlogic
