// Conference control: the settings, tokens and websocket of the conference
// service that the login module hands over or asks about.
//
// Every record and text is read during the call only. Results are 0 when the
// call was accepted; the login module logs other codes and carries on.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Identity of the signed-in user for the reports of conference control. A text
// that does not fit its array is left empty by the caller.
typedef struct tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM {
  char uuid[129];
  char userName[129];
  char serverUri[128];
  char sipAddress[128];
} tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM;

// Certificate settings of the conference-control connections.
typedef struct tagCONFCTRL_S_TLS_PARAM {
  char caPath[512];
  uint8_t reserved[1216];
  uint32_t tlsMode;  // non-zero: verify the peer
  uint32_t reserved2;
} tagCONFCTRL_S_TLS_PARAM;

// HTTP proxy of the conference-control requests. The password is in clear
// during the call only.
typedef struct tagCONFCTRL_S_HTTP_PROXY_PARAM {
  uint32_t reserved;  // 0
  char server[256];
  int32_t port;
  char account[256];
  char password[192];
} tagCONFCTRL_S_HTTP_PROXY_PARAM;

// The two links whose state qor_confctrl_get_link_status reports.
enum QorConfctrlLink {
  QOR_CONFCTRL_LINK_CONF_CTRL = 0,  // the conference-control link
  QOR_CONFCTRL_LINK_CONF_MNG = 1    // the gateway's conference-management link
};

int qor_confctrl_set_terminal_public_sdk_param(const tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM* param);
int qor_confctrl_set_tls_param(const tagCONFCTRL_S_TLS_PARAM* param);
// The link's state; 5 and 6 mean the link is up. -1 for an unknown link.
int qor_confctrl_get_link_status(int link);
// The access description of the local address (at most 15 characters).
int qor_confctrl_update_global_access(const char* desc);
int qor_confctrl_report_site_detect_result(const char* text);
int qor_confctrl_close_auto_hangup(int value);
int qor_confctrl_config_switch_region_duration(int value);
int qor_confctrl_destroy_websocket(void);
int qor_confctrl_unsubscribe_conf_list(void);
int qor_confctrl_clean_token(void);
int qor_confctrl_set_enable_vote(bool enable);
int qor_confctrl_set_mid_gateway_path(const char* path);
int qor_confctrl_http_set_proxy(const tagCONFCTRL_S_HTTP_PROXY_PARAM* param);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM) == 514, "terminal record is 514 bytes");
static_assert(offsetof(tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM, userName) == 129, "user name follows the id");
static_assert(offsetof(tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM, serverUri) == 258, "server follows the name");
static_assert(offsetof(tagCONFCTRL_S_TERMINAL_PUBLIC_SDK_PARAM, sipAddress) == 386, "SIP address is last");
static_assert(sizeof(tagCONFCTRL_S_TLS_PARAM) == 1736, "TLS block is 1736 bytes");
static_assert(offsetof(tagCONFCTRL_S_TLS_PARAM, tlsMode) == 1728, "TLS mode at 1728");
static_assert(sizeof(tagCONFCTRL_S_HTTP_PROXY_PARAM) == 712, "proxy block is 712 bytes");
static_assert(offsetof(tagCONFCTRL_S_HTTP_PROXY_PARAM, server) == 4, "server at 4");
static_assert(offsetof(tagCONFCTRL_S_HTTP_PROXY_PARAM, port) == 260, "port at 260");
static_assert(offsetof(tagCONFCTRL_S_HTTP_PROXY_PARAM, account) == 264, "account at 264");
static_assert(offsetof(tagCONFCTRL_S_HTTP_PROXY_PARAM, password) == 520, "password at 520");
#endif
