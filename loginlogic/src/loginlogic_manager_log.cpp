// The login manager's logging start: the module's log file, telemetry and the
// logs of the login engine and the IM clients.
#include <filesystem>
#include <mutex>
#include <string>

#include "loginlogic_confim.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_vantrel.h"
#include "qor_cfg/qor_cfg.h"
#include "qor_commonlib/log_stream.h"
#include "qor_login/qor_login.h"
#include "qor_os_adapter/mirt.h"
#include "qor_track/qor_track.h"
#include "zel_utils/log_business.h"

#ifndef ZEL_LOGIN_BUILD_VERSION
#define ZEL_LOGIN_BUILD_VERSION "unversioned"
#endif

namespace loginlogic {

namespace {

// Every log and telemetry file is capped the same way, whatever the host asks.
constexpr int kLogFileSizeKb = 5120;
constexpr int kLogFileCount = 7;

// The first call starts telemetry, later ones only move its files; the lock
// keeps a second caller from updating what the first has not started yet.
std::mutex g_logPathMutex;
bool g_logPathFirstDone = false;

}  // namespace

int32_t LoginManager::setLogPath(const std::string& logPath, uint32_t logLevel, uint32_t /*fileSizeKb*/,
                                 uint32_t /*fileCount*/) {
  MIRT_PthreadSetName("ui");
  const int level = static_cast<int>(logLevel);
  const std::string logFile =
      logPath + static_cast<char>(std::filesystem::path::preferred_separator) + "native_sdk" + ".txt";

  {
    std::lock_guard<std::mutex> lock(g_logPathMutex);
    // The module's own log file is named on every call: telemetry does not do it,
    // and a first call that left it out would lose every line until a second one.
    // An empty folder names no file: joined with the separator it would put the
    // log at the root of the file system.
    if (!logPath.empty()) {
      LogStream::UpdateLogConfig("native_sdk", logFile.c_str(), kLogFileSizeKb, kLogFileCount, LOG_LEVEL_INFO);
      // The utility module names the key-log folder and the mark file's folder from it.
      commonutil::LogBusiness::SetLogPath(logPath);
    } else {
      LOGIC_LOG_WARN << "setLogPath: empty log folder, the log file stays as it was";
    }
    if (!g_logPathFirstDone) {
      InitUnifiedTrack(level, kLogFileSizeKb, kLogFileCount, logPath.c_str(), logPath.c_str());
      const std::string appId = readLoginManagerInfo(
          [](const LoginManagerInfo& info) { return info.authInfo.appIdAuthInfo.m_appId; });
      int unused = 0;
      CheckAppIdAndSetDotData(appId, &unused);
      g_logPathFirstDone = true;
    } else {
      Track_UpdateLogPath(level, kLogFileSizeKb, kLogFileCount, logPath.c_str());
    }
  }

  LOGIC_LOG_INFO << "input from ui. loginlogic build in " << __DATE__ << " " << __TIME__;
  LOGIC_LOG_INFO << "build at version:" << ZEL_LOGIN_BUILD_VERSION;

  const int32_t result = qor_login_log_start(level, kLogFileSizeKb, kLogFileCount, logPath.c_str());
  if (result == 0) {
    LOGIC_LOG_INFO << "qor_login_log_start ret = " << result;
  } else {
    LOGIC_LOG_ERR << "qor_login_log_start ret = " << result;
  }

  LoginVantrel::getInst().setLogParams(logPath, level, kLogFileSizeKb, kLogFileCount);
  if (QorGetGlobalInt32CfgWithDefVal(QOR_CFG_ITEM_CONF_IM_DISABLED, 0) == 0) {
    LoginConfImInterface::GetInstance()->SetLogParams(logPath, level, kLogFileSizeKb, kLogFileCount);
  }
  return result;
}

}  // namespace loginlogic
