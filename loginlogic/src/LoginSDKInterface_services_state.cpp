// ILogin getters of the login state and the stored configuration, and the two
// operations on the stored configuration and the token.
#include "LoginSDKInterface.h"
#include "LoginlogicDataConvert.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "qor_cfg/qor_cfg.h"

namespace loginlogic {

namespace {

constexpr int32_t kSinkServerMode = 1;
// Returned when the configured mode is equal to kSinkServerMode, whatever the constant's name
// suggests.
constexpr int32_t kNotInSinkMode = 412100007;
constexpr int kItemUserConfig21 = 21;
constexpr int kItemUserConfig121 = 121;
constexpr int kItemUserConfig122 = 122;

LoginLogic& facade() { return LoginLogic::getInst(); }

}  // namespace

int32_t LoginImpl::ApplyVekJsonConfigFromDB() { return facade().applyVekJsonConfigFromDB(); }

ZELSDK::tagLoginStateInfo LoginImpl::GetLoginStateInfo() {
  ZELSDK::tagLoginStateInfo out;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(facade().getLoginStateInfo(), &out);
  return out;
}

// Starts from the same facade state as GetLoginStateInfo; the converter chosen decides which
// fields the host gets.
ZELSDK::tagLoginPrivateStateInfo LoginImpl::GetLoginPrivateStateInfo() {
  ZELSDK::tagLoginPrivateStateInfo out;
  LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(facade().getLoginStateInfo(), &out);
  return out;
}

const char* LoginImpl::GetConfigInfo() { return facade().getConfigInfo(); }

ZELSDK::tagUserConfigInfo LoginImpl::GetUserConfigInfo() {
  const LoginUserConfigInfo user = facade().getUserConfigInfo();
  // The braces clear the record first, so a field that is not assigned below does not hold stray
  // bytes.
  ZELSDK::tagUserConfigInfo out{};
  out.onlineLinkageNotification = user.onlineLinkageNotification ? 1u : 0u;
  out.serverCodec = static_cast<uint32_t>(user.serverCodec);
  // This item falls back to 1 when it is not configured, while the two below fall back to 0.
  out.item21 = static_cast<uint32_t>(QorGetGlobalInt32CfgWithDefVal(kItemUserConfig21, 1));
  out.item121 = static_cast<uint32_t>(QorGetGlobalInt32CfgWithDefVal(kItemUserConfig121, 0));
  out.item122 = static_cast<uint32_t>(QorGetGlobalInt32CfgWithDefVal(kItemUserConfig122, 0));
  return out;
}

ZELSDK::tagCorpConfigInfo LoginImpl::GetCorpConfigInfo() {
  ZELSDK::tagCorpConfigInfo out;
  LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(facade().getCorpConfigInfo(), &out);
  return out;
}

// Returns one setting, supportWaitingRoom, and not the whole record that GetCorpConfigInfo gives.
uint32_t LoginImpl::GetCorpConfig() { return static_cast<uint32_t>(facade().getCorpConfigInfo().supportWaitingRoom); }

int32_t LoginImpl::RefreshAccessToken() {
  // The default of -1 keeps an unset mode from matching kSinkServerMode, so a refresh is refused
  // only when the mode is really configured as 1. The check comes first, so the facade is not
  // reached in that mode.
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONFIGURED_SERVER_MODE, -1) == kSinkServerMode) {
    LOGIC_LOG_WARN << "sink mode not support refreshToken";
    return kNotInSinkMode;
  }
  return facade().refreshAccessToken(0);
}

}  // namespace loginlogic
