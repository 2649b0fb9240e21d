// The callback interfaces as a host sees them: slot order, default bodies,
// destruction through the base and partial implementations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "loginlogic_callbacks.h"
#include "loginlogic_login_records.h"
#include "loginlogic_sdk_callbacks.h"

using namespace loginlogic;

namespace {

// The interfaces carry no state: a host object adds only what it declares.
static_assert(sizeof(ILoginResultCallback) == sizeof(void*));
// A size of one pointer leaves room for the operation table pointer and nothing else. A data
// member added to one of these interfaces would change the layout of each host object that derives
// from it, so the build stops here.
static_assert(sizeof(ILoginNotifyCallback) == sizeof(void*));
static_assert(sizeof(GlobalCallback) == sizeof(void*));
static_assert(sizeof(CompletedCallback) == sizeof(void*));

// Two interfaces may be deleted through a base pointer, the two login ones may not: without a
// virtual destructor that delete would be undefined behaviour. Giving them one would also put
// destructor entries in their tables and shift the slots checked below.
static_assert(std::has_virtual_destructor_v<GlobalCallback>);
static_assert(std::has_virtual_destructor_v<CompletedCallback>);
static_assert(!std::has_virtual_destructor_v<ILoginResultCallback>);
static_assert(!std::has_virtual_destructor_v<ILoginNotifyCallback>);

// CompletedCallback cannot be created without bodies for its pure operations, so its implementer
// has to handle both outcomes. The other three have a body for every operation, which is what lets
// a host override just a few.
static_assert(std::is_abstract_v<CompletedCallback>);
static_assert(!std::is_abstract_v<GlobalCallback>);
static_assert(!std::is_abstract_v<ILoginResultCallback>);
static_assert(!std::is_abstract_v<ILoginNotifyCallback>);

// A user-declared destructor or a reference member could silently remove one of these operations
// from the interface, and with it from host classes that are copied or moved by value.
static_assert(std::is_copy_constructible_v<ILoginResultCallback> && std::is_move_constructible_v<ILoginResultCallback> &&
              std::is_copy_assignable_v<ILoginResultCallback> && std::is_move_assignable_v<ILoginResultCallback>);
static_assert(std::is_copy_constructible_v<ILoginNotifyCallback> && std::is_move_assignable_v<ILoginNotifyCallback>);
static_assert(std::is_copy_constructible_v<GlobalCallback> && std::is_copy_assignable_v<GlobalCallback>);

#if defined(__GXX_ABI_VERSION)
// Under the Itanium C++ ABI a pointer to a virtual member function holds one
// plus the byte offset of its entry in the operation table.
template <class Member>
long slotOf(Member member) {
  // The copy below takes exactly two words: the first identifies the function, the second adjusts
  // the object pointer. A member pointer of another size would make the copy incomplete or read
  // past its end.
  static_assert(sizeof(Member) == 2 * sizeof(void*));
  uintptr_t words[2];
  // The language has no cast from a member pointer to an integer, so the bytes are copied; memcpy
  // does this without breaking the aliasing rules.
  std::memcpy(words, &member, sizeof(words));
  // A non-virtual function keeps its plain address in this word, with the lowest bit clear. An
  // operation that lost its virtual keyword thus yields -1, which equals no expected slot, and its
  // case fails.
  if ((words[0] & 1u) == 0) return -1;  // not virtual
  // With 8-byte pointers the operation in entry 3 is stored as 1 + 3 * 8 = 25, and (25 - 1) / 8
  // gives 3 again.
  return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// One row of the slot check. The name is there for the failure message, since two bare numbers
// would not tell which operation moved.
struct SlotCase {
  const char* name;
  long actual;
  long expected;
};

// A virtual destructor takes two entries here (complete and deleting), where
// the interface tables count one; the entries after it move up by one.
constexpr long kDestructorExtra = 1;

// Builds the name and the member pointer from the same two tokens, so a row cannot report one
// operation and measure another. Taking the address this way needs a name that is not overloaded.
// For GlobalCallback::onError the expected entry is 1 + 1 = 2, because the two destructor entries
// occupy 0 and 1.
#define SLOT(cls, op, slot, extra) SlotCase{#cls "::" #op, slotOf(&cls::op), (slot) + (extra)}

// A caller built separately finds an operation by its position in the table, not by its name.
// Inserting, removing or reordering a declaration would send such a caller to the wrong function
// without a compile error; this test turns that into a failure.
TEST(CallbackInterfaces, EveryOperationSitsInItsSlot) {
  // The slot numbers are written out by hand rather than counted, so they stay fixed when a header
  // changes. Rows follow the declaration order of each interface, and the numbering starts again
  // with each one.
  const std::vector<SlotCase> cases = {
      SLOT(CompletedCallback, onSuccess, 1, kDestructorExtra),
      SLOT(CompletedCallback, onFailure, 2, kDestructorExtra),

      SLOT(ILoginResultCallback, OnLogoutResult, 0, 0),
      SLOT(ILoginResultCallback, OnLoginResultExt, 1, 0),
      SLOT(ILoginResultCallback, OnQueryNonceResult, 2, 0),
      SLOT(ILoginResultCallback, OnQueryNonceInfoByTypeResult, 3, 0),
      SLOT(ILoginResultCallback, OnModifyPasswordResult, 4, 0),
      SLOT(ILoginResultCallback, OnChangeRegisterPwdResult, 5, 0),
      SLOT(ILoginResultCallback, OnRegisterRequestVerifyCodeSuccess, 6, 0),
      SLOT(ILoginResultCallback, OnRegisterRequestVerifyCodeFailed, 7, 0),
      SLOT(ILoginResultCallback, OnResetPasswordResult, 8, 0),
      SLOT(ILoginResultCallback, OnChangeUserInfoResult, 9, 0),
      SLOT(ILoginResultCallback, OnChangeUserConfigInfoResult, 10, 0),
      SLOT(ILoginResultCallback, OnUserRegisterPreVerifyResult, 11, 0),
      SLOT(ILoginResultCallback, OnUserRegisterResult, 12, 0),
      SLOT(ILoginResultCallback, OnActiveByCodeResult, 13, 0),
      SLOT(ILoginResultCallback, OnQueryActiveQrCodeResult, 14, 0),
      SLOT(ILoginResultCallback, OnReportSipRegisterStatusResult, 15, 0),
      SLOT(ILoginResultCallback, OnQueryActiveQrCodeDetailSuccess, 16, 0),
      SLOT(ILoginResultCallback, OnQueryActiveQrCodeDetailFailed, 17, 0),
      SLOT(ILoginResultCallback, OnPwdSendReqVerifyCodeSuccess, 18, 0),
      SLOT(ILoginResultCallback, OnPwdSendReqVerifyCodeFailed, 19, 0),
      SLOT(ILoginResultCallback, OnPwdCheckVerifyCodeResult, 20, 0),
      SLOT(ILoginResultCallback, OnRegisterCorpResult, 21, 0),
      SLOT(ILoginResultCallback, OnCancleCorpResult, 22, 0),
      SLOT(ILoginResultCallback, OnQueryUserInfoResult, 23, 0),
      SLOT(ILoginResultCallback, OnRequestSliderResult, 24, 0),
      SLOT(ILoginResultCallback, OnCheckSliderResult, 25, 0),
      SLOT(ILoginResultCallback, OnCancelDownloadUpgradeResult, 26, 0),
      SLOT(ILoginResultCallback, OnDownloadUpgradeFileResult, 27, 0),
      SLOT(ILoginResultCallback, OnFirewallDetectResult, 28, 0),
      SLOT(ILoginResultCallback, OnQueryVersionInfoResult, 29, 0),
      SLOT(ILoginResultCallback, OnRequestUploadInfoResult, 30, 0),
      SLOT(ILoginResultCallback, OnGetDeviceInfoResult, 31, 0),
      SLOT(ILoginResultCallback, OnCompressAndUploadFileResult, 32, 0),
      SLOT(ILoginResultCallback, OnBindAccountByWeChatResult, 33, 0),
      SLOT(ILoginResultCallback, OnRemoveDeviceBindingResult, 34, 0),
      SLOT(ILoginResultCallback, OnGetSSOAuthorizeUrlResult, 35, 0),
      SLOT(ILoginResultCallback, OnQueryInvitationCodeResult, 36, 0),
      SLOT(ILoginResultCallback, OnQueryCorpApplicantListResult, 37, 0),
      SLOT(ILoginResultCallback, OnDealCorpApplicantResult, 38, 0),
      SLOT(ILoginResultCallback, OnDealCorpApplicantAllResult, 39, 0),
      SLOT(ILoginResultCallback, OnQueryDeviceResourceResult, 40, 0),
      SLOT(ILoginResultCallback, OnQueryRegionInfoResult, 41, 0),
      SLOT(ILoginResultCallback, OnQueryRegionControlInfoResult, 42, 0),
      SLOT(ILoginResultCallback, OnQueryRegionControlInfoExResult, 43, 0),
      SLOT(ILoginResultCallback, OnScanPairCodeForJoinResult, 44, 0),
      SLOT(ILoginResultCallback, OnSubmitNssSurveyResult, 45, 0),
      SLOT(ILoginResultCallback, OnRequestControllerSliderResult, 46, 0),
      SLOT(ILoginResultCallback, OnCheckControllerSliderResult, 47, 0),
      SLOT(ILoginResultCallback, OnRequestPairResult, 48, 0),
      SLOT(ILoginResultCallback, OnReportPairLinkResult, 49, 0),
      SLOT(ILoginResultCallback, OnUnbindPairLinkResult, 50, 0),
      SLOT(ILoginResultCallback, OnQuerySSOSchemaConfigResult, 51, 0),
      SLOT(ILoginResultCallback, OnUnbindThirdAppResult, 52, 0),
      SLOT(ILoginResultCallback, OnQueryCaCertVersionResult, 53, 0),

      SLOT(ILoginNotifyCallback, OnLoginStateInfoChanged, 0, 0),
      SLOT(ILoginNotifyCallback, OnToBeLogout, 1, 0),
      SLOT(ILoginNotifyCallback, OnConfigInfoChanged, 2, 0),
      SLOT(ILoginNotifyCallback, OnAppConfigChanged, 3, 0),
      SLOT(ILoginNotifyCallback, OnUserConfigInfoChanged, 4, 0),
      SLOT(ILoginNotifyCallback, OnCorpConfigInfoChanged, 5, 0),
      SLOT(ILoginNotifyCallback, OnPushUserMessageNotify, 6, 0),
      SLOT(ILoginNotifyCallback, OnConfNoticeNotify, 7, 0),
      SLOT(ILoginNotifyCallback, OnLoginErrorNotify, 8, 0),
      SLOT(ILoginNotifyCallback, OnUserVmrConfigInfoChanged, 9, 0),
      SLOT(ILoginNotifyCallback, OnUploadFileTransProgressNotify, 10, 0),
      SLOT(ILoginNotifyCallback, OnDownloadUpgradeFileProgressNotify, 11, 0),
      SLOT(ILoginNotifyCallback, OnStunNotify, 12, 0),
      SLOT(ILoginNotifyCallback, OnNetDialTestProgressNotify, 13, 0),
      SLOT(ILoginNotifyCallback, OnRequestPairCodeNotify, 14, 0),
      SLOT(ILoginNotifyCallback, OnJoinCorpAuditing, 15, 0),
      SLOT(ILoginNotifyCallback, OnInvitationSettingChanged, 16, 0),
      SLOT(ILoginNotifyCallback, OnCorpTypeInfoChanged, 17, 0),
      SLOT(ILoginNotifyCallback, OnShareVmrChanged, 18, 0),
      SLOT(ILoginNotifyCallback, OnServerDomainNameStrategyChanged, 19, 0),
      SLOT(ILoginNotifyCallback, OnDeprecatedSDKCheckNotify, 20, 0),
      SLOT(ILoginNotifyCallback, OnRequestMediaSeparateLogNotify, 21, 0),
      SLOT(ILoginNotifyCallback, OnSiteSwitchNotify, 22, 0),
      SLOT(ILoginNotifyCallback, OnCaVerifyExpired, 23, 0),

      SLOT(GlobalCallback, onError, 1, kDestructorExtra),
      SLOT(GlobalCallback, onLoginStatusInfoChange, 2, kDestructorExtra),
      SLOT(GlobalCallback, onKickout, 3, kDestructorExtra),
      SLOT(GlobalCallback, onConfigChange, 4, kDestructorExtra),
      SLOT(GlobalCallback, onAppCfgChange, 5, kDestructorExtra),
      SLOT(GlobalCallback, onUserConfigChange, 6, kDestructorExtra),
      SLOT(GlobalCallback, onCorpConfigChange, 7, kDestructorExtra),
      SLOT(GlobalCallback, onMaxhubPairCodeChange, 8, kDestructorExtra),
      SLOT(GlobalCallback, onChangeRegisterPwdResult, 9, kDestructorExtra),
      SLOT(GlobalCallback, onGetUploadInfoResult, 10, kDestructorExtra),
      SLOT(GlobalCallback, onRegRequestVerifyCode, 11, kDestructorExtra),
      SLOT(GlobalCallback, onRequestSlider, 12, kDestructorExtra),
      SLOT(GlobalCallback, onCheckSlider, 13, kDestructorExtra),
      SLOT(GlobalCallback, onMemberPreVerify, 14, kDestructorExtra),
      SLOT(GlobalCallback, onRestPassWord, 15, kDestructorExtra),
      SLOT(GlobalCallback, onPwdSendVerifyCode, 16, kDestructorExtra),
      SLOT(GlobalCallback, onPwdCheckVerifyCode, 17, kDestructorExtra),
      SLOT(GlobalCallback, onRegisterCorp, 18, kDestructorExtra),
      SLOT(GlobalCallback, onCancleCorp, 19, kDestructorExtra),
      SLOT(GlobalCallback, onUserRegister, 20, kDestructorExtra),
      SLOT(GlobalCallback, onPushUserMessage, 21, kDestructorExtra),
      SLOT(GlobalCallback, onQueryUserInfo, 22, kDestructorExtra),
      SLOT(GlobalCallback, OnQueryNonceResult, 23, kDestructorExtra),
      SLOT(GlobalCallback, OnQueryNonceInfoByTypeResult, 24, kDestructorExtra),
  };
  // The check does not stop at the first mismatch. One inserted operation shows up as a run of
  // failures, and the first name in that run marks the place where the order changed.
  for (const SlotCase& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.name;
  }
}
#undef SLOT
#endif  // __GXX_ABI_VERSION

// A host that implements only what it needs, with `override`; every other
// operation keeps the default body and does nothing.
class PartialHost : public ILoginResultCallback, public ILoginNotifyCallback, public GlobalCallback {
 public:
  // A null login is recorded as the text "null" instead of being dereferenced. The description has
  // no such check and must point to a string, because it is appended directly.
  void OnLoginResultExt(uint32_t result, const char* description, const LoginCompletedResult* login) override {
    calls.push_back("OnLoginResultExt " + std::to_string(result) + " " + description + " " +
                    (login != nullptr ? login->uuid : std::string("null")));
  }
  void OnCaVerifyExpired() override { calls.push_back("OnCaVerifyExpired"); }
  void onError(int32_t result, std::string message) override {
    calls.push_back("onError " + std::to_string(result) + " " + message);
  }
  // All three interfaces write to this one list, so it keeps the order of calls across them, not
  // just within each.
  std::vector<std::string> calls;
};

// Calls overridden and default operations in turn. Since only the overrides write to the list, a
// default body that reached one of them would add an entry and break the comparison at the end.
TEST(CallbackInterfaces, PartialHostReceivesItsOperationsAndDefaultsIgnoreTheRest) {
  PartialHost host;
  // The calls go through base references, as a caller that knows only the interface would make
  // them. It also avoids an ambiguity: OnQueryNonceResult is declared in two of the bases, so
  // naming it on the host itself would not compile.
  ILoginResultCallback& result = host;
  ILoginNotifyCallback& notify = host;
  GlobalCallback& global = host;
  // The override reads the uuid from this record, and "user-1" is expected back in the first
  // entry. The record stays alive for the whole test, so the pointer passed below remains valid.
  LoginCompletedResult login("user-1", LOGINLOGIC_E_HAS_IM_YES);
  LoginStatusInfo status;

  result.OnLoginResultExt(0, "success", &login);
  result.OnLogoutResult(0, "success");                  // default
  result.OnQueryNonceResult(1, "d", "a", "b");          // default
  result.OnRegisterRequestVerifyCodeSuccess(60);        // default
  notify.OnCaVerifyExpired();
  notify.OnLoginStateInfoChanged(status);               // default
  notify.OnToBeLogout(0, "login else where");           // default
  notify.OnPushUserMessageNotify(0, LOGINLOGIC_E_PUSH_USER_MESSAGE_10);  // default
  global.onError(5, "boom");
  global.onKickout();                                   // default
  global.onConfigChange(std::string(1000, 'x'));        // default releases the text
  global.onMaxhubPairCodeChange("code", "key", 30);     // default

  // Comparing the whole list checks content, order and number of calls at once: twelve calls go in
  // and exactly three leave an entry.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"OnLoginResultExt 0 success user-1", "OnCaVerifyExpired",
                                                  "onError 5 boom"}));
}

// Lives outside the callback objects, because a counter inside them could not be read after the
// delete.
struct DestructionLog {
  int globalDestroyed = 0;
  int completedDestroyed = 0;
};

class OwnedGlobal : public GlobalCallback {
 public:
  // The log is held by reference and written to in the destructor, so it must outlive this object.
  explicit OwnedGlobal(DestructionLog& log) : log_(log) {}
  ~OwnedGlobal() override { ++log_.globalDestroyed; }

 private:
  DestructionLog& log_;
  // Sixty-four characters exceed the inline buffer of the common standard libraries, so the text
  // lies on the heap and there is something to leak.
  std::string payload_ = std::string(64, 'g');  // leaks under ASan if only the base were destroyed
};

class OwnedCompleted : public CompletedCallback {
 public:
  explicit OwnedCompleted(DestructionLog& log) : log_(log) {}
  ~OwnedCompleted() override { ++log_.completedDestroyed; }
  // The two empty bodies are needed only to make the class concrete; the test calls neither of
  // them.
  void onSuccess(const LoginCompletedResult&) override {}
  void onFailure(int32_t, std::string) override {}

 private:
  DestructionLog& log_;
  std::string payload_ = std::string(64, 'c');
};

// The static assertions above show that the destructors are virtual; this test shows the effect at
// run time, including the release of the derived members.
TEST(CallbackInterfaces, DeletingThroughTheBaseRunsTheDerivedDestructor) {
  DestructionLog log;
  // The pointers have the base type on purpose. With the derived type the right destructor would
  // run even if the base one were not virtual, and the test would prove nothing.
  GlobalCallback* global = new OwnedGlobal(log);
  CompletedCallback* completed = new OwnedCompleted(log);
  delete global;
  delete completed;
  // Exactly one each: 0 would mean the derived destructor was skipped, 2 that it ran twice.
  EXPECT_EQ(log.globalDestroyed, 1);
  EXPECT_EQ(log.completedDestroyed, 1);
}

}  // namespace
