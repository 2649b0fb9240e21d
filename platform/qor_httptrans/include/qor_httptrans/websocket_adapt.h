// Block settings of the library's websocket service. The library only keeps
// them for its websocket connections (read back through qor_httptrans/testing.h).
#pragma once

#include <cstdint>

class WebsocketAdapt {
 public:
  // How long a websocket connection stays blocked after the server blocked it, ms.
  static void qor_update_block_time(uint64_t blockTime);
  // Interval of the timer that checks blocked websocket connections, ms.
  static void qor_start_lws_service_block_timer(uint32_t intervalMs);
};
