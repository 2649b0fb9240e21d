// Special members of the enterprise, user, region and nonce query records.
#include "loginlogic_query_records.h"

#include "loginlogic_records_members.h"

namespace loginlogic {

using records::AssignSecret;
using records::MoveSecret;
using records::TakeSecret;

// Has to be written out because the three-value constructor below stops the compiler from
// supplying a default one.
QueryCorpApplicantListParam::QueryCorpApplicantListParam() = default;

// Stores the three numbers in the order given, with no range check; all have the same type, so
// swapped arguments compile without notice.
QueryCorpApplicantListParam::QueryCorpApplicantListParam(int32_t first, int32_t second, int32_t third)
    : value1(first), value2(second), value3(third) {}

QueryCorpApplicantListParam::QueryCorpApplicantListParam(const QueryCorpApplicantListParam& other) = default;

QueryCorpApplicantListParam& QueryCorpApplicantListParam::operator=(const QueryCorpApplicantListParam& other) =
    default;

QueryCorpApplicantListParam::~QueryCorpApplicantListParam() = default;

// These records use the plain memberwise members with noexcept moves, so a std::vector of them
// moves its elements when it grows.
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CorpApplicantListUser);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CorpApplicantListResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(InvitationCodeResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ReqUserParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryUserInfoParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryUserInfoResult);

LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ConcurrentResource);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(AccessAccountResource);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryDeviceResourceResult);

// --- VmrResource: the guest password ----------------------------------------

VmrResource::VmrResource() = default;

VmrResource::VmrResource(const VmrResource& other) = default;

// The guest password is wiped in the source after the move. A short password sits in the string's
// inline buffer, and moving it only copies the characters, so a plain std::move could leave them
// behind.
VmrResource::VmrResource(VmrResource&& other) noexcept
    : isValid(other.isValid),
      vmrId(std::move(other.vmrId)),
      vmrConfId(std::move(other.vmrConfId)),
      expireDate(std::move(other.expireDate)),
      guestPwd(TakeSecret(other.guestPwd)),
      maxParties(other.maxParties),
      duration(other.duration),
      status(other.status) {}

// The fields are assigned one after another, so if a text copy throws, the fields before it
// already hold the new values and the rest hold the old ones.
VmrResource& VmrResource::operator=(const VmrResource& other) {
  if (this != &other) {
    isValid = other.isValid;
    vmrId = other.vmrId;
    vmrConfId = other.vmrConfId;
    expireDate = other.expireDate;
    // Wipes the old password first: a four-character one assigned over a ten-character one would
    // otherwise leave the last characters of the old text in the block.
    AssignSecret(guestPwd, other.guestPwd);
    maxParties = other.maxParties;
    duration = other.duration;
    status = other.status;
  }
  return *this;
}

VmrResource& VmrResource::operator=(VmrResource&& other) noexcept {
  // Keeps vmrId, vmrConfId and expireDate intact on a self-move, which std::string does not
  // promise by itself.
  if (this != &other) {
    isValid = other.isValid;
    vmrId = std::move(other.vmrId);
    vmrConfId = std::move(other.vmrConfId);
    expireDate = std::move(other.expireDate);
    MoveSecret(guestPwd, other.guestPwd);
    maxParties = other.maxParties;
    duration = other.duration;
    status = other.status;
  }
  return *this;
}

// Covers the password only; the other texts are released as ordinary strings.
VmrResource::~VmrResource() { SecureWipe(guestPwd); }

// --- Region and nonce ---------------------------------------------------------

LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(QueryRegionInfoParam);
LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(QueryRegionInfoParamEx);
LOGINLOGIC_DEFAULT_COPY_ONLY_RECORD_MEMBERS(RegionInfo);
// The moves of this form lack noexcept. Since they are defaulted outside the class, they count as
// able to throw, so a std::vector of these records copies its elements when it grows. The class
// declaration has to lack noexcept as well.
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS_COPYING_MOVE(QueryRegionControlParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS_COPYING_MOVE(QueryRegionControlParamEx);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(OfflineRegionControlInfo);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(NonceInfoResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS_COPYING_MOVE(RegionControlInfo);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryNonceTicketParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(SSOSchemaConfigRes);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ThirdAppParam);

}  // namespace loginlogic
