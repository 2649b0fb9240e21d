// The registration service's object, its default country code and its maps.
#include <string>

#include "loginlogic_register.h"
#include "loginlogic_register_support.h"

namespace loginlogic {

namespace {
// A constant, so nothing of it is destroyed while a host thread still registers at exit.
constexpr char kDefaultCountryCode[] = "+86";
}  // namespace

UserRegister& UserRegister::getInst() {
  static UserRegister instance;
  return instance;
}

std::string register_support::withCountryCode(const std::string& countryCode, const std::string& account) {
  return (countryCode.empty() ? std::string(kDefaultCountryCode) : countryCode) + account;
}

int UserRegister::ConvertClientType(int clientType) {
  return (clientType == 0 || clientType == 6 || clientType == 16) ? clientType : 5;
}

int UserRegister::ConvertCheckType(int checkType) { return (checkType >= 0 && checkType <= 2) ? checkType : 3; }

LOGINLOGIC_E_PUSH_USER_MESSAGE UserRegister::ConvertPushUserMsgType(int type) {
  if (type >= 1 && type <= 10) {
    return static_cast<LOGINLOGIC_E_PUSH_USER_MESSAGE>(type);
  }
  return LOGINLOGIC_E_PUSH_USER_MESSAGE_UNKNOWN;
}

std::string UserRegister::ConvertIdType(int idType) {
  switch (idType) {
    case 0:
      return "USER_ID";
    case 1:
      return "THIRD_ACCOUNT";
    default:
      return std::string();
  }
}

std::string UserRegister::ConvertTradeCode(int trade) {
  if (trade < 1 || trade > 17) {
    return std::string();
  }
  // "AA" for 1, the second letter running on: "AQ" for 17.
  return std::string{'A', static_cast<char>('A' + trade - 1)};
}

std::string UserRegister::ConvertCorpScale(int scale) {
  static constexpr const char* kScales[] = {"MINI", "SMALL", "MEDIUM", "LARGE", "EXTRA-LARGE"};
  if (scale < 1 || scale > 5) {
    return std::string();
  }
  return kScales[scale - 1];
}

}  // namespace loginlogic
