// Records of the engine's guest-join results: the temporary user and the quick
// anonymous join, whose record carries a temporary account, the tokens and a whole
// user data record.
//
// Layout rules as in kro_records.h. Members are named after the TempAccountInfo
// fields they fill; `userRole` and `pwdType` of the quick join are decimal texts.
// The account password and the conference password are secrets in clear. The
// anonymous, slider, conference-information and cascading results are handed
// whole to the conference bridge, which lays them out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_login/kro_records.h"

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// QOR_LOGIN_EVT_GET_TEMPUSER_RESULT.
typedef struct tagLOGIN_S_TEMP_USER_RESULT {
  char sipAccount[128];
  char sipImpi[128];
  int32_t passwordType;
  char reserved[128];
  char sipDomain[256];
  char accessCode[128];
  char confId[16];
  char confPwd[256];
  char tivraneUri[512];
  char mediaType[256];
  int32_t userRole;
  char account[128];
  char accountPwd[256];
  int32_t pwdType;
  char accessUrl[256];
  char secondAccessUrl[256];
  int32_t confServerType;
  char confCorpId[64];
  char regionName[64];
  int32_t returnCode;
  char returnDesc[128];
  int32_t isLiveWebinarAudience;  // true when not 0
} tagLOGIN_S_TEMP_USER_RESULT;

// The extension block of a quick join, as it lies in the seven reserved5 words of the
// user data's corporate record (copy it out with memcpy).
typedef struct tagLOGIN_S_QUICK_JOIN_EXTENSION {
  uint32_t present;  // true when not 0
  char text[16];
  uint32_t number1;
  uint32_t number2;
} tagLOGIN_S_QUICK_JOIN_EXTENSION;

// QOR_LOGIN_EVT_QUICK_ANONYMOUS_JOIN_CONF_RESULT. Far over 300 KB: built on the heap
// (QuickJoinBuilder). The user data is read as for an authorisation result, its
// band-width array passing to the module; its SIP identity and sites are the
// account's. The mode word the quick join derives a value for lies inside the tenth
// site (byte 332036 of the 32-bit record) and is not a field of its own.
typedef struct tagLOGIN_S_QUICK_JOIN_RESULT {
  char accessCode[128];
  char confId[16];
  char confPwd[256];
  char mediaType[256];
  char userRole[644];
  int32_t confServerType;
  char reserved1[272];
  int32_t isLiveWebinarAudience;  // true when not 0
  char reserved2[260];
  char account[256];
  char accountPwd[128];
  char accessUrl[256];
  char pwdType[516];
  char kroToken[2048];
  char refreshToken[2052];
  uint64_t refreshValidPeriod;
  tagLOGIN_S_KRO_USER_DATA userData;
} tagLOGIN_S_QUICK_JOIN_RESULT;

QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, sipImpi, 128);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, passwordType, 256);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, sipDomain, 388);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, accessCode, 644);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, confId, 772);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, confPwd, 788);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, tivraneUri, 1044);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, mediaType, 1556);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, userRole, 1812);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, account, 1816);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, accountPwd, 1944);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, pwdType, 2200);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, accessUrl, 2204);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, secondAccessUrl, 2460);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, confServerType, 2716);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, confCorpId, 2720);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, regionName, 2784);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, returnCode, 2848);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, returnDesc, 2852);
QOR_LOGIN_AT(tagLOGIN_S_TEMP_USER_RESULT, isLiveWebinarAudience, 2980);

static_assert(sizeof(tagLOGIN_S_QUICK_JOIN_EXTENSION) == sizeof(tagLOGIN_S_CORP_CONFIG::reserved5),
              "the quick-join extension fills the reserved words");
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_EXTENSION, text, 4);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_EXTENSION, number1, 20);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_EXTENSION, number2, 24);

// The temporary account and the tokens lie ahead of the user data's first pointer:
// the same in every build.
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, confId, 128);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, confPwd, 144);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, mediaType, 400);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, userRole, 656);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, confServerType, 1300);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, isLiveWebinarAudience, 1576);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, account, 1840);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, accountPwd, 2096);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, accessUrl, 2224);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, pwdType, 2480);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, kroToken, 2996);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, refreshToken, 5044);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, refreshValidPeriod, 7096);
QOR_LOGIN_AT(tagLOGIN_S_QUICK_JOIN_RESULT, userData, 7104);
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, sipAccount) == 8664,
              "quick join: SIP account");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, sipImpi) == 8792,
              "quick join: SIP private identity");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, sipDomain) == 9052,
              "quick join: SIP domain");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, siteNum) == 9328,
              "quick join: site count");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, sites) == 9332,
              "quick join: sites");

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) +
                      offsetof(tagLOGIN_S_CORP_CONFIG, reserved5) ==
                  333868,
              "quick join: the extension");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) +
                      offsetof(tagLOGIN_S_CORP_CONFIG, reserved5) + offsetof(tagLOGIN_S_QUICK_JOIN_EXTENSION, text) ==
                  333872,
              "quick join: the extension's text");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) +
                      offsetof(tagLOGIN_S_CORP_CONFIG, reserved5) +
                      offsetof(tagLOGIN_S_QUICK_JOIN_EXTENSION, number1) ==
                  333888,
              "quick join: the extension's first number");
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) +
                      offsetof(tagLOGIN_S_CORP_CONFIG, reserved5) +
                      offsetof(tagLOGIN_S_QUICK_JOIN_EXTENSION, number2) ==
                  333892,
              "quick join: the extension's second number");
// The mode word: inside the tenth site, past the user data's fixed part.
static_assert(offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) + offsetof(tagLOGIN_S_KRO_USER_DATA, sites) +
                          9 * sizeof(tagLOGIN_S_SITE_INFO) <=
                      332036 &&
                  332036 < offsetof(tagLOGIN_S_QUICK_JOIN_RESULT, userData) +
                               offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig),
              "quick join: the mode word lies in the tenth site");
#endif

#undef QOR_LOGIN_AT
