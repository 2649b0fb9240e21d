// Test controls of the utility module.
#pragma once

#include <string>

namespace commonutil::testing {

// Names the configuration database file, closing the open one.
void SetConfigDbPath(const std::string& path);
// Closes the database file as a process end would; the next operation reopens it.
void CloseConfigDb();

// Names the common configuration file.
void SetCommonConfigPath(const std::string& path);

// The file whose text the device GUID is derived from ("" restores the system's).
void SetMachineIdPath(const std::string& path);
// A fixed GUID text in place of the derived one ("" restores derivation).
void SetDeviceGuid(const std::string& guid);

// All of the above back to their state at start (the database file is closed,
// not deleted).
void Reset();

}  // namespace commonutil::testing
