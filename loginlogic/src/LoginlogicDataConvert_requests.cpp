// The host's account and device request records as the facade's parameters.
// Texts are read within their field; secrets go straight into secure strings,
// never through an ordinary temporary.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "LoginlogicDataConvert.h"

namespace loginlogic {

namespace {

// For tokens held in ordinary strings that their records wipe: assigned in
// place, so no temporary copy is left unwiped.
template <std::size_t N>
void assignToken(std::string& out, const char (&field)[N]) {
  // strnlen stops at the first NUL or after N characters. A four-character field holding "ab" and
  // a NUL yields 2, and one with no NUL yields the full 4, so the read ends at the field's edge
  // either way.
  out.assign(field, strnlen(field, N));
}

// Linear search, meant for the short literal lists of accepted codes. PreVerifyFrom uses it to
// decide whether a client type may replace the default.
bool oneOf(uint32_t value, std::initializer_list<uint32_t> taken) {
  for (uint32_t candidate : taken) {
    if (candidate == value) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The user name is handled as a secret here, like the new password and the token, so none of the
// three passes through the ordinary string that Text returns.
ResetPwdParam LoginlogicDataConvert::ResetPwdFrom(const ZELSDK::tagResetPwdInfo* in) {
  ResetPwdParam out;
  if (in == nullptr) {
    return out;
  }
  LoginlogicDataConvert::AssignSecret(out.userName, in->userName);
  LoginlogicDataConvert::AssignSecret(out.newPassWord, in->newPassWord);
  // Only 0 and 1 are taken over. A value such as 2 leaves the type at the default ResetPwdParam
  // gives it, so the caller gets no sign that its value was dropped.
  if (in->passWordType == 0 || in->passWordType == 1) {
    out.passWordType = static_cast<int32_t>(in->passWordType);
  }
  LoginlogicDataConvert::AssignSecret(out.authToken, in->authToken);
  return out;
}

// Only the token needs the secure path; the profile texts are ordinary strings. An empty field
// arrives as an empty string, so the result cannot tell a text the host cleared from one it never
// filled in.
ChangeUserInfoParam LoginlogicDataConvert::ChangeUserInfoFrom(const ZELSDK::tagChangeUserInfo* in) {
  ChangeUserInfoParam out;
  if (in == nullptr) {
    return out;
  }
  LoginlogicDataConvert::AssignSecret(out.authToken, in->authToken);
  out.name = Text(in->name);
  out.englishName = Text(in->englishName);
  out.signature = Text(in->signature);
  out.title = Text(in->title);
  out.description = Text(in->description);
  return out;
}

PreVerifyParam LoginlogicDataConvert::PreVerifyFrom(const ZELSDK::tagPreVerifyInfo* in) {
  PreVerifyParam out;
  if (in == nullptr) {
    return out;
  }
  out.account = Text(in->account);
  out.countryCode = Text(in->countryCode);
  // The accepted client types are a fixed set with gaps: 16 is taken over, while 7 leaves the
  // parameter's default. A new client type has to be added to this list, or it is dropped without
  // an error.
  if (oneOf(in->clientType, {0, 5, 6, 16, 24})) {
    out.clientType = static_cast<int32_t>(in->clientType);
  }
  out.verifyCode = Text(in->verifyCode);
  return out;
}

UserRegParam LoginlogicDataConvert::UserRegFrom(const ZELSDK::tagUserRegInfo* in) {
  UserRegParam out;
  if (in == nullptr) {
    return out;
  }
  out.account = Text(in->account);
  out.countryCode = Text(in->countryCode);
  out.name = Text(in->name);
  // The password is the one field of this record that bypasses Text, which would leave a clear
  // copy in a temporary string.
  LoginlogicDataConvert::AssignSecret(out.password, in->password);
  out.country = Text(in->country);
  out.inviteId = Text(in->inviteId);
  out.inviteCode = Text(in->inviteCode);
  out.language = Text(in->language);
  out.channelPartner = Text(in->channelPartner);
  // The host's integer flag becomes a bool by comparison with zero, so 2 counts as true just as 1
  // does.
  out.isJoinUserExperienceImprovementPlan = in->isJoinUserExperienceImprovementPlan != 0;
  return out;
}

// Texts and the size pass on as they come, with no check of the size's range. The two query flags
// are reduced to bools, any nonzero value meaning true.
DeviceInfoForActive LoginlogicDataConvert::DeviceActiveFrom(const ZELSDK::tagDeviceActiveInfo* in) {
  DeviceInfoForActive out;
  if (in == nullptr) {
    return out;
  }
  out.activeCode = Text(in->activeCode);
  out.sn = Text(in->sn);
  out.deviceModel = Text(in->deviceModel);
  out.deviceName = Text(in->deviceName);
  out.deviceVersion = Text(in->deviceVersion);
  out.deviceSize = static_cast<int32_t>(in->deviceSize);
  out.deviceChannel = Text(in->deviceChannel);
  out.isQueryTwoPlatformQrCode = in->isQueryTwoPlatformQrCode != 0;
  out.privacyPolicyVersion = Text(in->privacyPolicyVersion);
  out.isSmartRoom = in->isSmartRoom != 0;
  return out;
}

SipRegisterStatus LoginlogicDataConvert::SipRegisterFrom(const ZELSDK::tagSipRegisterInfo* in) {
  SipRegisterStatus out;
  if (in == nullptr) {
    return out;
  }
  out.sn = Text(in->sn);
  out.deviceVersion = Text(in->deviceVersion);
  out.isRegisterSucceed = in->isRegisterSucceed != 0;
  return out;
}

// The token goes through assignToken because the parameter keeps it in an ordinary string, whereas
// AssignSecret needs a SecureString as its target.
PwdSendVerifyCodeParam LoginlogicDataConvert::PwdSendVerifyCodeFrom(const ZELSDK::tagPwdSendVerifyCodeInfo* in) {
  PwdSendVerifyCodeParam out;
  if (in == nullptr) {
    return out;
  }
  out.account = Text(in->account);
  assignToken(out.token, in->token);
  out.language = Text(in->language);
  return out;
}

PwdCheckVerifyCodeParam LoginlogicDataConvert::PwdCheckVerifyCodeFrom(const ZELSDK::tagPwdCheckVerifyCodeInfo* in) {
  PwdCheckVerifyCodeParam out;
  if (in == nullptr) {
    return out;
  }
  out.account = Text(in->account);
  out.verifyCode = Text(in->verifyCode);
  return out;
}

RegisterCorpParam LoginlogicDataConvert::RegisterCorpFrom(const ZELSDK::tagRegisterCorpInfo* in) {
  RegisterCorpParam out;
  if (in == nullptr) {
    return out;
  }
  // The catch-all trade code, one above the highest code that passes unchanged.
  constexpr uint32_t kOtherTrade = 17;
  assignToken(out.authToken, in->authToken);
  out.corpName = Text(in->corpName);
  // Sizes 1 to 5 pass and the rest collapse to 0: 5 stays 5, while 6 gives 0.
  out.scale = in->scale >= 1 && in->scale <= 5 ? static_cast<int32_t>(in->scale) : 0;
  out.address = Text(in->address);
  // Unlike the scale, an unknown trade does not fall back to 0, which is itself an accepted value.
  // 16 stays 16, while 17, 40 or larger give 17.
  out.trade = static_cast<int32_t>(in->trade <= 16 ? in->trade : kOtherTrade);
  out.channelPartner = Text(in->channelPartner);
  return out;
}

QueryUserInfoParam LoginlogicDataConvert::QueryUserInfoFrom(const ZELSDK::tagQueryUserInfo* in) {
  QueryUserInfoParam out;
  if (in == nullptr) {
    return out;
  }
  // A kind other than 0 or 1 keeps the default idType, and the user list below is still copied.
  if (in->kind == 0 || in->kind == 1) {
    out.idType = in->kind;
  }
  // The count is signed, so it is tested before the cast: a negative one would turn into a huge
  // size in reserve. A null list or a count of zero or less leaves the users empty. The host must
  // supply at least count entries behind the pointer.
  if (in->users != nullptr && in->count > 0) {
    out.users.reserve(static_cast<std::size_t>(in->count));
    for (int32_t i = 0; i < in->count; ++i) {
      ReqUserParam user;
      user.userId = Text(in->users[i].userId);
      user.value1 = in->users[i].value1;
      user.value2 = in->users[i].value2;
      // Moved, so the id text just built is handed to the list instead of being copied again.
      out.users.push_back(std::move(user));
    }
  }
  return out;
}

// Takes a reference, so the caller has to rule out null first. verifyType passes unchecked, unlike
// the codes that are filtered for the password and pre-verify requests.
RegisterInfo LoginlogicDataConvert::RegisterInfoFrom(const ZELSDK::tagRegisterInfo& in) {
  RegisterInfo out;
  out.account = Text(in.account);
  out.countryCode = Text(in.countryCode);
  out.verifyType = in.verifyType;
  out.sliderToken = Text(in.sliderToken);
  out.language = Text(in.language);
  return out;
}

ReqSliderParam LoginlogicDataConvert::ReqSliderFrom(const ZELSDK::tagReqSliderInfo& in) {
  ReqSliderParam out;
  out.account = Text(in.account);
  out.countryCode = Text(in.countryCode);
  out.clientType = in.clientType;
  out.checkType = in.checkType;
  return out;
}

// The slider's answer: the same account, country and type members as ReqSliderFrom fills, plus the
// token and the measured position and time. The numbers pass unchecked, including clientType,
// which PreVerifyFrom would filter.
CheckSliderParam LoginlogicDataConvert::CheckSliderFrom(const ZELSDK::tagCheckSliderInfo& in) {
  CheckSliderParam out;
  out.account = Text(in.account);
  out.countryCode = Text(in.countryCode);
  out.clientType = in.clientType;
  out.checkType = in.checkType;
  out.token = Text(in.token);
  out.pointX = in.pointX;
  out.slideTime = in.slideTime;
  return out;
}

}  // namespace loginlogic
