/*
 * Converts between bytes and Base64 text in buffers from MIRT_MemMallocS, which the caller then
 * owns and gives back through VKD_BASE64Free. Both directions work out the exact result size
 * before allocating and then fill the buffer in one pass. Both clear *out first, so an early
 * failure leaves null there; the encoder reports it as 0, the decoder as -1.
 */
#include <cstdint>
#include <cstring>

#include "qor_commonlib/vkd_base64.h"
#include "qor_os_adapter/mirt.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kInvalid = -1;

int DigitValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return kInvalid;
}

}  // namespace

int VKD_BASE64Encode(const unsigned char* data, int len, char** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  // The bound keeps the text length within int: the largest len, 1610612730, gives 2147483640
  // characters.
  if (data == nullptr || len <= 0 || len > (INT32_MAX / 4) * 3 - 3) return 0;
  size_t textLen = (static_cast<size_t>(len) + 2) / 3 * 4;
  auto* text = static_cast<char*>(MIRT_MemMallocS(textLen + 1));
  if (text == nullptr) return 0;
  size_t o = 0;
  int i = 0;
  for (; i + 2 < len; i += 3) {
    uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    text[o++] = kAlphabet[v >> 18];
    text[o++] = kAlphabet[(v >> 12) & 63];
    text[o++] = kAlphabet[(v >> 6) & 63];
    text[o++] = kAlphabet[v & 63];
  }
  if (i < len) {
    // One or two bytes are left. A missing byte counts as zero bits and '=' fills the group: the
    // single byte 65 gives digits 16 and 16, so "QQ==".
    uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < len ? uint32_t{data[i + 1]} << 8 : 0);
    text[o++] = kAlphabet[v >> 18];
    text[o++] = kAlphabet[(v >> 12) & 63];
    text[o++] = (i + 1 < len) ? kAlphabet[(v >> 6) & 63] : '=';
    text[o++] = '=';
  }
  text[o] = '\0';
  *out = text;
  return static_cast<int>(o);
}

int VKD_BASE64Decode(const char* text, int len, unsigned char** out) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (text == nullptr || len <= 0) return -1;
  size_t n = static_cast<size_t>(len);
  // At most two '=' and only at the end; the rest must be digits.
  size_t digits = n;
  while (digits > 0 && n - digits < 2 && text[digits - 1] == '=') --digits;
  if (n != digits && n % 4 != 0) return -1;
  if (digits % 4 == 1) return -1;  // a lone digit carries fewer than 8 bits
  // A tail of 2 digits carries 1 byte and one of 3 carries 2: "QUI=" has 3 digits and gives 2
  // bytes.
  size_t bytes = digits / 4 * 3 + (digits % 4 == 0 ? 0 : digits % 4 - 1);
  if (bytes == 0) return -1;
  auto* result = static_cast<unsigned char*>(MIRT_MemMallocS(bytes + 1));
  if (result == nullptr) return -1;
  uint32_t acc = 0;
  int bits = 0;
  size_t o = 0;
  for (size_t i = 0; i < digits; ++i) {
    int v = DigitValue(static_cast<unsigned char>(text[i]));
    // An '=' before the padding ends up here too, since it has no digit value.
    if (v == kInvalid) {
      MIRT_MemFreeD(result, __LINE__, __FILE__);
      return -1;
    }
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The top 8 bits leave as a byte and the rest wait: two digits make 12 bits, so 4 stay for
      // the next digit.
      result[o++] = static_cast<unsigned char>(acc >> bits);
      acc &= (1u << bits) - 1;
    }
  }
  result[o] = 0;
  *out = result;
  return static_cast<int>(o);
}

void VKD_BASE64Free(void* p) {
  if (p != nullptr) MIRT_MemFreeD(p, __LINE__, __FILE__);
}
