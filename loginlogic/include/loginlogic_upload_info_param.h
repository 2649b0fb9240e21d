// The plain upload-information request a host inside the SDK hands to
// LoginLogicPrivate::getUploadInfo. Its layout is fixed: a host built against
// another copy of this header fills the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagLoginGetUploadInfoParam {
  char text1[1024];
  int32_t value1;
  uint8_t flag;  // any non-zero value counts as set
  char text2[1027];
  int32_t value2;
  char text3[1024];
};

static_assert(sizeof(tagLoginGetUploadInfoParam) == 3084, "upload-information parameter");
static_assert(offsetof(tagLoginGetUploadInfoParam, value1) == 1024, "tagLoginGetUploadInfoParam.value1");
static_assert(offsetof(tagLoginGetUploadInfoParam, flag) == 1028, "tagLoginGetUploadInfoParam.flag");
static_assert(offsetof(tagLoginGetUploadInfoParam, text2) == 1029, "tagLoginGetUploadInfoParam.text2");
static_assert(offsetof(tagLoginGetUploadInfoParam, value2) == 2056, "tagLoginGetUploadInfoParam.value2");
static_assert(offsetof(tagLoginGetUploadInfoParam, text3) == 2060, "tagLoginGetUploadInfoParam.text3");
