// Compiled by scripts/layout32.sh with -m32 only (it is not a test executable):
// every header that declares a record crossing to a platform peer is included
// here so that its static_asserts run for the 32-bit layout as well.
#include "qor_track/qor_track.h"
#include "qor_login/records.h"
#include "qor_confctrl/qor_confctrl.h"
#include "qor_login/kro_records.h"
#include "qor_login/events.h"
#include "qor_nettools/records.h"
#include "qor_httptrans/records.h"
#include "win32compat/identity.h"
#include "win32compat/guid.h"
#include "win32compat/perfcounter.h"
#include "zel_conf/records.h"
#include "zelsdk_login.h"
#include "loginlogic_notice_records.h"
#include "zel_utils/ping.h"
#include "qor_login/event_records.h"
