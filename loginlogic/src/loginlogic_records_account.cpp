// Special members of the registration, verification and slider records.
#include "loginlogic_account_records.h"

#include "loginlogic_records_members.h"

namespace loginlogic {

using records::AssignSecret;
using records::MoveSecret;
using records::TakeSecret;

// Each use defines six members out of line, so the class has to declare the same six, with
// noexcept on both moves, or the definitions do not compile. The macro leaves out the last
// semicolon, which the use supplies. Memberwise members wipe nothing; a record that needs wiping
// gets hand-written members as below.
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ReqSliderParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ReqSliderResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CheckSliderParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestControllerSliderParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestControllerSliderRes);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CheckControllerSliderInfoParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CheckControllerSliderRes);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PreVerifyParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RegisterInfo);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PwdSendVerifyCodeParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PwdReqestVerifyCodeResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PwdCheckVerifyCodeParam);
// Defines no move pair. The user-declared copy constructor also keeps the compiler from supplying
// one.
LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(ReqPropertyParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ServerParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ServerAddrInfoParam);

// --- ResetPwdParam: three secrets -------------------------------------------

ResetPwdParam::ResetPwdParam() = default;

// Memberwise copying is enough here: a new object has no old secret that would need wiping, and
// the source keeps its own.
ResetPwdParam::ResetPwdParam(const ResetPwdParam& other) = default;

// TakeSecret moves each text out and then wipes the source, so only the new record holds the
// secrets. noexcept matters too: std::vector moves its elements when it grows only if the move
// cannot throw, and would otherwise copy a copyable record.
ResetPwdParam::ResetPwdParam(ResetPwdParam&& other) noexcept
    : authToken(TakeSecret(other.authToken)),
      userName(TakeSecret(other.userName)),
      newPassWord(TakeSecret(other.newPassWord)),
      passWordType(other.passWordType) {}

// Needs no check for self-assignment: AssignSecret returns at once when both sides are the same
// object, before it wipes, and passWordType copied onto itself is unchanged.
ResetPwdParam& ResetPwdParam::operator=(const ResetPwdParam& other) {
  // The old text is wiped before the new one is copied. If that copy throws for lack of memory,
  // the old secret is not restored.
  AssignSecret(authToken, other.authToken);
  AssignSecret(userName, other.userName);
  AssignSecret(newPassWord, other.newPassWord);
  passWordType = other.passWordType;
  return *this;
}

// Also sound for self-assignment, since MoveSecret returns early for the same object. Afterwards
// the source's three texts are wiped, while its passWordType keeps its value.
ResetPwdParam& ResetPwdParam::operator=(ResetPwdParam&& other) noexcept {
  MoveSecret(authToken, other.authToken);
  MoveSecret(userName, other.userName);
  MoveSecret(newPassWord, other.newPassWord);
  passWordType = other.passWordType;
  return *this;
}

// The body runs before the members are destroyed, so the texts are overwritten while their blocks
// are still owned. A secret added to this record has to be added here and in the three
// hand-written copy and move members.
ResetPwdParam::~ResetPwdParam() {
  SecureWipe(authToken);
  SecureWipe(userName);
  SecureWipe(newPassWord);
}

// --- UserRegParam: the password ----------------------------------------------

UserRegParam::UserRegParam() = default;

UserRegParam::UserRegParam(const UserRegParam& other) = default;

// Only the password goes through TakeSecret; the other texts are moved plainly and stay valid but
// unspecified in the source.
UserRegParam::UserRegParam(UserRegParam&& other) noexcept
    : account(std::move(other.account)),
      countryCode(std::move(other.countryCode)),
      name(std::move(other.name)),
      password(TakeSecret(other.password)),
      country(std::move(other.country)),
      inviteId(std::move(other.inviteId)),
      inviteCode(std::move(other.inviteCode)),
      language(std::move(other.language)),
      channelPartner(std::move(other.channelPartner)),
      isJoinUserExperienceImprovementPlan(other.isJoinUserExperienceImprovementPlan) {}

UserRegParam& UserRegParam::operator=(const UserRegParam& other) {
  if (this != &other) {
    account = other.account;
    countryCode = other.countryCode;
    name = other.name;
    // A plain assignment, as for the fields around it, could leave the tail of a longer old
    // password in the block.
    AssignSecret(password, other.password);
    country = other.country;
    inviteId = other.inviteId;
    inviteCode = other.inviteCode;
    language = other.language;
    channelPartner = other.channelPartner;
    isJoinUserExperienceImprovementPlan = other.isJoinUserExperienceImprovementPlan;
  }
  return *this;
}

UserRegParam& UserRegParam::operator=(UserRegParam&& other) noexcept {
  // The guard is needed for the plain strings: moving a string onto itself leaves its value
  // unspecified. MoveSecret would protect only the password.
  if (this != &other) {
    account = std::move(other.account);
    countryCode = std::move(other.countryCode);
    name = std::move(other.name);
    MoveSecret(password, other.password);
    country = std::move(other.country);
    inviteId = std::move(other.inviteId);
    inviteCode = std::move(other.inviteCode);
    language = std::move(other.language);
    channelPartner = std::move(other.channelPartner);
    isJoinUserExperienceImprovementPlan = other.isJoinUserExperienceImprovementPlan;
  }
  return *this;
}

UserRegParam::~UserRegParam() { SecureWipe(password); }

// --- RegisterCorpParam: the auth token in an ordinary string ----------------

RegisterCorpParam::RegisterCorpParam() = default;

RegisterCorpParam::RegisterCorpParam(const RegisterCorpParam& other) = default;

// scale and trade are plain values, so they are copied and the source keeps them. The token is the
// one field wiped in the source.
RegisterCorpParam::RegisterCorpParam(RegisterCorpParam&& other) noexcept
    : authToken(TakeSecret(other.authToken)),
      corpName(std::move(other.corpName)),
      scale(other.scale),
      address(std::move(other.address)),
      trade(other.trade),
      channelPartner(std::move(other.channelPartner)) {}

RegisterCorpParam& RegisterCorpParam::operator=(const RegisterCorpParam& other) {
  if (this != &other) {
    AssignSecret(authToken, other.authToken);
    corpName = other.corpName;
    scale = other.scale;
    address = other.address;
    trade = other.trade;
    channelPartner = other.channelPartner;
  }
  return *this;
}

// Once this returns, the source's token is wiped and this record's destructor is responsible for
// the one taken over.
RegisterCorpParam& RegisterCorpParam::operator=(RegisterCorpParam&& other) noexcept {
  if (this != &other) {
    MoveSecret(authToken, other.authToken);
    corpName = std::move(other.corpName);
    scale = other.scale;
    address = std::move(other.address);
    trade = other.trade;
    channelPartner = std::move(other.channelPartner);
  }
  return *this;
}

RegisterCorpParam::~RegisterCorpParam() { SecureWipe(authToken); }

// --- ChangeUserInfoParam: the auth token; copy only -------------------------

ChangeUserInfoParam::ChangeUserInfoParam() = default;

ChangeUserInfoParam::ChangeUserInfoParam(const ChangeUserInfoParam& other) = default;

// With no move assignment defined, assigning from a temporary comes here as well: the token is
// copied, and the temporary's own copy is wiped by its destructor.
ChangeUserInfoParam& ChangeUserInfoParam::operator=(const ChangeUserInfoParam& other) {
  if (this != &other) {
    AssignSecret(authToken, other.authToken);
    name = other.name;
    englishName = other.englishName;
    signature = other.signature;
    title = other.title;
    description = other.description;
    propertyList = other.propertyList;
  }
  return *this;
}

ChangeUserInfoParam::~ChangeUserInfoParam() { SecureWipe(authToken); }

}  // namespace loginlogic
