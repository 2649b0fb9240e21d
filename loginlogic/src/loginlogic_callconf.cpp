// The conference bridge object: registration of the callback, the queries the
// login manager asks, and the hand-over of the SIP login parameters.
#include "loginlogic_callconf.h"

#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

CallConfManager& CallConfManager::getInst() {
  // Never destroyed: the conference module may call back while statics go.
  static CallConfManager* instance = new CallConfManager;
  return *instance;
}

int CallConfManager::initAndSetCallback() {
  LOGIC_LOG_INFO << "[callconf] start!";
  const int result = SdkPrivateCallConfManager::InitAndSetSipCallback(&CallConfManager::callConfCallBack);
  LOGIC_LOG_INFO << "[callconf] ret = " << result;
  return result;
}

// The event table comes with the conference links; an event is not acted on
// before then, so none can make the login look further along than it is.
void CallConfManager::callConfCallBack(unsigned int msgId, int p1, int p2, void* /*payload*/, int payloadLen) {
  LOGIC_LOG_WARN << "conference event bridge not available yet, event " << msgId << " (" << p1 << ", " << p2
                 << ", payload " << payloadLen << " bytes) dropped";
}

int CallConfManager::configAndRegisterSip(tagZelLoginParam& param) {
  LOGIC_LOG_INFO << "[callconf] [sip] start!";
  param.sip_reginfo.sno = ++sipSno_;
  infoLogLoginParam(param);
  const int result = SdkPrivateCallConfManager::ConfigAndRegisterSip(param);
  LOGIC_LOG_INFO << "[callconf] [sip] ret = " << result;
  return result;
}

bool CallConfManager::isInConf() {
  const int inConf = SdkPrivateCallConfManager::IsInConf();
  LOGIC_LOG_INFO << "[callconf] [site detect] isInConf = " << inConf;
  return inConf != 0;
}

std::string CallConfManager::getSipAccount() {
  const std::shared_ptr<LoginResultInfo> result = LoginKRO::getInst().getLoginResultInfo();
  return result ? result->sipAccount : std::string();
}

}  // namespace loginlogic
