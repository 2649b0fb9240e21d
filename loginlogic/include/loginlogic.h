// The facade of the login module: the one login object as the host sees it.
//
// `LoginLogic` and `LoginLogicPrivate` are two views of the same process-wide
// object (the module's login manager); both getters return it. Neither class
// holds data: every operation is carried out by the login manager inside the
// module. The one virtual operation, setLogPath, keeps its slot: a host built
// against this header finds it there.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_callbacks.h"
#include "loginlogic_export.h"
#include "loginlogic_login_records.h"
#include "loginlogic_sdk_callbacks.h"

namespace loginlogic {

class LOGINLOGIC_API LoginLogic {
 public:
  // The one login object; created on first use, never fails.
  static LoginLogic& getInst();

  // Slot 0. Names the calling thread "ui", configures logging and telemetry and
  // starts the login engine's and the IM clients' logs; the size limit and the
  // file count are fixed by the module, so the last two values are not used.
  // Returns the login engine's result of starting its log.
  virtual int32_t setLogPath(const std::string& logPath, uint32_t logLevel, uint32_t fileSizeKb,
                             uint32_t fileCount) = 0;

  // Registers the host's general callback and initialises the components, once
  // per process: 0; 412200002 for a null callback (which does not count as the
  // one call); 412200007 on every later call, which changes nothing.
  int32_t init(GlobalCallback* callback);
  // Initialises the components without a callback, once per process: 0, then 1.
  int32_t initNativeSDK(const std::string& engineInitText);
  // Registers the second ("winui") general callback once: 0, 412200002 for a
  // null callback, 412200007 on later calls.
  int32_t setWinUICallback(GlobalCallback* callback);
  void setLoginResultCallbackImpl(ILoginResultCallback* callback);
  void setLoginNotifyCallbackImpl(ILoginNotifyCallback* callback);

  // Stops the main worker (it ends at its next check; later commands never run)
  // and uninitialises the login engine. Any thread.
  void stopMsgThread();
  // Posts the conference bridge's SIP deregistration; the result of posting.
  int32_t sipDeregister();

  // The last login status delivered to the host. Any thread.
  LoginStatusInfo getLoginStateInfo();
  LoginStatusInfo getLoginStatusInfo();

 protected:
  LoginLogic();
  virtual ~LoginLogic();

 private:
  LoginLogic(const LoginLogic&);
  LoginLogic& operator=(const LoginLogic&);
};

// The facade's extension for callers inside the SDK that hand over the
// module's own types.
class LOGINLOGIC_API LoginLogicPrivate : public LoginLogic {
 public:
  // The same object as LoginLogic::getInst.
  static LoginLogicPrivate& getInst();

 protected:
  LoginLogicPrivate();
  ~LoginLogicPrivate() override;

 private:
  LoginLogicPrivate(const LoginLogicPrivate&);
  LoginLogicPrivate& operator=(const LoginLogicPrivate&);
};

}  // namespace loginlogic
