// Deliveries that only the result interface (ILoginResultCallback) knows.
// Operations without a log line are the silent ones.
#include <string>

#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbackmanager_guard.h"
#include "qor_track/qor_track.h"

namespace loginlogic {

using callback_delivery::hostText;
using callback_delivery::runGuarded;

// Hands the outcome of requests to the host's registered ILoginResultCallback. Every method runs
// its lambda under runGuarded on the caller's thread, loads the callback pointer once and calls
// the host if it is not null; otherwise the outcome is dropped and not kept for a later callback.
// Texts take three routes: a std::string parameter goes out through c_str(), a C text goes through
// hostText, and where no text is passed on a literal fills the slot. The c_str() pointers die with
// the method's own parameter, so a host that keeps such a text must copy it during the call.
void LoginCallbackManager::OnActiveByCode(uint32_t result, std::string message, const ActiveByCodeRspInfo& info) {
  runGuarded("OnActiveByCode", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnActiveByCodeResult, result = " << result;
      results->OnActiveByCodeResult(result, message.c_str(), info);
    }
  });
}

// This host call has no message slot: the name is its one text, and hostText turns a null name
// into one the host can read. The bind status is passed on whatever the result is.
void LoginCallbackManager::OnBindAccountByWeChatResult(uint32_t result, uint32_t bindStatus, const char* name) {
  runGuarded("OnBindAccountByWeChatResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnBindAccountByWeChatResult, result = " << result;
      results->OnBindAccountByWeChatResult(result, bindStatus, hostText(name));
    }
  });
}

// The description that arrives is left unnamed and is not forwarded; a literal takes its slot in
// the host call. A host therefore has the result and the check record to go by.
// OnRequestControllerSliderResult and OnRequestPairResult do the same.
void LoginCallbackManager::OnCheckControllerSliderResult(uint32_t result, const char* /*description*/, const CheckControllerSliderRes& check) {
  runGuarded("OnCheckControllerSliderResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnCheckControllerSliderResult(result, "", check);
    }
  });
}

// The host knows this outcome under another name, OnQueryActiveQrCodeResult, which is also the
// name in the log. Success and failure share that one call, unlike in OnQueryQrCodeDetail, which
// splits them.
void LoginCallbackManager::OnQueryQrCode(uint32_t result, std::string message, const QueryQrCodeRspInfo& info) {
  runGuarded("OnQueryQrCode", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryActiveQrCodeResult, result = " << result;
      results->OnQueryActiveQrCodeResult(result, message.c_str(), info);
    }
  });
}

// The config record goes out with a nonzero result too, so the host has to check the result before
// it uses the record.
void LoginCallbackManager::OnQuerySSOSchemaConfigResult(uint32_t result, const char* message, const SSOSchemaConfigRes& config) {
  runGuarded("OnQuerySSOSchemaConfigResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnQuerySSOSchemaConfigResult(result, hostText(message), config);
    }
  });
}

void LoginCallbackManager::OnReportPairLinkResult(uint32_t result, const char* message) {
  runGuarded("OnReportPairLinkResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnReportPairLinkResult(result, hostText(message));
    }
  });
}

// The message is a copy owned by this method, so its c_str() stays valid for the whole host call,
// whatever the caller does with its own string meanwhile.
void LoginCallbackManager::OnReportSipRegisterStatus(uint32_t result, std::string message) {
  runGuarded("OnReportSipRegisterStatus", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnReportSipRegisterStatusResult, result = " << result;
      results->OnReportSipRegisterStatusResult(result, message.c_str());
    }
  });
}

void LoginCallbackManager::OnRequestControllerSliderResult(uint32_t result, const char* /*description*/, const RequestControllerSliderRes& slider) {
  runGuarded("OnRequestControllerSliderResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnRequestControllerSliderResult(result, "", slider);
    }
  });
}

// As with the slider results, the received description stops here and the host is given a literal,
// while the pair record is passed on by reference without a look at the result.
void LoginCallbackManager::OnRequestPairResult(uint32_t result, const char* /*description*/, const RequestOfflinePairRes& pair) {
  runGuarded("OnRequestPairResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnRequestPairResult(result, "", pair);
    }
  });
}

void LoginCallbackManager::OnUnbindPairLinkResult(uint32_t result, const char* message) {
  runGuarded("OnUnbindPairLinkResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnUnbindPairLinkResult(result, hostText(message));
    }
  });
}

void LoginCallbackManager::OnUnbindThirdAppResult(uint32_t result, const char* message) {
  runGuarded("OnUnbindThirdAppResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnUnbindThirdAppResult(result, hostText(message));
    }
  });
}

// The report carries a bare result. The host method still wants a message, so a literal fills the
// slot and the host never meets a null there. The other results that arrive without a text are
// delivered in the same way.
void LoginCallbackManager::onCancelDownloadUpgradeResult(uint32_t result) {
  runGuarded("onCancelDownloadUpgradeResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnCancelDownloadUpgradeResult, result = " << result;
      results->OnCancelDownloadUpgradeResult(result, "");
    }
  });
}

void LoginCallbackManager::onChangeUserConfigInfo(uint32_t result) {
  runGuarded("onChangeUserConfigInfo", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnChangeUserConfigInfoResult, result = " << result;
      results->OnChangeUserConfigInfoResult(result, "");
    }
  });
}

void LoginCallbackManager::onChangeUserInfo(uint32_t result) {
  runGuarded("onChangeUserInfo", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnChangeUserInfoResult, result = " << result;
      results->OnChangeUserInfoResult(result, "");
    }
  });
}

void LoginCallbackManager::onCompressAndUploadFileResult(uint32_t result) {
  runGuarded("onCompressAndUploadFileResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnCompressAndUploadFileResult, result = " << result;
      results->OnCompressAndUploadFileResult(result, "");
    }
  });
}

// Reports the end of the download, while onDownloadUpgradeFileProgressNotify goes to the
// notification interface. The two pointers are loaded independently, so a host that registered
// just one interface gets just that half.
void LoginCallbackManager::onDownloadUpgradeFileResult(uint32_t result) {
  runGuarded("onDownloadUpgradeFileResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnDownloadUpgradeFileResult, result = " << result;
      results->OnDownloadUpgradeFileResult(result, "");
    }
  });
}

// The value moves from second place here to third in the host call, behind the message slot:
// result 0 with value 2 is delivered as (0, literal, 2).
void LoginCallbackManager::onFirewallDetectResult(uint32_t result, uint32_t value) {
  runGuarded("onFirewallDetectResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnFirewallDetectResult, result = " << result;
      results->OnFirewallDetectResult(result, "", value);
    }
  });
}

void LoginCallbackManager::onGetDeviceInfoResult(uint32_t result, const DeviceInfoResult& info) {
  runGuarded("onGetDeviceInfoResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnGetDeviceInfoResult, result = " << result;
      results->OnGetDeviceInfoResult(result, "", info);
    }
  });
}

// The two texts are made readable separately, so a null url does not hide a message that is
// present, or the other way round. Both are const char*, so the compiler would not notice if they
// were swapped; the message goes first. Neither is written to the log.
void LoginCallbackManager::onGetSSOAuthorizeUrlResult(uint32_t result, const char* message, const char* url) {
  runGuarded("onGetSSOAuthorizeUrlResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnGetSSOAuthorizeUrlResult(result, hostText(message), hostText(url));
    }
  });
}

void LoginCallbackManager::onQueryCaCertVersionResult(uint32_t result, const QueryCaCertVersionRes& info) {
  runGuarded("onQueryCaCertVersionResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      results->OnQueryCaCertVersionResult(result, "", info);
    }
  });
}

// The version record belongs to the caller and is handed on by reference. Since the host call is
// finished before this method returns, the caller may drop the record afterwards; a host that
// needs it longer must copy it.
void LoginCallbackManager::onQueryVersionInfoResult(uint32_t result, const QueryVersionResult& info) {
  runGuarded("onQueryVersionInfoResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryVersionInfoResult, result = " << result;
      results->OnQueryVersionInfoResult(result, "", info);
    }
  });
}

void LoginCallbackManager::onRequestUploadInfoResult(uint32_t result, const RequestUploadResult& info) {
  runGuarded("onRequestUploadInfoResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnRequestUploadInfoResult, result = " << result;
      results->OnRequestUploadInfoResult(result, "", info);
    }
  });
}

// Here the received message does reach the host, by way of hostText, while the log line holds the
// result alone.
void LoginCallbackManager::onSubmitNssSurveyResult(uint32_t result, const char* message) {
  runGuarded("onSubmitNssSurveyResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnSubmitNssSurveyResult, result = " << result;
      results->OnSubmitNssSurveyResult(result, hostText(message));
    }
  });
}

// The one method here that picks between two host calls. Result 0 leads to the Success call, which
// takes the record alone; result 7 leads to the Failed call with 7, the message and the same
// record. The first log line is outside the lambda, so the result is on record even when no
// callback is registered.
void LoginCallbackManager::OnQueryQrCodeDetail(uint32_t result, std::string message,
                                               const QueryQrCodeDetailRspInfo& info) {
  LOGIC_LOG_INFO << "OnQueryQrCodeDetail, result = " << result;
  runGuarded("OnQueryQrCodeDetail", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      if (result == 0) {
        LOGIC_LOG_INFO << "output to OnQueryActiveQrCodeDetailSuccess";
        results->OnQueryActiveQrCodeDetailSuccess(info);
      } else {
        LOGIC_LOG_INFO << "output to OnQueryActiveQrCodeDetailFailed, result = " << result;
        // The message is used on this branch alone, because the Success call has no slot for it; a
        // text that comes with result 0 is dropped.
        results->OnQueryActiveQrCodeDetailFailed(result, message.c_str(), info);
      }
    }
  });
}

// The order matters: the telemetry call stands ahead of the lambda and outside the guard, so a
// host callback that throws cannot cause it to be skipped, and it has already been made when the
// host hears of the result.
void LoginCallbackManager::OnRemoveDeviceBindingResult(uint32_t result, const char* message) {
  // The device no longer belongs to its enterprise: the telemetry must stop
  // tagging events with it, whether or not a host listens.
  Track_ClearConfigPublicSdkParam();
  LOGIC_LOG_INFO << "OnRemoveDeviceBindingResult, result = " << result;
  runGuarded("OnRemoveDeviceBindingResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnRemoveDeviceBindingResult, result = " << result;
      results->OnRemoveDeviceBindingResult(result, hostText(message));
    }
  });
}

// The result and the accepted flag are independent values: the first is the outcome of the
// request, the second is handed through untouched. A host should not read a refusal out of
// accepted when the result is nonzero.
void LoginCallbackManager::onDealCorpApplicantAllResult(uint32_t result, const char* message, bool accepted) {
  runGuarded("onDealCorpApplicantAllResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnDealCorpApplicantAllResult, deal all corp applicant result. result = " << result
                     << ", accepted = " << accepted;
      results->OnDealCorpApplicantAllResult(result, hostText(message), accepted);
    }
  });
}

// Has the same parameters as onDealCorpApplicantAllResult, and so do the two host methods. Calling
// the wrong one would compile, so keep the pairing of the names when either is changed.
void LoginCallbackManager::onDealCorpApplicantResult(uint32_t result, const char* message, bool accepted) {
  runGuarded("onDealCorpApplicantResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnDealCorpApplicantResult, deal corp applicant result. result = " << result
                     << ", accepted = " << accepted;
      results->OnDealCorpApplicantResult(result, hostText(message), accepted);
    }
  });
}

// The list is a pointer and goes out exactly as it came in. hostText covers the message alone, so
// a null list reaches the host as null, and an override has to test it before reading.
void LoginCallbackManager::onQueryCorpApplicantListResult(uint32_t result, const char* message,
                                                          const CorpApplicantListResult* list) {
  runGuarded("onQueryCorpApplicantListResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryCorpApplicantListResult, query corp applicant result. result = " << result;
      results->OnQueryCorpApplicantListResult(result, hostText(message), list);
    }
  });
}

// As with the applicant list, the info pointer is not tested or replaced: null in means null out,
// while the message is always readable.
void LoginCallbackManager::onQueryInvitationCodeResult(uint32_t result, const char* message,
                                                       const InvitationCodeResult* info) {
  runGuarded("onQueryInvitationCodeResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryInvitationCodeResult, get invitation code result. result = " << result;
      results->OnQueryInvitationCodeResult(result, hostText(message), info);
    }
  });
}

// Logs on entry and again just before the host call. If the second line is absent, no callback was
// registered at that moment.
void LoginCallbackManager::onQueryDeviceResourceResult(uint32_t result, const QueryDeviceResourceResult& info) {
  LOGIC_LOG_INFO << "onQueryDeviceResourceResult, result = " << result;
  runGuarded("onQueryDeviceResourceResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryDeviceResourceResult";
      results->OnQueryDeviceResourceResult(result, "", info);
    }
  });
}

// Uses the same RegionControlInfo record as onQueryRegionControlInfoResult but ends in the Ex
// method of the host. As the signatures are equal, the method called is the host's one sign of
// which query has been answered.
void LoginCallbackManager::onQueryRegionControlInfoExResult(uint32_t result, const RegionControlInfo& info) {
  LOGIC_LOG_INFO << "onQueryRegionControlInfoExResult, result = " << result;
  runGuarded("onQueryRegionControlInfoExResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryRegionControlInfoExResult";
      results->OnQueryRegionControlInfoExResult(result, "", info);
    }
  });
}

void LoginCallbackManager::onQueryRegionControlInfoResult(uint32_t result, const RegionControlInfo& info) {
  LOGIC_LOG_INFO << "onQueryRegionControlInfoResult, result = " << result;
  runGuarded("onQueryRegionControlInfoResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryRegionControlInfoResult";
      results->OnQueryRegionControlInfoResult(result, "", info);
    }
  });
}

// Takes a RegionInfo, not the RegionControlInfo of the two methods above, so mixing it up with
// them is caught by the compiler.
void LoginCallbackManager::onQueryRegionInfoResult(uint32_t result, const RegionInfo& info) {
  LOGIC_LOG_INFO << "onQueryRegionInfoResult, result = " << result;
  runGuarded("onQueryRegionInfoResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnQueryRegionInfoResult";
      results->OnQueryRegionInfoResult(result, "", info);
    }
  });
}

// Reaches the host as OnScanPairCodeForJoinResult. The single log line names both ends, which
// helps when following one scan through a log.
void LoginCallbackManager::onScanForJoinResult(uint32_t result, const char* message) {
  runGuarded("onScanForJoinResult", [&] {
    if (ILoginResultCallback* results = pLoginResultCallback_.load()) {
      LOGIC_LOG_INFO << "onScanForJoinResult, result: " << result << ", output to OnScanPairCodeForJoinResult";
      results->OnScanPairCodeForJoinResult(result, hostText(message));
    }
  });
}

}  // namespace loginlogic
