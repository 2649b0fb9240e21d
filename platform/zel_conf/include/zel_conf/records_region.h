// The conference module's region-control queries, asked instead of the login
// engine while the conference-management link is not usable.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct tagZelQueryRegionControlParam {
  char confId[32];
  char text2[32];
  int32_t value;
} tagZelQueryRegionControlParam;

// The extended query's record: the same layout.
typedef struct tagZelQueryRegionControlExParam {
  char confId[32];
  char text2[32];
  int32_t value;
} tagZelQueryRegionControlExParam;

static_assert(sizeof(tagZelQueryRegionControlParam) == 68, "region-control query");
static_assert(offsetof(tagZelQueryRegionControlParam, text2) == 32, "tagZelQueryRegionControlParam.text2");
static_assert(offsetof(tagZelQueryRegionControlParam, value) == 64, "tagZelQueryRegionControlParam.value");
static_assert(sizeof(tagZelQueryRegionControlExParam) == 68, "extended region-control query");
static_assert(offsetof(tagZelQueryRegionControlExParam, value) == 64, "tagZelQueryRegionControlExParam.value");
