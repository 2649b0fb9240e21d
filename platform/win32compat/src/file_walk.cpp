// The Windows file calls over std::filesystem. UTF-16 paths are turned back
// into the UTF-8 bytes Linux names files with; symbolic links are reported as
// links so that a walk can refuse to follow them.
#include <filesystem>
#include <system_error>

#include "win32compat/fswalk.h"

namespace win32compat {

namespace fs = std::filesystem;

// Decodes one code point per turn: the lead byte gives the first bits and the number of
// continuation bytes, each of which adds six bits. E2 82 AC runs through 0x02 and 0x82 to 0x20AC.
// The result is built aside, so a failure halfway leaves *out empty.
bool Utf8ToUtf16(const std::string& text, std::u16string* out) {
  out->clear();
  std::u16string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    char32_t code = 0;
    size_t extra = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // i + extra is the index of the last continuation byte. A text ending after E2 82 has size 2
    // and needs index 2, so it is refused before the loop reads past the end.
    if (extra > 0 && i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values beyond Unicode are not UTF-8.
    static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, so it cannot pass as a
    // second spelling of "/".
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
      code -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(code));
    }
    i += extra + 1;
  }
  *out = std::move(result);
  return true;
}

// Joins surrogate pairs first, then picks one to four bytes by the size of the code point: D83D
// DE00 becomes U+1F600 and then F0 9F 98 80.
bool Utf16ToUtf8(const std::u16string& text, std::string* out, size_t capacity) {
  out->clear();
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    if (code < 0x80) {
      result.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      result.push_back(static_cast<char>(0xC0 | (code >> 6)));
      result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      result.push_back(static_cast<char>(0xE0 | (code >> 12)));
      result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      result.push_back(static_cast<char>(0xF0 | (code >> 18)));
      result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  // The capacity counts the terminating zero, so three bytes of text need 4 and a capacity of 0
  // refuses even an empty text.
  if (result.size() + 1 > capacity) return false;
  *out = std::move(result);
  return true;
}

namespace {
// The UTF-8 bytes of a UTF-16 path; false for an unpaired surrogate.
bool NativePath(const std::u16string& path, fs::path* out) {
  std::string bytes;
  // The largest size_t as capacity rules out the length failure, leaving an unpaired surrogate as
  // the cause of false.
  if (!Utf16ToUtf8(path, &bytes, static_cast<size_t>(-1))) return false;
  *out = fs::path(bytes);
  return true;
}
}  // namespace

bool WideAccess(const std::u16string& path) {
  fs::path native;
  if (path.empty() || !NativePath(path, &native)) return false;
  std::error_code error;
  // Links are followed, so one whose target is gone counts as absent. With the error_code form a
  // failed lookup gives false instead of an exception.
  return fs::exists(native, error);
}

bool WideIsDirectory(const std::u16string& path) {
  fs::path native;
  if (path.empty() || !NativePath(path, &native)) return false;
  std::error_code error;
  return fs::is_directory(native, error);
}

bool WideFindAll(const std::u16string& folder, std::vector<WideFindData>* entries) {
  entries->clear();
  fs::path native;
  if (folder.empty() || !NativePath(folder, &native)) return false;
  std::error_code error;
  // Opening fails for a missing path, a plain file or a folder without read permission; entries is
  // already cleared by then.
  fs::directory_iterator it(native, error);
  if (error) return false;
  // directory_iterator leaves out "." and "..", so both are added by hand ahead of the real
  // entries. A recursive caller has to skip them or it would never finish.
  WideFindData self;
  self.name = u".";
  self.isDirectory = true;
  entries->push_back(self);
  WideFindData parent;
  parent.name = u"..";
  parent.isDirectory = true;
  entries->push_back(parent);
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    WideFindData data;
    std::u16string name;
    if (!Utf8ToUtf16(it->path().filename().string(), &name)) continue;  // no UTF-16 name on Windows either
    data.name = std::move(name);
    std::error_code statusError;
    // is_symlink looks at the entry itself while is_directory follows it: a link to a folder sets
    // both flags, a dangling link only isLink. A failed status query leaves the flag false and
    // keeps the entry.
    data.isLink = it->is_symlink(statusError);
    data.isDirectory = it->is_directory(statusError);
    entries->push_back(std::move(data));
  }
  return true;
}

}  // namespace win32compat
