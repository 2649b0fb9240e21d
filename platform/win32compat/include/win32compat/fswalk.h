// The Windows file calls of the uploaders on UTF-16 paths, over std::filesystem
// on the UTF-8 paths of Linux: the existence test (_waccess), the folder test
// (FindFirstFileW's directory attribute), the folder search (_wfindfirst64i32
// and its following entries) and the UTF-8/UTF-16 conversions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win32compat {

// UTF-8 to UTF-16; false (out empty) for text that is not valid UTF-8.
bool Utf8ToUtf16(const std::string& text, std::u16string* out);
// UTF-16 to UTF-8 into a buffer of `capacity` bytes with its terminating zero;
// false (out empty) for an unpaired surrogate or a text that does not fit.
bool Utf16ToUtf8(const std::u16string& text, std::string* out, size_t capacity);

// Something exists at the path (_waccess with mode 0).
bool WideAccess(const std::u16string& path);
// The path names a folder (a link to a folder too, as Windows reports it).
bool WideIsDirectory(const std::u16string& path);

struct WideFindData {
  std::u16string name;
  bool isDirectory = false;
  bool isLink = false;  // a symbolic link; isDirectory tells what it points to
};
// Every entry of the folder, "." and ".." included, in the order the system
// reports them; false when the folder cannot be searched.
bool WideFindAll(const std::u16string& folder, std::vector<WideFindData>* entries);

}  // namespace win32compat
