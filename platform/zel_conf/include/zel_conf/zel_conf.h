// The conference module as the login module sees it.
#pragma once

#include <cstdint>
#include <string>

// How the conference module numbers the server that hosts a conference:
// 0 is an MCU conference, every other value an RTC conference.
enum ZEL_CONF_E_SERVER_TYPE : int32_t {
  ZEL_CONF_E_SERVER_TYPE_MCU = 0,
  ZEL_CONF_E_SERVER_TYPE_RTC = 1,
  ZEL_CONF_E_SERVER_TYPE_RTC_5 = 5,  // the second RTC kind that a quick join treats like 1
};

class SdkPrivateCallConfManager {
 public:
  // Readable name of a conference server type, for log lines only. Never empty:
  // an unknown value is named with its number, so a log always shows what came in.
  static std::string ConfServerTypeToStr(int32_t confServerType);
};
