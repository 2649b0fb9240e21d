// Handlers of the engine's answers to the host's account and enterprise queries:
// user information, region and region control, nonces, the SSO address and
// schema, enterprise applicants, invitation codes and the NSS survey.
//
// Each copies its answer into the exported result and relays it on the engine's
// thread; only the user information is posted, since the login manager hands
// it on from its worker. Every code is relayed: a failed query's result is
// empty, or absent where the host takes a pointer.
#include <string>
#include <utility>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_utils_telemetry.h"
#include "qor_login/event_records.h"
#include "qor_os_adapter/mirt.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

using commonutil::CommonUtilPrivateManager;

// Called once per array element by qorLoginCBQueryUserInfoResult. The result is read later on the
// worker, when the engine's array can no longer be relied on, so a member added here must be a
// copy and not a pointer into the entry.
QueryUserInfoResult userInfoFrom(const tagLOGIN_S_USER_INFO_ENTRY& entry) {
  QueryUserInfoResult user;
  user.text1 = fieldText(entry.text1);
  user.account = fieldText(entry.account);
  user.text2 = fieldText(entry.text2);
  user.text3 = fieldText(entry.text3);
  user.text4 = fieldText(entry.text4);
  user.text5 = fieldText(entry.text5);
  user.deptName = fieldText(entry.deptName);
  user.number = fieldText(entry.number);
  user.text6 = fieldText(entry.text6);
  user.text7 = fieldText(entry.text7);
  user.text8 = fieldText(entry.text8);
  // The engine's one 64-bit value travels in the two 32-bit members, low word
  // first, as the invitation code's eight bytes do.
  user.value1 = static_cast<int32_t>(static_cast<uint32_t>(entry.value & 0xFFFFFFFFu));
  // With a value of 0x0000000100000002, value1 becomes 2 and value2 becomes 1. A low word of
  // 0xFFFFFFFF arrives as -1, so whoever joins the halves again must turn both back to uint32_t
  // first, or the sign spreads into the high word.
  user.value2 = static_cast<int32_t>(static_cast<uint32_t>(entry.value >> 32));
  user.text9 = fieldText(entry.text9);
  user.text10 = fieldText(entry.text10);
  user.text11 = fieldText(entry.text11);
  return user;
}

// Both region-control answers: the nonce value is param2 unless a successful
// answer with a record fills it.
RegionControlInfo regionControlFrom(unsigned int param1, unsigned int param2, const void* data) {
  RegionControlInfo info;
  // Set before the record is looked at, so a failed or empty answer still names its type. With
  // param2 3 and a record type of 5, param1 0 gives 5, while any other param1 gives 3 and leaves
  // the texts as constructed.
  info.nonceInfo.type = static_cast<int32_t>(param2);
  const auto* record = recordAs<tagLOGIN_S_REGION_CONTROL_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    info.regionInfo.text1 = fieldText(record->regionInfo.text1);
    info.regionInfo.text2 = fieldText(record->regionInfo.text2);
    info.nonceInfo.nonce = fieldText(record->nonceInfo.nonce);
    info.nonceInfo.text1 = fieldText(record->nonceInfo.text1);
    info.nonceInfo.type = static_cast<int32_t>(record->nonceInfo.type);
  }
  return info;
}

// The host sees these users before the handler frees the entry array, and the list holding them
// dies right after that call.
CorpApplicantListUser applicantFrom(const tagLOGIN_S_CORP_APPLICANT& entry) {
  CorpApplicantListUser user;
  user.text1 = fieldText(entry.text1);
  user.text2 = fieldText(entry.text2);
  user.text3 = fieldText(entry.text3);
  user.text4 = fieldText(entry.text4);
  user.text5 = fieldText(entry.text5);
  user.text6 = fieldText(entry.text6);
  user.text7 = fieldText(entry.text7);
  user.value1 = entry.value1;
  user.value2 = entry.value2;
  user.value3 = entry.value3;
  user.value4 = entry.value4;
  return user;
}

}  // namespace

// Here data is the first of param2 consecutive entries, not a single record: param2 2 reads
// entries[0] and entries[1]. On a failure code, a null array or a zero count the vector stays
// empty, and it is still posted with the code so that the query gets its answer.
void LoginKRO::qorLoginCBQueryUserInfoResult(unsigned int param1, unsigned int param2, const void* data) {
  std::vector<QueryUserInfoResult> users;
  const auto* entries = recordAs<tagLOGIN_S_USER_INFO_ENTRY>(data);
  if (param1 == 0 && entries != nullptr && param2 != 0) {
    for (unsigned int i = 0; i < param2; ++i) {
      users.push_back(userInfoFrom(entries[i]));
      // Refers into the vector, so it holds only until the next push_back, which may move the
      // elements; it is used for this round's log line alone.
      const QueryUserInfoResult& user = users.back();
      // Account, department and number name a person: masked in the log.
      LOGIC_LOG_INFO << "userInfo.account:"
                     << CommonUtilPrivateManager::FilterWord(user.account, commonutil::FILTER_WORD_TYPE_ACCOUNT)
                     << " userInfo.deptName:"
                     << CommonUtilPrivateManager::FilterWord(user.deptName, commonutil::FILTER_WORD_TYPE_GENERAL)
                     << "userInfo.number:"
                     << CommonUtilPrivateManager::FilterWord(user.number, commonutil::FILTER_WORD_TYPE_GENERAL);
    }
  }
  // Taken before the vector is moved into the command below, since a moved-from vector has no
  // dependable size for the last log line.
  const std::size_t count = users.size();
  // The command owns the users through its capture, because it can run after this handler has
  // returned; a capture by reference would dangle.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([param1, users = std::move(users)]() {
    LoginManager::getInst().notifyQueryUserInfo(param1, users);
  });
  LOGIC_LOG_INFO << "LOGIN_E_EVT_QUERY_USER_INFO_RESULT user number:" << count;
}

void LoginKRO::qorLoginCBQueryRegionInfoResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBQueryRegionInfoResult, param1: " << param1;
  RegionInfo info;
  const auto* record = recordAs<tagLOGIN_S_REGION_INFO>(data);
  if (param1 == 0 && record != nullptr) {
    info.text1 = fieldText(record->text1);
    info.text2 = fieldText(record->text2);
  }
  LoginManager::getInst().onQueryRegionInfoResult(param1, info);
}

void LoginKRO::qorLoginCBQueryRegionControlResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBQueryRegionInfoResult, param1: " << param1 << ", param2:" << param2;
  // Differs from the Ex handler below only in its log text and in the host function it calls; a
  // change to how the answer is read belongs in regionControlFrom and reaches both.
  LoginManager::getInst().onQueryRegionControlInfoResult(param1, regionControlFrom(param1, param2, data));
}

void LoginKRO::qorLoginCBQueryRegionControlExResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "qorLoginCBQueryRegionInfoExResult, param1: " << param1 << ", param2:" << param2;
  LoginManager::getInst().onQueryRegionControlInfoExResult(param1, regionControlFrom(param1, param2, data));
}

void LoginKRO::qorLoginCBGetNonceResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_GET_NONCE_RESULT result code:" << param1;
  // The host learns only whether a nonce came: the engine's code is logged.
  const auto* record = recordAs<tagLOGIN_S_NONCE_INFO>(data);
  // The record alone decides here: null reports 1 with empty texts, and a present record reports 0
  // with its nonce, without param1 being consulted.
  if (record == nullptr) {
    LoginManager::getInst().onQueryNonceResult(1, "", "", "");
    return;
  }
  // The c_str() pointers handed on below point into these two locals and are valid only until the
  // handler returns.
  const std::string nonce = fieldText(record->nonce);
  const std::string text1 = fieldText(record->text1);
  LoginManager::getInst().onQueryNonceResult(0, "", nonce.c_str(), text1.c_str());
}

void LoginKRO::qorLoginCBGetNonceInfoByTypeResult(unsigned int param1, unsigned int param2, const void* data) {
  LOGIC_LOG_INFO << "LOGIN_E_EVT_GET_NONCE_BY_TYPE_RESULT result code:" << param1 << ",type:" << param2;
  NonceInfoResult info;
  info.type = static_cast<int32_t>(param2);
  // Unlike regionControlFrom, this takes the nonce and its text for every code and ties only the
  // type to success. With param1 5, param2 2 and a record type of 9, the host gets the nonce with
  // type 2; with param1 0 it gets type 9.
  if (const auto* record = recordAs<tagLOGIN_S_NONCE_INFO>(data)) {
    info.nonce = fieldText(record->nonce);
    info.text1 = fieldText(record->text1);
    if (param1 == 0) {
      info.type = static_cast<int32_t>(record->type);
    }
  }
  LoginManager::getInst().onQueryNonceInfoByTypeResult(param1, "", info);
}

void LoginKRO::qorLoginCBKroGetSSOAuthorizeUrlResult(unsigned int param1, unsigned int /*param2*/,
                                                     const void* data) {
  LOGIC_LOG_INFO << "get sso authorize url result:" << param1;
  // The data is read as text only on success; for a failure the host gets the code and an empty
  // address.
  const std::string url = param1 == 0 ? recordText(data) : std::string();
  LoginManager::notifySSOAuthorizeUrlResult(param1, "", url.c_str());
}

void LoginKRO::qorLoginQuerySSOSchemaConfigResult(unsigned int param1, unsigned int /*param2*/, const void* data) {
  LOGIC_LOG_INFO << "qorLoginQueryNonceTicketResult, param1: " << param1;
  SSOSchemaConfigRes config;
  const auto* record = recordAs<tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT>(data);
  if (param1 == 0 && record != nullptr) {
    config.text1 = fieldText(record->text1);
    config.text2 = fieldText(record->text2);
    config.text3 = fieldText(record->text3);
    config.text4 = fieldText(record->text4);
  }
  LoginManager::getInst().OnQuerySSOSchemaConfigResult(param1, "", config);
}

void LoginKRO::qorLoginCBKroQueryCorpApplicantListResult(unsigned int param1, unsigned int /*param2*/,
                                                         const void* data) {
  LOGIC_LOG_INFO << "query corp applicant result:" << param1;
  const auto* record = recordAs<tagLOGIN_S_CORP_APPLICANT_LIST>(data);
  // A null list means failure or no record, whereas a successful answer without applicants passes
  // a pointer to a list with no users, so the host can tell the two apart.
  if (param1 != 0 || record == nullptr) {
    LoginManager::notifyQueryCorpApplicantListResult(param1, "", nullptr);
  } else {
    CorpApplicantListResult list;
    list.value1 = static_cast<int32_t>(record->value1);
    list.value2 = static_cast<int32_t>(record->value2);
    list.value3 = static_cast<int32_t>(record->value3);
    // A missing array forces the count to 0, whatever the record claims, so the loop never indexes
    // a null pointer.
    const int32_t count = record->applicants == nullptr ? 0 : kro_record::pointedCount(record->count);
    for (int32_t i = 0; i < count; ++i) {
      list.users.push_back(applicantFrom(record->applicants[i]));
    }
    // The list is local to this branch, so the pointer is good only during the call.
    LoginManager::notifyQueryCorpApplicantListResult(param1, "", &list);
  }
  // The entry array is the module's from the moment the answer arrives, whatever
  // its code: freed here once, after the host has seen the list.
  if (record != nullptr && record->applicants != nullptr) {
    // The free call takes the address of a pointer and the record is const, so a local copy is
    // passed. The record's own member is not changed by this, and nothing may read through it
    // afterwards. An early return added above would skip this release.
    void* applicants = record->applicants;
    MIRT_MemFreeSetNullD(&applicants, __LINE__, __FILE__);
  }
}

// For this answer param2 is a yes-or-no flag, so 2 counts as true just as 1 does; it is passed on
// for failure codes too.
void LoginKRO::qorLoginCBKroDealCorpApplicantResult(unsigned int param1, unsigned int param2, const void* /*data*/) {
  LoginManager::notifyDealCorpApplicantResult(param1, "", param2 != 0);
}

void LoginKRO::qorLoginCBKroDealCorpApplicantAllResult(unsigned int param1, unsigned int param2,
                                                       const void* /*data*/) {
  LoginManager::notifyDealCorpApplicantAllResult(param1, "", param2 != 0);
}

void LoginKRO::qorLoginCBKroQueryInvitationCodeResult(unsigned int param1, unsigned int /*param2*/,
                                                      const void* data) {
  LOGIC_LOG_INFO << "query invitation result:" << param1;
  const auto* record = recordAs<tagLOGIN_S_INVITATION_CODE_RESULT>(data);
  // Returning early is possible here, unlike in the applicant list, because this handler has
  // nothing to release.
  if (param1 != 0 || record == nullptr) {
    LoginManager::notifyQueryInvitationCodeResult(param1, "", nullptr);
    return;
  }
  InvitationCodeResult code;
  code.text1 = fieldText(record->text1);
  code.text2 = fieldText(record->text2);
  code.value1 = record->value1;
  code.value2 = record->value2;
  LoginManager::notifyQueryInvitationCodeResult(0, "", &code);
}

void LoginKRO::qorLoginSubmitNssSurveyResult(unsigned int param1, unsigned int param2, const void* /*data*/) {
  LOGIC_LOG_INFO << "qorLoginSubmitNssSurveyResult, param1: " << param1;
  // The telemetry event is finished for every code, before the host is told, with the code as text
  // (0 becomes "0") and param2 as a signed number. The host itself hears only the code.
  LoginUtilsTelemetry::utFinishEventSubmitNssSurvey("ut_event_index_submit_nss_survey", std::to_string(param1), "",
                                                    static_cast<int32_t>(param2));
  LoginManager::getInst().onSubmitNssSurveyResult(param1, "");
}

}  // namespace loginlogic
