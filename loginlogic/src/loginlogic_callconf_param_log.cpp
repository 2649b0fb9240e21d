// The log line of one SIP hand-over. Names, accounts, certificate paths and the
// registering address are masked; the token shows as its length; the JWT, the
// voice-quality text and both passwords are left out.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

// Flattens one tagZelLoginParam into a single run of name = value text: the fixed settings first,
// then the sites and, nested in each, its servers. Char arrays are turned into strings by textOf,
// bounded by the array size; masked does the same and then filters the result. One LogStream
// object is held for the whole method, and both loops append to it, so the order of statements is
// the order of the text. The record itself is only read.
constexpr int kProxyAddressRule = 7;

// N is deduced from the array, so the bound always matches the field and a plain char pointer does
// not compile here. The text is copied unfiltered, so whatever is logged through this helper alone
// appears in full.
template <std::size_t N>
std::string textOf(const char (&field)[N]) {
  // strnlen gives N when the field has no NUL: a full char[8] yields 8 characters, while "ab"
  // followed by a NUL yields 2. Passing that length matters, since the one-argument string
  // constructor would search for a NUL beyond the array.
  return std::string(field, strnlen(field, N));
}

// The filter works on the bounded copy from textOf, so the field in the record keeps its real
// value; type selects the filter rule.
template <std::size_t N>
std::string masked(const char (&field)[N], commonutil::FILTER_WORD_TYPE type) {
  return commonutil::CommonUtilPrivateManager::FilterWord(textOf(field), type);
}

}  // namespace

void CallConfManager::infoLogLoginParam(const tagZelLoginParam& param) {
  using commonutil::FILTER_WORD_TYPE_GENERAL;
  using commonutil::FILTER_WORD_TYPE_IP;
  using commonutil::FILTER_WORD_TYPE_USER_NAME;
  // References avoid copying records that hold whole site and server arrays.
  const tagZelSipRegInfo& reg = param.sip_reginfo;
  const tagZelSipPrivateNetworkParam& network = reg.network;
  const tagZelConfServerParam& server = param.server_param;

  // A named object is needed because the loops below add to the same line; a temporary would end
  // with its own statement.
  LogStream line = LOGIC_LOG_INFO;
  // Labels do not always show the source: login_flag to enterForegroundCount come from reg
  // although they precede the sip_reginfo part, and from enableDetectMaxBWE on the values come
  // from param again. The token is only measured, and without a NUL its length is the array size.
  line << "[callconf] [sip] loginParam : login_flag = " << reg.login_flag << " , recallIntent = " << reg.recallIntent
       << " , sno = " << reg.sno << " , enterForegroundCount = " << reg.enterForegroundCount
       << " , is_siptls = " << param.is_siptls
       << " , bind_number = " << masked(param.bind_number, FILTER_WORD_TYPE_GENERAL)
       << " , qel_addr = " << textOf(param.qel_addr) << " , sbcType = " << param.sbcType
       << " , token len = " << strnlen(param.token, sizeof(param.token))
       << " , cfg_firewall_mode = " << param.cfg_firewall_mode
       << " , tls_param.ca_certpath = " << masked(param.tls_param.ca_certpath, FILTER_WORD_TYPE_GENERAL)
       << " , mediaFirewallMode = " << param.mediaFirewallMode << " , dataFireWallMode = " << param.dataFireWallMode
       << " , tls_param.verify_mode = " << param.tls_param.verify_mode
       << " , tls_param.verify_server_mode = " << param.tls_param.verify_server_mode
       << " , confmng_addr.server_addr = " << textOf(server.confmng_addr.server_addr)
       << " , confmng_addr.port = " << server.confmng_addr.port
       << " , confctrl_addr.server_addr = " << textOf(server.confctrl_addr.server_addr)
       << " , confctrl_addr.port = " << server.confctrl_addr.port
       << " , confctrlDomain = " << textOf(server.confctrlDomain)
       << " , proxy_param.uri = " << LogStream::FilterWord(textOf(param.proxy_param.uri), kProxyAddressRule)
       << " , proxy_param.port = " << param.proxy_param.port
       << " , proxy_param.user_name = " << masked(param.proxy_param.user_name, FILTER_WORD_TYPE_USER_NAME)
       << " , is_srtp = " << param.is_srtp << " , is_annoymous_login = " << param.is_annoymous_login
       << " , account = " << masked(param.account, FILTER_WORD_TYPE_USER_NAME)
       << " , serverTivraneAddress = " << textOf(param.serverTivraneAddress)
       << " , serverTivranePort = " << param.serverTivranePort << " , originKroAddr = " << textOf(param.originKroAddr)
       << "; "
       << " sip_reginfo : tls.rootCertPath = " << masked(reg.tls.rootCertPath, FILTER_WORD_TYPE_GENERAL)
       << " , call.sipFireWallMode = " << reg.call.sipFireWallMode
       << " , call.mediaFireWallMode = " << reg.call.mediaFireWallMode
       << " , call.dataFireWallMode = " << reg.call.dataFireWallMode
       << " , account.account_pwd_type = " << reg.account.account_pwd_type
       << " , account.account_label_name = " << masked(reg.account.account_label_name, FILTER_WORD_TYPE_USER_NAME)
       << " , sip_account = " << masked(reg.sip_account, FILTER_WORD_TYPE_GENERAL)
       << " , sip_impi = " << masked(reg.sip_impi, FILTER_WORD_TYPE_GENERAL)
       << " , network.sip_domain = " << textOf(network.sip_domain)
       << " , network.register_ip_from_kro = " << masked(network.register_ip_from_kro, FILTER_WORD_TYPE_IP)
       << " , network.local_sip_port = " << network.local_sip_port << " , network.is_qel = " << network.is_qel
       << " , network.user_agent = " << textOf(network.user_agent)
       << " , network.num_of_site = " << network.num_of_site << " , enableDetectMaxBWE = " << param.enableDetectMaxBWE
       << " , pncTypeDataConf = " << param.pncTypeDataConf << " , maxBitrateValue = " << param.maxBitrateValue
       << " , useGlobalProxy = " << param.useGlobalProxy << " , useRegionProxy = " << param.useRegionProxy
       << " , useWebsocketProxy = " << param.useWebsocketProxy << " , appId = " << textOf(param.appId)
       << " , corpId = " << textOf(param.corpId) << "; ";

  // The count comes from the record, so it is clamped before it indexes sites: -1 gives no pass,
  // and ZEL_MAX_SITE_NUM + 2 gives ZEL_MAX_SITE_NUM passes. The text above still shows the
  // unclamped number.
  const int32_t sites = network.num_of_site < 0 ? 0 : std::min<int32_t>(network.num_of_site, ZEL_MAX_SITE_NUM);
  for (int32_t i = 0; i < sites; ++i) {
    const tagZelSipSiteInfo& site = network.sites[i];
    line << "siteNum = " << i << " , num_of_server = " << site.num_of_server << " , priority = " << site.priority
         << " , http_proxy_uri = " << textOf(site.http_proxy_uri)
         << " , backup_http_proxy_uri = " << textOf(site.backup_http_proxy_uri)
         << " , http_proxy_uri_ipv6 = " << textOf(site.http_proxy_uri_ipv6)
         << " , backup_http_proxy_uri_ipv6 = " << textOf(site.backup_http_proxy_uri_ipv6)
         << " , guaranteeHttpProxyIpv4 = " << textOf(site.guaranteeHttpProxyIpv4)
         << " , guaranteeHttpProxyIpv6 = " << textOf(site.guaranteeHttpProxyIpv6)
         << " , http_proxy_domain = " << textOf(site.http_proxy_domain) << " , confUri = " << textOf(site.confUri);
    // Each site has its own server count, so the clamp is repeated per site. With 0 servers the
    // site's own fields are still logged.
    const int32_t servers = site.num_of_server < 0 ? 0 : std::min<int32_t>(site.num_of_server, ZEL_MAX_SERVER_NUM);
    for (int32_t j = 0; j < servers; ++j) {
      // accessNum restarts at 0 for each site, so a server is identified only together with the
      // siteNum before it.
      line << " accessNum = " << j << " , sip_uri = " << textOf(site.servers[j].sip_uri)
           << " , sip_qel_url = " << textOf(site.servers[j].sip_qel_url)
           << " , msUri = " << textOf(site.servers[j].msUri) << "; ";
    }
    // Closes the site. As each server already ends with the same mark, a site with servers ends in
    // two of them and one without ends in one.
    line << "; ";
  }
}

}  // namespace loginlogic
