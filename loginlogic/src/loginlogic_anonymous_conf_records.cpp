// The join request and its group: copies, the conference module's records read
// by offset, the protection of their passwords and the log lines.
#include "loginlogic_anonymous_conf_records.h"

#include "loginlogic_callconf_payload.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_log.h"
#include "loginlogic_login_records_secret.h"
#include "qor_commonlib/log_stream.h"
#include "zel_utils/common_util_private_manager.h"

namespace loginlogic {

using commonutil::CommonUtilPrivateManager;

namespace {

// The low half comes first: words 2 and 1 give 1 * 4294967296 + 2 = 4294967298. The high half is
// widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Uint64At(const ConfPayloadReader& record, size_t offset) {
  return static_cast<uint64_t>(record.uint32At(offset)) | (static_cast<uint64_t>(record.uint32At(offset + 4)) << 32);
}

}  // namespace

// The members are listed by hand because the secrets need more than a plain assignment. A member
// added to the class must be added here too, or assigned objects silently keep its old value.
AnonymousConfInfo& AnonymousConfInfo::operator=(const AnonymousConfInfo& other) {
  // Without this test a self-assignment would wipe the secrets and then copy from the wiped text.
  if (this == &other) {
    return *this;
  }
  siteUrl = other.siteUrl;
  sitePort = other.sitePort;
  confId = other.confId;
  secret::Assign(confPwd, other.confPwd);
  confRandom = other.confRandom;
  clientType = other.clientType;
  isNuvlet = other.isNuvlet;
  isOpenCam = other.isOpenCam;
  isOpenMic = other.isOpenMic;
  isOpenSpk = other.isOpenSpk;
  localIp = other.localIp;
  nickName = other.nickName;
  linkRandom = other.linkRandom;
  linkSiteUrl = other.linkSiteUrl;
  confIdPrefix = other.confIdPrefix;
  appId = other.appId;
  userId = other.userId;
  corpId = other.corpId;
  expireTime = other.expireTime;
  secret::Assign(nonce, other.nonce);
  secret::Assign(signature, other.signature);
  return *this;
}

// The password is wiped in whichever form it has at that moment, clear before protectConfPassword
// and protected after it.
AnonymousConfInfo::~AnonymousConfInfo() {
  SecureWipe(confPwd);
  SecureWipe(nonce);
  SecureWipe(signature);
}

// The random text appears only as a length, and the nonce and signature pass through the general
// filter. The site address and the link's own address and random text are left out of the line.
void AnonymousConfInfo::toInfoLog() const {
  using commonutil::FILTER_WORD_TYPE_GENERAL;
  LOGIC_LOG_INFO << "[Anonymous] AnonymousConfInfo" << ", confId = " << confId << ", confPwd.len = " << confPwd.size()
                 << ", confRandom.len = " << confRandom.size() << ", clientType = " << clientType
                 << ", isNuvlet = " << isNuvlet << " , isOpenCam = " << isOpenCam << " , isOpenMic = " << isOpenMic
                 << " , isOpenSpk = " << isOpenSpk << " , localIp = "
                 << CommonUtilPrivateManager::FilterWord(localIp, commonutil::FILTER_WORD_TYPE_IP)
                 << " , nickName = "
                 << CommonUtilPrivateManager::FilterWord(nickName, commonutil::FILTER_WORD_TYPE_USER_NAME)
                 << ", confIdPrefix = " << confIdPrefix
                 << ", appId = " << CommonUtilPrivateManager::FilterWord(appId, FILTER_WORD_TYPE_GENERAL)
                 << ", userId = " << CommonUtilPrivateManager::FilterWord(userId, FILTER_WORD_TYPE_GENERAL)
                 << ", corpId = " << corpId << ", expireTime = " << expireTime
                 << ", nonce = " << CommonUtilPrivateManager::FilterWord(nonce, FILTER_WORD_TYPE_GENERAL)
                 << ", signature = " << CommonUtilPrivateManager::FilterWord(signature, FILTER_WORD_TYPE_GENERAL);
}

// Offsets and widths follow a fixed layout in which each field starts where the last one ends: the
// address fills 0 to 255, the port 256 to 259, and the conference number starts at 260. Changing
// one width without moving the later offsets would misread the rest.
AnonymousLoginDataGroup AnonymousLoginDataGroup::fromJoinRequest(const ConfPayloadReader& record) {
  AnonymousLoginDataGroup group;
  AnonymousConfInfo& info = group.confInfo;
  info.siteUrl = record.textAt(0, 256);
  info.sitePort = record.int32At(256);
  info.confId = record.textAt(260, 32);
  info.confPwd = record.textAt<SecureString>(292, 64);
  info.confRandom = record.textAt(356, 128);
  info.isOpenCam = record.int32At(484, 1);
  info.isOpenMic = record.int32At(488, 1);
  info.isOpenSpk = record.int32At(492, 1);
  info.clientType = record.int32At(496);
  info.isNuvlet = record.int32At(500) != 0;
  group.proxyInfo.m_strProxyServer = record.textAt(504, 256);
  group.proxyInfo.m_iProxyPort = record.int32At(760);
  group.proxyInfo.m_strProxyAccount = record.textAt(764, 129);
  group.proxyInfo.m_strProxyAccountPswd = record.textAt<SecureString>(893, 64);
  info.localIp = record.textAt(957, 1024);
  info.nickName = record.textAt(1981, 256);
  info.appId = record.textAt(2237, 128);
  info.userId = record.textAt(2365, 128);
  info.corpId = record.textAt(2493, 64);
  // The corporation text ends at 2493 + 64 = 2557; the 64-bit time starts at the next multiple of
  // eight, 2560, so three bytes are skipped.
  info.expireTime = Uint64At(record, 2560);
  info.nonce = record.textAt(2568, 128);
  // The signature is the last field read and has no width given, unlike the texts before it.
  info.signature = record.textAt(2696);
  return group;
}

// This record has its own order and offsets, so none can be borrowed from the join request. It
// names the conference by link address and random text; confId and confPwd stay empty in the
// group.
AnonymousLoginDataGroup AnonymousLoginDataGroup::fromLinkRecord(const ConfPayloadReader& record) {
  AnonymousLoginDataGroup group;
  AnonymousConfInfo& info = group.confInfo;
  info.siteUrl = record.textAt(0, 256);
  info.sitePort = record.int32At(256);
  info.clientType = record.int32At(260);
  info.isNuvlet = record.int32At(264) != 0;
  group.proxyInfo.m_strProxyServer = record.textAt(268, 256);
  group.proxyInfo.m_iProxyPort = record.int32At(524);
  group.proxyInfo.m_strProxyAccount = record.textAt(528, 129);
  group.proxyInfo.m_strProxyAccountPswd = record.textAt<SecureString>(657, 64);
  info.localIp = record.textAt(721, 1024);
  info.linkSiteUrl = record.textAt(1745, 256);
  info.linkRandom = record.textAt(2001, 128);
  // The random text ends at 2001 + 128 = 2129, and the first switch sits at the next multiple of
  // four, 2132.
  info.isOpenCam = record.int32At(2132, 1);
  info.isOpenMic = record.int32At(2136, 1);
  info.isOpenSpk = record.int32At(2140, 1);
  info.nickName = record.textAt(2144, 256);
  info.confIdPrefix = record.textAt(2400, 32);
  return group;
}

// Only part of this record is read, and not in ascending order. The random text, the link data and
// the application's signature data are not filled and keep their defaults.
AnonymousLoginDataGroup AnonymousLoginDataGroup::fromConfInfoRecord(const ConfPayloadReader& record) {
  AnonymousLoginDataGroup group;
  AnonymousConfInfo& info = group.confInfo;
  // The width is written as the distance to the port at 1572, which gives 259 bytes; the nickname
  // below is bounded in the same way by the first switch at 3312.
  info.siteUrl = record.textAt(1313, 1572 - 1313);
  info.sitePort = record.int32At(1572);
  info.confId = record.textAt(128, 32);
  info.confPwd = record.textAt<SecureString>(160, 64);
  info.localIp = record.textAt(2029, 1024);
  info.nickName = record.textAt(3053, 3312 - 3053);
  info.isOpenCam = record.int32At(3312, 1);
  info.isOpenMic = record.int32At(3316, 1);
  info.isOpenSpk = record.int32At(3320, 1);
  info.clientType = record.int32At(3324);
  info.isNuvlet = record.int32At(3328) != 0;
  // The proxy fields run without gaps: 1576 + 256 = 1832 for the port, then 1836 for the account,
  // 1836 + 129 = 1965 for the password, and 1965 + 64 = 2029 for the local address.
  group.proxyInfo.m_strProxyServer = record.textAt(1576, 256);
  group.proxyInfo.m_iProxyPort = record.int32At(1832);
  group.proxyInfo.m_strProxyAccount = record.textAt(1836, 129);
  group.proxyInfo.m_strProxyAccountPswd = record.textAt<SecureString>(1965, 64);
  return group;
}

// Each password has its own call, so a group made by one of the factories needs both before it is
// stored or handed on.
void AnonymousLoginDataGroup::protectConfPassword() { protectSecret(confInfo.confPwd); }

void AnonymousLoginDataGroup::protectProxyPassword() { protectSecret(proxyInfo.m_strProxyAccountPswd); }

// The proxy password is not logged at all, not even as a length; the server and account pass
// through filters.
void AnonymousLoginDataGroup::toInfoLog() const {
  confInfo.toInfoLog();
  LOGIC_LOG_INFO << "[Anonymous] ProxyInfo: m_strProxyServer = "
                 << LogStream::FilterWord(proxyInfo.m_strProxyServer, 7)
                 << ", m_iProxyPort = " << proxyInfo.m_iProxyPort << ", m_strProxyAccount = "
                 << CommonUtilPrivateManager::FilterWord(proxyInfo.m_strProxyAccount,
                                                         commonutil::FILTER_WORD_TYPE_USER_NAME);
}

}  // namespace loginlogic
