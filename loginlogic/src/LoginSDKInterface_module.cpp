// The module entry of the SDK-object host and the static records the SDK
// interfaces share.
#include <cstring>

#include "LoginSDKInterface.h"
#include "LoginSDKInterface_network_settings.h"
#include "loginlogic.h"
#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "qor_commonlib/time_taken.h"
#include "trelisc/securec.h"
#include "zel_utils/log_business.h"

namespace loginlogic {

namespace {

// Starting level of the log record and upper limit for the level a host passes to SetLoginLog.
constexpr uint32_t kMaxLogLevel = 3;
// Size and count are fixed for the log set up by InitModule. SetLoginLog passes the host's
// extParam1 and extParam2 in the same two positions.
constexpr uint32_t kLogFileSizeKb = 5120;
constexpr uint32_t kLogFileCount = 2;
constexpr const char* kInitCategory = "InitPublicLogic";

// Value-initialising the record makes the path an empty string and the numeric fields zero, so
// g_stLogParam can be read before InitModule or SetLoginLog has run.
ZELSDK::tagLogParam initialLogParam() {
  ZELSDK::tagLogParam param{};
  param.level = kMaxLogLevel;
  return param;
}

// One timed stage of the start-up.
template <class Body>
void timedStage(const char* name, Body&& body) {
  // Start and finish have to carry the same category and name to form a pair. The body runs
  // synchronously between them, which is why the callers' lambdas may capture locals by reference.
  TimeTakenStartSub(1, kInitCategory, name);
  body();
  TimeTakenFinishSub(1, kInitCategory, name);
}

}  // namespace

ZELSDK::InnerAppInitInfo g_stInnerAppInitInfo;
ZELSDK::tagLogParam g_stLogParam = initialLogParam();
// The two service objects have static storage and the getters hand out their addresses, so a host
// must not delete what it receives.
LoginServiceImpl g_stLoginService;
ILoginNetworkServiceImpl g_stNetService;

// Stores the host's start-up data and then configures LoginLogic in timed stages. With a null info
// it returns before changing anything.
void LoginModule::InitModule(const ZELSDK::InnerAppInitInfo* info) {
  LOGIC_LOG_INFO << "start";
  if (info == nullptr) {
    LOGIC_LOG_ERR << "param err: ";
    return;
  }
  // The whole record is copied because the host's object need not outlive this call. The native
  // SDK below is initialised from this copy.
  g_stInnerAppInitInfo = *info;

  const int copyResult = strcpy_s(g_stLogParam.path, sizeof(g_stLogParam.path), info->logPath.c_str());
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }

  LoginLogic& logic = LoginLogic::getInst();
  // The log path is set before initNativeSDK runs, so it is already in place during the native
  // start-up.
  timedStage("LoginLogic::setLogPath", [&] {
    logic.setLogPath(g_stLogParam.path, info->logLevel, kLogFileSizeKb, kLogFileCount);
  });
  timedStage("initNativeSDK", [&] { (void)logic.initNativeSDK(g_stInnerAppInitInfo.loginEngineInitParam); });
  timedStage("setClientType", [&] { logic.setClientType(info->clientType); });
  timedStage("InitModule_Other", [&] {
    logic.setCfgClientType(info->cfgClientType);
    // The flags arrive as integers, and any value other than zero counts as true.
    logic.setIsNuvlet(info->isNuvlet != 0);
    (void)logic.setChannelPartner(info->channelPartner);
    logic.setIsSupportMultiAppLogin(info->isSupportMultiAppLogin != 0);
    KroReqHeader header(info->version, info->appId, info->osName, info->deviceModel);
    (void)logic.setKroHttpHeader(header);
  });
}

ILoginService* LoginModule::GetLoginService() { return &g_stLoginService; }

ILoginNetworkService* LoginModule::GetNetService() { return &g_stNetService; }

ZELSDK::tagServerInfo LoginModule::GetServerInfo() {
  // Returns the address in use, after the domain-suffix rewrite, which can differ from the one the
  // host set.
  return network_settings::InUse(network_settings::Server::kMain);
}

// Replaces the shared log record and applies it at once. A null param leaves the current settings
// in force.
void LoginModule::SetLoginLog(const ZELSDK::tagLogParam* param) {
  if (param == nullptr) {
    return;
  }
  const int copyResult = memcpy_s(&g_stLogParam, sizeof(g_stLogParam), param, sizeof(*param));
  if (copyResult != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResult;
  }
  // The limit applies to the value handed to LoginLogic: a host level of 5 is passed on as 3,
  // while g_stLogParam keeps the 5.
  const uint32_t level = param->level > kMaxLogLevel ? kMaxLogLevel : param->level;
  // The host's path may lack its NUL: read it bounded.
  const std::string path(g_stLogParam.path, strnlen(g_stLogParam.path, sizeof(g_stLogParam.path)));
  LoginLogic::getInst().setLogPath(path, level, g_stLogParam.extParam1, g_stLogParam.extParam2);
}

void LoginModule::SetServerAddr(const std::string& address) {
  // The new address has to be stored first, because UpdateLocalServerAddress derives the address
  // in use from the stored one. In the reverse order the old address would be published again.
  const int copyResults = network_settings::ReplaceMainAddress(address);
  g_stNetService.UpdateLocalServerAddress();
  if (copyResults != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyResults;
  }
}

void LoginModule::SetCfgClientType(const std::string& cfgClientType) {
  LOGIC_LOG_INFO << "SetCfgClientType: [" << cfgClientType << "]";
  LoginLogic::getInst().setCfgClientType(cfgClientType);
}

void LoginModule::SetLoginClientCapability(const tagZelSupportCapability* capability) {
  LoginLogic::getInst().setClientCapability(capability);
}

void LoginModule::SetPublishTimestamp(uint64_t publishTimestamp) {
  LOGIC_LOG_INFO << "SetPublishTimestamp: [" << publishTimestamp << "]";
  LoginLogic::getInst().setPublishTimestamp(publishTimestamp);
}

void LoginModule::UploadKeyLog() {
  LOGIC_LOG_INFO << "upload key log";
  const std::string zipName = CallConfManager::getInst().GetKeyLogZipName();
  // Without a zip name there is nothing to upload, so the method ends before it builds the log
  // folder path.
  if (zipName.empty()) {
    LOGIC_LOG_ERR << "key log zipName is null";
    return;
  }
  const std::string folder = commonutil::LogBusiness::GenerateLogPath("sdk_abstract_log");
  // Zeroed first, so fields not filled below go out as zero and not as stack contents.
  tagZelUploadKeyLogInfo info{};
  // The results of both copies are added up, so one test covers them and the logged number is
  // their sum.
  int copyResults = strcpy_s(info.zipName, sizeof(info.zipName), zipName.c_str());
  copyResults += strcpy_s(info.logFolder, sizeof(info.logFolder), folder.c_str());
  if (copyResults != 0) {
    LOGIC_LOG_ERR << "strcpy_s fail: " << copyResults;
  }
  (void)LoginLogic::getInst().uploadKeyLog(&info);
}

}  // namespace loginlogic
