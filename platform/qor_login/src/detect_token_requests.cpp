// The detection-token refresh: a journalled call with a byte copy of its record;
// a test refuses it with ForceResult and answers it by injecting the event.
#include "engine.h"
#include "qor_login/qor_login_detect_token.h"

extern "C" int qor_login_refresh_detect_token(const tagLOGIN_S_REFRESH_DETECT_TOKEN* request) {
  return qor_login_engine::RecordRequest<tagLOGIN_S_REFRESH_DETECT_TOKEN>("qor_login_refresh_detect_token", request);
}
