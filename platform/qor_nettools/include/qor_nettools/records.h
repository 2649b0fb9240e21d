// Records of the network tools that the login module reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  int32_t max_recv_cont_loss_pkts;
} tagBW_MULTI_SITE_DETECT_RESULT;

static_assert(sizeof(tagBW_MULTI_SITE_DETECT_RESULT) == 60, "site-detection result");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, score) == 4, "score");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, is_preferred) == 8, "preference mark");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, avg_delay_time) == 12, "first statistic");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, max_send_cont_loss_pkts) == 52, "send statistic");
static_assert(offsetof(tagBW_MULTI_SITE_DETECT_RESULT, max_recv_cont_loss_pkts) == 56, "last statistic");

// The weights with which the tools score the sites of a multi-site detection.
typedef struct tagQOS_WEIGHT {
  int32_t delay;
  int32_t jitter;
  int32_t lossRatio;
} tagQOS_WEIGHT;

static_assert(sizeof(tagQOS_WEIGHT) == 12, "QoS weight record");

// One level of the thresholds and weights that score optimal-access results.
typedef struct tagQOS_ROLE {
  int32_t level;  // always 1
  int32_t delay;
  int32_t jitter;
  int32_t lossRatio;
  int32_t weighting;
} tagQOS_ROLE;

static_assert(sizeof(tagQOS_ROLE) == 20, "QoS role record");

// One site to probe in a multi-site detection; the texts make it a C++ object.
struct tagMULTI_SITE_DETECT_PARAM {
  uint32_t reserved = 0;  // always 0
  int16_t index = 0;      // position of the site in the list, from 0
  uint16_t port = 0;
  int32_t delay_base = 0;
  std::string ip;
  std::string auth_token;
  std::string auth_para;
};

// One access node of an optimal-access detection: a request names the node to
// probe, a result carries what was measured. Default: empty texts, zeros.
struct tagOPT_MULTI_DETECT_INFO {
  std::string siteName;
  std::string nodeName;
  std::string addr;
  uint16_t port = 0;
  uint16_t delayBase = 0;
  uint16_t delay = 0;
  uint16_t discard = 0;
  int32_t recordType = 0;  // 0 IPv4 address, 1 IPv6 address
};
