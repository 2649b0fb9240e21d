// Protection of secrets in memory with a key that exists only in this process.
//
// A protected text is the Base64 form of the secret enciphered with the
// per-process key and vector; it is of no use outside the process. Users keep
// secrets protected in long-lived records and decrypt them into a short-lived,
// zero-filled buffer just before a platform call, wiping it right after.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace loginlogic {

class EncryptUtils {
 public:
  // The process-wide instance; the first call creates it and draws key and vector.
  // It is never destroyed (callers on other threads may outlive static
  // destruction); key and vector are wiped at unload.
  static EncryptUtils* getInst();

  EncryptUtils(const EncryptUtils&) = delete;
  EncryptUtils& operator=(const EncryptUtils&) = delete;

  // The protected text of `plaintext`, or an empty string on any failure.
  std::string EncryptToString(std::string_view plaintext);

  // Writes the zero-terminated protected text of all bytes of `plaintext` into
  // `out` (outLen bytes, at least GetEncodedLength(plaintext length)). 0 on
  // success; 1 for a bad argument, a short buffer, no key, an allocation or
  // encoding failure (the buffer then stays as it was); else the cipher's code.
  int EncryptThenBase64Encode(std::string_view plaintext, char* out, int outLen);

  // Writes the secret behind the protected `text` (read up to its first zero)
  // into `out` followed by a zero; the secret may use at most outCap - 1 bytes.
  // 0 on success; 1 for a bad argument, a text that does not decode, no key, an
  // allocation failure or a secret that does not fit (the buffer then stays as
  // it was); else the cipher's code.
  int Base64DecodeThenDecrypt(std::string_view text, char* out, int outCap);

  // The buffer length EncryptThenBase64Encode needs for plainLen bytes: the
  // Base64 length of the largest ciphertext plus the terminating zero; 1 when the
  // cipher reports block size 0; -1 for a negative length or one too large.
  int GetEncodedLength(int plainLen);

 private:
  friend struct EncryptUtilsUnloadWiper;

  static constexpr std::size_t kKeyLength = 32;
  static constexpr std::size_t kIvLength = 16;

  EncryptUtils();

  // True once a full key and vector are published; draws them when not yet.
  bool ensureKey();
  bool drawKeyLocked();
  void wipeForUnload() noexcept;

  std::mutex drawMutex_;               // one draw at a time
  std::atomic<bool> keyReady_{false};  // set after key_ and iv_ are complete
  std::atomic<bool> unloaded_{false};  // no draw, and no log line, after the wipe
  unsigned char key_[kKeyLength] = {};
  unsigned char iv_[kIvLength] = {};
};

}  // namespace loginlogic
