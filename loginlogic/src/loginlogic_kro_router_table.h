// The handler table of the engine's events. It is built once, by the first event
// (a function-local static, so the build is thread-safe) and only read afterwards,
// so the router takes no lock.
#pragma once

#include <functional>
#include <map>

namespace loginlogic {

using KroEventHandler = std::function<void(unsigned int param1, unsigned int param2, const void* data)>;

const std::map<unsigned int, KroEventHandler>& kroEventHandlers();

}  // namespace loginlogic
