// Queries that a logged-in host makes about its enterprise, users, purchased
// resources, region and nonces, and the results that come back.
//
// The numbered text and value members pass between the host and the login engine
// or the conference module uninterpreted. Every number and flag starts at 0 or
// false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_export.h"
#include "loginlogic_record_members.h"

namespace loginlogic {

// --- Enterprise applicants, invitation code, user information ----------------

// The page of applicants to list. Only copying is offered: an rvalue is copied.
class LOGINLOGIC_API QueryCorpApplicantListParam {
 public:
  QueryCorpApplicantListParam();
  QueryCorpApplicantListParam(int32_t value1, int32_t value2, int32_t value3);
  QueryCorpApplicantListParam(const QueryCorpApplicantListParam& other);
  QueryCorpApplicantListParam& operator=(const QueryCorpApplicantListParam& other);
  ~QueryCorpApplicantListParam();

  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};

// One applicant.
class LOGINLOGIC_API CorpApplicantListUser {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CorpApplicantListUser);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
  std::string text5;
  std::string text6;
  std::string text7;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int64_t value4 = 0;
};

class LOGINLOGIC_API CorpApplicantListResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CorpApplicantListResult);

  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  std::vector<CorpApplicantListUser> users;
};

class LOGINLOGIC_API InvitationCodeResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(InvitationCodeResult);

  std::string text1;
  std::string text2;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// One user to look up.
class LOGINLOGIC_API ReqUserParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ReqUserParam);

  std::string userId;  // 255 characters fit in the request
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// `idType` says whether the entries are user ids or accounts at an outside system.
class LOGINLOGIC_API QueryUserInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryUserInfoParam);

  int32_t idType = 0;
  std::vector<ReqUserParam> users;
};

// One user found.
class LOGINLOGIC_API QueryUserInfoResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryUserInfoResult);

  std::string text1;
  std::string account;
  std::string text2;
  std::string text3;
  std::string text4;
  std::string text5;
  std::string deptName;
  std::string number;
  std::string text6;
  std::string text7;
  std::string text8;
  std::string text9;
  std::string text10;
  std::string text11;
  std::string text12;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// --- Purchased resources of the device or account ---------------------------

class LOGINLOGIC_API ConcurrentResource {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ConcurrentResource);

  bool isValid = false;
  std::string expireDate;
};

// Virtual meeting room resource. The guest password stays an ordinary string for
// the host, but the record wipes it where it dies.
class LOGINLOGIC_API VmrResource {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(VmrResource);

  bool isValid = false;
  std::string vmrId;
  std::string vmrConfId;
  std::string expireDate;
  std::string guestPwd;
  int32_t maxParties = 0;
  int32_t duration = 0;
  int32_t status = 0;
};

class LOGINLOGIC_API AccessAccountResource {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(AccessAccountResource);

  int32_t status = 0;
  std::string expireDate;
};

class LOGINLOGIC_API QueryDeviceResourceResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryDeviceResourceResult);

  ConcurrentResource concurrentResource;
  VmrResource vmrResource;
  AccessAccountResource accessAccountResource;
  bool isResourceExpireNotify = false;
  bool isEnableShareVmr = false;
  int32_t resourceStatus = 0;
};

// --- Region and nonce ---------------------------------------------------------

class LOGINLOGIC_API QueryRegionInfoParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(QueryRegionInfoParam);

  std::string text1;
  std::string text2;
};

class LOGINLOGIC_API QueryRegionInfoParamEx {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(QueryRegionInfoParamEx);

  std::string text1;
  std::string text2;
};

class LOGINLOGIC_API RegionInfo {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(RegionInfo);

  std::string text1;
  std::string text2;
};

class LOGINLOGIC_API QueryRegionControlParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS_COPYING_MOVE(QueryRegionControlParam);

  int32_t value1 = 0;
  QueryRegionInfoParam regionInfoParam;
};

class LOGINLOGIC_API QueryRegionControlParamEx {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS_COPYING_MOVE(QueryRegionControlParamEx);

  int32_t value1 = 0;
  QueryRegionInfoParamEx regionInfoParam;
};

class LOGINLOGIC_API OfflineRegionControlInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(OfflineRegionControlInfo);

  std::string text1;
  std::string text2;
  std::string text3;
};

class LOGINLOGIC_API NonceInfoResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(NonceInfoResult);

  std::string nonce;
  std::string text1;
  int32_t type = 0;
};

// Result of either region-control query.
class LOGINLOGIC_API RegionControlInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS_COPYING_MOVE(RegionControlInfo);

  RegionInfo regionInfo;
  NonceInfoResult nonceInfo;
  OfflineRegionControlInfo offlineInfo;
};

// Declared for the host; no operation of the module takes it.
class LOGINLOGIC_API QueryNonceTicketParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryNonceTicketParam);

  std::string text1;
};

class LOGINLOGIC_API SSOSchemaConfigRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(SSOSchemaConfigRes);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
};

// The application to unbind.
class LOGINLOGIC_API ThirdAppParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ThirdAppParam);

  std::string text1;
};

}  // namespace loginlogic
