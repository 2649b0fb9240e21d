// Site and optimal-access detection of the network tools: the module hands over
// the sites (or access nodes) to probe and a completion callback; the tools
// score them and call back once, later, on a thread of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "qor_nettools/records.h"

// Called once per accepted multi-site detection: message id, error code (0
// success), the index of the site the tools selected, one record per site.
typedef void (*DetectCallBack)(uint32_t msgId, uint32_t errorCode, uint32_t selectedIndex,
                               std::vector<tagBW_MULTI_SITE_DETECT_RESULT> results);

// Called once per accepted optimal-access detection: message id, error code, a
// second parameter, the measured nodes with the best first. The answer is the
// callee's own (the module answers what its post answered).
typedef int (*OptDetectCallBack)(uint32_t msgId, uint32_t errorCode, uint32_t param2,
                                 std::vector<tagOPT_MULTI_DETECT_INFO>& results);

// 0 when the weights were taken; the tools keep the previous ones otherwise.
int qor_detect_set_qos_weight(const tagQOS_WEIGHT* weight);

// 0 when the detection started (then `callback` follows once); anything else:
// no detection and no callback. An empty list is a valid request.
int qor_detect_start_mult_site_client(std::vector<tagMULTI_SITE_DETECT_PARAM>* sites, DetectCallBack callback);

// 0 when the detection started (then `callback` follows once); else no callback.
int qor_detect_start_opt_mult_site(std::vector<tagOPT_MULTI_DETECT_INFO>* nodes, OptDetectCallBack callback);

// 0 when the roles were taken; the tools keep the previous ones otherwise.
int qor_detect_set_qos_roles(const std::vector<tagQOS_ROLE>* roles);
