#include "qor_commonlib/qor_crypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "qor_commonlib/testing.h"

namespace {

constexpr int kKeyLength = 32;
constexpr int kIvLength = 16;
constexpr int kBlockSize = 16;

// Test hooks (testing.h). kNotForced leaves the block size alone.
constexpr int kNotForced = -1;
std::atomic<int> g_forcedBlockSize{kNotForced};
std::atomic<int> g_randomFailures{0};  // > 0: that many failures left; -1: fail until reset

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// A buffer that held clear text is wiped before it is released.
struct WipedBuffer {
  explicit WipedBuffer(size_t size) : bytes(size) {}
  ~WipedBuffer() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
  std::vector<unsigned char> bytes;
};

bool ArgumentsValid(int cipher, const unsigned char* key, int keyLen, const unsigned char* iv, int ivLen,
                    const unsigned char* in, int inLen, const unsigned char* out, const int* outLen, int capacity) {
  if (cipher != QOR_CRYPT_CIPHER_AES256_CBC) return false;
  if (key == nullptr || keyLen != kKeyLength || iv == nullptr || ivLen != kIvLength) return false;
  if (inLen < 0 || (in == nullptr && inLen > 0)) return false;
  return out != nullptr && outLen != nullptr && *outLen >= 0 && capacity >= 0;
}

// Runs the whole cipher over `in` into `work`; the produced length, or -1.
int RunCipher(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in, int inLen,
              unsigned char* work) {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return -1;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return -1;
  int produced = 0;
  if (inLen > 0 && EVP_CipherUpdate(ctx.get(), work, &produced, in, inLen) != 1) return -1;
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), work + produced, &tail) != 1) return -1;
  return produced + tail;
}

}  // namespace

int QOR_CPYPT_Encrypt(int cipher, const unsigned char* key, int keyLen, const unsigned char* iv, int ivLen,
                      const unsigned char* in, int inLen, unsigned char* out, int* outLen, int capacity) {
  if (!ArgumentsValid(cipher, key, keyLen, iv, ivLen, in, inLen, out, outLen, capacity)) return QOR_CRYPT_ERR_ARGUMENT;
  int room = *outLen < capacity ? *outLen : capacity;
  int needed = (inLen / kBlockSize + 1) * kBlockSize;
  if (inLen > INT32_MAX - kBlockSize || room < needed) return QOR_CRYPT_ERR_CAPACITY;
  int produced = RunCipher(true, key, iv, in, inLen, out);
  if (produced < 0) {
    OPENSSL_cleanse(out, static_cast<size_t>(needed));
    return QOR_CRYPT_ERR_CIPHER;
  }
  *outLen = produced;
  return QOR_CRYPT_OK;
}

int QOR_CPYPT_Decrypt(int cipher, const unsigned char* key, int keyLen, const unsigned char* iv, int ivLen,
                      const unsigned char* in, int inLen, unsigned char* out, int* outLen, int capacity) {
  if (!ArgumentsValid(cipher, key, keyLen, iv, ivLen, in, inLen, out, outLen, capacity)) return QOR_CRYPT_ERR_ARGUMENT;
  if (inLen == 0 || inLen % kBlockSize != 0) return QOR_CRYPT_ERR_CIPHER;
  int room = *outLen < capacity ? *outLen : capacity;
  try {
    // The plaintext goes to a wiped work buffer first, so that a failure (or a
    // plaintext too long for the caller) leaves `out` untouched.
    WipedBuffer work(static_cast<size_t>(inLen) + kBlockSize);
    int produced = RunCipher(false, key, iv, in, inLen, work.bytes.data());
    if (produced < 0) return QOR_CRYPT_ERR_CIPHER;
    if (produced > room) return QOR_CRYPT_ERR_CAPACITY;
    if (produced > 0) memcpy(out, work.bytes.data(), static_cast<size_t>(produced));
    *outLen = produced;
    return QOR_CRYPT_OK;
  } catch (...) {
    return QOR_CRYPT_ERR_CIPHER;
  }
}

int QOR_CPYPT_RealRandom(unsigned char* buf, int n) {
  if (buf == nullptr || n < 0) return QOR_CRYPT_ERR_ARGUMENT;
  if (n == 0) return QOR_CRYPT_OK;
  int failures = g_randomFailures.load();
  while (failures != 0) {
    int next = failures > 0 ? failures - 1 : failures;
    if (g_randomFailures.compare_exchange_weak(failures, next)) {
      memset(buf, 0, static_cast<size_t>(n));
      return QOR_CRYPT_ERR_RANDOM;
    }
  }
  if (RAND_bytes(buf, n) != 1) {
    memset(buf, 0, static_cast<size_t>(n));
    return QOR_CRYPT_ERR_RANDOM;
  }
  return QOR_CRYPT_OK;
}

int QOR_CRYPT_GetblockSize(int cipher) {
  int forced = g_forcedBlockSize.load();
  if (forced != kNotForced) return forced;
  return cipher == QOR_CRYPT_CIPHER_AES256_CBC ? kBlockSize : 0;
}

namespace commonlib_testing {

void ForceCipherBlockSize(int size) { g_forcedBlockSize.store(size < 0 ? 0 : size); }
void ResetCipherBlockSize() { g_forcedBlockSize.store(kNotForced); }
void FailRealRandom(int times) { g_randomFailures.store(times < 0 ? -1 : times); }
void ResetRealRandom() { g_randomFailures.store(0); }
void ResetCryptHooks() {
  ResetCipherBlockSize();
  ResetRealRandom();
}

}  // namespace commonlib_testing

// OpenSSL frees its global state from an exit handler of its own. The module's
// workers are never joined, and one still inside a cipher or digest call when
// the host exits would use freed state; so the library keeps its state until
// the process is gone. Runs at load, before anything else can initialise it.
__attribute__((constructor)) static void KeepOpenSslStateUntilExit() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
