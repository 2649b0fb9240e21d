// Steps every engine request shares: the record is zero-filled before it is
// filled and wiped once the engine has read a secret from it, and the summed
// codes of its bounded copies are logged when one did not fit.
#pragma once

#include "loginlogic_log.h"
#include "trelisc/securec.h"

namespace loginlogic {
namespace record_steps {

template <class Record>
void clearRecord(Record& record) {
  memset_s(&record, sizeof(record), 0, sizeof(record));
}

inline void logCopyErrors(int copyErrors, const char* prefix = "secure func return err:") {
  if (copyErrors != 0) {
    LOGIC_LOG_ERR << prefix << copyErrors;
  }
}

}  // namespace record_steps
}  // namespace loginlogic
