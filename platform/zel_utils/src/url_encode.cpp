// Percent-encoding of a text for URLs and file names.
#include <string>

#include "zel_utils/public_util.h"

namespace commonutil {

// Letters, digits and "-_.~" stay; every other byte becomes "%XX" (upper case),
// so the result holds no separator, blank or reserved character.
std::string PublicUtil::urlEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (keep) {
      result.push_back(static_cast<char>(c));
    } else {
      result.push_back('%');
      result.push_back(kHex[c >> 4]);
      result.push_back(kHex[c & 0x0F]);
    }
  }
  return result;
}

}  // namespace commonutil
