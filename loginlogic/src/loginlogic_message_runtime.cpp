// What both workers share: the guard around a command and keeping the module
// mapped under its detached threads.
#include <dlfcn.h>

#include <exception>

#include "loginlogic_log.h"
#include "loginlogic_message.h"

namespace loginlogic {
namespace detail {

void RunCatching(ThreadExecInterface& cmd) noexcept {
  try {
    cmd.Exec();
  } catch (const std::exception& e) {
    LOGIC_LOG_ERR << "command threw: " << e.what();
  } catch (...) {
    LOGIC_LOG_ERR << "command threw an unknown exception";
  }
}

void KeepModuleLoaded() {
  // The workers are detached and never joined: once one runs, a dlclose must not
  // unmap the code it executes. Re-opening our own object with RTLD_NODELETE pins
  // it; in a static build this finds the executable and changes nothing.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&KeepModuleLoaded), &info) != 0 && info.dli_fname != nullptr) {
    (void)dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace detail
}  // namespace loginlogic
