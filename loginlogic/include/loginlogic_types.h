// Enumerations that cross the module's boundary.
//
// Every enumeration has a fixed 32-bit underlying type: the host may hand in any
// 32-bit number (an unknown auth type must be representable so that it can be
// refused), and the records that carry these values keep a 32-bit field.
#pragma once

#include <cstdint>

namespace loginlogic {

// Kind of login: selects the credentials of an AuthorizeInfo that are meaningful.
enum LOGINLOGIC_E_AUTH_TYPE : int32_t {
  LOGINLOGIC_E_AUTH_TYPE_ACCOUNT = 0,                   // account and password
  LOGINLOGIC_E_AUTH_TYPE_RESERVED = 1,                  // carries account fields, never accepted from the host
  LOGINLOGIC_E_AUTH_TYPE_TICKET = 2,                    // ticket handed over with the user name
  LOGINLOGIC_E_AUTH_TYPE_APPID = 3,                     // user of an outside application (signed app id)
  LOGINLOGIC_E_AUTH_TYPE_AUTH_CODE = 4,                 // one-time code issued for a device
  LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE = 5,    // middle-ground auth code
  LOGINLOGIC_E_AUTH_TYPE_MIDDLEGROUND_AUTH_CODE_EX = 6, // second middle-ground auth-code login
  LOGINLOGIC_E_AUTH_TYPE_ACCESS_TOKEN = 7,              // token of an outside authorisation server
  LOGINLOGIC_E_AUTH_TYPE_REGISTER_TOKEN = 8,            // registration token
  LOGINLOGIC_E_AUTH_TYPE_VERIFY_CODE = 9,               // verification code sent to an account
  LOGINLOGIC_E_AUTH_TYPE_WECHAT_CODE = 10,              // WeChat authorisation code
  LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN = 11,            // renewal with the stored refresh token
  LOGINLOGIC_E_AUTH_TYPE_REFRESH_TOKEN_BY_USER = 12,    // refresh token handed in by the host
  LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_AUTH_CODE = 13, // Zamvel account by auth code
  LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_BINDING = 14,   // binding of a Zamvel account
  LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_SKIP_NONCE = 15,        // Zamvel account by skip nonce (nonce login)
  LOGINLOGIC_E_AUTH_TYPE_ZAMVEL_ACCOUNT_REFRESH = 16,   // Zamvel account by refresh token
  LOGINLOGIC_E_AUTH_TYPE_REFRESH_ACCESS_TOKEN = 17,     // renewal of the access token
  LOGINLOGIC_E_AUTH_TYPE_BIND_WECHAT = 18,              // binding of a WeChat account
  LOGINLOGIC_E_AUTH_TYPE_BIND_ANONYMOUS = 19,           // binding of an anonymous account
  LOGINLOGIC_E_AUTH_TYPE_BIND_SSO = 20,                 // single sign-on
  LOGINLOGIC_E_AUTH_TYPE_SKIP_NONCE = 21,               // login by skip nonce
  LOGINLOGIC_E_AUTH_TYPE_REFRESH_USER_DATA = 22,        // renewal of the user data
  LOGINLOGIC_E_AUTH_TYPE_THIRD_USER_INFO_KEY = 23,      // key of user information held elsewhere
  LOGINLOGIC_E_AUTH_TYPE_APPID_NO_AUTO_REFRESH = 24,    // app id without automatic token refresh
  LOGINLOGIC_E_AUTH_TYPE_BUTT = 25                      // first number that is no auth type
};

// Coarse class of the client that AuthorizeInfoEnhance::getClientType derives
// from the platform number.
enum LOGINLOGIC_E_CLIENTTYPE : int32_t {
  LOGINLOGIC_E_CLIENTTYPE_PC = 0,      // desktop, TV, pad, board and rooms devices
  LOGINLOGIC_E_CLIENTTYPE_MOBILE = 1,  // phones
  LOGINLOGIC_E_CLIENTTYPE_BUTT
};

// IM availability of a completed login.
enum LOGINLOGIC_E_HAS_IM : int32_t {
  LOGINLOGIC_E_HAS_IM_NONE = 0,   // no IM
  LOGINLOGIC_E_HAS_IM_YES = 1,    // the account has IM
  LOGINLOGIC_E_HAS_IM_OTHER = 2,  // IM of another kind (rooms accounts, other capability bits)
  LOGINLOGIC_E_HAS_IM_BUTT
};

// Domain suffix of the servers: 1 selects "cn", every other value "com".
enum tagServerDomainStrategyMode : int32_t {
  SERVER_DOMAIN_STRATEGY_MODE_COM = 0,
  SERVER_DOMAIN_STRATEGY_MODE_CN = 1,
};

// Which signal-proxy address of the stored login result an address query asks for.
enum LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE : int32_t {
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_GLOBAL = 0,
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_REGION = 1,
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_IM = 2,
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_HTTP = 3,
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_VEK = 4,
  LOGINLOGIC_E_NETWORK_ACCESS_ADDR_TYPE_BUTT
};

// State of the gateway login.
enum LOGINLOGIC_E_KRO_STATUS : int32_t {
  LOGINLOGIC_E_KRO_STATUS_UNLOGIN = 0,
  LOGINLOGIC_E_KRO_STATUS_LOGINING = 1,  // logging in or reconnecting
  LOGINLOGIC_E_KRO_STATUS_LOGIN_ED = 2,
  LOGINLOGIC_E_KRO_STATUS_BUTT
};

// Status of an IM client.
enum LOGINLOGIC_E_IM_STATUS : int32_t {
  LOGINLOGIC_E_IM_STATUS_LOGIN_FAILED = 0,  // not logged in (also the initial status)
  LOGINLOGIC_E_IM_STATUS_LOGINING = 1,      // connected, logging in
  LOGINLOGIC_E_IM_STATUS_LOGIN_ED = 2,
  LOGINLOGIC_E_IM_STATUS_BUTT
};

// Whether the device sleeps.
enum LOGINLOGIC_E_DEVICE_SLEEP_STATE : int32_t {
  LOGINLOGIC_E_DEVICE_SLEEP_STATE_AWAKE = 0,
  LOGINLOGIC_E_DEVICE_SLEEP_STATE_ASLEEP = 1,
  LOGINLOGIC_E_DEVICE_SLEEP_STATE_BUTT
};

// Transport of one conference channel.
enum LOGINLOGIC_E_FIREWALL_TYPE : int32_t {
  LOGINLOGIC_E_FIREWALL_TYPE_MODE_LINE = 0,  // direct to the media access node
  LOGINLOGIC_E_FIREWALL_TYPE_QEL = 1,        // through the tunnel gateway
  LOGINLOGIC_E_FIREWALL_TYPE_PVX = 2,        // through the secure gateway
  LOGINLOGIC_E_FIREWALL_TYPE_BUTT
};

// Kind of a message pushed to the user; 0 stands for every unknown kind.
enum LOGINLOGIC_E_PUSH_USER_MESSAGE : int32_t {
  LOGINLOGIC_E_PUSH_USER_MESSAGE_UNKNOWN = 0,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_1 = 1,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_2 = 2,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_3 = 3,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_CONF_NOTICE = 4,  // carries a conference notice
  LOGINLOGIC_E_PUSH_USER_MESSAGE_5 = 5,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_6 = 6,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_7 = 7,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_8 = 8,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_9 = 9,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_10 = 10,
  LOGINLOGIC_E_PUSH_USER_MESSAGE_BUTT
};

}  // namespace loginlogic
