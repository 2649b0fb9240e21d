// Records of the network tools that the login module reads.
#pragma once

#include <cstddef>
#include <cstdint>

// The outcome of probing one site of a multi-site detection; the module ranks the
// login result's sites by `score` and finds each site by `index`.
typedef struct tagBW_MULTI_SITE_DETECT_RESULT {
  int16_t index;  // position of the site in the list that was probed
  int16_t reserved;
  int32_t score;  // higher is better; -1000: no usable measurement
  uint32_t is_preferred;
  int32_t avg_delay_time;
  int32_t max_delay_time;
  int32_t avg_send_jitter_time;
  int32_t max_send_jitter_time;
  int32_t avg_recv_jitter_time;
  int32_t max_recv_jitter_time;
  int32_t avg_send_loss_rate;
  int32_t max_send_loss_rate;
  int32_t avg_recv_loss_rate;
  int32_t max_recv_loss_rate;
  int32_t max_send_cont_loss_pkts;
  int32_t reserved2;  // the platform's, unnamed
} tagBW_MULTI_SITE_DETECT_RESULT;

static_assert(sizeof(tagBW_MULTI_SITE_DETECT_RESULT) == 60, "site-detection result");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, score) == 4, "score");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, is_preferred) == 8, "preference mark");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, avg_delay_time) == 12, "first statistic");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, max_send_cont_loss_pkts) == 52, "last statistic");
