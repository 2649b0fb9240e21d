// GUID creation as the Windows client does it, from OpenSSL's random bytes.
#pragma once

#include <cstdint>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

#define WIN32COMPAT_S_OK 0
#define WIN32COMPAT_E_FAIL static_cast<int32_t>(0x80004005u)
#define WIN32COMPAT_E_POINTER static_cast<int32_t>(0x80004003u)

// A new random (version 4) GUID. WIN32COMPAT_S_OK, or a negative code when no
// random bytes could be had (the GUID is then zeroed) or `guid` is null.
int32_t CoCreateGuid(GUID* guid);
