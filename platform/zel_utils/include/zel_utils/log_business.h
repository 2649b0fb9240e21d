// The log folders of the SDK and their clean-up.
#pragma once

#include <string>

namespace commonutil {

class LogBusiness {
 public:
  // The folder that the host's log path names (the login manager sets it at
  // every setLogPath). An empty path clears it.
  static void SetLogPath(const std::string& folder);
  // That folder with a trailing "/", or "" before any was set.
  static std::string GetLogPath();
  // The folder `kind` (a bare folder name such as "sdk_abstract_log") below the
  // log folder, with a trailing "/", created when missing; "" before a log
  // folder was set or for a kind that is not a bare folder name.
  static std::string GenerateLogPath(const std::string& kind);

  // Starts the clean-up of old log files on a thread of its own and returns at
  // once; a call while one runs does nothing. `businessType` 0 is the SDK's own
  // log folder, the only one there is. In the log folder itself (not below it)
  // it removes the rotated files "<name>.log.N" and "<name>.txt.N" that the
  // rotation no longer keeps (N at or above its file count) and those older
  // than 7 days; it never removes the files being written ("<name>.log",
  // "<name>.txt"), anything that is not a regular file (a link is never
  // followed), a key-log zip or the key-log mark file.
  static void DoAsyncDelete(int businessType);
};

}  // namespace commonutil
