// Numbered global configuration items shared by the SDK's modules.
//
// Each item is a signed 32-bit integer or a block of bytes. Integers are kept as
// 4 little-endian bytes, so an item written as 4 bytes reads back as an integer
// and the other way round. Every single read or write is complete in itself; the
// store can be called from any thread, also while the process exits.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Item numbers with a fixed meaning for the login module.
enum QorCfgItem {
  QOR_CFG_ITEM_PROXY_IN_INTRANET_WHITELIST = 24,  // int: the proxy server is on the intranet white list
  QOR_CFG_ITEM_CLIENT_OS_NAME = 65,               // text: operating-system name of the client type
  QOR_CFG_ITEM_DETECT_ADDRESS_FAMILY = 69,        // int, default 0: 0 IPv4, otherwise prefer IPv6
  QOR_CFG_ITEM_FAULT_RENEW_LOGIN_ADDRESS = 74,    // char[256]: login address for a renewal after a global fault
  QOR_CFG_ITEM_CURRENT_SERVER_MODE = 88,          // int, default -1 (unset)
  QOR_CFG_ITEM_CONFIGURED_SERVER_MODE = 89,       // int, default -1 (unset)
  QOR_CFG_ITEM_JWT_EXPIRY_NOTICE = 90,            // int: 1 once a JWT expiry was noticed
  QOR_CFG_ITEM_HELD_SERVER_MODE = 91,             // int: server mode of a switch held back during a conference
  QOR_CFG_ITEM_DNS_BACKUP_IPV4 = 96,              // text
  QOR_CFG_ITEM_DNS_BACKUP_IPV6 = 97,              // text
  QOR_CFG_ITEM_HAS_IPV6_LOCAL_ADDRESS = 102,      // int
  QOR_CFG_ITEM_SIGNAL_PROXY_CLOSE_FLAGS = 103,    // 8 bytes: two u32 (conference control, conference management)
  QOR_CFG_ITEM_CAPTURE_DEVICE_BLACKLIST = 112,    // 14 404 bytes
  QOR_CFG_ITEM_GLOBAL_FAULT_CHECK_MODE = 115,     // int, default 0: 0, 1 or 2
  QOR_CFG_ITEM_CAPTURE_FRAME_CHECK_INTERVAL = 119,// 4-byte int32, default 5000
  QOR_CFG_ITEM_CAPTURE_EXCEPT_RESET_COUNT = 120,  // 4-byte int32, default 2
  QOR_CFG_ITEM_AUX_MONITOR_INTERVAL = 125,        // int
  QOR_CFG_ITEM_PROXY_CREDENTIALS = 130,           // 384 bytes: account char[256], protected password char[128]
  QOR_CFG_ITEM_CONFCTRL_WS_CONNECT_TIMEOUT = 131, // int: conference-control websocket connect time-out
  QOR_CFG_ITEM_MRC_CONNECT_TIMEOUT_SEC = 133,     // int, default 10
  QOR_CFG_ITEM_CONF_IM_DISABLED = 134             // int, default 0
};

// The item's integer, or `def` when the item was never written or does not hold
// exactly 4 bytes.
int32_t QorGetGlobalInt32CfgWithDefVal(int item, int32_t def);

// Stores the integer as 4 little-endian bytes. Returns 0.
int QorSetGlobalInt32Cfg(int item, int32_t value);

// Copies the item's bytes into buf, at most `size` of them; bytes of buf beyond the
// item's length are left as they were (callers zero-fill first and read text up to
// the first zero). Returns 0, or -1 when the item was never written or buf is null.
int QorGetGlobalCfg(int item, void* buf, uint32_t size);

// Stores `size` bytes as the item's value (texts are written with their zero).
// Returns 0, or -1 when buf is null or size is 0 (the item is then unchanged).
int QorSetGlobalCfg(int item, const void* buf, uint32_t size);

#ifdef __cplusplus
}
#endif
