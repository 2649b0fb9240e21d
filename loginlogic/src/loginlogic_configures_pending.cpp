// Operations of the configuration download that are not built yet. Each logs
// that it is not available and changes nothing, so no configuration ever looks
// downloaded or flattened. The bodies move to loginlogic_configures.cpp when the
// download is built.
#include "loginlogic_configures.h"
#include "loginlogic_log.h"

namespace loginlogic {

void LoginConfigResult::analysisJson2KeyValue() {
  LOGIC_LOG_WARN << "analysisJson2KeyValue not available yet, " << m_strJson.size() << " characters";
}

void LoginConfig::downloadConfigResultProc(const LoginConfigResult& result) {
  LOGIC_LOG_WARN << "downloadConfigResultProc not available yet, result " << result.result;
}

}  // namespace loginlogic
