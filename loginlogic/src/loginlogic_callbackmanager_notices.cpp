// Deliveries that only the notification interface (ILoginNotifyCallback)
// knows. Operations without a log line are the silent ones.
#include <vector>

#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbackmanager_guard.h"
#include "loginlogic_config_records.h"

namespace loginlogic {

using callback_delivery::hostText;
using callback_delivery::runGuarded;

// Passes one-way notices to the host's registered ILoginNotifyCallback. Every method follows the
// same path: runGuarded runs a lambda at once on the caller's thread, the lambda loads the
// callback pointer a single time into a local and, if it is not null, makes one host call. The
// test and the call so use the same pointer, even if the member changes in between. With no
// callback registered the notice is dropped, not queued. Records go to the host as the caller's
// own references, and what runGuarded returns is ignored, so a throwing host shows up in the log
// alone.
void LoginCallbackManager::OnCorpTypeInfoChanged(uint32_t corpType) {
  runGuarded("OnCorpTypeInfoChanged", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnCorpTypeInfoChanged(corpType);
    }
  });
}

// The result is not tested here: a progress record that comes with a nonzero result still reaches
// the host, which has to look at the result before it relies on the record.
void LoginCallbackManager::OnNetDialTestProgressNotify(uint32_t result, const NetDialProgressInfoResult& progress) {
  runGuarded("OnNetDialTestProgressNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnNetDialTestProgressNotify, result = " << result;
      notify->OnNetDialTestProgressNotify(result, progress);
    }
  });
}

// The message may arrive as null; hostText swaps it for a readable text, so the host method can
// use the pointer without a test.
void LoginCallbackManager::OnRequestMediaSeparateLogNotify(uint32_t result, const char* message) {
  runGuarded("OnRequestMediaSeparateLogNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnRequestMediaSeparateLogNotify(result, hostText(message));
    }
  });
}

// The host interface carries this flag as a uint32_t, so it is spelled out as a number: true
// arrives as 1 and false as 0, with no other value possible.
void LoginCallbackManager::OnShareVmrChanged(bool shared) {
  runGuarded("OnShareVmrChanged", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnShareVmrChanged(shared ? 1u : 0u);
    }
  });
}

void LoginCallbackManager::OnSiteSwitchNotify(const char* site) {
  runGuarded("OnSiteSwitchNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnSiteSwitchNotify(hostText(site));
    }
  });
}

void LoginCallbackManager::onCaVerifyExpired() {
  runGuarded("onCaVerifyExpired", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnCaVerifyExpired();
    }
  });
}

// The first log line stands outside the lambda and is written even when no callback is registered.
// The second one appears just before a host call, so a log with the first line alone means that
// nobody was listening.
void LoginCallbackManager::onDeprecatedSDKCheckResult(uint32_t result, const DeprecatedSDKCheckRes& info) {
  LOGIC_LOG_INFO << "onDeprecatedSDKCheckResult, result = " << result;
  runGuarded("onDeprecatedSDKCheckResult", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnDeprecatedSDKCheckNotify";
      notify->OnDeprecatedSDKCheckNotify(result, info);
    }
  });
}

void LoginCallbackManager::onDownloadUpgradeFileProgressNotify(uint32_t result,
                                                               const DownloadProgressInfoResult& progress) {
  runGuarded("onDownloadUpgradeFileProgressNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnDownloadUpgradeFileProgressNotify, result = " << result;
      notify->OnDownloadUpgradeFileProgressNotify(result, progress);
    }
  });
}

void LoginCallbackManager::onInvitationSettingChange(bool enabled) {
  runGuarded("onInvitationSettingChange", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnInvitationSettingChanged(enabled);
    }
  });
}

void LoginCallbackManager::onJoinCorpAuditing() {
  runGuarded("onJoinCorpAuditing", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnJoinCorpAuditing();
    }
  });
}

// Shares OnLoginErrorNotify with onSwitchModeNotify. The host call does not say which of the two
// it came from; the result and the message are all the host has to tell them apart.
void LoginCallbackManager::onJwtTokenOutOfDate(uint32_t result, const char* message) {
  runGuarded("onJwtTokenOutOfDate", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnLoginErrorNotify(result, hostText(message));
    }
  });
}

// The host method takes no result, so a failure could not be told from a success there and has to
// be held back here. With result 0 the code is logged as output and delivered; with result 5 the
// log line is still written but no host call follows.
void LoginCallbackManager::onRequestPairCodeNotify(uint32_t result, const PairCodeResult& pairCode) {
  runGuarded("onRequestPairCodeNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to onRequestPairCodeNotify, result = " << result;
      // A failed request has no code to show: the host keeps the one it has.
      if (result == 0) {
        notify->OnRequestPairCodeNotify(pairCode);
      }
    }
  });
}

void LoginCallbackManager::onServerDomainNameStrategyChange(const LoginServerDomainStrategy& strategy) {
  runGuarded("onServerDomainNameStrategyChange", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnServerDomainNameStrategyChanged";
      notify->OnServerDomainNameStrategyChanged(strategy);
    }
  });
}

// The middle word of the report is left unnamed and goes no further: the host gets the first and
// the third.
void LoginCallbackManager::onStunNotify(uint32_t result, uint32_t /*reserved*/, uint32_t type) {
  runGuarded("onStunNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnStunNotify, result = " << result << ", type = " << type;
      notify->OnStunNotify(result, type);
    }
  });
}

void LoginCallbackManager::onSwitchModeNotify(uint32_t result, const char* message) {
  runGuarded("onSwitchModeNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      notify->OnLoginErrorNotify(result, hostText(message));
    }
  });
}

// An empty list is delivered like any other, with rooms = 0 in the log, so the host also hears of
// it when no rooms are left in the report.
void LoginCallbackManager::onVmrConfigChange(const std::vector<UserVmrCfgInfo>& rooms) {
  runGuarded("onVmrConfigChange", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to OnUserVmrConfigInfoChanged, rooms = " << rooms.size();
      notify->OnUserVmrConfigInfoChanged(rooms);
    }
  });
}

// Total comes before sent, here and in the host's method. Both are uint64_t, so swapping them
// would compile without a complaint: for handle 3 with 250 of 1000 bytes sent the host call is (3,
// 1000, 250).
void LoginCallbackManager::onUploadFileTransProgressNotify(uint32_t handle, uint64_t total, uint64_t sent,
                                                           uint32_t /*reserved*/) {
  // The host's notification has room for the handle and the two byte counts;
  // the last word of the upload's report has no place there.
  runGuarded("onUploadFileTransProgressNotify", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "output to onUploadFileTransProgressNotify, handle = " << handle << ", total = " << total
                     << ", sent = " << sent;
      notify->OnUploadFileTransProgressNotify(handle, total, sent);
    }
  });
}

}  // namespace loginlogic
