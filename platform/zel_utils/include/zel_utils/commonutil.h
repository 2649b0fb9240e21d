// Everything the login module uses of the utility module.
#pragma once

#include "zel_utils/common_util.h"
#include "zel_utils/common_util_private_manager.h"
#include "zel_utils/config_cache.h"
#include "zel_utils/public_util.h"
#include "zel_utils/secure_string.h"
