// The gateway HTTP header the host describes its client with: the gateway
// login only hands the block the login manager filled to the engine.
#include "loginlogic_kro.h"
#include "qor_login/qor_login.h"

namespace loginlogic {

int LoginKRO::setKroHttpHeader(const tagLOGIN_S_KRO_HTTP_HEADER& header) {
  return qor_login_set_kro_http_header(&header);
}

}  // namespace loginlogic
