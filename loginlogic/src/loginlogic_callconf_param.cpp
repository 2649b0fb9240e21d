// The login parameters for the conference module: the fixed layout filled from
// the gateway login's request and result, the TLS and proxy settings of the
// login manager and the firewall types. Texts are bounded copies: one that does
// not fit leaves its field empty, its code joins the sum that is logged once, and
// the record still goes out.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_detect_firewall.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_utils.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

namespace {

// Builds the record with which the conference module logs in and registers over SIP.
// getCallConfParam drives it: it takes the stored login result and request from LoginKRO, copies
// their fields, and has the other methods fill the server, proxy and SIP register parts.
// getSipAccountParam in turn builds on getSipNetworkParam and getSipTLSParam. Two texts in the
// record are heap copies that it owns, so whoever fills a record must later pass it to
// releaseLoginParamTexts. Errors are added up and logged and do not stop the fill.
constexpr char kSipScheme[] = "sip:";
constexpr std::size_t kSipSchemeLength = sizeof(kSipScheme) - 1;
constexpr char kNoAddress[] = "0.0.0.0";
constexpr char kAnyAddress[] = "255.255.255.255";

// Holds at most N - 1 characters plus the terminator, so a 16-byte field takes 15. The text is
// read as a C string and ends at its first zero byte.
template <std::size_t N>
int copyText(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}

// A zero-terminated heap copy for the record's pointer fields; null when
// memory runs out.
char* heapCopy(const std::string& text) {
  // The nothrow form turns a failed allocation into null, which the caller logs before going on
  // without the text. The trailing () zeroes the buffer, which supplies the terminator that the
  // memcpy does not copy.
  char* copy = new (std::nothrow) char[text.size() + 1]();
  if (copy != nullptr) {
    std::memcpy(copy, text.data(), text.size());
  }
  return copy;
}

// Heap texts may be secrets (the JWT): wiped before they are freed.
void releaseHeapText(char*& field) {
  if (field == nullptr) {
    return;
  }
  // The length is taken before the wipe, since afterwards the text would measure zero. The field
  // must come from heapCopy: it has to be terminated and allocated with new[].
  const std::size_t bytes = std::strlen(field) + 1;
  memset_s(field, bytes, 0, bytes);
  delete[] field;
  // Cleared so that a second release finds null and does nothing.
  field = nullptr;
}

// The SIP account as the conference module binds it: without its scheme.
std::string bindNumberOf(const std::string& sipAccount) {
  // "sip:1001" becomes "1001", while a bare "sip:" is not longer than its four characters and is
  // returned unchanged, so the result is not cut down to nothing.
  if (sipAccount.find(kSipScheme) != std::string::npos && sipAccount.size() > kSipSchemeLength) {
    return sipAccount.substr(kSipSchemeLength);
  }
  return sipAccount;
}

// Splits the address into the host text and the port number that the record keeps apart. Both
// start out empty, so an address in which the parser finds nothing gives no host and port 0.
int fillServerAddr(tagZelServerAddr& addr, const std::string& uri) {
  std::string ip;
  int port = 0;
  LoginUtils::parseIpAndPort(uri, ip, port);
  addr.port = static_cast<uint16_t>(port);
  return copyText(addr.server_addr, ip);
}

// Returns the sum of the copy codes and logs none of them, so that the caller can report all sites
// at once.
int fillSite(tagZelSipSiteInfo& entry, const SiteInfo& site) {
  int err = 0;
  entry.priority = site.priority;
  err += copyText(entry.http_proxy_uri, site.httpProxyUri);
  err += copyText(entry.backup_http_proxy_uri, site.backupHttpProxyUri);
  err += copyText(entry.http_proxy_uri_ipv6, site.httpProxyUriIPv6);
  err += copyText(entry.backup_http_proxy_uri_ipv6, site.backupHttpProxyUriIPv6);
  err += copyText(entry.guaranteeHttpProxyIpv4, site.guaranteeHttpProxyIpv4);
  err += copyText(entry.guaranteeHttpProxyIpv6, site.guaranteeHttpProxyIpv6);
  err += copyText(entry.http_proxy_domain, site.httpProxyDomain);
  err += copyText(entry.confUri, site.confUri);
  // The entry has room for ten nodes and ten names; the rest are left out.
  const std::size_t servers = std::min<std::size_t>(site.mediaAccessNodes.size(), ZEL_MAX_SERVER_NUM);
  for (std::size_t i = 0; i < servers; ++i) {
    err += copyText(entry.servers[i].sip_uri, site.mediaAccessNodes[i].sipTlsUri);
    err += copyText(entry.servers[i].msUri, site.mediaAccessNodes[i].msUri);
  }
  // The count stored is the number of nodes copied and not the number the site has: with room for
  // ten, a site with twelve nodes reports 10, and a reader of the array stays inside it.
  entry.num_of_server = static_cast<int32_t>(servers);
  err += copyText(entry.nearByMediaNodeName, site.nearByMediaNodeName);
  err += copyText(entry.accessStrategyName, site.accessStrategyName);
  err += copyText(entry.regionName, site.regionName);
  const std::size_t relations = std::min<std::size_t>(site.relationStrategyNames.size(), ZEL_MAX_RELATION_NUM);
  for (std::size_t i = 0; i < relations; ++i) {
    err += copyText(entry.relationNames[i], site.relationStrategyNames[i]);
    LOGIC_LOG_INFO << "relation name: " << site.relationStrategyNames[i];
  }
  // Capped like the server count, so it matches the names that were really written.
  entry.relationNum = static_cast<int32_t>(relations);
  err += copyText(entry.globalSignalProxyUri, site.globalSignalProxyUri);
  err += copyText(entry.regionSignalProxyUri, site.regionSignalProxyUri);
  entry.siteUseGlobalProxy = site.siteUseGlobalProxy ? 1 : 0;
  entry.siteUseRegionProxy = site.siteUseRegionProxy ? 1 : 0;
  entry.siteUseWebsocketProxy = site.siteUseWebsocketProxy ? 1 : 0;
  err += copyText(entry.confMangDomainUri, site.confMangDomainUri);
  err += copyText(entry.websocketUri, site.websocketUri);
  err += copyText(entry.websocketProxyUri, site.websocketProxyUri);
  return err;
}

}  // namespace

// Wipes and frees the two heap texts and sets them to null, so it can be called on a record that
// was never filled, provided its pointers are null, or twice on the same one.
void CallConfManager::releaseLoginParamTexts(tagZelLoginParam& param) {
  releaseHeapText(param.jwtToken);
  releaseHeapText(param.qpaVqeParam);
}

// The record must arrive with its two pointer fields null or holding copies from an earlier fill,
// because they are released before they are set again. When there is no result or no request, the
// record is left untouched.
void CallConfManager::getCallConfParam(tagZelLoginParam* param) {
  if (param == nullptr) {
    return;
  }
  LoginKRO& kro = LoginKRO::getInst();
  // The shared pointers keep both objects alive for the whole fill, even if LoginKRO replaces its
  // own in the meantime.
  const std::shared_ptr<LoginResultInfo> result = kro.getLoginResultInfo();
  const std::shared_ptr<LoginKroInfo> request = kro.getLoginKroInfo();
  if (!result || !request) {
    LOGIC_LOG_ERR << "login result or login request is null";
    return;
  }
  FireWallDetectManager& fireWall = FireWallDetectManager::getInst();
  LoginManager& manager = LoginManager::getInst();
  int err = 0;

  // The codes are added up, so the value logged at the end may stand for several failed copies and
  // cannot be read as a single error code.
  err += copyText(param->bind_number, bindNumberOf(result->sipAccount));
  err += copyText(param->token, result->kroToken);

  // Released even when the new result has no token, so a token from an earlier fill cannot stay in
  // the record.
  releaseHeapText(param->jwtToken);
  if (!result->jwtToken.empty()) {
    param->jwtToken = heapCopy(result->jwtToken);
    if (param->jwtToken == nullptr) {
      LOGIC_LOG_ERR << "loginParam.jwtToken is nullptr";
    } else {
      LOGIC_LOG_INFO << "new jwtToken Len: " << result->jwtToken.size();
    }
  }

  err += copyText(param->userName, result->username);
  err += copyText(param->corpId, result->corpId);

  param->cfg_firewall_mode = fireWall.getSipFireWallType();
  param->mediaFirewallMode = fireWall.getMediaFireWallType();
  param->dataFireWallMode = fireWall.getDataFireWallType();

  LoginManagerCertInfo certInfo{};
  manager.getCertInfo(certInfo);
  // The path sits in a fixed array, and strnlen keeps the read inside it even if it has no
  // terminator.
  const std::string caPath(certInfo.caPath, strnlen(certInfo.caPath, sizeof(certInfo.caPath)));
  err += copyText(param->tls_param.ca_certpath, caPath);
  param->tls_param.verify_mode = certInfo.tlsMode;
  param->tls_param.verify_server_mode = 0;
  // Only the path and the TLS mode are needed, so the rest of the certificate data is not left on
  // the stack.
  memset_s(&certInfo, sizeof(certInfo), 0, sizeof(certInfo));

  // Both helpers zero their block first, so nothing from an earlier fill remains in these parts.
  err += getConfServerParam(param->server_param);
  err += getProxyParam(param->proxy_param);

  // Built in a block of its own and copied into the record, so from here on the SIP password is in
  // the record as well.
  const WipedBlock<tagZelSipRegInfo> regInfo = getSipAccountParam();
  if (regInfo) {
    err += memcpy_s(&param->sip_reginfo, sizeof(param->sip_reginfo), regInfo.get(), sizeof(*regInfo));
  } else {
    // Without the block the rest of the record is still filled, and sip_reginfo keeps what it held
    // before.
    LOGIC_LOG_ERR << "sip register info is null";
  }

  param->is_srtp = result->isSrtp();
  param->is_annoymous_login = manager.getIsAnonymousLogin();
  err += copyText(param->account, request->username);
  err += copyText(param->serverTivraneAddress, request->loginAddress);
  param->serverTivranePort = request->loginPort;
  param->is_siptls = result->isSipTls();
  err += copyText(param->uuid, result->uuid);
  err += copyText(param->siteExtUri, result->getSiteExtUri());
  // A reference into the result, valid because the shared pointer above is held until the method
  // ends.
  const CorpConfigInfo& corp = result->corpConfigInfo;
  param->confMode = corp.confMode;
  corp.toInfoLog();
  err += copyText(param->appId, corp.appId);
  param->sbcType = result->isAllMediaNodeVersionSupported() ? 1 : 0;

  param->useGlobalProxy = result->useGlobalProxy ? 1 : 0;
  param->useRegionProxy = result->useRegionProxy ? 1 : 0;
  param->useWebsocketProxy = result->useWebsocketProxy ? 1 : 0;

  if (!result->qpaVqeParam.empty()) {
    // The old copy is freed before the pointer is overwritten, or it would leak when the same
    // record is filled again.
    releaseHeapText(param->qpaVqeParam);
    param->qpaVqeParam = heapCopy(result->qpaVqeParam);
    if (param->qpaVqeParam == nullptr) {
      LOGIC_LOG_ERR << "loginParam.qpaVqeParam is nullptr";
    } else {
      LOGIC_LOG_INFO << "new qpaVqeParam. size: " << result->qpaVqeParam.size();
    }
  }

  // Filled whether or not the voice-quality text could be copied: they do not
  // depend on it, and the conference module should not lose them to it.
  param->userDataInt1 = result->userDataInt1;
  param->userDataInt2 = result->userDataInt2;
  param->userDataInt3 = result->userDataInt3;
  param->userDataFlag1 = result->userDataFlag1 ? 1 : 0;
  param->userDataFlag2 = result->userDataFlag2 ? 1 : 0;
  param->userDataFlag3 = result->userDataFlag3 ? 1 : 0;
  param->shouldSwitchRegion = result->shouldSwitchRegion ? 1 : 0;

  // Includes the codes returned by the server and proxy helpers, so a failed copy of a server
  // address is logged both there and here.
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << err;
  }
}

// Fills the management and the control address. The block is zeroed first, so an address, backup
// or domain that is not known goes out empty.
int CallConfManager::getConfServerParam(tagZelConfServerParam& block) {
  memset_s(&block, sizeof(block), 0, sizeof(block));
  LoginKRO& kro = LoginKRO::getInst();
  const std::string confUri = kro.getConfUri();
  const std::string httpProxyUri = kro.getHttpProxyUri();
  const std::string httpProxyDomain = kro.getHttpProxyDomain();
  const std::string backupProxyUri = kro.getBackupHttpProxyUri();
  int err = fillServerAddr(block.confmng_addr, confUri);
  if (httpProxyUri.empty()) {
    // Without an HTTP proxy address the control traffic goes to the management address, so both
    // fields hold the same host and port.
    block.confctrl_addr = block.confmng_addr;
  } else {
    err += fillServerAddr(block.confctrl_addr, httpProxyUri);
  }
  err += copyText(block.backupProxyUri, backupProxyUri);
  if (!httpProxyDomain.empty()) {
    err += copyText(block.confctrlDomain, httpProxyDomain);
  }
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << err;
  }
  return err;
}

// Returns 0 with an all-zero block when no proxy server is set. Otherwise the block carries the
// password in plain text, because the decryption writes straight into it.
int CallConfManager::getProxyParam(tagZelProxyParam& block) {
  memset_s(&block, sizeof(block), 0, sizeof(block));
  ProxyInfo proxy = LoginManager::getInst().getProxyInfo();
  if (proxy.m_strProxyServer.empty()) {
    return 0;
  }
  int err = copyText(block.uri, proxy.m_strProxyServer);
  block.port = proxy.m_iProxyPort;
  err += copyText(block.user_name, proxy.m_strProxyAccount);
  const SecureString& protectedPassword = proxy.m_strProxyAccountPswd;
  // A proxy without a password is valid: the field stays empty and no error is counted.
  if (!protectedPassword.empty()) {
    const int decrypted = EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(protectedPassword.data(), protectedPassword.size()), block.password,
        static_cast<int>(sizeof(block.password)));
    if (decrypted != 0) {
      // A failed decryption may have written part of its output, so the field is cleared. The
      // proxy still goes out with its server and account, and the code joins the sum.
      memset_s(block.password, sizeof(block.password), 0, sizeof(block.password));
      LOGIC_LOG_ERR << "proxy password not usable, ret = " << decrypted;
      err += decrypted;
    }
  }
  return err;
}

int CallConfManager::getSipTLSParam(tagZelSipTlsParam& block) {
  memset_s(&block, sizeof(block), 0, sizeof(block));
  const int err = copyText(block.rootCertPath, LoginKRO::getInst().getCaPath());
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return = " << err;
  }
  return err;
}

// Returns null only when the block cannot be allocated. Without a login result the block comes
// back with no sites filled in, so a block that is not null does not prove that there are any.
WipedBlock<tagZelSipPrivateNetworkParam> CallConfManager::getSipNetworkParam() {
  WipedBlock<tagZelSipPrivateNetworkParam> block = allocateWipedBlock<tagZelSipPrivateNetworkParam>();
  if (!block) {
    LOGIC_LOG_ERR << "sip network block not allocated";
    return block;
  }
  const std::shared_ptr<LoginResultInfo> result = LoginKRO::getInst().getLoginResultInfo();
  if (!result) {
    LOGIC_LOG_ERR << "resultInfo is null!";
    return block;
  }
  // Best site first; the stored result keeps the order the server gave.
  std::vector<SiteInfo> sites = result->siteInfoList;
  // Works on a copy, as the result is shared. A lower number ranks first and equal ones keep the
  // server's order: priorities 3, 1, 1 for sites A, B, C give B, C, A.
  std::stable_sort(sites.begin(), sites.end(),
                   [](const SiteInfo& a, const SiteInfo& b) { return a.priority < b.priority; });
  // Cut only after the sort, so when there are more sites than the block can hold, the ones left
  // out are those with the highest priority numbers.
  const std::size_t count = std::min<std::size_t>(sites.size(), ZEL_MAX_SITE_NUM);
  block->num_of_site = static_cast<int32_t>(count);
  int err = 0;
  for (std::size_t i = 0; i < count; ++i) {
    err += fillSite(block->sites[i], sites[i]);
  }
  err += copyText(block->sip_domain, result->sipDomain);
  err += copyText(block->register_ip_from_kro, getSipRegisteringIP());
  block->local_sip_port = ZEL_LOCAL_SIP_PORT;
  block->is_qel = FireWallDetectManager::getInst().getSipFireWallType() == LOGINLOGIC_E_FIREWALL_TYPE_QEL ? 1 : 0;
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << err;
  }
  return block;
}

// Puts together the network, TLS, firewall and account parts. These are filled independently, so a
// failure in one is logged and the others still go out; only a block that cannot be allocated
// gives null.
WipedBlock<tagZelSipRegInfo> CallConfManager::getSipAccountParam() {
  WipedBlock<tagZelSipRegInfo> block = allocateWipedBlock<tagZelSipRegInfo>();
  if (!block) {
    LOGIC_LOG_ERR << "sip register block not allocated";
    return block;
  }
  const WipedBlock<tagZelSipPrivateNetworkParam> network = getSipNetworkParam();
  // If the network block is missing, the registration data is still built, just without sites and
  // addresses.
  if (network) {
    memcpy_s(&block->network, sizeof(block->network), network.get(), sizeof(*network));
  }
  getSipTLSParam(block->tls);

  FireWallDetectManager& fireWall = FireWallDetectManager::getInst();
  block->call.sipFireWallMode = fireWall.getSipFireWallType();
  block->call.mediaFireWallMode = fireWall.getMediaFireWallType();
  block->call.dataFireWallMode = fireWall.getDataFireWallType();

  LoginKRO& kro = LoginKRO::getInst();
  block->account.account_pwd_type = kro.getSipPasswordType();
  // A guest has no account name to show, so the nickname given for the join is used as the label;
  // a normal login uses the user name.
  const bool anonymous = LoginManager::getInst().getIsAnonymousLogin() != 0;
  const std::string labelName = anonymous ? AnonymousJoinConf::getInst().getNickName() : kro.getUserName();
  int err = copyText(block->account.account_label_name, labelName);
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << err;
  }

  const std::shared_ptr<LoginResultInfo> result = kro.getLoginResultInfo();
  if (!result) {
    LOGIC_LOG_ERR << "ptrResultInfo is null!";
    // The parts filled so far are returned without account, identity and password, and the caller
    // cannot tell this from a full block.
    return block;
  }
  // Starts a new sum: the code of the label copy has already been logged above.
  err = copyText(block->sip_account, result->sipAccount);
  err += copyText(block->sip_impi, result->sipImpi);
  err += copyText(block->sipPassword, result->sipPassword);
  if (err != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << err;
  }
  return block;
}

// Picks the first usable address: the one the gateway login reports, then the one SIP has
// registered with, then kAnyAddress, so the result is never empty. An address is usable when it is
// neither empty nor kNoAddress.
std::string CallConfManager::getSipRegisteringIP() {
  const std::string kroIp = LoginKRO::getInst().getLocalIp();
  const std::string sipIp = SdkPrivateCallConfManager::GetSipRegisteredIP();
  if (!kroIp.empty() && kroIp != kNoAddress) {
    return kroIp;
  }
  // Addresses pass through FilterWord before they are logged; keep that when changing these
  // messages.
  LOGIC_LOG_WARN << "invalid local ip from kro: "
                 << commonutil::CommonUtilPrivateManager::FilterWord(kroIp, commonutil::FILTER_WORD_TYPE_IP);
  if (!sipIp.empty() && sipIp != kNoAddress) {
    return sipIp;
  }
  LOGIC_LOG_WARN << "invalid local ip from sip: "
                 << commonutil::CommonUtilPrivateManager::FilterWord(sipIp, commonutil::FILTER_WORD_TYPE_IP);
  return kAnyAddress;
}

}  // namespace loginlogic
