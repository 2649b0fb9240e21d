// The configuration download request: journalled with a copy of its record.
// Unscripted it stays unanswered, so a road test keeps exactly its own events;
// a test or the simulated gateway scripts the answer (scripted_answers.h).
#include "engine.h"
#include "qor_login/qor_login_config.h"

extern "C" int qor_login_get_vek_config_info(const tagLOGIN_S_GET_VEK_CONFIG_INFO* request) {
  return qor_login_engine::RecordRequest<tagLOGIN_S_GET_VEK_CONFIG_INFO>("qor_login_get_vek_config_info", request);
}
