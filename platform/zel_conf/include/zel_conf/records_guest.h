// Records of a guest join exchanged with the conference module: what the login
// side hands over to enter, to report the anonymous login state, to join an
// offline link conference, and the login engine's guest-join answers in the
// conference module's own layout. Plain byte layouts: zero-filled, texts
// NUL-terminated in fixed arrays, 32-bit little-endian integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The conference module's anonymous login states.
enum tagCONFLOGIC_E_ANONYCONF_LOGIN_STATE : int32_t {
  CONFLOGIC_E_ANONYCONF_LOGIN_SUCCESS = 0,      // the guest may enter now
  CONFLOGIC_E_ANONYCONF_LOGIN_NEED_PWD = 1,     // the conference needs a password
  CONFLOGIC_E_ANONYCONF_LOGIN_FAILED = 2,       // the guest join failed
  CONFLOGIC_E_ANONYCONF_LOGOUT_SUCCESS = 3,     // the logout the conference module asked for
  CONFLOGIC_E_ANONYCONF_LOGOUT_FAILED = 4,
  CONFLOGIC_E_ANONYCONF_UI_LOGOUT_SUCCESS = 5,  // a logout the host asked for
};

#pragma pack(push, 1)

// One-key entry of a guest. Holds the conference password in clear: wiped by
// the caller once the call returns.
struct tagZelOneKeyEnterConfParam {
  char confId[32];
  char confPwd[64];
  char accessNum[64];
  uint32_t isVideoConf;
  uint32_t isOpenCam;
  uint32_t isOpenMic;
  uint32_t isOpenSpk;
  char reserved1[20];
  int32_t confServerType;
  char reserved2[20];
  uint32_t quickJoinPresent;
  char quickJoinText[16];
  uint32_t quickJoinNumber1;
  uint32_t quickJoinNumber2;
  uint32_t isLiveWebinarAudience;
};

struct tagZelAnonyLoginResult {
  uint32_t errorCode;
  char errorDesc[766];
  char reserved[2];
  uint32_t isVideoConf;
  uint32_t isWebinar;
  int32_t role;
  uint32_t allowAudience;
  int32_t confAttribute;
  uint32_t isPause;
  char coverPageUri[256];
};

struct tagZelLinkJoinConfInfo {
  char linkSiteUrl[256];
  char linkRandom[128];
  uint32_t isOpenCam;
  uint32_t isOpenMic;
  uint32_t isOpenSpk;
  char nickName[256];
  char confIdPrefix[32];
  uint32_t isOfflineJoin;
  char confId[16];
  uint32_t passThrough;
};

struct tagZelAnonymousAuthResult {
  char text1[256];
  char text2[128];
  char text3[766];
};

struct tagZelAnonymousCheckSliderResult {
  char text1[512];
  char text2[64];
};

// The two images are the login side's heap copies, each one byte longer than
// its length and zero-filled; the conference module reads them during the call.
struct tagZelAnonymousGetSliderResult {
  unsigned char* image1;
  uint32_t image1Length;
  unsigned char* image2;
  uint32_t image2Length;
  uint32_t value;
  char text1[512];
  char text2[64];
};

struct tagZelJoinCascadingConfResult {
  int32_t value;
  char text1[64];
  char text2[64];
  char text3[16];
  char text4[128];
};

struct tagZelAnonymousGetConfInfoResultFromServer {
  char text1[128];
  char text2[16];
  char text3[192];
  char text4[128];
  char text5[256];
  char text6[129];
  char text7[256];
  char text8[256];
  char text9[192];
  char pad1[3];
  int32_t value1;
  char text10[16];
  char text11[128];
  char text12[64];
  int32_t value2;
  int32_t value3;
  int32_t value4;
  char text13[256];
  int32_t value5;
  int32_t value6;
  int32_t value8;
  char text14[64];
  char text15[64];
  int32_t value7;
};

#pragma pack(pop)

static_assert(std::is_trivially_copyable<tagZelOneKeyEnterConfParam>::value, "a plain byte record");
static_assert(sizeof(tagZelOneKeyEnterConfParam) == 252, "tagZelOneKeyEnterConfParam");
static_assert(offsetof(tagZelOneKeyEnterConfParam, accessNum) == 96, "accessNum");
static_assert(offsetof(tagZelOneKeyEnterConfParam, isVideoConf) == 160, "isVideoConf");
static_assert(offsetof(tagZelOneKeyEnterConfParam, confServerType) == 196, "confServerType");
static_assert(offsetof(tagZelOneKeyEnterConfParam, quickJoinPresent) == 220, "quick join extension");
static_assert(offsetof(tagZelOneKeyEnterConfParam, quickJoinNumber2) == 244, "quick join number2");
static_assert(offsetof(tagZelOneKeyEnterConfParam, isLiveWebinarAudience) == 248, "isLiveWebinarAudience");

static_assert(sizeof(tagZelAnonyLoginResult) == 1052, "tagZelAnonyLoginResult");
static_assert(offsetof(tagZelAnonyLoginResult, isVideoConf) == 772, "isVideoConf");
static_assert(offsetof(tagZelAnonyLoginResult, isPause) == 792, "isPause");
static_assert(offsetof(tagZelAnonyLoginResult, coverPageUri) == 796, "coverPageUri");

static_assert(sizeof(tagZelLinkJoinConfInfo) == 708, "tagZelLinkJoinConfInfo");
static_assert(offsetof(tagZelLinkJoinConfInfo, isOpenCam) == 384, "isOpenCam");
static_assert(offsetof(tagZelLinkJoinConfInfo, nickName) == 396, "nickName");
static_assert(offsetof(tagZelLinkJoinConfInfo, confIdPrefix) == 652, "confIdPrefix");
static_assert(offsetof(tagZelLinkJoinConfInfo, isOfflineJoin) == 684, "isOfflineJoin");
static_assert(offsetof(tagZelLinkJoinConfInfo, passThrough) == 704, "passThrough");

static_assert(sizeof(tagZelAnonymousAuthResult) == 1150, "tagZelAnonymousAuthResult");
static_assert(sizeof(tagZelAnonymousCheckSliderResult) == 576, "tagZelAnonymousCheckSliderResult");
static_assert(sizeof(tagZelJoinCascadingConfResult) == 276, "tagZelJoinCascadingConfResult");
static_assert(offsetof(tagZelJoinCascadingConfResult, text4) == 148, "cascading text4");

static_assert(sizeof(tagZelAnonymousGetConfInfoResultFromServer) == 2180, "tagZelAnonymousGetConfInfoResultFromServer");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, text9) == 1361, "text9");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, value1) == 1556, "value1");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, text12) == 1704, "text12");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, value2) == 1768, "value2");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, text13) == 1780, "text13");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, value5) == 2036, "value5");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, value8) == 2044, "value8");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, text14) == 2048, "text14");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, text15) == 2112, "text15");
static_assert(offsetof(tagZelAnonymousGetConfInfoResultFromServer, value7) == 2176, "value7");

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagZelAnonymousGetSliderResult) == 596, "tagZelAnonymousGetSliderResult");
static_assert(offsetof(tagZelAnonymousGetSliderResult, image1Length) == 4, "image1Length");
static_assert(offsetof(tagZelAnonymousGetSliderResult, image2) == 8, "image2");
static_assert(offsetof(tagZelAnonymousGetSliderResult, image2Length) == 12, "image2Length");
static_assert(offsetof(tagZelAnonymousGetSliderResult, value) == 16, "value");
static_assert(offsetof(tagZelAnonymousGetSliderResult, text1) == 20, "text1");
static_assert(offsetof(tagZelAnonymousGetSliderResult, text2) == 532, "text2");
#endif
