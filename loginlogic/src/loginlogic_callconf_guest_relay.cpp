// The conference events that start or feed a guest join (ids 3, 5, 10, 23 and
// 44 to 50), on the main worker with the event's own payload copy.
#include "loginlogic_callconf_guest_relay.h"

#include <string>
#include <utility>

#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callconf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_callconf_payload.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_encrypt_utils.h"
#include "loginlogic_message.h"
#include "qor_confctrl/qor_confctrl.h"
#include "trelisc/securec.h"

namespace loginlogic {
namespace guest_relay {

namespace {

// The shortest payload each handler reads: the end of its last fixed field,
// plus one byte of a last text that runs to the payload's end.
constexpr size_t kJoinRequestLength = 2697;
// The last field is the 4-byte passThrough at 2452, so 2452 + 4 = 2456.
constexpr size_t kLinkRecordLength = 2456;
constexpr size_t kConfInfoRecordLength = 4293;
// A 16-byte first text, then at least one byte of the second: 16 + 1 = 17.
constexpr size_t kAuthConfLength = 17;
constexpr size_t kSendSmsLength = 385;
constexpr size_t kGetSliderLength = 129;
// 512 bytes of text, two 4-byte integers at 512 and 516, then at least one byte of the token at
// 520.
constexpr size_t kCheckSliderLength = 521;
// The highest field read is value1 at 584, four bytes long, so 584 + 4 = 588.
constexpr size_t kGetConfInfoLength = 588;
constexpr size_t kServerParamLength = 260;
// Texts of 5 and 16 bytes, then one byte of the third: 5 + 16 + 1 = 22.
constexpr size_t kCascadingLength = 22;

using conf_events::payloadOf;

// Queues the LoginLogic request with its own copy of the record.
template <class Param>
void post(Param param, int32_t (LoginLogic::*request)(const Param&)) {
  // The lambda owns the record because it runs after the handler has returned, when the handler's
  // locals are gone. The request's return code is dropped, as nobody is left to take it.
  MsgMainThreadMgr::getInst()->PushAsyncCmd([param = std::move(param), request]() {
    (void)(LoginLogic::getInst().*request)(param);
  });
}

// Shared by ids 3 and 23, which differ only in the quick flag. The message must not be null, as it
// is dereferenced before any check.
void joinByConfInfo(BuffMessageObject* message, bool quick) {
  const ConfPayloadReader payload = payloadOf(*message, kJoinRequestLength);
  if (!payload.present()) {
    return;
  }
  AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromJoinRequest(payload);
  // Both passwords are put into their protected form before the group leaves this function. The
  // group lives on this stack, so the pointer passed on is good only for the length of the call.
  group.protectConfPassword();
  group.protectProxyPassword();
  (void)AnonymousJoinConf::getInst().getTempAccountProc(&group, quick);
}

// The array size is deduced, so the bound cannot drift from the field. The return is zero on
// success, which lets callers add up the codes and test once.
template <size_t N>
int copyField(char (&field)[N], const std::string& text) {
  return strcpy_s(field, N, text.c_str());
}

// The offline join's HTTP proxy for the conference control: the password is
// restored from its protected form into the block, which is wiped after the call.
void setConfctrlProxy(const ProxyInfo& proxy) {
  tagCONFCTRL_S_HTTP_PROXY_PARAM block;
  // Zeroed first so that a field which is not filled, such as the password of a proxy without one,
  // goes out empty.
  memset_s(&block, sizeof(block), 0, sizeof(block));
  int sum = copyField(block.account, proxy.m_strProxyAccount);
  // An empty password is not decrypted, so a proxy that needs no password adds no error to the
  // sum.
  if (!proxy.m_strProxyAccountPswd.empty()) {
    sum += EncryptUtils::getInst()->Base64DecodeThenDecrypt(
        std::string_view(proxy.m_strProxyAccountPswd.data(), proxy.m_strProxyAccountPswd.size()), block.password,
        static_cast<int>(sizeof(block.password)));
  }
  sum += copyField(block.server, proxy.m_strProxyServer);
  block.port = proxy.m_iProxyPort;
  // A failed copy is only logged; the proxy is still set with the fields that were filled.
  if (sum != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << sum;
  }
  (void)qor_confctrl_http_set_proxy(&block);
  // The block holds the password in plain text, so it is wiped as soon as the call that needs it
  // has returned.
  memset_s(&block, sizeof(block), 0, sizeof(block));
}

}  // namespace

void callConfNotifyProcAnonymousJoinConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  joinByConfInfo(message, false);
}

void callConfNotifyProcAnonymousQuickJoinConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  joinByConfInfo(message, true);
}

// Splits on the record's offline flag. Online, the record's group goes to AnonymousJoinConf to get
// a temporary account; offline, the record is copied field by field into the conference module's
// own structure and the join is handed to the bridge.
void callConfNotifyProcJoinConfByLink(CallConfManager* bridge, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kLinkRecordLength);
  if (!payload.present()) {
    LOGIC_LOG_ERR << "linkConfInfo is nullptr";
    return;
  }
  AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromLinkRecord(payload);
  // Must come before setConfctrlProxy below, which expects the protected form and decrypts it.
  group.protectProxyPassword();
  const uint32_t isOfflineJoin = payload.uint32At(2432);
  LOGIC_LOG_INFO << "linkConfInfo->isOfflineJoin : " << isOfflineJoin << ", conid:" << payload.textAt(2436, 16);

  LoginManager& manager = LoginManager::getInst();
  const bool loginIntent = manager.getLoginIntent();
  if (isOfflineJoin == 0) {
    // Marked before the account request starts, so that the flow it sets off already sees a join
    // by link.
    manager.setIsJoinConfByLink(1);
    (void)AnonymousJoinConf::getInst().getTempAccountByRandom(&group, loginIntent ? 0u : 1u);
    return;
  }
  // The conference control gets the proxy here only when a login is intended; otherwise its proxy
  // setting is left as it is.
  if (loginIntent) {
    setConfctrlProxy(group.proxyInfo);
  }
  tagZelLinkJoinConfInfo info;
  memset_s(&info, sizeof(info), 0, sizeof(info));
  // The offsets follow the record's layout: 1745 + 256 = 2001 and 2001 + 128 = 2129. The integers
  // then start at 2132, the next multiple of four.
  int sum = payload.copyTextTo(1745, 256, info.linkSiteUrl, sizeof(info.linkSiteUrl));
  sum += payload.copyTextTo(2001, 128, info.linkRandom, sizeof(info.linkRandom));
  info.isOpenCam = payload.uint32At(2132);
  info.isOpenMic = payload.uint32At(2136);
  info.isOpenSpk = payload.uint32At(2140);
  sum += payload.copyTextTo(2144, 256, info.nickName, sizeof(info.nickName));
  sum += payload.copyTextTo(2400, 32, info.confIdPrefix, sizeof(info.confIdPrefix));
  info.isOfflineJoin = isOfflineJoin;
  sum += payload.copyTextTo(2436, 16, info.confId, sizeof(info.confId));
  info.passThrough = payload.uint32At(2452);
  // A text that could not be copied does not stop the join; the record goes out with what was
  // filled.
  if (sum != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << sum;
  }
  // A null bridge falls back to the singleton here, unlike the cascading handler below, which
  // refuses to run without one.
  CallConfManager& target = bridge != nullptr ? *bridge : CallConfManager::getInst();
  (void)target.joinOfflineLinkConf(info);
}

void callConfNotifyProcAnonymousJoinConfWithConfInfo(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kConfInfoRecordLength);
  if (!payload.present()) {
    return;
  }
  LOGIC_LOG_INFO << "input from conf, get temp account";
  // Id 10 brings the account along with the conference details, so both are read from the same
  // payload and no temporary account is requested.
  const TempAccountInfo account(payload);
  AnonymousLoginDataGroup group = AnonymousLoginDataGroup::fromConfInfoRecord(payload);
  group.protectConfPassword();
  group.protectProxyPassword();
  group.toInfoLog();
  AnonymousJoinConf& join = AnonymousJoinConf::getInst();
  // The group has to be stored before doJoinConf, which is given only the account.
  join.setAnonymousConfInfo(group);
  (void)join.doJoinConf(account);
}

void callConfNotifyAnonymousAuthConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kAuthConfLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousAuthParam param;
  param.text1 = payload.textAt(0, 16);
  // Without a length the text runs to the end of the payload, which is why this field has to be
  // the last one.
  param.text2 = payload.textAt(16);
  post(std::move(param), &LoginLogic::AnonymousAuthConf);
}

void callConfNotifyAnonymousSendSms(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kSendSmsLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousSendSmsParam param;
  param.text1 = payload.textAt(0, 128);
  param.text2 = payload.textAt(128, 128);
  param.text3 = payload.textAt(256, 128);
  param.text4 = payload.textAt(384);
  // The parameter is moved into the queued request, so it must not be read after this line.
  post(std::move(param), &LoginLogic::AnonymousSendSms);
}

void callConfNotifyAnonymousGetSlider(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kGetSliderLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousGetSliderParam param;
  param.text1 = payload.textAt(0, 128);
  param.text2 = payload.textAt(128);
  post(std::move(param), &LoginLogic::AnonymousGetSlider);
}

void callConfNotifyAnonymousCheckSlider(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kCheckSliderLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousCheckSliderParam param;
  param.token = payload.textAt(520);
  // The fields are not assigned in payload order: the integers at 512 and 516 lie between the text
  // at 0 and the token at 520.
  param.pointX = payload.int32At(512);
  param.slideTime = payload.int32At(516);
  param.text1 = payload.textAt(0, 512);
  post(std::move(param), &LoginLogic::AnonymousCheckSlider);
}

void callConfNotifyAnonymousGetConfInfo(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kGetConfInfoLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousGetConfInfoParam param;
  param.text1 = payload.textAt(0, 128);
  param.text2 = payload.textAt(128, 128);
  param.text3 = payload.textAt(256, 64);
  param.text4 = payload.textAt(328, 256);
  // value1 sits after the last text, while value2 and value3 lie between text3, which ends at 256
  // + 64 = 320, and text4, which starts at 328.
  param.value1 = payload.int32At(584);
  param.value2 = payload.int32At(320);
  param.value3 = payload.int32At(324);
  post(std::move(param), &LoginLogic::AnonymousGetConfInfo);
}

void callConfNotifyAnonymousSetServerParam(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kServerParamLength);
  if (!payload.present()) {
    return;
  }
  LoginAnonymousServerParam param;
  // The address takes a fixed 256 bytes, so the port is found at 256 however short the address is.
  param.serverAddress = payload.textAt(0, 256);
  param.serverPort = payload.int32At(256);
  post(std::move(param), &LoginLogic::AnonymousSetServerParam);
}

void callConfNotifyJoinCascadingConfParam(CallConfManager* bridge, BuffMessageObject* message) {
  // The bridge is required though it is not used afterwards: without it the request is not posted.
  if (bridge == nullptr) {
    LOGIC_LOG_ERR << "param error, pInstan == NULL";
    return;
  }
  const ConfPayloadReader payload = payloadOf(*message, kCascadingLength);
  if (!payload.present()) {
    LOGIC_LOG_ERR << "param error, pInfo == NULL";
    return;
  }
  JoinCascadingConfParam param;
  param.text1 = payload.textAt(0, 5);
  param.text2 = payload.textAt(5, 16);
  param.text3 = payload.textAt(21);
  post(std::move(param), &LoginLogic::JoinCascadingConf);
}

}  // namespace guest_relay
}  // namespace loginlogic
