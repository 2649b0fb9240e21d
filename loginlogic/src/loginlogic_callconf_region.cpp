// The bridge's region-control queries and media-log request: the conference
// module answers a region-control query while the conference-management link
// is not usable, and the media keeps its separate log there.
#include "loginlogic_callconf.h"
#include "loginlogic_log.h"
#include "loginlogic_query_records.h"
#include "trelisc/securec.h"
#include "zel_conf/zel_conf.h"

namespace loginlogic {

namespace {

template <class Record, class Param>
void fillRegionControl(Record& record, const Param& param) {
  memset_s(&record, sizeof(record), 0, sizeof(record));
  record.value = param.value1;
  // A conference id that does not fit leaves its field empty; the query still goes.
  (void)strcpy_s(record.confId, sizeof(record.confId), param.regionInfoParam.text1.c_str());
  const int copyError = strcpy_s(record.text2, sizeof(record.text2), param.regionInfoParam.text2.c_str());
  if (copyError != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copyError;
  }
}

}  // namespace

bool CallConfManager::getConfMngIsOk() { return SdkPrivateCallConfManager::GetConfMngIsOk() != 0; }

int CallConfManager::queryRegionControlInfo(const QueryRegionControlParam& param) {
  LOGIC_LOG_INFO << "queryRegionControlInfo: " << param.regionInfoParam.text1;
  tagZelQueryRegionControlParam record;
  fillRegionControl(record, param);
  return SdkPrivateCallConfManager::QueryRegionControlInfo(record);
}

int CallConfManager::queryRegionControlInfoEx(const QueryRegionControlParamEx& param) {
  LOGIC_LOG_INFO << "confId: " << param.regionInfoParam.text1;
  tagZelQueryRegionControlExParam record;
  fillRegionControl(record, param);
  return SdkPrivateCallConfManager::QueryRegionControlInfoEx(record);
}

int CallConfManager::requestMediaSeparateLog() { return SdkPrivateCallConfManager::RequestMediaSeparateLog(); }

}  // namespace loginlogic
