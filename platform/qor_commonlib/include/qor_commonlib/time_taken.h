// Timing of start-up stages: a stage is bracketed by TimeTakenStartSub and
// TimeTakenFinishSub with the same category and name; the finish writes one
// log line with the elapsed milliseconds. A finish without a start logs -1.
#pragma once

namespace qor_commonlib {

void TimeTakenStartSub(int enable, const char* category, const char* name);
void TimeTakenFinishSub(int enable, const char* category, const char* name);

}  // namespace qor_commonlib

using qor_commonlib::TimeTakenFinishSub;
using qor_commonlib::TimeTakenStartSub;
