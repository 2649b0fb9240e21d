// The conference module as the login module sees it.
//
// Calls are synchronous and run on the caller's thread. Records passed in stay
// the caller's: the conference module copies what it needs during the call and
// keeps no reference. It reports back through the one callback registered with
// InitAndSetSipCallback, at any time from then on, on threads of its own; the
// payload is valid only during the callback.
#pragma once

#include <cstdint>
#include <string>

#include "zel_conf/records.h"

// How the conference module numbers the server that hosts a conference:
// 0 is an MCU conference, every other value an RTC conference.
enum ZEL_CONF_E_SERVER_TYPE : int32_t {
  ZEL_CONF_E_SERVER_TYPE_MCU = 0,
  ZEL_CONF_E_SERVER_TYPE_RTC = 1,
  ZEL_CONF_E_SERVER_TYPE_RTC_5 = 5,  // the second RTC kind that a quick join treats like 1
};

// The conference module's notification: event id, two parameters, a payload and
// its length in bytes.
typedef void (*ZelConfNotifyCallback)(unsigned int msgId, int p1, int p2, void* payload, int payloadLen);

class SdkPrivateCallConfManager {
 public:
  // Readable name of a conference server type, for log lines only. Never empty:
  // an unknown value is named with its number, so a log always shows what came in.
  static std::string ConfServerTypeToStr(int32_t confServerType);

  // Registers the one callback; a later registration replaces it. 0 on success.
  static int InitAndSetSipCallback(ZelConfNotifyCallback callback);

  // Configures SIP from the login parameters and registers or deregisters as
  // `login_flag` says. The heap texts the record points to are read during the
  // call only.
  static int ConfigAndRegisterSip(tagZelLoginParam& param);

  // The address the SIP stack registered from; empty or "0.0.0.0" when it has none.
  static std::string GetSipRegisteredIP();

  // Non-zero while a conference is in progress.
  static int IsInConf();
};
