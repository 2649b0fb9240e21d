// What the gateway login knows, kept for every other component to read: the
// request the login manager handed over, the accepted login result, the gateway
// state, the serial numbers of the current login and reconnect attempts and the
// back-off index of the retry ladder.
//
// The gateway login writes it on the main worker; readers on any thread go
// through these operations only. Each operation takes exactly one of the three
// locks for its whole run and calls nothing that takes another, and every read
// hands out a copy (the two whole records as clones), so no caller ever holds a
// pointer into the store or a lock while its own code runs. A caller that needs
// several values that belong together takes one clone of the result instead of
// calling several getters, between which the result may change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loginlogic_kro_info.h"
#include "loginlogic_kro_result.h"
#include "loginlogic_login_records.h"
#include "qor_nettools/records.h"

namespace loginlogic {

// The engine's answer to a refresh of the sites' detection tokens, read by
// offsets: a 32-bit count, then entries of {site id char[65]; token char[65];
// authorisation char[130]; validity, 16 bits (the low half of a 32-bit slot)}.
namespace detect_token_record {
constexpr std::size_t kCountOffset = 0;
constexpr std::size_t kEntriesOffset = 4;
constexpr std::size_t kEntrySize = 264;
constexpr std::size_t kSiteIdOffset = 0;
constexpr std::size_t kSiteIdSize = 65;
constexpr std::size_t kTokenOffset = 65;
constexpr std::size_t kTokenSize = 65;
constexpr std::size_t kAuthParaOffset = 130;
constexpr std::size_t kAuthParaSize = 130;
constexpr std::size_t kValidityOffset = 260;
constexpr int32_t kMaxEntries = 10;
constexpr std::size_t kRecordSize = kEntriesOffset + kEntrySize * kMaxEntries;
}  // namespace detect_token_record

class LoginKroData {
 public:
  // Empty request, default result (412100000), state 0, login serial number 1,
  // reconnect serial number -1, retry index 0.
  LoginKroData();
  virtual ~LoginKroData();
  LoginKroData(const LoginKroData&) = delete;
  LoginKroData& operator=(const LoginKroData&) = delete;

  // ---- whole records and state ----------------------------------------------
  // A clone of the stored request; empty when the clone cannot be allocated.
  std::shared_ptr<LoginKroInfo> getLoginKroInfo() const;
  void setLoginKroInfo(const LoginKroInfo& info);
  void setThirdPartyAuthToken(std::string token);

  // A clone of the stored result (the default one before any login); empty
  // only when the clone cannot be allocated.
  std::shared_ptr<LoginResultInfo> getLoginResultInfo() const;
  // A clone of the stored result for reporting the login of `userUuid` (the
  // login manager's user id): the unified-communication account is left out
  // unless it belongs to that user and the stored result is that user's own.
  std::shared_ptr<LoginResultInfo> getLoginResultInfoFor(const std::string& userUuid) const;
  // Stores a copy of an accepted result and remembers that one was stored; the
  // result's `selfCorpId` and `loginConfMode` are taken from it, and its
  // unified-communication account is tagged as its user's. Null: ignored.
  void setLoginResultInfo(const LoginResultInfo* info);
  // True once setLoginResultInfo has stored a result; nothing clears it, not
  // even resetLoginResult.
  bool hasEverStoredLoginResult() const;
  // Back to the default result, keeping the unified-communication account, its
  // secret and the further secret text, tagged with the user they belong to
  // (the result's own user id is reset with the rest).
  void resetLoginResult();
  // Takes over the fields that a user-data refresh brings.
  void setLoginResultUserData(const LoginResultInfo& info);
  // Takes over the fields that a service-template switch brings.
  void updateServerTemplate(const LoginResultInfo& info);

  int getKroState() const;
  void setKroState(int state);
  bool isKroLogining() const;

  // The serial numbers of the current attempts, read under the state lock. The
  // gateway login moves them itself, under that lock, before each attempt.
  int getLoginSno() const;
  int getReconnectSno() const;
  // False, with a warning, when `sno` names an attempt given up or replaced: a
  // positive number must be the current login's, a negative one the current
  // reconnection's. An answer for such an attempt must not act on the one
  // running now.
  bool isCurrentAttempt(int sno) const;

  // Main worker only.
  int getRetryIndex() const;
  void setRetryIndex(int index);

  // ---- values of the request --------------------------------------------------
  std::string getCaPath() const;
  std::string getLoginAddress() const;
  int getLoginPort() const;
  std::string getLoginUserAgent() const;
  int getLoginKroAuthType() const;
  ProxyInfo getProxyInfo() const;
  std::string getLoginUserName() const;

  // ---- values of the result -----------------------------------------------------
  CorpConfigInfo getCorpConfigInfo() const;
  UserConfigInfo getUserConfigInfo() const;
  DetectConfigInfo getDetectConfigInfo() const;
  std::vector<SiteInfo> getSiteInfoList() const;
  std::string getKroToken() const;
  std::string getRefreshToken() const;
  std::string getUtUploadParam() const;
  std::string getCorpId() const;
  std::string getSelfCorpId() const;
  std::string getUuid() const;
  std::string getUserName() const;
  std::string getSipImpi() const;
  int getSipPasswordType() const;
  std::string getKroServerUriFromQor() const;
  int getKroServerPortFromQor() const;
  std::string getLocalIp() const;
  std::string getOpsUri() const;
  std::string getAppSignature() const;
  std::string getBindToken() const;
  std::string getRealHttpProxyUrl() const;
  std::string getRealSipAddr() const;
  int getNetworkMode() const;
  int getGrayUser() const;
  int hasIm() const;
  int isBindPhone() const;
  int getLoginResultBestDetectIndex() const;
  bool isImDisable() const;
  bool isUseGlobalProxy() const;
  bool isUseRegionProxy() const;
  bool isUseWebsocketProxy() const;
  int getFirstPriorityPort() const;
  int getSecondPriorityPort() const;
  bool isEnableSignalProxy() const;

  // ---- values from the site list ------------------------------------------------
  // The field of the first site, in list order, whose value is not empty; the
  // empty text when no site has one.
  std::string getConfUri() const;
  std::string getMaaProxyUri() const;
  std::string getHttpProxyUri() const;  // falls back to the real HTTP proxy address
  std::string getBackupHttpProxyUri() const;
  std::string getHttpProxyDomain() const;
  std::string getSiteExtUri() const;
  std::string getImSignalProxyUri() const;  // the whole value
  // Only the part before the first ';' of the value found.
  std::string getGlobalSignalProxyUri() const;
  std::string getRegionSignalProxyUri() const;
  std::string getHttpSignalProxyUri() const;
  std::string getVekSignalProxyUri() const;
  // Of the first media access node of the first site that has nodes; 1 without one.
  int isSipTls() const;
  int isSrtp() const;
  // `count` is set to 0, then counts the addresses appended to `ips`: per site,
  // the address of its first node that has both a pvx and an ms address.
  void getPvxServerIps(int& count, std::vector<std::string>& ips) const;
  // Every node's non-empty SIP TLS address over all sites, each followed by ",".
  std::string getSipTlsUriList() const;
  // The same list under the name the SBC probe asks for.
  std::string getSbcAddrList() const;
  // The same addresses, each followed by a carriage return.
  std::string getSipTlsUriLines() const;
  // The form the SIP step calls; the flag does not change the list.
  void getSipTlsUriLines(std::string& out, bool isSipTlsFirewall) const;
  // `out` takes the ms (pvx) address of the first node over all sites that has
  // one, else the empty text; 0 always.
  int getMsUrl(std::string& out) const;
  int getPvxUrl(std::string& out) const;

  // ---- setters of the result ------------------------------------------------------
  void setLoginResultBestDetectIndex(int index);
  void setLoginResultUserStatus(int status);
  void setRealHttpProxyUrl(std::string url);
  void setRealSipAddr(std::string address);
  void clearLocalIp();
  // Suffix "cn" for mode 1, "com" for any other; the mode as given.
  void setServerDomainStrategy(int mode);
  // Recomputes the enterprise's invitation flag; returns the new value.
  bool setCorpInvitationSetting(bool enable, int rule);
  void setVmrPkgCount(int count, int used);
  void setAllowGuestStartConf(bool allow, int joinBeforeHostTime);
  void setEnableShiMoDocsApplication(int value);
  void setDisplayShiMoDocument(int value);
  void setCorpEnableDataconfRTN(int value);
  void setMessageDisplayTime(int value);
  void setRenderMode(int value);
  void setOnlineLinkageNotification(bool value);
  // Renumbers the sites' priorities from the detection results, best score
  // first; the site list itself keeps its order.
  void setSitePriorityByDetectResults(const std::vector<tagBW_MULTI_SITE_DETECT_RESULT>& results);
  // Writes the refreshed detection tokens into the sites they name; `record` is
  // the engine's answer (layout in detect_token_record). Null: ignored.
  void updateDetectToken(const void* record);

 protected:
  mutable std::mutex kroInfoMutex;
  LoginKroInfo loginKroInfo;  // guarded by kroInfoMutex

  mutable std::mutex resultMutex;
  LoginResultInfo loginResultInfo;  // guarded by resultMutex
  bool everStoredLoginResult = false;  // guarded by resultMutex

  mutable std::mutex stateMutex;
  int kroState = 0;  // a LOGINLOGIC_E_KRO_STATUS value; guarded by stateMutex
  int loginSno = 1;  // guarded by stateMutex; positive: login attempts
  int reconnectSno = -1;  // guarded by stateMutex; negative: reconnect attempts

  int retryIndex = 0;  // main worker only
};

}  // namespace loginlogic
