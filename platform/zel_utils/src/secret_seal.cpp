/*
 * Turns a clear value into base64 text and back with AES-256-GCM through OpenSSL's EVP calls.
 * SealValue lays out one buffer, encrypts straight into it, adds the tag and encodes the whole;
 * UnsealValue decodes, checks length and format byte, takes the buffer apart at the same offsets
 * and hands out the clear bytes only once the tag holds. Both directions share the layout
 * constants and the associated data, so changing either makes values already stored unreadable.
 * Calls share no state: each has its own cipher context and buffers.
 */
#include "secret_seal.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <vector>

#include "qor_commonlib/vkd_base64.h"
#include "trelisc/securec.h"

namespace commonutil {

namespace {

constexpr unsigned char kFormat = 1;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr std::size_t kHeaderBytes = 1 + kNonceBytes;
// 13 header bytes plus 16 tag bytes make 29. A 5-byte value thus gives a 34-byte box, which is 48
// base64 characters.
constexpr std::size_t kOverheadBytes = kHeaderBytes + kTagBytes;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct Base64Free {
  void operator()(void* p) const { VKD_BASE64Free(p); }
};

// The associated data: the format byte, then the configuration key.
std::string AssociatedData(const std::string& configKey) {
  // For the key "token" this is the byte 1 followed by the five letters. With the format byte
  // covered by the tag, it cannot be altered unnoticed.
  return std::string(1, static_cast<char>(kFormat)) + configKey;
}

// A null output pointer tells EVP that the bytes are associated data, not text to encrypt. It must
// be called after key and nonce are set and before the value itself, with the flag matching the
// direction the context was set up for.
bool AddAssociatedData(EVP_CIPHER_CTX* ctx, const std::string& aad, bool encrypt) {
  int length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(aad.data());
  const int size = static_cast<int>(aad.size());
  return encrypt ? EVP_EncryptUpdate(ctx, nullptr, &length, bytes, size) == 1
                 : EVP_DecryptUpdate(ctx, nullptr, &length, bytes, size) == 1;
}

}  // namespace

bool SealValue(const InstallationKey& key, const std::string& configKey, const SecureString& clear,
               std::string& sealed) {
  sealed.clear();
  // The limits also keep the casts to int below in range, including the one in AddAssociatedData,
  // where the format byte adds one to the key's length.
  if (clear.empty() || clear.size() > kMaxSealedClearBytes || configKey.size() > INT_MAX / 2) {
    return false;
  }
  std::vector<unsigned char> box(kOverheadBytes + clear.size());
  box[0] = kFormat;
  unsigned char* nonce = box.data() + 1;
  unsigned char* cipherText = box.data() + kHeaderBytes;
  unsigned char* tag = cipherText + clear.size();
  // Drawn anew for each call, because GCM loses its protection when a nonce repeats under the same
  // key. Sealing the same value twice therefore gives different texts.
  if (RAND_bytes(nonce, kNonceBytes) != 1) {
    return false;
  }
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  // The order matters: choose the cipher, set the nonce length, then give key and nonce, since the
  // nonce is read at the configured length. The tag exists only after the final call. The chain
  // stops at the first step that fails.
  const bool ok =
      ctx != nullptr && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
      AddAssociatedData(ctx.get(), AssociatedData(configKey), true) &&
      EVP_EncryptUpdate(ctx.get(), cipherText, &length, reinterpret_cast<const unsigned char*>(clear.data()),
                        static_cast<int>(clear.size())) == 1 &&
      length == static_cast<int>(clear.size()) &&
      EVP_EncryptFinal_ex(ctx.get(), cipherText + length, &finalLength) == 1 && finalLength == 0 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  if (!ok) {
    return false;
  }
  char* text = nullptr;
  const int textLength = VKD_BASE64Encode(box.data(), static_cast<int>(box.size()), &text);
  std::unique_ptr<char, Base64Free> owned(text);
  if (textLength <= 0 || text == nullptr) {
    return false;
  }
  sealed.assign(text, static_cast<std::size_t>(textLength));
  return true;
}

bool UnsealValue(const InstallationKey& key, const std::string& configKey, const std::string& sealed,
                 SecureString& clear) {
  SecureWipe(clear);
  // Base64 gives 4 characters per 3 bytes; anything longer was never sealed here.
  const std::size_t maxText = (kOverheadBytes + kMaxSealedClearBytes + 2) / 3 * 4;
  // The limit works out to (29 + 1048576 + 2) / 3 * 4 = 1398140 characters, so the size also fits
  // the int passed to the decoder.
  if (sealed.empty() || sealed.size() > maxText || configKey.size() > INT_MAX / 2) {
    return false;
  }
  unsigned char* decoded = nullptr;
  const int decodedLength = VKD_BASE64Decode(sealed.data(), static_cast<int>(sealed.size()), &decoded);
  std::unique_ptr<unsigned char, Base64Free> owned(decoded);
  // A box of exactly 29 bytes would hold no cipher text, and SealValue never makes one. Requiring
  // at least 30 keeps cipherLength at 1 or more, so the offsets below stay inside the buffer.
  if (decodedLength <= 0 || decoded == nullptr || static_cast<std::size_t>(decodedLength) <= kOverheadBytes ||
      decoded[0] != kFormat) {
    return false;
  }
  const unsigned char* nonce = decoded + 1;
  const unsigned char* cipherText = decoded + kHeaderBytes;
  const int cipherLength = decodedLength - static_cast<int>(kOverheadBytes);
  unsigned char tag[kTagBytes] = {};
  // The tag is the last 16 bytes of the box. It is copied because EVP_CIPHER_CTX_ctrl takes a
  // non-const pointer.
  memcpy_s(tag, sizeof(tag), cipherText + cipherLength, kTagBytes);

  // GCM writes the clear bytes before it checks the tag: they are wiped unless it holds.
  SecureString opened(static_cast<std::size_t>(cipherLength), '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  // The expected tag has to be set before the final call, which is where it is compared. A wrong
  // installation key, another configuration key or a changed byte all show up there as the same
  // failure.
  const bool ok =
      ctx != nullptr && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
      AddAssociatedData(ctx.get(), AssociatedData(configKey), false) &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&opened[0]), &length, cipherText,
                        cipherLength) == 1 &&
      length == cipherLength && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&opened[0]) + length, &finalLength) == 1 &&
      finalLength == 0;
  if (!ok) {
    SecureWipe(opened);
    return false;
  }
  clear.swap(opened);
  SecureWipe(opened);
  return true;
}

}  // namespace commonutil
