// LoginCallbackManager's forwarding of every result and notification that is
// no login outcome: one table row per operation (and per success/failure
// split) with what the four targets receive, in order. The tests run each row
// with all targets registered, with each target alone, with a throwing host,
// and check the log lines, the null texts and the telemetry cleared on unbinding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_callbackmanager.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_login/event_records_device.h"
#include "qor_track/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;

// The records the rows hand over; a row checks that the host got this very object.
struct Records {
  // Left at their default values, since the rows compare addresses and not contents. What matters
  // is that each object stays where it is for as long as a row points to it.
  LoginCorpConfig corp;
  LoginUserConfig user;
  PwdReqestVerifyCodeResult pwdCode;
  ReqSliderResult slider;
  // Holds one default entry so that the list is not empty; the journal prints just {list},
  // whatever it contains.
  std::vector<QueryUserInfoResult> users{QueryUserInfoResult()};
  NonceInfoResult nonce;
  ActiveByCodeRspInfo active;
  CheckControllerSliderRes controllerCheck;
  QueryQrCodeRspInfo qrCode;
  QueryQrCodeDetailRspInfo qrDetail;
  SSOSchemaConfigRes ssoSchema;
  RequestControllerSliderRes controllerSlider;
  RequestOfflinePairRes offlinePair;
  DeviceInfoResult deviceInfo;
  QueryCaCertVersionRes caCert;
  CorpApplicantListResult applicants;
  QueryDeviceResourceResult deviceResource;
  InvitationCodeResult invitation;
  RegionControlInfo regionControl;
  RegionInfo region;
  QueryVersionResult version;
  RequestUploadResult upload;
  NetDialProgressInfoResult dialProgress;
  DeprecatedSDKCheckRes deprecated;
  DownloadProgressInfoResult downloadProgress;
  PairCodeResult pairCode;
  LoginServerDomainStrategy strategy;
  std::vector<UserVmrCfgInfo> rooms{UserVmrCfgInfo()};
};

// A function-local static: built on first use and kept until the program ends. The rows store
// pointers into it and their lambdas refer to it, and the table is built anew by each test, so the
// addresses have to be the same every time.
Records& records() {
  static Records r;
  return r;
}

// One operation with one set of arguments. Operations that behave differently for code 0 and for
// an error have a row for each. The last three members have defaults, so a row that only lists its
// deliveries can stop after them.
struct Row {
  const char* name;
  std::function<void(LoginCallbackManager&)> call;
  // Order is part of the expectation, and it is not the same everywhere: most shared operations go
  // ui, winui, then the newer interface, while the two nonce results reach the result interface
  // before winui. An empty list means that the host must hear nothing.
  std::vector<std::string> delivered;  // with all four targets registered, in order
  // Comes before the record members, so a row that names a record must also spell out this flag,
  // even when it is false.
  bool silent = false;                 // no log line at all
  // The operation's name without its target prefix, as the journal looks records up. It stays null
  // where no object is passed or its address is not compared, and the address check is then left
  // out.
  const char* recordKey = nullptr;     // the operation whose record is checked
  // Held as an untyped pointer because the rows pass objects of many different types; only the
  // address is compared, so the type is not needed.
  const void* record = nullptr;        // the object the host must receive
};

// Returned by value and filled through bounded, terminated writes, so both texts are well formed
// here. Fields without a terminator have their own test at the end.
tagLOGIN_S_GET_PROJECTION_CODE_RESULT projectionCode() {
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT code{};
  std::snprintf(code.projectCode, sizeof(code.projectCode), "%s", "P123");
  std::snprintf(code.tmpKey, sizeof(code.tmpKey), "%s", "K456");
  code.validTime = 300;
  return code;
}

// The table that most tests here run through. An operation added to the manager needs one row to
// be covered for order, for each target alone, for logging and for a throwing host. In the rows 7
// stands for a failure and 0 for success; where an operation passes no message on, the newer
// interface gets an empty one.
std::vector<Row> rows() {
  // Captured by reference in the lambdas. That holds after this function has returned only because
  // the records are static; a local object here would leave the rows with dangling references.
  Records& r = records();
  using M = LoginCallbackManager;
  // Some rows pin what is left out or changed. Three operations are called with the message "kept"
  // and the host gets an empty text instead. onStunNotify drops its middle argument, 99, and the
  // upload progress drops its last, 77. OnShareVmrChanged turns its flag into 1 or 0. A failed
  // onRequestPairCodeNotify delivers nothing at all. The upload sizes, 2 to the power of 40 and of
  // 20, show that the larger one is not cut to 32 bits: 1099511627776 does not fit there.
  return {
      // Both generations: ui, winui, then the newer interface.
      {"onAppCfgChange", [](M& m) { m.onAppCfgChange("{app}"); },
       {"ui onAppCfgChange(\"{app}\")", "winui onAppCfgChange(\"{app}\")", "notify OnAppConfigChanged(\"{app}\")"}},
      {"onConfigChange", [](M& m) { m.onConfigChange("{cfg}"); },
       {"ui onConfigChange(\"{cfg}\")", "winui onConfigChange(\"{cfg}\")", "notify OnConfigInfoChanged(\"{cfg}\")"}},
      {"onCorpConfigChange", [&r](M& m) { m.onCorpConfigChange(r.corp); },
       {"ui onCorpConfigChange({LoginCorpConfig})", "winui onCorpConfigChange({LoginCorpConfig})",
        "notify OnCorpConfigInfoChanged({LoginCorpConfig})"},
       false, "OnCorpConfigInfoChanged", &r.corp},
      {"onUserConfigChange", [&r](M& m) { m.onUserConfigChange(r.user); },
       {"ui onUserConfigChange({LoginUserConfig})", "winui onUserConfigChange({LoginUserConfig})",
        "notify OnUserConfigInfoChanged({LoginUserConfig})"},
       false, "OnUserConfigInfoChanged", &r.user},
      {"onPushUserMessage", [](M& m) { m.onPushUserMessage(7, LOGINLOGIC_E_PUSH_USER_MESSAGE_9); },
       {"ui onPushUserMessage(7, 9)", "winui onPushUserMessage(7, 9)", "notify OnPushUserMessageNotify(7, 9)"}},
      {"onCancleCorp", [](M& m) { m.onCancleCorp(7, 3); },
       {"ui onCancleCorp(7, 3)", "winui onCancleCorp(7, 3)", "result OnCancleCorpResult(7, \"\", 3)"}},
      {"onCheckSlider", [](M& m) { m.onCheckSlider(7, 60, "tok"); },
       {"ui onCheckSlider(7, 60, \"tok\")", "winui onCheckSlider(7, 60, \"tok\")",
        "result OnCheckSliderResult(7, \"\", \"tok\", 60)"}},
      {"onMemberPreVerify", [](M& m) { m.onMemberPreVerify(7, 2, "tok"); },
       {"ui onMemberPreVerify(7, 2, \"tok\")", "winui onMemberPreVerify(7, 2, \"tok\")",
        "result OnUserRegisterPreVerifyResult(7, \"\", 2, \"tok\")"}},
      {"onPwdCheckVerifyCode", [](M& m) { m.onPwdCheckVerifyCode(7, 60, "tok"); },
       {"ui onPwdCheckVerifyCode(7, 60, \"tok\")", "winui onPwdCheckVerifyCode(7, 60, \"tok\")",
        "result OnPwdCheckVerifyCodeResult(7, \"\", \"tok\", 60)"}},
      {"onPwdSendVerifyCode success", [&r](M& m) { m.onPwdSendVerifyCode(0, r.pwdCode); },
       {"ui onPwdSendVerifyCode(0, {PwdReqestVerifyCodeResult})",
        "winui onPwdSendVerifyCode(0, {PwdReqestVerifyCodeResult})",
        "result OnPwdSendReqVerifyCodeSuccess({PwdReqestVerifyCodeResult})"},
       false, "OnPwdSendReqVerifyCodeSuccess", &r.pwdCode},
      {"onPwdSendVerifyCode failure", [&r](M& m) { m.onPwdSendVerifyCode(7, r.pwdCode); },
       {"ui onPwdSendVerifyCode(7, {PwdReqestVerifyCodeResult})",
        "winui onPwdSendVerifyCode(7, {PwdReqestVerifyCodeResult})",
        "result OnPwdSendReqVerifyCodeFailed(7, \"\", {PwdReqestVerifyCodeResult})"},
       false, "OnPwdSendReqVerifyCodeFailed", &r.pwdCode},
      {"onRegRequestVerifyCode success", [](M& m) { m.onRegRequestVerifyCode(0, 60); },
       {"ui onRegRequestVerifyCode(0, 60)", "winui onRegRequestVerifyCode(0, 60)",
        "result OnRegisterRequestVerifyCodeSuccess(60)"}},
      {"onRegRequestVerifyCode failure", [](M& m) { m.onRegRequestVerifyCode(7, 60); },
       {"ui onRegRequestVerifyCode(7, 60)", "winui onRegRequestVerifyCode(7, 60)",
        "result OnRegisterRequestVerifyCodeFailed(7, \"\", 60)"}},
      {"onRegisterCorp", [](M& m) { m.onRegisterCorp(7, "corp"); },
       {"ui onRegisterCorp(7, \"corp\")", "winui onRegisterCorp(7, \"corp\")",
        "result OnRegisterCorpResult(7, \"\", \"corp\")"}},
      {"onRequestSlider", [&r](M& m) { m.onRequestSlider(7, r.slider); },
       {"ui onRequestSlider(7, {ReqSliderResult})", "winui onRequestSlider(7, {ReqSliderResult})",
        "result OnRequestSliderResult(7, \"\", {ReqSliderResult})"},
       false, "OnRequestSliderResult", &r.slider},
      {"onRestPassWord", [](M& m) { m.onRestPassWord(7); },
       {"ui onRestPassWord(7)", "winui onRestPassWord(7)", "result OnResetPasswordResult(7, \"\")"}},
      {"onUserRegister", [](M& m) { m.onUserRegister(7, "tok"); },
       {"ui onUserRegister(7, \"tok\")", "winui onUserRegister(7, \"tok\")",
        "result OnUserRegisterResult(7, \"\", \"tok\")"}},
      {"onQueryUserInfo", [&r](M& m) { m.onQueryUserInfo(7, r.users); },
       {"ui onQueryUserInfo(7, {list})", "winui onQueryUserInfo(7, {list})",
        "result OnQueryUserInfoResult(7, \"\", {list})"},
       false, "OnQueryUserInfoResult", &r.users},

      // Their own choice of targets.
      {"onChangeRegisterPwdResult", [](M& m) { m.onChangeRegisterPwdResult(7); },
       {"ui onChangeRegisterPwdResult(7)", "result OnChangeRegisterPwdResult(7, \"\")"}},
      {"onMaxhubPairCodeChange", [](M& m) { m.onMaxhubPairCodeChange(projectionCode()); },
       {"ui onMaxhubPairCodeChange(\"P123\", \"K456\", 300)", "winui onMaxhubPairCodeChange(\"P123\", \"K456\", 300)"}},
      {"onGetUploadInfoResult", [](M& m) { m.onGetUploadInfoResult(7, nullptr); },
       {"ui onGetUploadInfoResult(7, null)"}},
      {"onQueryNonceResult", [](M& m) { m.onQueryNonceResult(7, "d", "n1", "n2"); },
       {"result OnQueryNonceResult(7, \"d\", \"n1\", \"n2\")", "winui OnQueryNonceResult(7, \"d\", \"n1\", \"n2\")"}},
      {"onQueryNonceInfoByTypeResult", [&r](M& m) { m.onQueryNonceInfoByTypeResult(7, "d", r.nonce); },
       {"result OnQueryNonceInfoByTypeResult(7, \"d\", {NonceInfoResult})",
        "winui OnQueryNonceInfoByTypeResult(7, \"d\", {NonceInfoResult})"},
       false, "OnQueryNonceInfoByTypeResult", &r.nonce},

      // The result interface only.
      {"OnActiveByCode", [&r](M& m) { m.OnActiveByCode(7, "msg", r.active); },
       {"result OnActiveByCodeResult(7, \"msg\", {ActiveByCodeRspInfo})"}, false, "OnActiveByCodeResult", &r.active},
      {"OnBindAccountByWeChatResult", [](M& m) { m.OnBindAccountByWeChatResult(7, 1, "name"); },
       {"result OnBindAccountByWeChatResult(7, 1, \"name\")"}},
      {"OnCheckControllerSliderResult", [&r](M& m) { m.OnCheckControllerSliderResult(7, "kept", r.controllerCheck); },
       {"result OnCheckControllerSliderResult(7, \"\", {CheckControllerSliderRes})"}, true,
       "OnCheckControllerSliderResult", &r.controllerCheck},
      {"OnQueryQrCode", [&r](M& m) { m.OnQueryQrCode(7, "msg", r.qrCode); },
       {"result OnQueryActiveQrCodeResult(7, \"msg\", {QueryQrCodeRspInfo})"}, false, "OnQueryActiveQrCodeResult",
       &r.qrCode},
      {"OnQueryQrCodeDetail success", [&r](M& m) { m.OnQueryQrCodeDetail(0, "msg", r.qrDetail); },
       {"result OnQueryActiveQrCodeDetailSuccess({QueryQrCodeDetailRspInfo})"}, false,
       "OnQueryActiveQrCodeDetailSuccess", &r.qrDetail},
      {"OnQueryQrCodeDetail failure", [&r](M& m) { m.OnQueryQrCodeDetail(7, "msg", r.qrDetail); },
       {"result OnQueryActiveQrCodeDetailFailed(7, \"msg\", {QueryQrCodeDetailRspInfo})"}, false,
       "OnQueryActiveQrCodeDetailFailed", &r.qrDetail},
      {"OnQuerySSOSchemaConfigResult", [&r](M& m) { m.OnQuerySSOSchemaConfigResult(7, "msg", r.ssoSchema); },
       {"result OnQuerySSOSchemaConfigResult(7, \"msg\", {SSOSchemaConfigRes})"}, true,
       "OnQuerySSOSchemaConfigResult", &r.ssoSchema},
      {"OnRemoveDeviceBindingResult", [](M& m) { m.OnRemoveDeviceBindingResult(7, "msg"); },
       {"result OnRemoveDeviceBindingResult(7, \"msg\")"}},
      {"OnReportPairLinkResult", [](M& m) { m.OnReportPairLinkResult(7, "msg"); },
       {"result OnReportPairLinkResult(7, \"msg\")"}, true},
      {"OnReportSipRegisterStatus", [](M& m) { m.OnReportSipRegisterStatus(7, "msg"); },
       {"result OnReportSipRegisterStatusResult(7, \"msg\")"}},
      {"OnRequestControllerSliderResult",
       [&r](M& m) { m.OnRequestControllerSliderResult(7, "kept", r.controllerSlider); },
       {"result OnRequestControllerSliderResult(7, \"\", {RequestControllerSliderRes})"}, true,
       "OnRequestControllerSliderResult", &r.controllerSlider},
      {"OnRequestPairResult", [&r](M& m) { m.OnRequestPairResult(7, "kept", r.offlinePair); },
       {"result OnRequestPairResult(7, \"\", {RequestOfflinePairRes})"}, true, "OnRequestPairResult",
       &r.offlinePair},
      {"OnUnbindPairLinkResult", [](M& m) { m.OnUnbindPairLinkResult(7, "msg"); },
       {"result OnUnbindPairLinkResult(7, \"msg\")"}, true},
      {"OnUnbindThirdAppResult", [](M& m) { m.OnUnbindThirdAppResult(7, "msg"); },
       {"result OnUnbindThirdAppResult(7, \"msg\")"}, true},
      {"onCancelDownloadUpgradeResult", [](M& m) { m.onCancelDownloadUpgradeResult(7); },
       {"result OnCancelDownloadUpgradeResult(7, \"\")"}},
      {"onChangeUserConfigInfo", [](M& m) { m.onChangeUserConfigInfo(7); },
       {"result OnChangeUserConfigInfoResult(7, \"\")"}},
      {"onChangeUserInfo", [](M& m) { m.onChangeUserInfo(7); }, {"result OnChangeUserInfoResult(7, \"\")"}},
      {"onCompressAndUploadFileResult", [](M& m) { m.onCompressAndUploadFileResult(7); },
       {"result OnCompressAndUploadFileResult(7, \"\")"}},
      {"onDealCorpApplicantAllResult", [](M& m) { m.onDealCorpApplicantAllResult(7, "msg", true); },
       {"result OnDealCorpApplicantAllResult(7, \"msg\", true)"}},
      {"onDealCorpApplicantResult", [](M& m) { m.onDealCorpApplicantResult(7, "msg", false); },
       {"result OnDealCorpApplicantResult(7, \"msg\", false)"}},
      {"onDownloadUpgradeFileResult", [](M& m) { m.onDownloadUpgradeFileResult(7); },
       {"result OnDownloadUpgradeFileResult(7, \"\")"}},
      {"onFirewallDetectResult", [](M& m) { m.onFirewallDetectResult(9, 4); },
       {"result OnFirewallDetectResult(9, \"\", 4)"}},
      {"onGetDeviceInfoResult", [&r](M& m) { m.onGetDeviceInfoResult(7, r.deviceInfo); },
       {"result OnGetDeviceInfoResult(7, \"\", {DeviceInfoResult})"}, false, "OnGetDeviceInfoResult", &r.deviceInfo},
      {"onGetSSOAuthorizeUrlResult", [](M& m) { m.onGetSSOAuthorizeUrlResult(7, "msg", "https://sso"); },
       {"result OnGetSSOAuthorizeUrlResult(7, \"msg\", \"https://sso\")"}, true},
      {"onQueryCaCertVersionResult", [&r](M& m) { m.onQueryCaCertVersionResult(7, r.caCert); },
       {"result OnQueryCaCertVersionResult(7, \"\", {QueryCaCertVersionRes})"}, true, "OnQueryCaCertVersionResult",
       &r.caCert},
      {"onQueryCorpApplicantListResult", [&r](M& m) { m.onQueryCorpApplicantListResult(7, "msg", &r.applicants); },
       {"result OnQueryCorpApplicantListResult(7, \"msg\", {CorpApplicantListResult})"}},
      {"onQueryCorpApplicantListResult without a list",
       [](M& m) { m.onQueryCorpApplicantListResult(7, "msg", nullptr); },
       {"result OnQueryCorpApplicantListResult(7, \"msg\", null)"}},
      {"onQueryDeviceResourceResult", [&r](M& m) { m.onQueryDeviceResourceResult(7, r.deviceResource); },
       {"result OnQueryDeviceResourceResult(7, \"\", {QueryDeviceResourceResult})"}, false,
       "OnQueryDeviceResourceResult", &r.deviceResource},
      {"onQueryInvitationCodeResult", [&r](M& m) { m.onQueryInvitationCodeResult(7, "msg", &r.invitation); },
       {"result OnQueryInvitationCodeResult(7, \"msg\", {InvitationCodeResult})"}},
      {"onQueryRegionControlInfoExResult", [&r](M& m) { m.onQueryRegionControlInfoExResult(7, r.regionControl); },
       {"result OnQueryRegionControlInfoExResult(7, \"\", {RegionControlInfo})"}, false,
       "OnQueryRegionControlInfoExResult", &r.regionControl},
      {"onQueryRegionControlInfoResult", [&r](M& m) { m.onQueryRegionControlInfoResult(7, r.regionControl); },
       {"result OnQueryRegionControlInfoResult(7, \"\", {RegionControlInfo})"}, false,
       "OnQueryRegionControlInfoResult", &r.regionControl},
      {"onQueryRegionInfoResult", [&r](M& m) { m.onQueryRegionInfoResult(7, r.region); },
       {"result OnQueryRegionInfoResult(7, \"\", {RegionInfo})"}, false, "OnQueryRegionInfoResult", &r.region},
      {"onQueryVersionInfoResult", [&r](M& m) { m.onQueryVersionInfoResult(7, r.version); },
       {"result OnQueryVersionInfoResult(7, \"\", {QueryVersionResult})"}, false, "OnQueryVersionInfoResult",
       &r.version},
      {"onRequestUploadInfoResult", [&r](M& m) { m.onRequestUploadInfoResult(7, r.upload); },
       {"result OnRequestUploadInfoResult(7, \"\", {RequestUploadResult})"}, false, "OnRequestUploadInfoResult",
       &r.upload},
      {"onScanForJoinResult", [](M& m) { m.onScanForJoinResult(7, "msg"); },
       {"result OnScanPairCodeForJoinResult(7, \"msg\")"}},
      {"onSubmitNssSurveyResult", [](M& m) { m.onSubmitNssSurveyResult(7, "msg"); },
       {"result OnSubmitNssSurveyResult(7, \"msg\")"}},

      // The notification interface only.
      {"OnCorpTypeInfoChanged", [](M& m) { m.OnCorpTypeInfoChanged(7); }, {"notify OnCorpTypeInfoChanged(7)"}, true},
      {"OnNetDialTestProgressNotify", [&r](M& m) { m.OnNetDialTestProgressNotify(1, r.dialProgress); },
       {"notify OnNetDialTestProgressNotify(1, {NetDialProgressInfoResult})"}, false, "OnNetDialTestProgressNotify",
       &r.dialProgress},
      {"OnRequestMediaSeparateLogNotify", [](M& m) { m.OnRequestMediaSeparateLogNotify(7, "msg"); },
       {"notify OnRequestMediaSeparateLogNotify(7, \"msg\")"}, true},
      {"OnShareVmrChanged true", [](M& m) { m.OnShareVmrChanged(true); }, {"notify OnShareVmrChanged(1)"}, true},
      {"OnShareVmrChanged false", [](M& m) { m.OnShareVmrChanged(false); }, {"notify OnShareVmrChanged(0)"}, true},
      {"OnSiteSwitchNotify", [](M& m) { m.OnSiteSwitchNotify("site-b"); }, {"notify OnSiteSwitchNotify(\"site-b\")"},
       true},
      {"onCaVerifyExpired", [](M& m) { m.onCaVerifyExpired(); }, {"notify OnCaVerifyExpired()"}, true},
      {"onDeprecatedSDKCheckResult", [&r](M& m) { m.onDeprecatedSDKCheckResult(7, r.deprecated); },
       {"notify OnDeprecatedSDKCheckNotify(7, {DeprecatedSDKCheckRes})"}, false, "OnDeprecatedSDKCheckNotify",
       &r.deprecated},
      {"onDownloadUpgradeFileProgressNotify",
       [&r](M& m) { m.onDownloadUpgradeFileProgressNotify(7, r.downloadProgress); },
       {"notify OnDownloadUpgradeFileProgressNotify(7, {DownloadProgressInfoResult})"}, false,
       "OnDownloadUpgradeFileProgressNotify", &r.downloadProgress},
      {"onInvitationSettingChange", [](M& m) { m.onInvitationSettingChange(true); },
       {"notify OnInvitationSettingChanged(true)"}, true},
      {"onJoinCorpAuditing", [](M& m) { m.onJoinCorpAuditing(); }, {"notify OnJoinCorpAuditing()"}, true},
      {"onJwtTokenOutOfDate", [](M& m) { m.onJwtTokenOutOfDate(7, "jwt"); },
       {"notify OnLoginErrorNotify(7, \"jwt\")"}, true},
      {"onRequestPairCodeNotify success", [&r](M& m) { m.onRequestPairCodeNotify(0, r.pairCode); },
       {"notify OnRequestPairCodeNotify({PairCodeResult})"}, false, "OnRequestPairCodeNotify", &r.pairCode},
      {"onRequestPairCodeNotify failure", [&r](M& m) { m.onRequestPairCodeNotify(7, r.pairCode); }, {}},
      {"onServerDomainNameStrategyChange", [&r](M& m) { m.onServerDomainNameStrategyChange(r.strategy); },
       {"notify OnServerDomainNameStrategyChanged({LoginServerDomainStrategy})"}, false,
       "OnServerDomainNameStrategyChanged", &r.strategy},
      {"onStunNotify", [](M& m) { m.onStunNotify(7, 99, 3); }, {"notify OnStunNotify(7, 3)"}},
      {"onSwitchModeNotify", [](M& m) { m.onSwitchModeNotify(7, "mode"); }, {"notify OnLoginErrorNotify(7, \"mode\")"},
       true},
      {"onVmrConfigChange", [&r](M& m) { m.onVmrConfigChange(r.rooms); },
       {"notify OnUserVmrConfigInfoChanged({list})"}, false, "OnUserVmrConfigInfoChanged", &r.rooms},
      {"onUploadFileTransProgressNotify",
       [](M& m) { m.onUploadFileTransProgressNotify(5, 1ull << 40, 1ull << 20, 77); },
       {"notify OnUploadFileTransProgressNotify(5, 1099511627776, 1048576)"}},
  };
}

// Registers no target in SetUp, so each test states who is listening. The manager, the journal and
// the host are new for each test, while the telemetry journal is shared and is therefore reset.
class CallbackForwardingTest : public ::testing::Test {
 protected:
  void SetUp() override { qor_track::testing::Reset(); }
  // Clears the journal first, so the result holds this row's deliveries alone, and returns them as
  // soon as the call is back. It thus also relies on the manager delivering on the calling thread:
  // something delivered later would be missing here or turn up in the next row.
  std::vector<std::string> runRow(const Row& row) {
    journal.clear();
    row.call(callbacks);
    return journal.entries();
  }

  LoginCallbackManager callbacks;
  HostJournal journal;
  // Must follow the manager and the journal, because it is constructed from references to both and
  // is destroyed before them.
  RecordingHost host{journal, callbacks};
};

// The base case with all four targets listening: what is delivered, in which order and with which
// arguments. The other table tests start from the same rows, so a wrong row usually shows here
// first.
TEST_F(CallbackForwardingTest, EveryOperationReachesItsTargetsInOrderWithItsOwnArguments) {
  host.registerAll();
  for (const Row& row : rows()) {
    EXPECT_EQ(runRow(row), row.delivered) << row.name;
    if (row.recordKey != nullptr) {
      // Equal addresses mean that the object was passed through without a copy. The host therefore
      // looks at the caller's own object during the callback. This differs from the conference
      // notice, which is deliberately shown as a copy.
      EXPECT_EQ(journal.recordAddress(row.recordKey), row.record) << row.name << ": not the caller's record";
    }
  }
}

// Each target hears exactly its part of a row whoever else is registered: a
// target never depends on another having been called.
TEST_F(CallbackForwardingTest, EachTargetAloneHearsOnlyItsOwnPart) {
  // The trailing space belongs to the prefix: it makes the target's whole name match and keeps the
  // names apart. The order follows the flags of registerTargets, as the loop uses one index for
  // both.
  const std::vector<std::string> targets = {"ui ", "winui ", "result ", "notify "};
  for (size_t alone = 0; alone < targets.size(); ++alone) {
    // Exactly one flag is true in each round. At index 2, for example, only the result interface
    // is registered, and setting all four flags again drops the target of the round before.
    host.registerTargets(alone == 0, alone == 1, alone == 2, alone == 3);
    for (const Row& row : rows()) {
      // Derived from the full row by filtering, so the order is kept and no second table is
      // needed. For a target the row does not mention it stays empty, and the target must then
      // hear nothing.
      std::vector<std::string> expected;
      for (const std::string& entry : row.delivered) {
        // The comparison is anchored at the start of the entry. For "winui onAppCfgChange" and the
        // target "ui " it compares "win" with "ui " and rejects the entry, where a search anywhere
        // in the text would find "ui " inside "winui ".
        if (entry.compare(0, targets[alone].size(), targets[alone]) == 0) expected.push_back(entry);
      }
      EXPECT_EQ(runRow(row), expected) << row.name << " with only " << targets[alone] << "registered";
    }
  }
  // The last step has no listener at all. Each operation must then come back without a delivery,
  // so results may arrive before a host has registered or after it has left.
  host.unregisterAll();
  for (const Row& row : rows()) {
    EXPECT_TRUE(runRow(row).empty()) << row.name << " with nothing registered";
  }
}

TEST_F(CallbackForwardingTest, SilentOperationsLogNothingAndTheOthersLogBeforeEachCall) {
  // The lines counted below are informational. The level is fixed for the length of this test, so
  // the outcome does not depend on what was configured elsewhere.
  commonlib_testing::ScopedLogLevel level{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log;
  host.registerAll();
  for (const Row& row : rows()) {
    log.clear();
    const std::vector<std::string> delivered = runRow(row);
    // Without the flush, lines still on their way would be missing from both checks: a silent row
    // could pass although it logged, and another could fail although it did.
    commonlib_testing::FlushLog();
    if (row.silent) {
      // The delivery runs on this thread; a worker may log its own lines meanwhile.
      const std::vector<std::string> own = log.linesFromThisThread();
      // The first line is added to the message to show what was logged. It is read only when there
      // is one, because this text is put together after the check has failed and front() on an
      // empty list would be undefined.
      EXPECT_TRUE(own.empty()) << row.name << " logged " << (own.empty() ? std::string() : own.front());
    } else {
      // At least one "output to" line is needed for each delivery: three targets, three lines.
      // More are allowed, so an extra line does not fail the row. The failed pair-code row
      // delivers nothing and passes with a count of 0.
      EXPECT_GE(log.count("output to"), delivered.size()) << row.name;
    }
  }
}

// A host that throws ends that delivery only: the targets after it are not
// called, nothing escapes to the caller (perhaps the engine's thread), and the
// next delivery reaches everyone again.
TEST_F(CallbackForwardingTest, HostExceptionEndsThatDeliveryOnly) {
  commonlib_testing::ScopedLogLevel level{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log;
  host.registerAll();
  for (const Row& row : rows()) {
    // The failed pair-code row has no delivery to throw in, and front() on its empty list would be
    // undefined.
    if (row.delivered.empty()) continue;
    journal.clear();
    // The first target is the one that throws, which leaves the largest number of targets after it
    // that must stay quiet. In the onAppCfgChange row ui throws, and neither winui nor the
    // notification interface may be called.
    journal.throwIn(row.delivered.front());
    log.clear();
    EXPECT_NO_THROW(row.call(callbacks)) << row.name;
    // The entry is recorded before the throw, so the journal holds exactly this one. A second
    // entry would mean that the delivery went on after the exception.
    EXPECT_EQ(journal.entries(), std::vector<std::string>{row.delivered.front()}) << row.name;
    commonlib_testing::FlushLog();
    // Expected for silent rows as well: an operation that logs nothing in normal use still reports
    // a host that threw.
    EXPECT_TRUE(log.contains("host callback threw an exception: host throws in")) << row.name;
    // Run again without registering anew: a throw must not unregister a target or leave the
    // manager in a state that blocks the next delivery.
    EXPECT_EQ(runRow(row), row.delivered) << row.name << " after a throw";
  }
}

TEST_F(CallbackForwardingTest, NullCTextsReachTheHostAsEmptyTexts) {
  host.registerAll();
  using M = LoginCallbackManager;
  // One call for each operation that takes a C text, with null in place of each such text. The
  // arguments that point to objects stay valid on purpose: a null list reaches the host as null,
  // as the table shows for onQueryCorpApplicantListResult, and would trip the search for "null"
  // below.
  const std::vector<std::function<void(M&)>> calls = {
      [](M& m) { m.onQueryNonceResult(7, nullptr, nullptr, nullptr); },
      [](M& m) { m.onQueryNonceInfoByTypeResult(7, nullptr, records().nonce); },
      [](M& m) { m.OnBindAccountByWeChatResult(0, 0, nullptr); },
      [](M& m) { m.OnQuerySSOSchemaConfigResult(7, nullptr, records().ssoSchema); },
      [](M& m) { m.OnRemoveDeviceBindingResult(7, nullptr); },
      [](M& m) { m.OnReportPairLinkResult(7, nullptr); },
      [](M& m) { m.OnUnbindPairLinkResult(7, nullptr); },
      [](M& m) { m.OnUnbindThirdAppResult(7, nullptr); },
      [](M& m) { m.onDealCorpApplicantAllResult(7, nullptr, true); },
      [](M& m) { m.onDealCorpApplicantResult(7, nullptr, true); },
      [](M& m) { m.onGetSSOAuthorizeUrlResult(7, nullptr, nullptr); },
      [](M& m) { m.onQueryCorpApplicantListResult(7, nullptr, &records().applicants); },
      [](M& m) { m.onQueryInvitationCodeResult(7, nullptr, &records().invitation); },
      [](M& m) { m.onScanForJoinResult(7, nullptr); },
      [](M& m) { m.onSubmitNssSurveyResult(7, nullptr); },
      [](M& m) { m.OnRequestMediaSeparateLogNotify(7, nullptr); },
      [](M& m) { m.OnSiteSwitchNotify(nullptr); },
      [](M& m) { m.onJwtTokenOutOfDate(7, nullptr); },
      [](M& m) { m.onSwitchModeNotify(7, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    journal.clear();
    calls[i](callbacks);
    const std::vector<std::string> delivered = journal.entries();
    // Without a delivery the loop below would have nothing to look at and the call would pass
    // unchecked. The index is in the message because these calls have no names.
    ASSERT_FALSE(delivered.empty()) << "call " << i;
    for (const std::string& entry : delivered) {
      // The journal writes a null pointer as null and an empty text as "", so the word shows that
      // a null got through. A host may then use these texts without testing them first.
      EXPECT_EQ(entry.find("null"), std::string::npos) << entry;
    }
  }
}

// Unbinding the device must stop the telemetry from tagging events with it,
// whether or not a host listens, and before the host hears of it.
TEST_F(CallbackForwardingTest, RemovedDeviceBindingClearsTheTelemetryParametersFirstRegisteredOrNot) {
  // Called while no target is registered. The telemetry must be cleared even so, which means that
  // the clearing cannot sit behind the check for a listener.
  callbacks.OnRemoveDeviceBindingResult(7, "msg");
  EXPECT_EQ(qor_track::testing::CallsOf("Track_ClearConfigPublicSdkParam").size(), 1u);

  // A small host of its own is needed because the order is what counts: the journal shows that the
  // callback came, but not what the telemetry had already done by then.
  struct SeesClearedFirst : ILoginResultCallback {
    size_t clearsSeen = 0;
    void OnRemoveDeviceBindingResult(uint32_t, const char*) override {
      // Counted at the moment of the callback and stored. Counting after the call has returned
      // would give the same number whether the clearing came before or after the host.
      clearsSeen = qor_track::testing::CallsOf("Track_ClearConfigPublicSdkParam").size();
    }
  } resultsHost;
  callbacks.setLoginResultCallback(&resultsHost);
  callbacks.OnRemoveDeviceBindingResult(0, "");
  // One clear comes from the first call, without a host, and one from this call. Had the second
  // come after the callback, the host would have seen only 1. This call passes code 0 and the
  // first one 7, so the clearing does not depend on the result.
  EXPECT_EQ(resultsHost.clearsSeen, 2u);
  // The host is a local object, while the manager belongs to the fixture and outlives it. Taking
  // the pointer back keeps the manager from holding the address of a destroyed object.
  callbacks.setLoginResultCallback(nullptr);
}

TEST_F(CallbackForwardingTest, SliderImagesAreLoggedAsLengthsOnly) {
  commonlib_testing::ScopedLogLevel level{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log;
  ReqSliderResult slider;
  // The length to expect is 1200 + 9 = 1209. The marker is written differently from the label
  // cutImage in the log line, so the search for it below cannot hit the label itself.
  slider.cutImage = std::string(1200, 'c') + "CUT-IMAGE";
  slider.shadowImage = "SHADOW-IMAGE";
  // No target is registered here; the line with the lengths is written all the same, so logging
  // does not wait for a listener.
  callbacks.onRequestSlider(0, slider);
  commonlib_testing::FlushLog();
  // The lengths are looked for first. Finding them proves that the line was captured, and only
  // then does the absence of the image texts below mean something.
  EXPECT_TRUE(log.contains("cutImage.len = 1209"));
  EXPECT_TRUE(log.contains("shadowImage.len = 12"));
  EXPECT_FALSE(log.contains("CUT-IMAGE"));
  EXPECT_FALSE(log.contains("SHADOW-IMAGE"));
}

// The engine's pair-code fields need not hold their terminator: the host gets
// at most the field, never what lies behind it.
TEST_F(CallbackForwardingTest, PairCodeFieldsWithoutTerminatorAreCutAtTheirSize) {
  host.registerTargets(true, false, false, false);
  tagLOGIN_S_GET_PROJECTION_CODE_RESULT code{};
  // Fills the field to its last byte and so overwrites the zero that the initialisation had put
  // there. A reader that looks for a terminator would run on past the end of the field.
  std::memset(code.projectCode, 'p', sizeof(code.projectCode));
  std::memset(code.tmpKey, 'k', sizeof(code.tmpKey));
  code.validTime = 60;
  callbacks.onMaxhubPairCodeChange(code);
  // The expected lengths are those of the two fields, 32 and 128 characters. One character more
  // would mean that bytes behind the field were read, one fewer that the last character was given
  // up for a terminator.
  EXPECT_EQ(journal.entries(), std::vector<std::string>{"ui onMaxhubPairCodeChange(\"" + std::string(32, 'p') +
                                                        "\", \"" + std::string(128, 'k') + "\", 60)"});
}

}  // namespace
