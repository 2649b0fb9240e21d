// The plain record of LoginLogicPrivate::changeRegisterPwd: fixed text arrays,
// each running to the next field, and the port of the registration server. The
// first four texts hold the account and its passwords in clear: the host wipes
// the record once the call has returned.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagLoginChangePwdParam {
  char text1[128];
  char text2[256];
  char text3[256];
  char text4[32];
  char serverAddr[1024];
  uint32_t serverPort;
};

static_assert(sizeof(tagLoginChangePwdParam) == 1700, "change-password record");
static_assert(offsetof(tagLoginChangePwdParam, text2) == 128, "change-password text 2");
static_assert(offsetof(tagLoginChangePwdParam, text3) == 384, "change-password text 3");
static_assert(offsetof(tagLoginChangePwdParam, text4) == 640, "change-password text 4");
static_assert(offsetof(tagLoginChangePwdParam, serverAddr) == 672, "change-password server");
static_assert(offsetof(tagLoginChangePwdParam, serverPort) == 1696, "change-password port");
