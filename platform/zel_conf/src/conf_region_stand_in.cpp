// The region-control queries, the management link's state and the media log
// request: journalled with their records, answered with the forced result.
#include "conf_journal.h"
#include "zel_conf/zel_conf.h"

int SdkPrivateCallConfManager::GetConfMngIsOk() {
  return zel_conf_internal::RecordCall("GetConfMngIsOk", {}, {}, zel_conf_internal::ScriptedConfMngIsOk());
}

int SdkPrivateCallConfManager::QueryRegionControlInfo(tagZelQueryRegionControlParam& param) {
  return zel_conf_internal::RecordCall("QueryRegionControlInfo", platform_common::CopyBytes(&param, sizeof(param)),
                                       {});
}

int SdkPrivateCallConfManager::QueryRegionControlInfoEx(tagZelQueryRegionControlExParam& param) {
  return zel_conf_internal::RecordCall("QueryRegionControlInfoEx", platform_common::CopyBytes(&param, sizeof(param)),
                                       {});
}

int SdkPrivateCallConfManager::RequestMediaSeparateLog() {
  return zel_conf_internal::RecordCall("RequestMediaSeparateLog", {}, {});
}
