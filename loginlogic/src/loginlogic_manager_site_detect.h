// The completion callbacks that the module hands to the network tools with a
// site or optimal-access detection. They run on the tools' thread, touch no
// state and only post a copy of what they got to the main worker.
#pragma once

#include <cstdint>
#include <vector>

#include "qor_nettools/records.h"

namespace loginlogic {

void DetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex,
                    std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results);

// Answers what the post answered.
int OptDetectCallBack(uint32_t msgId, uint32_t errorCode, uint32_t param2,
                      std::vector<tagOPT_MULTI_DETECT_INFO>& results);

}  // namespace loginlogic
