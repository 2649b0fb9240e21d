// The SDK's record of what the client can do, as the host fills it: 27
// unsigned 32-bit flags or values. Only the tenth has a meaning the login
// module names; which of them reach the login engine is the module's business.
#pragma once

#include <cstdint>

struct tagZelSupportCapability {
  uint32_t capability1;
  uint32_t capability2;
  uint32_t capability3;
  uint32_t capability4;
  uint32_t capability5;
  uint32_t capability6;
  uint32_t capability7;
  uint32_t capability8;
  uint32_t capability9;
  uint32_t isSupportGuestWaiting;
  uint32_t capability11;
  uint32_t capability12;
  uint32_t capability13;
  uint32_t capability14;
  uint32_t capability15;
  uint32_t capability16;
  uint32_t capability17;
  uint32_t capability18;
  uint32_t capability19;
  uint32_t capability20;
  uint32_t capability21;
  uint32_t capability22;
  uint32_t capability23;
  uint32_t capability24;
  uint32_t capability25;
  uint32_t capability26;
  uint32_t capability27;
};
static_assert(sizeof(tagZelSupportCapability) == 27 * sizeof(uint32_t), "27 packed 32-bit fields");
