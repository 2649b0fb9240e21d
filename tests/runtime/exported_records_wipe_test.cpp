// Secrets of the exported records never outlive their text: not in a freed heap
// block, not in the inline buffer of a destroyed or moved-from record, not in the
// reused tail of an overwritten value.
//
// The global allocation functions of this test program are replaced so that a
// test can look at a watched heap block at the moment it is given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "loginlogic_account_records.h"
#include "loginlogic_config_records.h"
#include "loginlogic_query_records.h"
#include "loginlogic_temp_account.h"

// --- Freed-block observation ------------------------------------------------------

namespace {

struct WatchedBlock {
  const void* address = nullptr;
  std::size_t size = 0;
  bool freed = false;
  bool zeroWhenFreed = false;
};
WatchedBlock g_watched;

void NoteFree(void* block) noexcept {
  if (block == nullptr || block != g_watched.address) {
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(block);
  bool zero = true;
  for (std::size_t i = 0; i < g_watched.size; ++i) {
    zero = zero && bytes[i] == 0;
  }
  g_watched.freed = true;
  g_watched.zeroWhenFreed = zero;
  g_watched.address = nullptr;
}

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void Release(void* block) noexcept {
  NoteFree(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace loginlogic {
namespace {

// The secure members keep the secure type: that is what wipes their heap blocks.
static_assert(std::is_same_v<decltype(ResetPwdParam::authToken), SecureString>);
static_assert(std::is_same_v<decltype(ResetPwdParam::userName), SecureString>);
static_assert(std::is_same_v<decltype(ResetPwdParam::newPassWord), SecureString>);
static_assert(std::is_same_v<decltype(UserRegParam::password), SecureString>);
static_assert(std::is_same_v<decltype(ChangeUserInfoParam::authToken), SecureString>);
static_assert(std::is_same_v<decltype(UserVmrCfgInfo::secret1), SecureString>);
static_assert(std::is_same_v<decltype(UserVmrCfgInfo::secret2), SecureString>);
static_assert(std::is_same_v<decltype(TempAccountInfo::accountPwd), SecureString>);
static_assert(std::is_same_v<decltype(TempAccountInfo::confPwd), SecureString>);

// Starts watching the heap block that holds `text`.
template <class Text>
void Watch(const Text& text) {
  g_watched = WatchedBlock{text.data(), text.capacity() + 1, false, false};
}

bool Holds(const void* memory, std::size_t size, const std::string& needle) {
  const auto* begin = static_cast<const char*>(memory);
  const auto* end = begin + size;
  return std::search(begin, end, needle.begin(), needle.end()) != end;
}

template <class Text>
bool BufferHolds(const Text& text, const std::string& needle) {
  return Holds(text.data(), text.capacity() + 1, needle);
}

const std::string kLongSecret(48, 'K');  // beyond the inline buffer: lives on the heap
const std::string kOtherLongSecret(40, 'N');
const std::string kShortSecret = "pin4711";  // fits the inline buffer
const std::string kShortMarker = "4711";

// One secret member of one record and how to reach it.
template <class T, class Text>
struct Secret {
  using Record = T;
  const char* name;
  Text& (*get)(T&);
  bool movable;  // copy-only records have no moves of their own
};

template <class T, class Text>
Secret<T, Text> Slot(const char* name, Text& (*get)(T&), bool movable) {
  return {name, get, movable};
}

constexpr bool kMovable = true;
constexpr bool kCopyOnly = false;

const auto kSecrets = std::make_tuple(
    Slot<ResetPwdParam>(
        "ResetPwdParam::authToken", +[](ResetPwdParam& r) -> SecureString& { return r.authToken; }, kMovable),
    Slot<ResetPwdParam>(
        "ResetPwdParam::userName", +[](ResetPwdParam& r) -> SecureString& { return r.userName; }, kMovable),
    Slot<ResetPwdParam>(
        "ResetPwdParam::newPassWord", +[](ResetPwdParam& r) -> SecureString& { return r.newPassWord; }, kMovable),
    Slot<UserRegParam>(
        "UserRegParam::password", +[](UserRegParam& r) -> SecureString& { return r.password; }, kMovable),
    Slot<ChangeUserInfoParam>(
        "ChangeUserInfoParam::authToken", +[](ChangeUserInfoParam& r) -> SecureString& { return r.authToken; },
        kCopyOnly),
    Slot<UserVmrCfgInfo>(
        "UserVmrCfgInfo::secret1", +[](UserVmrCfgInfo& r) -> SecureString& { return r.secret1; }, kMovable),
    Slot<UserVmrCfgInfo>(
        "UserVmrCfgInfo::secret2", +[](UserVmrCfgInfo& r) -> SecureString& { return r.secret2; }, kMovable),
    Slot<RSRequestInfo>(
        "RSRequestInfo::proxyInfo.m_strProxyAccountPswd",
        +[](RSRequestInfo& r) -> SecureString& { return r.proxyInfo.m_strProxyAccountPswd; }, kCopyOnly),
    // The guest join's temporary account, an internal record that crosses threads as clones.
    Slot<TempAccountInfo>(
        "TempAccountInfo::accountPwd", +[](TempAccountInfo& r) -> SecureString& { return r.accountPwd; },
        kCopyOnly),
    Slot<TempAccountInfo>(
        "TempAccountInfo::confPwd", +[](TempAccountInfo& r) -> SecureString& { return r.confPwd; }, kCopyOnly),
    // Credentials that stay ordinary strings for the host.
    Slot<RegisterCorpParam>(
        "RegisterCorpParam::authToken", +[](RegisterCorpParam& r) -> std::string& { return r.authToken; }, kMovable),
    Slot<VmrResource>(
        "VmrResource::guestPwd", +[](VmrResource& r) -> std::string& { return r.guestPwd; }, kMovable));

template <class Check>
void ForEachSecret(Check check) {
  std::apply([&](const auto&... secret) { (check(secret), ...); }, kSecrets);
}

// A record built in storage of its own, so that its bytes can still be read
// after it has been destroyed or moved from.
template <class T>
class InPlace {
 public:
  InPlace() { record_ = new (storage_) T; }
  ~InPlace() { destroy(); }
  T& operator*() { return *record_; }
  void destroy() {
    if (record_ != nullptr) {
      record_->~T();
      record_ = nullptr;
    }
  }
  bool holds(const std::string& needle) const { return Holds(storage_, sizeof storage_, needle); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* record_ = nullptr;
};

template <class Text>
void Put(Text& target, const std::string& secret) {
  target.assign(secret.data(), secret.size());
}

TEST(ExportedRecordSecrets, DestroyingARecordWipesItsSecretOnTheHeapAndInline) {
  ForEachSecret([](const auto& secret) {
    SCOPED_TRACE(secret.name);
    using T = typename std::decay_t<decltype(secret)>::Record;

    auto* onHeap = new T;
    Put(secret.get(*onHeap), kLongSecret);
    Watch(secret.get(*onHeap));
    delete onHeap;
    EXPECT_TRUE(g_watched.freed);
    EXPECT_TRUE(g_watched.zeroWhenFreed) << "freed block still held the secret";

    InPlace<T> inline_;
    Put(secret.get(*inline_), kShortSecret);
    inline_.destroy();
    EXPECT_FALSE(inline_.holds(kShortMarker)) << "destroyed record still holds the inline secret";
  });
}

TEST(ExportedRecordSecrets, OverwritingALongSecretWithAShortOneLeavesNoTail) {
  ForEachSecret([](const auto& secret) {
    SCOPED_TRACE(secret.name);
    using T = typename std::decay_t<decltype(secret)>::Record;
    T target;
    Put(secret.get(target), kLongSecret);
    T source;
    Put(secret.get(source), "n");

    target = source;
    EXPECT_EQ(std::string(secret.get(target).c_str()), "n");
    EXPECT_FALSE(BufferHolds(secret.get(target), "KKKK")) << "reused block kept the old secret's tail";

    T& alias = target;
    target = alias;
    EXPECT_EQ(std::string(secret.get(target).c_str()), "n") << "self-assignment lost the secret";
  });
}

TEST(ExportedRecordSecrets, MovedFromRecordsKeepNoTraceOfEitherSecret) {
  ForEachSecret([](const auto& secret) {
    SCOPED_TRACE(secret.name);
    using T = typename std::decay_t<decltype(secret)>::Record;
    if (!secret.movable) {
      return;
    }
    {
      InPlace<T> source;
      Put(secret.get(*source), kShortSecret);
      T moved(std::move(*source));
      EXPECT_EQ(std::string(secret.get(moved).c_str()), kShortSecret);
      EXPECT_TRUE(secret.get(*source).empty());
      EXPECT_FALSE(source.holds(kShortMarker)) << "move construction left the inline secret behind";
    }
    {
      InPlace<T> source;
      Put(secret.get(*source), kShortSecret);
      T target;
      Put(secret.get(target), "old");
      target = std::move(*source);
      EXPECT_EQ(std::string(secret.get(target).c_str()), kShortSecret);
      EXPECT_FALSE(source.holds(kShortMarker)) << "move assignment left the inline secret behind";
    }
    {
      T source;
      Put(secret.get(source), kOtherLongSecret);
      T target;
      Put(secret.get(target), kLongSecret);
      target = std::move(source);
      EXPECT_EQ(std::string(secret.get(target).c_str()), kOtherLongSecret);
      EXPECT_TRUE(secret.get(source).empty());
      // The standard string may hand the target's old block to the source.
      EXPECT_FALSE(BufferHolds(secret.get(source), "KKKK")) << "source received the target's old secret";
      EXPECT_FALSE(BufferHolds(secret.get(source), "NNNN"));
    }
  });
}

}  // namespace
}  // namespace loginlogic
