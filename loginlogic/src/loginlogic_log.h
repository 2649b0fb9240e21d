// Log lines of the module: module name "native_sdk", the source path, the
// qualified function and the line, at the three levels the module uses.
#pragma once

#include "qor_commonlib/log_stream.h"

#define LOGIC_LOG_ERR QOR_LOG("native_sdk", LOG_LEVEL_ERROR)
#define LOGIC_LOG_WARN QOR_LOG("native_sdk", LOG_LEVEL_WARNING)
#define LOGIC_LOG_INFO QOR_LOG("native_sdk", LOG_LEVEL_INFO)
