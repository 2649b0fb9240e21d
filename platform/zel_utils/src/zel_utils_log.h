// Log lines of the utility module.
#pragma once

#include "qor_commonlib/log_stream.h"

#define ZEL_UTILS_LOG_ERROR QOR_LOG("zel_utils", LOG_LEVEL_ERROR)
#define ZEL_UTILS_LOG_WARN QOR_LOG("zel_utils", LOG_LEVEL_WARNING)
#define ZEL_UTILS_LOG_INFO QOR_LOG("zel_utils", LOG_LEVEL_INFO)
