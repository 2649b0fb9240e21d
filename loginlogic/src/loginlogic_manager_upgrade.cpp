// The upgrade download, its cancellation, the version query and the
// upload-information requests. Each record is filled on the caller's thread;
// except the direct upload-information request, the engine call runs on the
// main worker from the posted copy, in posting order with every other command.
//
// The engine sends nothing after refusing a request, so a refusal is reported
// here at once through the request's own answer and the host hears once.
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "loginlogic.h"
#include "loginlogic_kro.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_record_steps.h"
#include "qor_commonlib/string_helper.h"
#include "qor_login/qor_login_account.h"
#include "qor_login/qor_login_kro.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

using record_steps::clearRecord;
using record_steps::logCopyErrors;

// The object-storage signal proxy replaces the download's host on this access type.
constexpr int kAccessTypeSignalProxy = 1;

// The URL with its host replaced by the proxy, when there is one; logged
// either way, since the proxy branch was taken.
std::string throughProxy(std::string url, const std::string& proxy) {
  // An empty proxy leaves the URL as the caller gave it, so the request is still posted and keeps
  // its original host.
  if (!proxy.empty()) {
    StringHelper::ReplaceDomain(url, proxy);
  }
  LOGIC_LOG_INFO << "url: " << url;
  return url;
}

// A text of a plain record's array, which need not hold a terminator.
template <std::size_t N>
int copyBounded(char* dst, std::size_t dstSize, const char (&src)[N]) {
  // strcpy_s reads its source up to a terminator, so passing a full array straight in could read
  // past its end. strnlen stops at N: four bytes 'a', 'b', 'c', 'd' with N = 4 become the text
  // "abcd", and dst then needs five bytes to take it.
  const std::string text(src, strnlen(src, N));
  return strcpy_s(dst, dstSize, text.c_str());
}

// Taking std::function<void()> selects the PushAsyncCmd form that returns nothing, so an operation
// using this helper cannot tell its caller whether the command was queued; its 0 says only that
// the record was filled and handed over.
void post(std::function<void()> command) { MsgMainThreadMgr::getInst()->PushAsyncCmd(std::move(command)); }

// Shared by the direct and the queued upload-information request, so the callback runs on
// whichever thread made the engine call. The result object is empty: the code is all the host
// learns from a refusal.
void reportRefusedUploadInfo(int code) {
  LOGIC_LOG_ERR << "qor_login_get_upload_info refused: " << code;
  LoginManager::getInst().getCallbackManager().onRequestUploadInfoResult(static_cast<uint32_t>(code),
                                                                         RequestUploadResult());
}

}  // namespace

// The return value is 0 on every path. A refusal by the engine is known only later, when
// downloadUpgradeFileProc has run on the worker and reports it through
// onDownloadUpgradeFileResult.
int32_t LoginLogic::downloadUpgradeFile(const DownloadUpgradeInfoParam& param) {
  LOGIC_LOG_INFO << "download upgrade.";
  tagLOGIN_S_DOWNLOAD_UPGRADE_INFO request;
  clearRecord(request);
  request.value1 = param.value1;
  request.flag = param.flag1 ? 1u : 0u;
  request.value2 = param.value2;
  int copyErrors = strcpy_s(request.text1, sizeof(request.text1), param.text1.c_str());
  std::string url = param.url;
  // The access type and the proxy address are read now, on the caller's thread. A change made
  // before the worker reaches the command no longer affects this download.
  if (LoginManager::getInst().getAccessType() == kAccessTypeSignalProxy) {
    url = throughProxy(url, LoginKRO::getInst().getVekSignalProxyUri());
  }
  // Each successful strcpy_s gives 0, so a sum of 0 means that both texts fitted. Any other sum is
  // logged once and does not stop the request.
  copyErrors += strcpy_s(request.url, sizeof(request.url), url.c_str());
  logCopyErrors(copyErrors, "secure func return err: ");
  // The record is captured by value because this stack frame is gone by the time the worker runs
  // the command; the engine then gets a pointer to the copy inside the lambda.
  post([request]() { LoginManager::getInst().downloadUpgradeFileProc(request); });
  return 0;
}

// The cancellation goes through the same queue as the download, so it cannot overtake a download
// posted before it.
int32_t LoginLogic::cancelDownloadUpgrade() {
  LOGIC_LOG_INFO << "cancel download upgrade.";
  post([]() { LoginManager::getInst().cancelDownloadUpgradeProc(); });
  return 0;
}

int32_t LoginLogic::queryVersionInfo(const QueryVersionInfoParam& param) {
  LOGIC_LOG_INFO << "query version info.";
  std::string url = param.url;
  const LoginKRO& gateway = LoginKRO::getInst();
  // The version query takes its proxy by a different rule from the download: the gateway's global
  // proxy switch decides, not the access type, and the address comes from getGlobalSignalProxyUri.
  if (gateway.isUseGlobalProxy()) {
    url = throughProxy(url, gateway.getGlobalSignalProxyUri());
  }
  tagLOGIN_S_QUERY_VERSION_INFO request;
  clearRecord(request);
  request.value1 = param.value1;
  request.value2 = param.value2;
  const int copyErrors = strcpy_s(request.url, sizeof(request.url), url.c_str()) +
                         strcpy_s(request.text1, sizeof(request.text1), param.text1.c_str()) +
                         strcpy_s(request.text2, sizeof(request.text2), param.text2.c_str()) +
                         strcpy_s(request.text3, sizeof(request.text3), param.text3.c_str());
  logCopyErrors(copyErrors, "secure func return err: ");
  post([request]() { LoginManager::getInst().queryVersionInfoProc(request); });
  return 0;
}

int32_t LoginLogic::requestUploadInfo(const RequestUploadInfoParam& param) {
  LOGIC_LOG_INFO << "request upload info.";
  tagLOGIN_S_REQUEST_UPLOAD_INFO request;
  clearRecord(request);
  // The parameter's names do not line up with the record's: value2 goes to isIntranet and value1
  // to value2, while text1 becomes the file name and text2 and text3 move down to text1 and text2.
  // Compare field by field before changing either side.
  request.isIntranet = static_cast<uint32_t>(param.value2);
  request.value1 = param.flag1 ? 1 : 0;
  request.value2 = param.value1;
  const int copyErrors = strcpy_s(request.fileName, sizeof(request.fileName), param.text1.c_str()) +
                         strcpy_s(request.text1, sizeof(request.text1), param.text2.c_str()) +
                         strcpy_s(request.text2, sizeof(request.text2), param.text3.c_str());
  logCopyErrors(copyErrors, "secure func return err: ");
  post([request]() { LoginManager::getInst().requestUploadInfoProc(request); });
  return 0;
}

// Calls the engine on the calling thread instead of posting, so it does not wait behind queued
// commands and a refusal is reported before it returns. A null parameter ends quietly, without any
// answer to the host.
void LoginLogicPrivate::getUploadInfo(const tagLoginGetUploadInfoParam* param) {
  if (param == nullptr) {
    return;
  }
  tagLOGIN_S_REQUEST_UPLOAD_INFO request;
  clearRecord(request);
  // The numbers map differently here than in requestUploadInfo: value1 goes to isIntranet and
  // value2 stays value2, so the two fillings cannot be swapped for one another.
  request.isIntranet = static_cast<uint32_t>(param->value1);
  request.value1 = param->flag != 0 ? 1 : 0;
  request.value2 = param->value2;
  const int copyErrors = copyBounded(request.fileName, sizeof(request.fileName), param->text1) +
                         copyBounded(request.text1, sizeof(request.text1), param->text2) +
                         copyBounded(request.text2, sizeof(request.text2), param->text3);
  logCopyErrors(copyErrors, "secure func return err:");
  const int code = qor_login_get_upload_info(&request);
  if (code != 0) {
    reportRefusedUploadInfo(code);
  }
}

void LoginManager::downloadUpgradeFileProc(const tagLOGIN_S_DOWNLOAD_UPGRADE_INFO& request) {
  LOGIC_LOG_INFO << "downloadUpgradeFileProc";
  const int code = qor_login_download_upgrade_file(&request);
  if (code != 0) {
    LOGIC_LOG_ERR << "qor_login_download_upgrade_file refused: " << code;
    onDownloadUpgradeFileResult(static_cast<uint32_t>(code));
  }
}

void LoginManager::cancelDownloadUpgradeProc() {
  LOGIC_LOG_INFO << "cancelDownloadUpgradeProc";
  const int code = qor_login_cancel_download_upgrade();
  // Unlike the other commands here, the cancellation is answered whatever the code is: 0 is passed
  // on as well, so the host hears of a success from this line.
  m_callbackManager.onCancelDownloadUpgradeResult(static_cast<uint32_t>(code));
}

void LoginManager::queryVersionInfoProc(const tagLOGIN_S_QUERY_VERSION_INFO& request) {
  LOGIC_LOG_INFO << "queryVersionInfoProc";
  const int code = qor_login_query_version_info(&request);
  if (code != 0) {
    LOGIC_LOG_ERR << "qor_login_query_version_info refused: " << code;
    // The refusal uses the same handler as a real answer, with 0 and an empty result in place of
    // version data, so a reader must check the code first.
    onQueryVersionInfoResult(static_cast<uint32_t>(code), 0, QueryVersionResult());
  }
}

void LoginManager::requestUploadInfoProc(const tagLOGIN_S_REQUEST_UPLOAD_INFO& request) {
  LOGIC_LOG_INFO << "requestUploadInfoProc";
  const int code = qor_login_get_upload_info(&request);
  if (code != 0) {
    reportRefusedUploadInfo(code);
  }
}

}  // namespace loginlogic
