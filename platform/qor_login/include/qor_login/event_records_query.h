// Records of the engine's account and enterprise query results.
//
// Layout rules as in kro_records.h; a 64-bit value is two 32-bit words, the low
// word first. Members named text1, value1 ... carry the value of the result member
// of that name (QueryUserInfoResult, RegionInfo, NonceInfoResult,
// SSOSchemaConfigRes, CorpApplicantListUser, InvitationCodeResult), so a member's
// name says where it goes even where the result takes them out of offset order.
// The SSO address carries one text; the applicant decisions and the survey none.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// One entry of QOR_LOGIN_EVT_QUERY_USER_INFO_RESULT; the event carries param2 of
// them. The result fills from 128, 2369, 705, 449, 256, 1473, 961, 1729, 2241, 1985,
// 2881, the value at 3176, then 3137, 0 and 1601, as the names follow.
typedef struct tagLOGIN_S_USER_INFO_ENTRY {
  char text10[128];
  char text1[128];
  char text4[193];
  char text3[256];
  char text2[256];
  char deptName[512];
  char text5[128];
  char text11[128];
  char number[256];
  char text7[256];
  char text6[128];
  char account[512];
  char text8[256];
  char text9[39];
  uint64_t value;
} tagLOGIN_S_USER_INFO_ENTRY;

// QOR_LOGIN_EVT_QUERY_REGION_INFO_RESULT, and the region part of the region-control
// results. RegionInfo takes the text at 256 first.
typedef struct tagLOGIN_S_REGION_INFO {
  char text2[256];
  char text1[256];
} tagLOGIN_S_REGION_INFO;

// QOR_LOGIN_EVT_GET_NONCE_RESULT (its type is not read), QOR_LOGIN_EVT_GET_NONCE_BY_TYPE_RESULT,
// and the nonce part of the region-control results.
typedef struct tagLOGIN_S_NONCE_INFO {
  char nonce[512];
  char text1[256];
  uint32_t type;
} tagLOGIN_S_NONCE_INFO;

// QOR_LOGIN_EVT_QUERY_REGION_CONTROL_RESULT and QOR_LOGIN_EVT_QUERY_REGION_CONTROL_EX_RESULT.
typedef struct tagLOGIN_S_REGION_CONTROL_RESULT {
  tagLOGIN_S_NONCE_INFO nonceInfo;
  tagLOGIN_S_REGION_INFO regionInfo;
} tagLOGIN_S_REGION_CONTROL_RESULT;

// QOR_LOGIN_EVT_QUERY_SSO_SCHEMA_CONFIG_RESULT.
typedef struct tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT {
  char text1[256];
  char text2[256];
  char text3[256];
  char text4[256];  // the last field: its end is the engine's
} tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT;

// One applicant of QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT (CorpApplicantListUser).
typedef struct tagLOGIN_S_CORP_APPLICANT {
  char text1[256];
  char text2[256];
  char text3[2550];
  char text4[256];
  char text5[256];
  char text6[256];
  char text7[258];
  int64_t value4;
  int32_t value1;
  uint32_t reserved;
  int32_t value2;
  int32_t value3;
} tagLOGIN_S_CORP_APPLICANT;

// QOR_LOGIN_EVT_KRO_QUERY_CORP_APPLICANT_LIST_RESULT. The entry array comes from the
// shared allocator (MIRT_MemMallocS) and belongs to the module from the moment the
// event arrives, whatever the result code: it frees it once, after the relay
// (CorpApplicantListBuilder builds it).
typedef struct tagLOGIN_S_CORP_APPLICANT_LIST {
  uint32_t value1;
  uint32_t value2;
  uint32_t value3;
  int32_t count;  // 0 or below: none
  tagLOGIN_S_CORP_APPLICANT* applicants;
} tagLOGIN_S_CORP_APPLICANT_LIST;

// QOR_LOGIN_EVT_KRO_QUERY_INVITATION_CODE_RESULT.
typedef struct tagLOGIN_S_INVITATION_CODE_RESULT {
  char text1[256];
  char text2[256];
  int32_t value1;
  int32_t value2;
} tagLOGIN_S_INVITATION_CODE_RESULT;

static_assert(sizeof(tagLOGIN_S_USER_INFO_ENTRY) == 3184, "user-information entry");
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text1, 128);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, account, 2369);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text2, 705);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text3, 449);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text4, 256);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text5, 1473);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, deptName, 961);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, number, 1729);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text6, 2241);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text7, 1985);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text8, 2881);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, value, 3176);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text9, 3137);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text10, 0);
QOR_LOGIN_AT(tagLOGIN_S_USER_INFO_ENTRY, text11, 1601);

static_assert(sizeof(tagLOGIN_S_REGION_INFO) == 512, "region information");
QOR_LOGIN_AT(tagLOGIN_S_REGION_INFO, text2, 0);
QOR_LOGIN_AT(tagLOGIN_S_REGION_INFO, text1, 256);

static_assert(sizeof(tagLOGIN_S_NONCE_INFO) == 772, "nonce");
QOR_LOGIN_AT(tagLOGIN_S_NONCE_INFO, text1, 512);
QOR_LOGIN_AT(tagLOGIN_S_NONCE_INFO, type, 768);

static_assert(sizeof(tagLOGIN_S_REGION_CONTROL_RESULT) == 1284, "region control");
static_assert(offsetof(tagLOGIN_S_REGION_CONTROL_RESULT, regionInfo) + offsetof(tagLOGIN_S_REGION_INFO, text2) == 772,
              "region control: the region's second text");
static_assert(offsetof(tagLOGIN_S_REGION_CONTROL_RESULT, regionInfo) + offsetof(tagLOGIN_S_REGION_INFO, text1) == 1028,
              "region control: the region's first text");

QOR_LOGIN_AT(tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT, text3, 512);
QOR_LOGIN_AT(tagLOGIN_S_SSO_SCHEMA_CONFIG_RESULT, text4, 768);

static_assert(sizeof(tagLOGIN_S_CORP_APPLICANT) == 4112, "applicant entry");
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text3, 512);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text4, 3062);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text5, 3318);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text6, 3574);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, text7, 3830);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, value4, 4088);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, value1, 4096);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, value2, 4104);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT, value3, 4108);

QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT_LIST, value2, 4);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT_LIST, value3, 8);
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT_LIST, count, 12);

static_assert(sizeof(tagLOGIN_S_INVITATION_CODE_RESULT) == 520, "invitation code");
QOR_LOGIN_AT(tagLOGIN_S_INVITATION_CODE_RESULT, text2, 256);
QOR_LOGIN_AT(tagLOGIN_S_INVITATION_CODE_RESULT, value1, 512);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagLOGIN_S_CORP_APPLICANT_LIST) == 20, "applicant list");
QOR_LOGIN_AT(tagLOGIN_S_CORP_APPLICANT_LIST, applicants, 16);
#endif

#undef QOR_LOGIN_AT
