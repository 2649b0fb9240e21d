/*
 * Turns texts into Base64 of their AES-256-CBC ciphertext and back, under a key and vector drawn
 * at random in the running process, so a text from one run cannot be read in another. Both
 * directions first make sure that a key exists, drawing it again if the first attempt failed, and
 * pass clear text through buffers that are wiped before they are freed. The single instance lives
 * in static storage and outlasts static destruction. A static object wipes its key at unload,
 * after which both directions fail and no new key is drawn.
 */
#include "loginlogic_encrypt_utils.h"

#include <climits>
#include <cstdint>
#include <new>

#include "loginlogic_log.h"
#include "qor_commonlib/qor_crypt.h"
#include "qor_commonlib/vkd_base64.h"
#include "trelisc/securec.h"

namespace loginlogic {
namespace {

// Used for the length calculation as well as both crypt calls. Another cipher would also have to
// suit the key and vector lengths; this one takes 32 and 16 bytes.
constexpr int kCipher = QOR_CRYPT_CIPHER_AES256_CBC;

// A heap buffer for clear text or ciphertext that is wiped before it is freed.
class WipedBuffer {
 public:
  // A size of 0 or less and a failed allocation both leave a null pointer, so ok() must be checked
  // before the bytes are used.
  explicit WipedBuffer(int size)
      : size_(size > 0 ? static_cast<std::size_t>(size) : 0),
        bytes_(size_ > 0 ? new (std::nothrow) unsigned char[size_] : nullptr) {
    if (bytes_ != nullptr) {
      memset_s(bytes_, size_, 0, size_);
    }
  }
  ~WipedBuffer() {
    if (bytes_ != nullptr) {
      // memset_s, since a compiler may drop a plain memset on memory that is about to be freed.
      memset_s(bytes_, size_, 0, size_);
      delete[] bytes_;
    }
  }
  // A copy would share the pointer and free it twice.
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  unsigned char* bytes() { return bytes_; }
  char* chars() { return reinterpret_cast<char*>(bytes_); }

 private:
  // Must stay declared before bytes_: members are initialised in this order, and the allocation
  // reads size_.
  std::size_t size_;
  unsigned char* bytes_;
};

// Releases a text or buffer of the Base64 codec after wiping `size` bytes of it.
void WipeAndFreeCodecOutput(void* data, std::size_t size) {
  // Null is accepted, so error paths can pass on whatever the codec left. A size of 0 frees
  // without wiping, for when the length is not known.
  if (data == nullptr) {
    return;
  }
  memset_s(data, size, 0, size);
  VKD_BASE64Free(data);
}

// Lets a caller pass a whole character buffer: "QUJD" followed by two zero bytes has size 6 and
// gives 4.
std::size_t LengthUpToZero(std::string_view text) {
  std::size_t end = text.find('\0');
  return end == std::string_view::npos ? text.size() : end;
}

// Storage of the one instance: never destroyed, so a late caller at unload
// finds a live mutex and a wiped key instead of freed memory.
alignas(EncryptUtils) unsigned char g_instanceStorage[sizeof(EncryptUtils)];
// Lets the wiper see whether an instance exists without calling getInst, which would create one
// and draw a key during unload.
std::atomic<EncryptUtils*> g_instance{nullptr};

}  // namespace

// Static object of this library: its destruction at unload or exit wipes the key.
struct EncryptUtilsUnloadWiper {
  ~EncryptUtilsUnloadWiper() {
    EncryptUtils* instance = g_instance.load(std::memory_order_acquire);
    if (instance != nullptr) {
      instance->wipeForUnload();
    }
  }
};

namespace {
EncryptUtilsUnloadWiper g_unloadWiper;
}  // namespace

EncryptUtils* EncryptUtils::getInst() {
  // The language runs this initialiser once even when several threads arrive together. The result
  // is never null and must not be deleted, as it lies in static storage.
  static EncryptUtils* const instance = [] {
    EncryptUtils* created = new (g_instanceStorage) EncryptUtils();
    g_instance.store(created, std::memory_order_release);
    return created;
  }();
  return instance;
}

EncryptUtils::EncryptUtils() {
  // drawKeyLocked expects the lock to be held. Its result is ignored here because ensureKey tries
  // again at the next use.
  std::lock_guard<std::mutex> lock(drawMutex_);
  drawKeyLocked();
}

bool EncryptUtils::ensureKey() {
  // Pairs with the release store in drawKeyLocked: a thread that sees true also sees the complete
  // key and vector, without taking the lock.
  if (keyReady_.load(std::memory_order_acquire)) {
    return true;
  }
  std::lock_guard<std::mutex> lock(drawMutex_);
  // Another thread may have drawn the key while this one waited. Drawing again would replace it
  // and make texts already encrypted unreadable.
  if (keyReady_.load(std::memory_order_relaxed)) {
    return true;
  }
  return drawKeyLocked();
}

// Draws into local buffers and publishes only a complete key and vector, so no
// reader ever sees a zero or partial key.
bool EncryptUtils::drawKeyLocked() {
  // After the unload wipe the logging library may be gone too: fail silently.
  if (unloaded_.load(std::memory_order_relaxed)) {
    return false;
  }
  unsigned char key[kKeyLength] = {};
  unsigned char iv[kIvLength] = {};
  int ret1 = QOR_CPYPT_RealRandom(key, static_cast<int>(kKeyLength));
  int ret2 = QOR_CPYPT_RealRandom(iv, static_cast<int>(kIvLength));
  LOGIC_LOG_INFO << "ret1 = " << ret1 << ", ret2 = " << ret2;
  bool drawn = (ret1 == 0 && ret2 == 0);
  if (drawn) {
    memcpy_s(key_, sizeof(key_), key, sizeof(key));
    memcpy_s(iv_, sizeof(iv_), iv, sizeof(iv));
    // Must follow both copies, since readers use key_ and iv_ without the lock once they see this
    // flag.
    keyReady_.store(true, std::memory_order_release);
  } else {
    LOGIC_LOG_ERR << "random source failed, key not drawn";
  }
  memset_s(key, sizeof(key), 0, sizeof(key));
  memset_s(iv, sizeof(iv), 0, sizeof(iv));
  return drawn;
}

// Taking the lock lets a draw in progress finish, so its key is wiped too. The flags change before
// the bytes: a later caller finds the key not ready, goes to drawKeyLocked and is turned away
// there by unloaded_.
void EncryptUtils::wipeForUnload() noexcept {
  std::lock_guard<std::mutex> lock(drawMutex_);
  unloaded_.store(true, std::memory_order_relaxed);
  keyReady_.store(false, std::memory_order_release);
  memset_s(key_, sizeof(key_), 0, sizeof(key_));
  memset_s(iv_, sizeof(iv_), 0, sizeof(iv_));
}

int EncryptUtils::GetEncodedLength(int plainLen) {
  int blockSize = QOR_CRYPT_GetblockSize(kCipher);
  if (blockSize <= 0) {
    return 1;
  }
  if (plainLen < 0) {
    return -1;
  }
  // Wide arithmetic: the 32-bit form overflows for texts near 1.6 GB.
  int64_t cipherLen = (static_cast<int64_t>(plainLen) / blockSize + 1) * blockSize;
  // The padding adds at least one byte, hence the extra block above; Base64 makes 4 characters of
  // every 3 bytes begun, and 1 is for the terminating zero. With 16-byte blocks, 5 characters give
  // 16 bytes and 25, while 16 characters give 32 bytes and 45.
  int64_t encodedLen = (cipherLen + 2) / 3 * 4 + 1;
  return encodedLen > INT_MAX ? -1 : static_cast<int>(encodedLen);
}

// Failure shows only as an empty string. An empty plaintext gives one too, because
// EncryptThenBase64Encode refuses it.
std::string EncryptUtils::EncryptToString(std::string_view plaintext) {
  if (plaintext.size() > static_cast<std::size_t>(INT_MAX)) {
    LOGIC_LOG_ERR << "plaintext too long. len = " << static_cast<unsigned long long>(plaintext.size());
    return std::string();
  }
  int bufferLen = GetEncodedLength(static_cast<int>(plaintext.size()));
  if (bufferLen <= 0) {
    LOGIC_LOG_ERR << "no encoded length for len = " << static_cast<int>(plaintext.size());
    return std::string();
  }
  WipedBuffer buffer(bufferLen);
  if (!buffer.ok()) {
    LOGIC_LOG_ERR << "malloc error. tempLen =" << bufferLen;
    return std::string();
  }
  if (EncryptThenBase64Encode(plaintext, buffer.chars(), bufferLen) != 0) {
    return std::string();
  }
  return std::string(buffer.chars());
}

// Returns 0 on success, 1 for its own refusals and the crypt library's code when encryption fails.
// `out` is first written by the final copy, so the earlier returns leave it as it was.
int EncryptUtils::EncryptThenBase64Encode(std::string_view plaintext, char* out, int outLen) {
  if (plaintext.empty() || out == nullptr || outLen <= 0) {
    LOGIC_LOG_ERR << "plaintext length == 0 || pszEncrypted == nullptr || puiLen == nullptr";
    return 1;
  }
  if (plaintext.size() > static_cast<std::size_t>(INT_MAX)) {
    LOGIC_LOG_ERR << "plaintext too long. len = " << static_cast<unsigned long long>(plaintext.size());
    return 1;
  }
  const int plainLen = static_cast<int>(plaintext.size());
  const int neededLen = GetEncodedLength(plainLen);
  // Checked before any work is done: for 5 characters a buffer of 24 is refused, since 25 are
  // needed.
  if (neededLen < 0 || outLen < neededLen) {
    LOGIC_LOG_ERR << "buffer too short. outLen = " << outLen << ", needed = " << neededLen;
    return 1;
  }
  if (!ensureKey()) {
    if (!unloaded_.load(std::memory_order_relaxed)) {
      LOGIC_LOG_ERR << "no key and vector drawn yet, encryption refused";
    }
    return 1;
  }
  // outLen is room enough for the ciphertext, because the Base64 form just checked against it is
  // longer: 45 against 32 bytes in the example of 16 characters.
  WipedBuffer cipherText(outLen);
  if (!cipherText.ok()) {
    LOGIC_LOG_ERR << "malloc error. tempLen =" << outLen;
    return 1;
  }
  int cipherLen = outLen;
  int ret = QOR_CPYPT_Encrypt(kCipher, key_, static_cast<int>(kKeyLength), iv_, static_cast<int>(kIvLength),
                              reinterpret_cast<const unsigned char*>(plaintext.data()), plainLen, cipherText.bytes(),
                              &cipherLen, outLen);
  if (ret != 0) {
    LOGIC_LOG_ERR << "QOR_CPYPT_Encrypt failed, errno ret =" << ret;
    return ret;
  }
  char* encoded = nullptr;
  // Encodes cipherLen bytes, the length reported by the encryption, and not the whole buffer.
  int encodedLen = VKD_BASE64Encode(cipherText.bytes(), cipherLen, &encoded);
  if (encoded == nullptr || encodedLen <= 0) {
    LOGIC_LOG_ERR << "VKD_BASE64Encode error.";
    WipeAndFreeCodecOutput(encoded, encoded != nullptr ? static_cast<std::size_t>(encodedLen) : 0);
    return 1;
  }
  // A text that does not fit would leave `out` empty: that is a failure, not a success.
  int copyRet = strcpy_s(out, static_cast<std::size_t>(outLen), encoded);
  WipeAndFreeCodecOutput(encoded, static_cast<std::size_t>(encodedLen));
  if (copyRet != 0) {
    LOGIC_LOG_ERR << "encoded text does not fit. outLen = " << outLen << ", len = " << encodedLen;
    return 1;
  }
  return 0;
}

int EncryptUtils::Base64DecodeThenDecrypt(std::string_view text, char* out, int outCap) {
  const std::size_t textLen = LengthUpToZero(text);
  if (textLen == 0 || out == nullptr || outCap <= 0) {
    LOGIC_LOG_ERR << "ciphertext length == 0 || pPlaintext == nullptr || pPlaintextLen == nullptr";
    return 1;
  }
  if (textLen > static_cast<std::size_t>(INT_MAX)) {
    LOGIC_LOG_ERR << "ciphertext too long. len = " << static_cast<unsigned long long>(textLen);
    return 1;
  }
  unsigned char* decoded = nullptr;
  // The length is passed along, so the text needs no terminating zero. From here on `decoded` is
  // the codec's memory and has to be released on each way out.
  int decodedLen = VKD_BASE64Decode(text.data(), static_cast<int>(textLen), &decoded);
  if (decoded == nullptr || decodedLen <= 0) {
    LOGIC_LOG_ERR << "VKD_BASE64Decode error. len =" << decodedLen;
    WipeAndFreeCodecOutput(decoded, 0);
    return 1;
  }
  const std::size_t decodedSize = static_cast<std::size_t>(decodedLen);
  if (!ensureKey()) {
    if (!unloaded_.load(std::memory_order_relaxed)) {
      LOGIC_LOG_ERR << "no key and vector drawn yet, decryption refused";
    }
    WipeAndFreeCodecOutput(decoded, decodedSize);
    return 1;
  }
  // The plaintext goes to a scratch buffer first: only a plaintext that leaves
  // room for the terminating zero reaches the caller's buffer.
  WipedBuffer plain(decodedLen);
  if (!plain.ok()) {
    LOGIC_LOG_ERR << "malloc error. tempLen =" << decodedLen;
    WipeAndFreeCodecOutput(decoded, decodedSize);
    return 1;
  }
  // Padding makes the plaintext shorter than its ciphertext, so decodedLen bytes are enough for
  // it.
  int plainLen = decodedLen;
  int ret = QOR_CPYPT_Decrypt(kCipher, key_, static_cast<int>(kKeyLength), iv_, static_cast<int>(kIvLength), decoded,
                              decodedLen, plain.bytes(), &plainLen, decodedLen);
  WipeAndFreeCodecOutput(decoded, decodedSize);
  if (ret != 0) {
    LOGIC_LOG_ERR << "QOR_CPYPT_Decrypt error. ret =" << ret;
    return ret;
  }
  // One byte is kept for the terminating zero: a plaintext of 5 needs a capacity of 6, and with 5
  // it is refused and `out` stays untouched.
  if (plainLen > outCap - 1) {
    LOGIC_LOG_ERR << "plaintext does not fit. len = " << plainLen << ", capacity = " << outCap;
    return 1;
  }
  if (plainLen > 0) {
    memcpy_s(out, static_cast<std::size_t>(outCap), plain.bytes(), static_cast<std::size_t>(plainLen));
  }
  out[plainLen] = '\0';
  return 0;
}

}  // namespace loginlogic
