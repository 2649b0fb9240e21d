#include "win32compat/guid.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

#include "overrides.h"

int32_t CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return WIN32COMPAT_E_POINTER;
  std::memset(guid, 0, sizeof(*guid));
  bool fail = win32compat::WithOverrides([](win32compat::Overrides& o) {
    if (o.failGuids <= 0) return false;
    --o.failGuids;
    return true;
  });
  unsigned char bytes[16];
  if (fail || RAND_bytes(bytes, sizeof(bytes)) != 1) return WIN32COMPAT_E_FAIL;
  // A random GUID: version 4, variant 10xx, as the system generator makes them.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  guid->Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  guid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid->Data4, bytes + 8, 8);
  return WIN32COMPAT_S_OK;
}

// OpenSSL frees its global state from an exit handler of its own. The module's
// workers are never joined, and one still inside a cipher or digest call when
// the host exits would use freed state; so the library keeps its state until
// the process is gone. Runs at load, before anything else can initialise it.
__attribute__((constructor)) static void KeepOpenSslStateUntilExit() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
