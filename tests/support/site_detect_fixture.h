// A fixture for the site and optimal-access detection of the login manager: the
// manager fixture plus the network-tools, conference and conference-control
// stand-ins put back, the manager's detection members at their start values,
// and helpers that store a gateway result and let the tools' answers run out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loginlogic_kro.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "manager_fixture.h"
#include "qor_confctrl/testing.h"
#include "qor_nettools/site_detect_testing.h"
#include "qor_os_adapter/testing.h"
#include "zel_conf/testing.h"

namespace loginlogic {

class LoginManagerTestAccess {
 public:
  static void resetSiteDetection() {
    LoginManager& m = LoginManager::getInst();
    m.m_siteDetectFinished = true;
    m.m_detectErrorTimes = 0;
    m.m_detectTokenValidPeriod = 86400;
    m.m_lastSelectedSiteIndex = 0;
    m.m_isSelectedSiteChanged = false;
    m.m_isFirstTokenCheck = true;
  }
  static void setFirstTokenCheck(bool first) { LoginManager::getInst().m_isFirstTokenCheck = first; }
  static void setSiteDetectFinished(bool finished) { LoginManager::getInst().m_siteDetectFinished = finished; }
};

}  // namespace loginlogic

namespace manager_testing {

namespace nt = qor_nettools_testing;

// 2026-12-01 00:00:00 UTC, in seconds.
constexpr int64_t kDetectClockStartSec = 1796083200;

class SiteDetectFixture : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mirt_testing::UseManualClock(static_cast<uint64_t>(kDetectClockStartSec) * 1000u);
    resetStandIns();
  }
  void TearDown() override {
    drainDetections();
    resetStandIns();
    ManagerFixture::TearDown();
    mirt_testing::UseRealClock();
  }

  // A site whose detection address, name and priority the tests look at.
  static loginlogic::SiteInfo site(const std::string& name, const std::string& detectionUri, int32_t priority = 1) {
    loginlogic::SiteInfo s;
    s.siteId = "id-" + name;
    s.siteName = name;
    s.nearByMediaNodeName = "near-" + name;
    s.httpProxyUri = "proxy-" + name + ".example:443";
    s.detectionUri = detectionUri;
    s.detectionToken = "detect-token-" + name + "-5c1e9a";
    s.detectionAuthPara = "auth-para-" + name + "-77f0";
    s.priority = priority;
    return s;
  }

  // Stores a gateway result with these sites as the current one.
  static void storeSites(const std::vector<loginlogic::SiteInfo>& sites, bool needDetect = true) {
    loginlogic::LoginResultInfo result;
    result.result = 0;
    result.siteInfoList = sites;
    result.detectConfigInfo.needDetect = needDetect;
    loginlogic::LoginKRO::getInst().setLoginResultInfo(&result);
  }

  static std::vector<int32_t> priorities() {
    std::vector<int32_t> out;
    for (const loginlogic::SiteInfo& s : loginlogic::LoginKRO::getInst().getSiteInfoList()) {
      out.push_back(s.priority);
    }
    return out;
  }

  // Runs `body` on the main worker, as the gateway does, and waits for it.
  template <class Body>
  static void onMainWorker(Body&& body) {
    loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([&body]() {
      body();
      return 0;
    });
  }

  // Lets every answer the tools queued reach the main worker and run there.
  static void drainDetections() {
    for (int round = 0; round < 2; ++round) {
      nt::WaitIdle();
      loginlogic::MsgMainThreadMgr::getInst()->PushSyncCmd([] { return 0; });
    }
  }

  static int64_t nowSec() { return kDetectClockStartSec; }

 private:
  static void resetStandIns() {
    nt::Reset();
    zel_conf_testing::Reset();
    qor_confctrl_testing::Reset();
    loginlogic::LoginManagerTestAccess::resetSiteDetection();
  }
};

}  // namespace manager_testing
