// Records that the login module hands to the conference module.
//
// The layouts are a wire format shared with the conference module: 32-bit
// little-endian integers, texts NUL-terminated in fixed arrays, the caller
// zero-fills a record before setting any field and owns it throughout. The two
// heap texts of tagZelLoginParam are 32-bit pointers on the Windows target, so
// the offsets behind the first of them are checked only on a 32-bit build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// These capacities are part of the layout, because they size arrays inside the records. One more
// site would move everything behind the site array by 11928 bytes.
constexpr int32_t ZEL_MAX_SITE_NUM = 10;
// One more server adds 768 bytes to each site, and so 7680 bytes to the ten sites together.
constexpr int32_t ZEL_MAX_SERVER_NUM = 10;
constexpr int32_t ZEL_MAX_RELATION_NUM = 10;
constexpr int32_t ZEL_MAX_PVX_SERVER_NUM = 10;
constexpr int32_t ZEL_LOCAL_SIP_PORT = 5060;

// TLS block of the login parameters.
struct tagZelTlsParam {
  // The array size includes the terminating NUL, so the longest path that fits has 511 characters.
  char ca_certpath[512];
  int32_t verify_mode;         // 1 when TLS peers are verified
  int32_t verify_server_mode;  // always 0
};

// The strictest member is 16 bits wide, so the struct needs only even alignment and ends right
// after the port, at 258 bytes. Widening the port to 32 bits would make it 260 and shift the
// records that embed it.
struct tagZelServerAddr {
  char server_addr[256];
  uint16_t port;
};

// Where the conference side reaches conference management and control.
struct tagZelConfServerParam {
  tagZelServerAddr confmng_addr;
  tagZelServerAddr confctrl_addr;
  // The two addresses before this take 2 * 258 = 516 bytes, so the text starts at 0x204 with no
  // gap.
  char backupProxyUri[256];
  char confctrlDomain[256];
};

// The login's proxy, password in clear: the record is wiped right after the call.
struct tagZelProxyParam {
  char uri[256];
  // This port is 32 bits wide, unlike the 16-bit one in tagZelServerAddr. The sizes add up without
  // padding: 256 + 4 + 256 + 192 = 708.
  int32_t port;
  char user_name[256];
  char password[192];
};

// One media access node of a site.
struct tagZelSipServerInfo {
  char sip_uri[256];
  char sip_qel_url[256];
  char msUri[256];
};

// One site of the service.
struct tagZelSipSiteInfo {
  int32_t priority;
  // The server array keeps its full size whatever this count says, so the fields behind it stay at
  // fixed offsets. The count must not exceed ZEL_MAX_SERVER_NUM.
  int32_t num_of_server;
  char http_proxy_uri[256];
  char backup_http_proxy_uri[256];
  char http_proxy_uri_ipv6[256];
  char backup_http_proxy_uri_ipv6[256];
  char guaranteeHttpProxyIpv4[256];
  char guaranteeHttpProxyIpv6[256];
  char http_proxy_domain[256];
  char confUri[256];
  // Ten entries of 768 bytes take 0x1E00 bytes, from 0x0808 up to nearByMediaNodeName at 0x2608.
  tagZelSipServerInfo servers[ZEL_MAX_SERVER_NUM];
  char nearByMediaNodeName[64];
  char accessStrategyName[64];
  char regionName[128];
  int32_t relationNum;
  // Each name has its own 64-byte slot, so name i starts 64 * i bytes into the array and holds at
  // most 63 characters and the NUL.
  char relationNames[ZEL_MAX_RELATION_NUM][64];
  char globalSignalProxyUri[256];
  char regionSignalProxyUri[256];
  // These three flags belong to one site. The login parameters have separate integers with similar
  // names, and setting one set leaves the other unchanged.
  int32_t siteUseGlobalProxy;
  int32_t siteUseRegionProxy;
  int32_t siteUseWebsocketProxy;
  char confMangDomainUri[256];
  char websocketUri[256];
  char websocketProxyUri[256];
};

struct tagZelSipPrivateNetworkParam {
  int32_t num_of_site;
  // The sites are stored by value and make up 119280 of this block's 119932 bytes. Site 1, for
  // example, starts at 4 + 11928 = 11932.
  tagZelSipSiteInfo sites[ZEL_MAX_SITE_NUM];
  char sip_domain[256];
  char register_ip_from_kro[128];
  int32_t local_sip_port;
  int32_t is_qel;  // 1 when SIP goes through the tunnel gateway
  char user_agent[256];
};

struct tagZelSipTlsParam {
  char rootCertPath[512];
};

struct tagZelSipCallParam {
  // The login parameters hold three firewall modes of their own under similar names. They are
  // separate storage, so a sender has to fill both places if both are to carry a value.
  int32_t sipFireWallMode;
  int32_t mediaFireWallMode;
  int32_t dataFireWallMode;
};

struct tagZelSipAccountParam {
  int32_t account_pwd_type;
  char account_label_name[128];
};

// The SIP registration block. Its last eleven integers are the values the login
// manager decides (the SIP decision and the state it rests on); the conference
// module reads them as members of the enclosing login parameters.
struct tagZelSipRegInfo {
  // The parts of this block are embedded, not pointed to, so a copy of the bytes carries the
  // complete registration data, including the password in sipPassword.
  tagZelSipPrivateNetworkParam network;
  tagZelSipTlsParam tls;
  tagZelSipCallParam call;
  tagZelSipAccountParam account;
  char sip_account[128];
  char sip_impi[128];
  char sipPassword[256];
  // The hand-over values start here and are found by position, so their order is part of the
  // format. All are 32 bits wide: sno is the third, 8 bytes in, which is 0x1E568 + 8 = 0x1E570
  // within the login parameters.
  int32_t login_flag;  // 1 register to SIP, 2 do not
  int32_t enterForegroundCount;
  int32_t sno;  // number of the hand-over
  int32_t recallIntent;
  int32_t kroStatus;
  int32_t firewallStatus;
  int32_t pvxPort;
  int32_t isForcePvx;
  int32_t needDetect;
  int32_t siteDetectFinished;
  // This has to stay the last field. The size check below measures from login_flag to the end of
  // the struct and expects 44 bytes, so an appended integer would stop the build.
  int32_t isSiteChanged;
};

// Same shape as tagZelServerAddr but a distinct type, so the two cannot be assigned to each other.
struct tagZelPvxServerInfo {
  char ip[256];
  uint16_t port;
};

// Everything the conference module needs to configure and register SIP.
struct tagZelLoginParam {
  char bind_number[128];
  char qel_addr[256];
  char token[512];
  int32_t cfg_firewall_mode;
  int32_t mediaFirewallMode;
  int32_t dataFireWallMode;
  tagZelTlsParam tls_param;
  tagZelConfServerParam server_param;
  tagZelProxyParam proxy_param;
  // This block supplies 121144 bytes of the record, which totals 128984 bytes on a 32-bit build.
  // Keep that size in mind before placing a record on a thread's stack or passing it by value.
  tagZelSipRegInfo sip_reginfo;
  int32_t is_srtp;
  int32_t is_annoymous_login;
  char account[128];
  char serverTivraneAddress[256];
  int32_t serverTivranePort;
  int32_t is_siptls;
  char userName[256];
  int32_t pvxServerNum;
  // Ten entries of 258 bytes take 2580 bytes. That is a multiple of four, so pvxFirewallStatus
  // follows directly although a single entry is not.
  tagZelPvxServerInfo pvxServers[ZEL_MAX_PVX_SERVER_NUM];
  int32_t pvxFirewallStatus;
  int32_t pvxServerPort;
  // The odd length, 128 characters and the NUL, leaves the two texts behind it at odd offsets.
  // They end at 0x1F445, and the compiler inserts three bytes of padding so that confMode starts
  // at 0x1F448.
  char uuid[129];
  char siteExtUri[256];
  char appId[128];
  int32_t confMode;
  int32_t sbcType;
  char corpId[64];
  int32_t enableDetectMaxBWE;
  int32_t maxBitrateValue;
  int32_t useGlobalProxy;
  int32_t useRegionProxy;
  int32_t useWebsocketProxy;
  char deviceId[128];
  // Copying the record copies only this address. The copies then share one text, which has to stay
  // allocated until the last of them has been read and must be freed only once.
  char* qpaVqeParam;  // heap text of the login side, or null
  int32_t userDataInt1;
  int32_t userDataInt2;
  int32_t userDataInt3;
  char localIp[128];
  int32_t userDataFlag1;
  int32_t userDataFlag2;
  int32_t userDataFlag3;
  int32_t pncTypeDataConf;
  int32_t isSwitchTemplateOrRegion;
  int32_t bestDetectIndex;
  int32_t isSupportMultiAppLogin;
  char multiAppLoginUserAgent[256];
  // Zeroing the record clears this address but not the text it points to, so the owner must keep
  // the pointer elsewhere, or wipe and free the text first.
  char* jwtToken;  // heap text of the login side, or null
  char originKroAddr[256];
  int32_t shouldSwitchRegion;
};

// Byte-wise zeroing and copying are valid only for a trivially copyable type. A member such as
// std::string would fail here at build time instead of being corrupted at run time.
static_assert(std::is_trivially_copyable<tagZelLoginParam>::value, "a plain byte record");

static_assert(sizeof(tagZelTlsParam) == 520, "tagZelTlsParam");
static_assert(sizeof(tagZelServerAddr) == 258, "tagZelServerAddr");
static_assert(sizeof(tagZelConfServerParam) == 1028, "tagZelConfServerParam");
static_assert(offsetof(tagZelConfServerParam, confctrl_addr) == 0x102, "confctrl_addr");
// The offset of a nested field is the sum of both steps: 0x102 for the second address plus 0x100
// for the port inside it.
static_assert(offsetof(tagZelConfServerParam, confctrl_addr) + offsetof(tagZelServerAddr, port) == 0x202,
              "confctrl_addr.port");
static_assert(offsetof(tagZelConfServerParam, backupProxyUri) == 0x204, "backupProxyUri");
static_assert(offsetof(tagZelConfServerParam, confctrlDomain) == 0x304, "confctrlDomain");
static_assert(sizeof(tagZelProxyParam) == 708, "tagZelProxyParam");
static_assert(offsetof(tagZelProxyParam, port) == 0x100, "proxy port");
static_assert(offsetof(tagZelProxyParam, user_name) == 0x104, "proxy user_name");
static_assert(offsetof(tagZelProxyParam, password) == 0x204, "proxy password");

static_assert(sizeof(tagZelSipServerInfo) == 768, "tagZelSipServerInfo");
// 8 bytes of integers and eight texts lead up to servers at 0x0808; the last text starts at 0x2D98
// and adds 0x100, giving 0x2E98, or 11928.
static_assert(sizeof(tagZelSipSiteInfo) == 11928, "tagZelSipSiteInfo");
static_assert(offsetof(tagZelSipSiteInfo, http_proxy_uri) == 0x0008, "http_proxy_uri");
static_assert(offsetof(tagZelSipSiteInfo, confUri) == 0x0708, "confUri");
static_assert(offsetof(tagZelSipSiteInfo, servers) == 0x0808, "servers");
static_assert(offsetof(tagZelSipSiteInfo, nearByMediaNodeName) == 0x2608, "nearByMediaNodeName");
static_assert(offsetof(tagZelSipSiteInfo, accessStrategyName) == 0x2648, "accessStrategyName");
static_assert(offsetof(tagZelSipSiteInfo, regionName) == 0x2688, "regionName");
static_assert(offsetof(tagZelSipSiteInfo, relationNum) == 0x2708, "relationNum");
static_assert(offsetof(tagZelSipSiteInfo, relationNames) == 0x270C, "relationNames");
static_assert(offsetof(tagZelSipSiteInfo, globalSignalProxyUri) == 0x298C, "globalSignalProxyUri");
static_assert(offsetof(tagZelSipSiteInfo, regionSignalProxyUri) == 0x2A8C, "regionSignalProxyUri");
static_assert(offsetof(tagZelSipSiteInfo, siteUseGlobalProxy) == 0x2B8C, "siteUseGlobalProxy");
static_assert(offsetof(tagZelSipSiteInfo, siteUseWebsocketProxy) == 0x2B94, "siteUseWebsocketProxy");
static_assert(offsetof(tagZelSipSiteInfo, confMangDomainUri) == 0x2B98, "confMangDomainUri");
static_assert(offsetof(tagZelSipSiteInfo, websocketUri) == 0x2C98, "websocketUri");
static_assert(offsetof(tagZelSipSiteInfo, websocketProxyUri) == 0x2D98, "websocketProxyUri");

static_assert(sizeof(tagZelSipPrivateNetworkParam) == 119932, "tagZelSipPrivateNetworkParam");
static_assert(offsetof(tagZelSipPrivateNetworkParam, sites) == 0x00004, "sites");
static_assert(offsetof(tagZelSipPrivateNetworkParam, sip_domain) == 0x1D1F4, "sip_domain");
static_assert(offsetof(tagZelSipPrivateNetworkParam, register_ip_from_kro) == 0x1D2F4, "register_ip_from_kro");
static_assert(offsetof(tagZelSipPrivateNetworkParam, local_sip_port) == 0x1D374, "local_sip_port");
static_assert(offsetof(tagZelSipPrivateNetworkParam, is_qel) == 0x1D378, "is_qel");
static_assert(offsetof(tagZelSipPrivateNetworkParam, user_agent) == 0x1D37C, "user_agent");

static_assert(sizeof(tagZelSipRegInfo) == 121144, "tagZelSipRegInfo");
static_assert(offsetof(tagZelSipRegInfo, tls) == 0x1D47C, "tls.rootCertPath");
static_assert(offsetof(tagZelSipRegInfo, call) == 0x1D67C, "call.sipFireWallMode");
static_assert(offsetof(tagZelSipRegInfo, account) == 0x1D688, "account.account_pwd_type");
static_assert(offsetof(tagZelSipRegInfo, account) + offsetof(tagZelSipAccountParam, account_label_name) == 0x1D68C,
              "account.account_label_name");
static_assert(offsetof(tagZelSipRegInfo, sip_account) == 0x1D70C, "sip_account");
static_assert(offsetof(tagZelSipRegInfo, sip_impi) == 0x1D78C, "sip_impi");
static_assert(offsetof(tagZelSipRegInfo, sipPassword) == 0x1D80C, "sipPassword");
static_assert(offsetof(tagZelSipRegInfo, login_flag) == 0x1D90C, "the hand-over values");
// Together with the offset check above, this pins both ends of the hand-over block, so a value
// added or removed there is caught even if the other offsets are adjusted.
static_assert(sizeof(tagZelSipRegInfo) - offsetof(tagZelSipRegInfo, login_flag) == 44, "eleven hand-over values");
static_assert(sizeof(tagZelPvxServerInfo) == 258, "tagZelPvxServerInfo");

// Offsets before the first pointer hold on every target.
static_assert(offsetof(tagZelLoginParam, qel_addr) == 0x00080, "qel_addr");
static_assert(offsetof(tagZelLoginParam, token) == 0x00180, "token");
static_assert(offsetof(tagZelLoginParam, cfg_firewall_mode) == 0x00380, "cfg_firewall_mode");
static_assert(offsetof(tagZelLoginParam, mediaFirewallMode) == 0x00384, "mediaFirewallMode");
static_assert(offsetof(tagZelLoginParam, dataFireWallMode) == 0x00388, "dataFireWallMode");
static_assert(offsetof(tagZelLoginParam, tls_param) == 0x0038C, "tls_param");
static_assert(offsetof(tagZelLoginParam, server_param) == 0x00594, "server_param");
static_assert(offsetof(tagZelLoginParam, proxy_param) == 0x00998, "proxy_param");
static_assert(offsetof(tagZelLoginParam, sip_reginfo) == 0x00C5C, "sip_reginfo");
static_assert(offsetof(tagZelLoginParam, sip_reginfo) + offsetof(tagZelSipRegInfo, login_flag) == 0x1E568,
              "login_flag");
static_assert(offsetof(tagZelLoginParam, sip_reginfo) + offsetof(tagZelSipRegInfo, sno) == 0x1E570, "sno");
static_assert(offsetof(tagZelLoginParam, sip_reginfo) + offsetof(tagZelSipRegInfo, isSiteChanged) == 0x1E590,
              "isSiteChanged");
static_assert(offsetof(tagZelLoginParam, is_srtp) == 0x1E594, "is_srtp");
static_assert(offsetof(tagZelLoginParam, is_annoymous_login) == 0x1E598, "is_annoymous_login");
static_assert(offsetof(tagZelLoginParam, account) == 0x1E59C, "account");
static_assert(offsetof(tagZelLoginParam, serverTivraneAddress) == 0x1E61C, "serverTivraneAddress");
static_assert(offsetof(tagZelLoginParam, serverTivranePort) == 0x1E71C, "serverTivranePort");
static_assert(offsetof(tagZelLoginParam, is_siptls) == 0x1E720, "is_siptls");
static_assert(offsetof(tagZelLoginParam, userName) == 0x1E724, "userName");
static_assert(offsetof(tagZelLoginParam, pvxServerNum) == 0x1E824, "pvxServerNum");
static_assert(offsetof(tagZelLoginParam, pvxServers) == 0x1E828, "pvxServers");
static_assert(offsetof(tagZelLoginParam, pvxFirewallStatus) == 0x1F23C, "pvxFirewallStatus");
static_assert(offsetof(tagZelLoginParam, pvxServerPort) == 0x1F240, "pvxServerPort");
static_assert(offsetof(tagZelLoginParam, uuid) == 0x1F244, "uuid");
static_assert(offsetof(tagZelLoginParam, siteExtUri) == 0x1F2C5, "siteExtUri");
static_assert(offsetof(tagZelLoginParam, appId) == 0x1F3C5, "appId");
static_assert(offsetof(tagZelLoginParam, confMode) == 0x1F448, "confMode");
static_assert(offsetof(tagZelLoginParam, sbcType) == 0x1F44C, "sbcType");
static_assert(offsetof(tagZelLoginParam, corpId) == 0x1F450, "corpId");
static_assert(offsetof(tagZelLoginParam, enableDetectMaxBWE) == 0x1F490, "enableDetectMaxBWE");
static_assert(offsetof(tagZelLoginParam, maxBitrateValue) == 0x1F494, "maxBitrateValue");
static_assert(offsetof(tagZelLoginParam, useGlobalProxy) == 0x1F498, "useGlobalProxy");
static_assert(offsetof(tagZelLoginParam, useWebsocketProxy) == 0x1F4A0, "useWebsocketProxy");
static_assert(offsetof(tagZelLoginParam, deviceId) == 0x1F4A4, "deviceId");
// A lower bound, because the pointer's alignment decides. 0x1F524 is a multiple of four but not of
// eight, so a target with 8-byte pointer alignment places the field at 0x1F528.
static_assert(offsetof(tagZelLoginParam, qpaVqeParam) >= 0x1F524, "qpaVqeParam");

#if UINTPTR_MAX == 0xFFFFFFFFu
// With 4-byte pointers the last field, at 0x1F7D4, ends at 0x1F7D8, which is 128984, so there is
// no tail padding.
static_assert(sizeof(tagZelLoginParam) == 128984, "tagZelLoginParam");
static_assert(offsetof(tagZelLoginParam, qpaVqeParam) == 0x1F524, "qpaVqeParam");
static_assert(offsetof(tagZelLoginParam, userDataInt1) == 0x1F528, "userDataInt1");
static_assert(offsetof(tagZelLoginParam, userDataInt3) == 0x1F530, "userDataInt3");
static_assert(offsetof(tagZelLoginParam, localIp) == 0x1F534, "localIp");
static_assert(offsetof(tagZelLoginParam, userDataFlag1) == 0x1F5B4, "userDataFlag1");
static_assert(offsetof(tagZelLoginParam, userDataFlag3) == 0x1F5BC, "userDataFlag3");
static_assert(offsetof(tagZelLoginParam, pncTypeDataConf) == 0x1F5C0, "pncTypeDataConf");
static_assert(offsetof(tagZelLoginParam, isSwitchTemplateOrRegion) == 0x1F5C4, "isSwitchTemplateOrRegion");
static_assert(offsetof(tagZelLoginParam, bestDetectIndex) == 0x1F5C8, "bestDetectIndex");
static_assert(offsetof(tagZelLoginParam, isSupportMultiAppLogin) == 0x1F5CC, "isSupportMultiAppLogin");
static_assert(offsetof(tagZelLoginParam, multiAppLoginUserAgent) == 0x1F5D0, "multiAppLoginUserAgent");
static_assert(offsetof(tagZelLoginParam, jwtToken) == 0x1F6D0, "jwtToken");
static_assert(offsetof(tagZelLoginParam, originKroAddr) == 0x1F6D4, "originKroAddr");
static_assert(offsetof(tagZelLoginParam, shouldSwitchRegion) == 0x1F7D4, "shouldSwitchRegion");
#endif
