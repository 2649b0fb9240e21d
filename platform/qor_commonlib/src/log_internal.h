// Pieces of the logging path shared between its source files (not installed).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor_commonlib_detail {

// The qualified name inside a compiler "pretty" function text: no return type,
// no parameter list, no template bindings. A plain name comes back unchanged.
std::string_view QualifiedFunctionName(std::string_view pretty);

// True when a line of this level is to be formatted at all: a sink exists and the
// level passes the configured (or forced) level. One relaxed atomic load.
bool LevelEnabled(int level);

// True, with the line in `masked` with every registered sensitive word masked,
// when the line held one. One atomic load when no word is registered.
bool MaskSensitiveWords(std::string_view line, std::string& masked);

// Hands a finished, masked line (without newline) to the file and the captures.
void DispatchLine(std::string_view line, int level);

// Recomputes the level gate after a change of level or sinks.
void RefreshLevelGate();
void SetConfiguredLevel(int level);
// A forced level (tests) wins over the configured one until cleared.
void SetForcedLevel(int level);
void ClearForcedLevel();
int CurrentLevel();
// True and the level in *level when a level is forced.
bool ForcedLevel(int* level);

// Capture sinks (testing.h) register here.
bool CapturesActive();
void DeliverToCaptures(std::string_view line);

// File output.
void ConfigureFileOutput(const char* module, const char* logFile, int maxSizeKb, int fileCount);
bool FileOutputActive();
void FlushFileOutput();

}  // namespace qor_commonlib_detail
