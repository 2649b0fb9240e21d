// The enterprise's resource values applied to the stored result, and the
// values the firewall probe after a login takes from a fresh result.
#include <stdexcept>
#include <string>

#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"

namespace loginlogic {

tagLOGIN_S_CORP_RESOURCE& LoginKRO::lastCorpResource() {
  static tagLOGIN_S_CORP_RESOURCE last{};
  return last;
}

void LoginKRO::corpResourcePreChange(const tagLOGIN_S_CORP_RESOURCE* corpResource) {
  if (corpResource == nullptr) {
    LOGIC_LOG_ERR << "corpResourcePreChange failed with null corpResource";
    return;
  }
  vmrPkgCount_ = corpResource->vmrPkgCount;
  vmrPkgUsedCount_ = corpResource->vmrPkgUsedCount;
  setVmrPkgCount(corpResource->vmrPkgCount, corpResource->vmrPkgUsedCount);
  setAllowGuestStartConf(corpResource->allowGuestStartConf != 0, corpResource->joinBeforeHostTime);
  // These three are one-byte flags in the enterprise configuration.
  setEnableShiMoDocsApplication(static_cast<uint8_t>(corpResource->enableShiMoDocsApplication));
  setDisplayShiMoDocument(static_cast<uint8_t>(corpResource->isDisplayShiMoDocument));
  setCorpEnableDataconfRTN(static_cast<uint8_t>(corpResource->corpEnableDataconfRTN));
  setMessageDisplayTime(corpResource->messageDisplayTime);
  setRenderMode(corpResource->rendermode);
  // Runs on the main worker: the engine's corporate-resource answer is posted there.
  LoginManager::getInst().onCorpCfgChange(getCorpConfigInfo());
}

void LoginKRO::corpResourceRealTimeChange(const CorpResourceRealTimeChange* change) {
  if (change == nullptr) {
    LOGIC_LOG_ERR << "corpResourceRealTimeChange failed with null param";
    return;
  }
  tagLOGIN_S_CORP_RESOURCE& last = lastCorpResource();
  if (change->allowGuestStartConfPresent != 0) last.allowGuestStartConf = change->allowGuestStartConf;
  if (change->joinBeforeHostTimePresent != 0) last.joinBeforeHostTime = change->joinBeforeHostTime;
  if (change->enableShiMoDocsApplicationPresent != 0) {
    last.enableShiMoDocsApplication = change->enableShiMoDocsApplication;
  }
  if (change->isDisplayShiMoDocumentPresent != 0) last.isDisplayShiMoDocument = change->isDisplayShiMoDocument;
  if (change->messageDisplayTimePresent != 0) last.messageDisplayTime = change->messageDisplayTime;
  corpResourcePreChange(&last);
}

void LoginKRO::getFwDetectInfo(const LoginResultInfo& result, FwDetectInput& input) {
  for (const CorpConfigItem& item : result.corpConfigInfo.configItems) {
    if (item.name != "specialSbcPort") {
      continue;
    }
    try {
      // The port is the low 16 bits, as the engine reads it.
      input.specialPort = static_cast<uint16_t>(std::stoi(item.value));
    } catch (const std::invalid_argument&) {
      LOGIC_LOG_ERR << "Invalid_argument:" << item.value;
    } catch (const std::out_of_range&) {
      LOGIC_LOG_ERR << "Out of range:" << item.value;
    }
  }
  if (!result.siteInfoList.empty() && !result.siteInfoList.front().mediaAccessNodes.empty() &&
      !result.siteInfoList.front().mediaAccessNodes.front().pvxUri.empty()) {
    input.address2 = result.siteInfoList.front().mediaAccessNodes.front().pvxUri;
  }
}

}  // namespace loginlogic
