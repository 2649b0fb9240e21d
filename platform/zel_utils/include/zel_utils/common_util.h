// The utility module's entry points used by the platform records.
#pragma once

#include <cstdint>

namespace commonutil {

class CommonUtil {
 public:
  // Same GUID and rules as CommonUtilPrivateManager::GetDeviceGuid.
  static int GetDeviceGuid(char* out, uint32_t size);
};

}  // namespace commonutil
