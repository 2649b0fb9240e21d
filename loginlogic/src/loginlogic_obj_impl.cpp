// The 41 operations of the plain-record interface: each converts the host's
// plain records into the facade's classes and calls one facade operation.
// Null records, which the host's contract does not cover, are refused with
// 412200002 rather than followed.
#include "loginlogic_obj_impl.h"

#include <cstring>
#include <new>
#include <string>

#include "LoginlogicDataConvert.h"
#include "loginlogic_log.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Every method that returns this does so before it stores a callback or calls the facade, so a
// refused call changes nothing.
constexpr int32_t kNullArgument = 412200002;

// Made when the library loads, so that getInst never races its own creation,
// and never destroyed (see the header).
[[maybe_unused]] LoginLogicObjImpl* const g_objImpl = &LoginLogicObjImpl::instance();

using Convert = LoginlogicDataConvert;

// The size must include the terminator: a URL of 8 characters needs a buffer of at least 9 bytes.
// A failure shows only in the log, since both getters that use this return nothing.
void CopyUrlInto(const std::string& url, char* buffer, uint32_t size) {
  const int code = strcpy_s(buffer, size, url.c_str());
  if (code != 0) {
    LOGIC_LOG_ERR << "strcpy_s error : " << code;
  }
}

}  // namespace

// The host's entry point and instance() give the same object, so callbacks stored through either
// are shared.
LoginObjMgrInterface* LoginObjMgrInterface::getInst() { return &LoginLogicObjImpl::instance(); }

// The local static creates the object on first use, under the language's one-time initialization.
// A caller running during another file's static initialization therefore gets it even if g_objImpl
// is not yet set.
LoginLogicObjImpl& LoginLogicObjImpl::instance() {
  static LoginLogicObjImpl* impl = new LoginLogicObjImpl;
  return *impl;
}

// Building a std::string from a null pointer is undefined, so the check has to come before the
// conversion.
int32_t LoginLogicObjImpl::setLogPath(const char* logPath, uint32_t logLevel, uint32_t fileSizeKb, uint32_t fileCount) {
  if (logPath == nullptr) {
    return kNullArgument;
  }
  return LoginLogic::getInst().setLogPath(std::string(logPath), logLevel, fileSizeKb, fileCount);
}

int32_t LoginLogicObjImpl::init(GlobalCallbackObj* callback) {
  // Stored first: a second init that the facade refuses still redirects the events.
  m_globalCallback.store(callback);
  // The facade gets the address of a member, not the host's pointer. It is the same on every call
  // and stays valid because this object is never destroyed.
  return LoginLogic::getInst().init(&m_globalAdapter);
}

int32_t LoginLogicObjImpl::setKroHttpHeader(KroReqHeaderObj* header) {
  if (header == nullptr) {
    return kNullArgument;
  }
  // The four texts are passed by position and share one type, so two swapped arguments would still
  // compile. Keep the order version, appId, osName, deviceModel.
  KroReqHeader converted(Convert::Text(header->version), Convert::Text(header->appId), Convert::Text(header->osName),
                         Convert::Text(header->deviceModel));
  return LoginLogic::getInst().setKroHttpHeader(converted);
}

void LoginLogicObjImpl::stopMsgThread() { LoginLogic::getInst().stopMsgThread(); }

int32_t LoginLogicObjImpl::setDomainIpPair(LoginDomainIpPairObj* pair) {
  if (pair == nullptr) {
    return kNullArgument;
  }
  // The domain comes first and the address second; both are texts, so the compiler would not
  // notice a swap.
  LoginDomainIpPair converted(Convert::Text(pair->domain), Convert::Text(pair->ip));
  return LoginLogic::getInst().setDomainIpPair(converted);
}

// The enhanced form goes to LoginLogicPrivate, the plain form below to LoginLogic. All login forms
// share the one m_loginCallback slot, so a later login replaces the callback stored by an earlier
// one, even if that login is still running.
int32_t LoginLogicObjImpl::login(AuthorizeInfoEnhanceObj* authInfo, ProxyInfoObj* proxyInfo,
                                 CompletedCallbackObj* callback) {
  if (authInfo == nullptr) {
    return kNullArgument;
  }
  // Stored before the login starts, so that a completion arriving before the call returns already
  // finds this callback.
  m_loginCallback.store(callback);
  AuthorizeInfoEnhance request;
  convertAuthorizeInfoEnhance(*authInfo, request);
  // A null proxyInfo is allowed here, unlike a null authInfo: it means that no proxy was given.
  ProxyInfo proxy = convertProxyInfo(proxyInfo);
  // The completion object is created without the host's callback, which is held in
  // m_loginCallback. No pointer to it is kept here, so ownership goes with the call.
  return LoginLogicPrivate::getInst().login(request, proxy, new LoginOldCompletedCallback);
}

// Steps and order match the enhanced form; only the record type, its conversion and the facade
// called differ.
int32_t LoginLogicObjImpl::login(AuthorizeInfoObj* authInfo, ProxyInfoObj* proxyInfo, CompletedCallbackObj* callback) {
  if (authInfo == nullptr) {
    return kNullArgument;
  }
  m_loginCallback.store(callback);
  AuthorizeInfo request;
  convertAuthorizeInfo(*authInfo, request);
  ProxyInfo proxy = convertProxyInfo(proxyInfo);
  return LoginLogic::getInst().login(request, proxy, new LoginOldCompletedCallback);
}

// The facade's form without a proxy is the proxy form with no proxy.
int32_t LoginLogicObjImpl::login(AuthorizeInfoObj* authInfo, CompletedCallbackObj* callback) {
  // The type of authInfo selects the plain three-argument overload, which stores the callback, so
  // it is not stored here as well.
  return login(authInfo, nullptr, callback);
}

// Logout has its own slot, so starting one does not replace the callback of a login still in
// progress. As with login, it is stored before the facade is called.
int32_t LoginLogicObjImpl::logout(CompletedCallbackObj* callback) {
  m_logoutCallback.store(callback);
  return LoginLogic::getInst().logout(new LogoutOldCompletedCallback);
}

int32_t LoginLogicObjImpl::handlerMiddleGroundToken() { return LoginLogicPrivate::getInst().handlerMiddleGroundToken(); }

// A null address is refused, but a null proxy has a meaning of its own and selects the facade's
// address-only form.
int32_t LoginLogicObjImpl::networkChange(const char* localIp, ProxyInfoObj* proxyInfo) {
  if (localIp == nullptr) {
    return kNullArgument;
  }
  if (proxyInfo == nullptr) {
    // Only the address changed: the proxy the login logic holds stays.
    return LoginLogic::getInst().networkChange(std::string(localIp));
  }
  // Any non-null record counts as a proxy change, even one with empty fields. A host that wants to
  // keep the current proxy has to pass null.
  ProxyInfo proxy = convertProxyInfo(proxyInfo);
  return LoginLogic::getInst().networkChange(std::string(localIp), proxy);
}

int32_t LoginLogicObjImpl::networkChange(const char* localIp) {
  if (localIp == nullptr) {
    return kNullArgument;
  }
  // Same effect as the two-argument form with a null proxy.
  return LoginLogic::getInst().networkChange(std::string(localIp));
}

int32_t LoginLogicObjImpl::handlerAccessToken() { return LoginLogic::getInst().handlerAccessToken(); }

void LoginLogicObjImpl::kickout() { LoginLogicPrivate::getInst().kickout(); }

// The record arrives by value, so the wipe below clears only this method's copy; the host's own
// record keeps its password.
void LoginLogicObjImpl::setRsRequestInfo(RSRequestInfoObj info) {
  RSRequestInfo converted;
  converted.rsUrl = Convert::Text(info.rsUrl);
  converted.isVerify = info.isVerify;
  converted.caPath = Convert::Text(info.caPath);
  converted.proxyInfo = convertProxyInfo(&info.proxy);
  // This has to follow convertProxyInfo, or an empty password would be passed on. A plain memset
  // on an object about to go out of use could be optimized away; memset_s is specified not to be.
  memset_s(info.proxy.password, sizeof(info.proxy.password), 0, sizeof(info.proxy.password));
  LoginLogicPrivate::getInst().setRsRequestInfo(converted);
}

// There is no error code to return, so a null URL yields a record with every field zero.
RsAddressNodeObj LoginLogicObjImpl::queryFromRs(const char* reqUrl) {
  RsAddressNodeObj out;  // every field zero
  if (reqUrl == nullptr) {
    return out;
  }
  const RsAddressNode node = LoginLogicPrivate::getInst().queryFromRs(std::string(reqUrl));
  // strcpy_s returns 0 or a positive code, so the sum is 0 only if all five texts fitted. One that
  // does not fit stops neither the other copies nor the three numbers below.
  int failed = strcpy_s(out.reqUrl, sizeof(out.reqUrl), node.reqUrl.c_str());
  failed += strcpy_s(out.accessAddrIpv4, sizeof(out.accessAddrIpv4), node.accessAddrIpv4.c_str());
  failed += strcpy_s(out.lastSuccessAddress, sizeof(out.lastSuccessAddress), node.lastSuccessAddress.c_str());
  failed += strcpy_s(out.activeRegionIpv4, sizeof(out.activeRegionIpv4), node.activeRegionIpv4.c_str());
  failed += strcpy_s(out.standbyRegionIpv4, sizeof(out.standbyRegionIpv4), node.standbyRegionIpv4.c_str());
  if (failed != 0) {
    LOGIC_LOG_ERR << "secure func return err:";
  }
  out.updatetime = node.updatetime;
  out.accessAddrTTL = node.accessAddrTTL;
  out.regionAddrTTL = node.regionAddrTTL;
  return out;
}

// The parameter record goes on untyped and unconverted. Response buffers obtained through this
// call must be returned with freeMemory.
int32_t LoginLogicObjImpl::httpSynSendWithRs(void* param, int32_t sno) {
  return LoginLogicPrivate::getInst().httpSynSendWithRs(param, sno);
}

int32_t LoginLogicObjImpl::httpDownloadWithRs(void* param, uint32_t* handle, int32_t sno) {
  return LoginLogicPrivate::getInst().httpDownloadWithRs(param, handle, sno);
}

// The response buffers of httpSynSendWithRs come from the platform's shared
// allocator, which counts its live blocks: they go back the same way.
void LoginLogicObjImpl::freeMemory(void* block) {
  // Null is accepted and ignored, so a host can hand back a buffer that was never filled.
  if (block != nullptr) {
    // Plain free or delete would leave the allocator's live count too high. The line and file
    // passed on are those of this call, not of the host's.
    MIRT_MemFreeD(block, __LINE__, __FILE__);
  }
}

void LoginLogicObjImpl::noOperation(void* /*unused*/) {}

// The host's form has no argument, so the facade's flag is fixed to false for every call from
// here.
int32_t LoginLogicObjImpl::enterForeground() { return LoginLogic::getInst().enterForeground(false); }

int32_t LoginLogicObjImpl::enterBackground() { return LoginLogic::getInst().enterBackground(); }

int32_t LoginLogicObjImpl::applyVekJsonConfigFromDB() { return LoginLogic::getInst().applyVekJsonConfigFromDB(); }

void LoginLogicObjImpl::getPvxUrl(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) {
    // A size of 0 leaves no room even for the terminator, so the buffer is left untouched, as the
    // log is.
    return;
  }
  CopyUrlInto(LoginLogic::getInst().getPvxUrl(), buffer, size);
}

void LoginLogicObjImpl::getMsUrl(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) {
    return;
  }
  // Follows the same rules as getPvxUrl: the host supplies the buffer, and a URL that does not fit
  // is only logged.
  CopyUrlInto(LoginLogic::getInst().getMsUrl(), buffer, size);
}

// ---- the account and device services pass the facade's own records through ----

int32_t LoginLogicObjImpl::registerSetServerInfo(ServerParam& server, ProxyInfo& proxyInfo) {
  // Both records are handed on by reference with no conversion here, so they must stay valid for
  // the whole call, and the facade's result is returned unchanged.
  return LoginLogic::getInst().registerSetServerInfo(server, proxyInfo);
}
int32_t LoginLogicObjImpl::registerRequestVerifyCode(RegisterInfo& info) {
  return LoginLogic::getInst().registerRequestVerifyCode(info);
}
int32_t LoginLogicObjImpl::requestSlider(ReqSliderParam& param) { return LoginLogic::getInst().requestSlider(param); }
int32_t LoginLogicObjImpl::checkSlider(CheckSliderParam& param) { return LoginLogic::getInst().checkSlider(param); }
int32_t LoginLogicObjImpl::memberPreVerify(PreVerifyParam& param) {
  return LoginLogic::getInst().memberPreVerify(param);
}
int32_t LoginLogicObjImpl::userRegister(UserRegParam& param) { return LoginLogic::getInst().userRegister(param); }
int32_t LoginLogicObjImpl::activeByCode(DeviceInfoForActive& info) { return LoginLogic::getInst().activeByCode(info); }
int32_t LoginLogicObjImpl::queryActiveQrCode(DeviceInfoForActive& info) {
  return LoginLogic::getInst().queryActiveQrCode(info);
}
int32_t LoginLogicObjImpl::reportSipRegisterStatus(SipRegisterStatus& status) {
  return LoginLogic::getInst().reportSipRegisterStatus(status);
}
int32_t LoginLogicObjImpl::queryActiveQrCodeDetail(std::string code) {
  // The code was taken by value, so the facade works with this method's own string and the host's
  // may change meanwhile.
  return LoginLogic::getInst().queryActiveQrCodeDetail(code);
}
int32_t LoginLogicObjImpl::resetPassWord(const ResetPwdParam& param) {
  return LoginLogic::getInst().resetPassWord(param);
}
int32_t LoginLogicObjImpl::sendVerifyCode(const PwdSendVerifyCodeParam& param) {
  return LoginLogic::getInst().sendVerifyCode(param);
}
int32_t LoginLogicObjImpl::checkVerifyCode(const PwdCheckVerifyCodeParam& param) {
  return LoginLogic::getInst().checkVerifyCode(param);
}
void LoginLogicObjImpl::changeRegisterPwd(const tagLoginChangePwdParam* param) {
  // The only call in this group that goes to LoginLogicPrivate. It returns nothing, so a null
  // pointer cannot be answered with kNullArgument and is passed on as it is.
  LoginLogicPrivate::getInst().changeRegisterPwd(param);
}
int32_t LoginLogicObjImpl::registerCorp(const RegisterCorpParam& param) {
  return LoginLogic::getInst().registerCorp(param);
}
// The token is passed by reference and no copy of it is kept in this object.
int32_t LoginLogicObjImpl::cancelCorp(const std::string& token) { return LoginLogic::getInst().cancelCorp(token); }

}  // namespace loginlogic
