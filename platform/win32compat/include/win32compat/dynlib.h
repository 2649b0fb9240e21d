// Loading a library by its Windows file name and resolving its entry points.
//
// A library installed in process (win32compat/testing.h) under the asked name is
// served first. Otherwise the one candidate on disk is the Linux file beside the
// binary that holds this code: "qor_im_json.dll" is looked for as
// "<folder>/libqor_im_json.so" and nowhere else, so that no search path can
// choose the code that runs. The folder is that of the shared object or program
// these functions were linked into.
#pragma once

#include <string>

typedef struct Win32CompatModule* HMODULE;
typedef void (*FARPROC)();

// A handle, or null when the library is neither installed in process nor found
// beside the binary; GetLoadLibraryError then tells why.
HMODULE LoadLibrary(const char* fileName);
// The entry point of that name, or null when the library has none.
FARPROC GetProcAddress(HMODULE module, const char* procName);
// Releases the handle; non-zero on success, 0 for a null or unknown handle.
int FreeLibrary(HMODULE module);

namespace win32compat {

// Why the last LoadLibrary of this thread failed: the loader's text with the
// binary's folder replaced by "***", since a path names the user's machine.
std::string GetLoadLibraryError();

// The file LoadLibrary opens on disk for a Windows file name: the folder of
// the binary joined with "lib" + the name without ".dll" + ".so". Empty when
// the folder is not known.
std::string LibraryPathBesideModule(const std::string& fileName);

}  // namespace win32compat
