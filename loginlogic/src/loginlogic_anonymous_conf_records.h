// The join request of a guest join as the conference module hands it over,
// held with its proxy. The conference module's records carry the passwords in
// clear; the relay replaces them by their protected form before a group is
// handed on, so a stored group never holds a clear secret.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_login_records.h"
#include "zel_utils/secure_string.h"

namespace loginlogic {

class ConfPayloadReader;

class AnonymousConfInfo {
 public:
  AnonymousConfInfo() = default;
  AnonymousConfInfo(const AnonymousConfInfo& other) = default;
  // Memberwise; the old secrets are wiped before they are overwritten.
  AnonymousConfInfo& operator=(const AnonymousConfInfo& other);
  // The password and the application signature's nonce and signature are
  // wiped here: a short text sits in the string's inline buffer.
  ~AnonymousConfInfo();

  // One information line: personal values filtered, the passwords as lengths.
  void toInfoLog() const;

  std::string siteUrl;
  int32_t sitePort = 0;
  std::string confId;
  SecureString confPwd;  // protected form
  std::string confRandom;
  int32_t clientType = 0;
  bool isNuvlet = false;
  int32_t isOpenCam = 1;
  int32_t isOpenMic = 1;
  int32_t isOpenSpk = 1;
  std::string localIp;
  std::string nickName;
  std::string linkRandom;
  std::string linkSiteUrl;
  std::string confIdPrefix;
  std::string appId;
  std::string userId;
  std::string corpId;
  uint64_t expireTime = 0;
  std::string nonce;      // secret
  std::string signature;  // secret
};

class AnonymousLoginDataGroup {
 public:
  AnonymousLoginDataGroup() = default;
  AnonymousLoginDataGroup(const AnonymousConfInfo& info, const ProxyInfo& proxy) : confInfo(info), proxyInfo(proxy) {}
  AnonymousLoginDataGroup(const AnonymousLoginDataGroup& other) = default;
  AnonymousLoginDataGroup& operator=(const AnonymousLoginDataGroup& other) = default;

  // From the conference module's guest join request (events 3 and 23) and its
  // link record (event 5). The passwords are copied as sent, in clear: the
  // caller protects them before handing the group on.
  static AnonymousLoginDataGroup fromJoinRequest(const ConfPayloadReader& record);
  static AnonymousLoginDataGroup fromLinkRecord(const ConfPayloadReader& record);
  // The default group filled from a conference-information record (event 10);
  // the passwords copied in clear, as above.
  static AnonymousLoginDataGroup fromConfInfoRecord(const ConfPayloadReader& record);

  // Replaces the clear conference and proxy passwords by their protected form.
  void protectConfPassword();
  void protectProxyPassword();

  void toInfoLog() const;

  AnonymousConfInfo confInfo;
  ProxyInfo proxyInfo;
};

}  // namespace loginlogic
