// Analysis records: one log line per noteworthy exchange (an HTTP send and its
// status, for instance) that log analysis tools pick out by module and category.
// The text is formatted printf-style; callers mask secrets before handing
// values in, as for any other log line.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define QOR_ANALYSE_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define QOR_ANALYSE_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace qor_commonlib {

// Writes "[analyse][<category>] <formatted text>" as one line of `module` at
// `level` (LOG_LEVEL_* of log_stream.h), attributed to `function`. Null texts
// count as empty; a null format writes nothing.
void IntelligentAnalyseDoStubToLog(const char* module, const char* category, int level, const char* function,
                                   const char* fmt, ...) QOR_ANALYSE_PRINTF_FORMAT(5, 6);

}  // namespace qor_commonlib

using qor_commonlib::IntelligentAnalyseDoStubToLog;
