// The temporary-user requests of a guest join: journalled with a copy of the
// record and the proxy in force, answered only by an injected event or an
// auto-responder (a test plays the servers).
#include "engine.h"
#include "qor_login/qor_login_temp_user.h"

using qor_login_engine::RecordRequest;

extern "C" int qor_login_get_tempuserinfo_from_confinfo(const tagLOGIN_S_TEMP_USER_CONF_REQUEST* request) {
  return RecordRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>("qor_login_get_tempuserinfo_from_confinfo", request);
}

extern "C" int qor_login_quick_get_tempuserinfo_from_confinfo(const tagLOGIN_S_TEMP_USER_CONF_REQUEST* request) {
  return RecordRequest<tagLOGIN_S_TEMP_USER_CONF_REQUEST>("qor_login_quick_get_tempuserinfo_from_confinfo", request);
}

extern "C" int qor_login_get_tempuserinfo_from_random(const tagLOGIN_S_TEMP_USER_RANDOM_REQUEST* request) {
  return RecordRequest<tagLOGIN_S_TEMP_USER_RANDOM_REQUEST>("qor_login_get_tempuserinfo_from_random", request);
}
