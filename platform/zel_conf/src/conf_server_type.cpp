/*
 * Turns a server type number into a short label; an unlisted number n comes out as "UNKNOWN(n)".
 */
#include "zel_conf/zel_conf.h"

std::string SdkPrivateCallConfManager::ConfServerTypeToStr(int32_t confServerType) {
  switch (confServerType) {
    case ZEL_CONF_E_SERVER_TYPE_MCU:
      return "MCU";
    case ZEL_CONF_E_SERVER_TYPE_RTC:
      return "RTC";
    case ZEL_CONF_E_SERVER_TYPE_RTC_5:
      return "RTC(5)";
    default:
      return "UNKNOWN(" + std::to_string(confServerType) + ")";
  }
}
