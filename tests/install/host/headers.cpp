// Every exported header compiles on its own in a host that has only the install.
#include "loginlogic.h"
#include "loginlogic_obj.h"
#include "loginlogic_service.h"
#include "zelsdk_capability.h"
#include "zelsdk_login.h"

// The host's plain-record callback, to show that the interface can be implemented.
class HeaderCheckHost : public loginlogic::GlobalCallbackObj {};

extern "C" int header_check_size(void) { return static_cast<int>(sizeof(HeaderCheckHost)); }
