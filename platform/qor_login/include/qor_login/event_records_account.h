// Records of the engine's registration, password, verification-code and slider
// results.
//
// Layout rules as in kro_records.h. The verification-code, slider-check,
// pre-verification and controller-slider-check results carry one text each and
// have no record of their own; the password change and reset, the enterprise
// cancellation and the unbinding of an outside application carry none.
#pragma once

#include <cstddef>
#include <cstdint>

#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// QOR_LOGIN_EVT_REG_REQUEST_SLIDER_RESULT. The two images are texts of the engine,
// each possibly null, valid during the call only (SliderResultBuilder builds them).
typedef struct tagLOGIN_S_REQUEST_SLIDER_RESULT {
  char* shadowImage;
  char* cutImage;
  char token[512];
  uint32_t pointY;
  uint32_t expire;
  char siteDomain[256];  // the last field: its end is the engine's
} tagLOGIN_S_REQUEST_SLIDER_RESULT;

// QOR_LOGIN_EVT_USER_REGISTER_RESULT: the new user's token and the server's request id.
typedef struct tagLOGIN_S_USER_REGISTER_RESULT {
  char token[512];
  char requestId[128];  // the last field: its end is the engine's
} tagLOGIN_S_USER_REGISTER_RESULT;

// QOR_LOGIN_EVT_KRO_REGISTER_CORP_RESULT: the value the registration returns and
// the server's request id.
typedef struct tagLOGIN_S_REGISTER_CORP_RESULT {
  char value[512];
  char requestId[128];  // the last field: its end is the engine's
} tagLOGIN_S_REGISTER_CORP_RESULT;

// QOR_LOGIN_EVT_PWD_SEND_VERIFY_CODE_RESULT: where the password-reset code went.
typedef struct tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT {
  uint32_t expire;
  char bindPhone[256];
  char bindEmail[256];  // the last field: its end is the engine's
} tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT;

// One item of QOR_LOGIN_EVT_KRO_CHANGE_USER_INFO_RESULT; the event carries param2 of them.
typedef struct tagLOGIN_S_USER_CONFIG_ITEM {
  char key[128];
  char value[256];
} tagLOGIN_S_USER_CONFIG_ITEM;

// QOR_LOGIN_EVT_REQUEST_CONTROLLER_SLIDER_RESULT: RequestControllerSliderRes's three
// texts (the second and third are texts of the engine, each possibly null) and three
// values, in that order.
typedef struct tagLOGIN_S_CONTROLLER_SLIDER_RESULT {
  char text1[128];
  char* text2;
  char* text3;
  uint32_t value1;
  uint32_t value2;
  uint32_t value3;
} tagLOGIN_S_CONTROLLER_SLIDER_RESULT;

// QOR_LOGIN_EVT_KRO_BINDACCOUNT_BY_WECHAT_RESULT.
typedef struct tagLOGIN_S_BIND_WECHAT_RESULT {
  char name[256];
  uint32_t bindStatus;
} tagLOGIN_S_BIND_WECHAT_RESULT;

QOR_LOGIN_AT(tagLOGIN_S_USER_REGISTER_RESULT, requestId, 512);
QOR_LOGIN_AT(tagLOGIN_S_REGISTER_CORP_RESULT, requestId, 512);

QOR_LOGIN_AT(tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT, bindPhone, 4);
QOR_LOGIN_AT(tagLOGIN_S_PWD_SEND_VERIFY_CODE_RESULT, bindEmail, 260);

static_assert(sizeof(tagLOGIN_S_USER_CONFIG_ITEM) == 384, "user configuration item");
QOR_LOGIN_AT(tagLOGIN_S_USER_CONFIG_ITEM, value, 128);

static_assert(sizeof(tagLOGIN_S_BIND_WECHAT_RESULT) == 260, "WeChat binding result");
QOR_LOGIN_AT(tagLOGIN_S_BIND_WECHAT_RESULT, bindStatus, 256);

QOR_LOGIN_AT(tagLOGIN_S_CONTROLLER_SLIDER_RESULT, text2, 128);

#if UINTPTR_MAX == 0xFFFFFFFFu
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER_RESULT, cutImage, 4);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER_RESULT, token, 8);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER_RESULT, pointY, 520);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER_RESULT, expire, 524);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_SLIDER_RESULT, siteDomain, 528);

QOR_LOGIN_AT(tagLOGIN_S_CONTROLLER_SLIDER_RESULT, text3, 132);
QOR_LOGIN_AT(tagLOGIN_S_CONTROLLER_SLIDER_RESULT, value1, 136);
QOR_LOGIN_AT(tagLOGIN_S_CONTROLLER_SLIDER_RESULT, value2, 140);
QOR_LOGIN_AT(tagLOGIN_S_CONTROLLER_SLIDER_RESULT, value3, 144);
#endif

#undef QOR_LOGIN_AT
