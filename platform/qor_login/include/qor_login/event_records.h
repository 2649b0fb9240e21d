// Every record the engine hands over with the results and notices beyond the
// gateway state: one header per group, included together for the handlers.
#pragma once

#include "qor_login/event_records_account.h"
#include "qor_login/event_records_config.h"
#include "qor_login/event_records_device.h"
#include "qor_login/event_records_join.h"
#include "qor_login/event_records_query.h"
#include "qor_login/event_records_upload.h"
#include "qor_login/events.h"
