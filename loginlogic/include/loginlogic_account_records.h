// Requests and results of the account services beside the login: registration,
// verification codes, password reset and change, user-information change and the
// two slider checks (the human-verification slider and a paired controller's).
//
// Every number and flag starts at 0 or false unless a default is written beside
// it; records that carry a password or an auth token hold it in a SecureString
// and wipe it wherever the text dies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_export.h"
#include "loginlogic_record_members.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

// --- Slider of the registration and password flows -------------------------

// Asks the server for a slider puzzle for an account.
class LOGINLOGIC_API ReqSliderParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ReqSliderParam);

  std::string account;
  std::string countryCode;
  int32_t clientType = 5;  // client-type code of the registration service (0, 5, 6 or 16)
  int32_t checkType = 0;   // 0 to 3; 3 is the phone check that prefixes the country code
};

// The puzzle: site that answered, background with the gap, the piece, its token.
class LOGINLOGIC_API ReqSliderResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ReqSliderResult);

  std::string siteDomain;
  std::string shadowImage;
  std::string cutImage;
  std::string token;
  int32_t pointY = 0;
  int32_t expire = 0;
};

// The user's answer to the slider `token`: position reached and time taken.
class LOGINLOGIC_API CheckSliderParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CheckSliderParam);

  std::string account;
  std::string countryCode;
  int32_t clientType = 5;
  int32_t checkType = 0;
  std::string token;
  int32_t pointX = 0;
  int32_t slideTime = 0;
};

// --- Slider of a paired controller (values pass to the login engine unchanged)

class LOGINLOGIC_API RequestControllerSliderParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestControllerSliderParam);

  std::string text1;  // at most 31 characters are used
  std::string text2;  // at most 127 characters are used
  int32_t value1 = 0;
  int32_t value2 = 0;
};

class LOGINLOGIC_API RequestControllerSliderRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestControllerSliderRes);

  std::string text1;
  std::string text2;
  std::string text3;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};

class LOGINLOGIC_API CheckControllerSliderInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CheckControllerSliderInfoParam);

  std::string token;  // at most 127 characters are used
  int32_t pointX = 0;
  int32_t slideTime = 0;
};

class LOGINLOGIC_API CheckControllerSliderRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CheckControllerSliderRes);

  std::string resultText;
};

// --- Verification codes and passwords ---------------------------------------

// Checks a registration verification code before the registration itself.
class LOGINLOGIC_API PreVerifyParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PreVerifyParam);

  std::string account;
  std::string countryCode;
  int32_t clientType = 5;
  std::string verifyCode;
};

// Asks for a registration verification code, proving the slider by its token.
class LOGINLOGIC_API RegisterInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RegisterInfo);

  std::string account;
  std::string countryCode;
  int32_t verifyType = 0;
  std::string sliderToken;
  std::string language;
};

// Asks for a password-reset verification code.
class LOGINLOGIC_API PwdSendVerifyCodeParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PwdSendVerifyCodeParam);

  std::string account;
  std::string token;
  std::string language;
};

// Where the reset code went (masked by the server) and how long it is valid.
class LOGINLOGIC_API PwdReqestVerifyCodeResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PwdReqestVerifyCodeResult);

  std::string bindEmail;
  std::string bindPhone;
  int32_t expire = 0;
};

class LOGINLOGIC_API PwdCheckVerifyCodeParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PwdCheckVerifyCodeParam);

  std::string account;
  std::string verifyCode;
};

// Sets a new password with the token that the code check returned.
class LOGINLOGIC_API ResetPwdParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ResetPwdParam);

  SecureString authToken;
  SecureString userName;
  SecureString newPassWord;
  int32_t passWordType = 0;
};

// --- Registration and user information --------------------------------------

class LOGINLOGIC_API UserRegParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(UserRegParam);

  std::string account;
  std::string countryCode;
  std::string name;
  SecureString password;
  std::string country;
  std::string inviteId;
  std::string inviteCode;
  std::string language;
  std::string channelPartner;
  bool isJoinUserExperienceImprovementPlan = false;
};

// Registers an enterprise. The auth token stays an ordinary string for the host,
// but the record wipes it where it dies like any other credential.
class LOGINLOGIC_API RegisterCorpParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RegisterCorpParam);

  std::string authToken;
  std::string corpName;
  int32_t scale = 0;  // size class, sent as "MINI" ... "EXTRA-LARGE"
  std::string address;
  int32_t trade = 0;  // industry code
  std::string channelPartner;
};

// One additional user property of a user-information change.
class LOGINLOGIC_API ReqPropertyParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(ReqPropertyParam);

  std::string key;    // at most 127 characters are used
  std::string value;  // at most 255 characters are used
};

class LOGINLOGIC_API ChangeUserInfoParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(ChangeUserInfoParam);

  SecureString authToken;  // required
  std::string name;
  std::string englishName;
  std::string signature;
  std::string title;
  std::string description;
  std::vector<ReqPropertyParam> propertyList;
};

// Server, certificate check and CA file of the registration requests. The
// certificate is verified unless the host sets isVerify to 0.
class LOGINLOGIC_API ServerParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ServerParam);

  std::string serverAddress;
  int32_t serverPort = 0;
  int32_t isVerify = 1;
  std::string caPath;
};

// One detection server of a firewall-detection request.
class LOGINLOGIC_API ServerAddrInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ServerAddrInfoParam);

  int32_t addressType = 0;
  std::string address;
};

}  // namespace loginlogic
