// Requests and results around a device and a conference that log no user in:
// the anonymous (guest) conference steps, cascading-conference joins, the
// satisfaction survey, device activation by code or QR code, SIP registration
// reports of a device and the certificate settings.
//
// The numbered text, value and flag members pass between the host and the login
// engine or the conference module uninterpreted. Where an operation copies a
// member into a fixed-size field of a platform request, the comment gives how many
// characters fit. Every number and flag starts at 0 or false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_export.h"
#include "loginlogic_record_members.h"

namespace loginlogic {

// --- Anonymous (guest) conference requests ----------------------------------

class LOGINLOGIC_API LoginAnonymousAuthParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(LoginAnonymousAuthParam);

  std::string text1;
  std::string text2;
};

class LOGINLOGIC_API LoginAnonymousGetConfInfoParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(LoginAnonymousGetConfInfoParam);

  std::string text1;  // 127 characters fit
  std::string text2;  // 127
  std::string text3;  // 63
  std::string text4;  // 255
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};

class LOGINLOGIC_API LoginAnonymousGetSliderParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(LoginAnonymousGetSliderParam);

  std::string text1;  // 127 characters fit
  std::string text2;  // 127
};

class LOGINLOGIC_API LoginAnonymousCheckSliderParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(LoginAnonymousCheckSliderParam);

  std::string token;  // 511 characters fit
  int32_t pointX = 0;
  int32_t slideTime = 0;
  std::string text1;  // 127
};

class LOGINLOGIC_API LoginAnonymousSendSmsParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(LoginAnonymousSendSmsParam);

  std::string text1;  // 127 characters fit
  std::string text2;  // 127
  std::string text3;  // 127
  std::string text4;  // 511
};

class LOGINLOGIC_API LoginAnonymousServerParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginAnonymousServerParam);

  std::string serverAddress;  // 255 characters fit
  int32_t serverPort = 0;
};

// Declared for the host; no operation of the module uses it.
class LOGINLOGIC_API AnonymousConfResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(AnonymousConfResult);

  bool flag1 = false;
  std::string text1;
};

// --- Conference and survey ---------------------------------------------------

class LOGINLOGIC_API JoinCascadingConfParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(JoinCascadingConfParam);

  std::string text1;
  std::string text2;
  std::string text3;
};

// Declared for the host; no operation of the module uses it.
class LOGINLOGIC_API LoginSendTakeoverParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(LoginSendTakeoverParam);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
};

// Joins a conference by a scanned pair code.
class LOGINLOGIC_API ScanJoinInfoParam {
 public:
  LOGINLOGIC_COPY_ONLY_RECORD_MEMBERS(ScanJoinInfoParam);

  std::string text1;  // 31 characters fit
  std::string text2;  // 255
  std::string text3;  // 15
  std::string text4;  // 127
};

// The satisfaction survey of a conference.
class LOGINLOGIC_API NssSurveyInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(NssSurveyInfoParam);

  std::string confId;  // 15 characters fit
  std::string text1;   // 127
  std::string text2;   // 255
};

// --- Device activation and SIP registration report ---------------------------

// Activation code and device description; the QR-code query sends the same
// record without the code.
class LOGINLOGIC_API DeviceInfoForActive {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(DeviceInfoForActive);

  std::string activeCode;
  std::string sn;
  std::string deviceModel;
  std::string deviceName;
  std::string deviceVersion;
  int32_t deviceSize = 0;
  std::string deviceChannel;
  bool isQueryTwoPlatformQrCode = false;
  std::string privacyPolicyVersion;
  bool isSmartRoom = false;
};

class LOGINLOGIC_API ActiveByCodeRspInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ActiveByCodeRspInfo);

  std::string text1;
  std::string text2;
  std::string text3;
  int32_t value1 = 0;
  std::string text4;
  std::string text5;
  std::string text6;
  std::string text7;
  std::string text8;
};

class LOGINLOGIC_API QueryQrCodeRspInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryQrCodeRspInfo);

  std::string text1;
  std::string text2;
  int32_t value1 = 0;
  bool flag1 = false;
};

class LOGINLOGIC_API QueryQrCodeDetailRspInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryQrCodeDetailRspInfo);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
  std::string text5;
  int32_t value1 = 0;
  std::string text6;
  std::string text7;
  std::string text8;
};

class LOGINLOGIC_API DeviceInfoResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(DeviceInfoResult);

  int32_t value1 = 0;
  std::vector<std::string> list1;
  int32_t value2 = 0;
  std::vector<std::string> list2;
  std::string text1;
};

// A device reports whether its SIP registration succeeded.
class LOGINLOGIC_API SipRegisterStatus {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(SipRegisterStatus);

  std::string sn;
  std::string deviceVersion;
  bool isRegisterSucceed = false;
};

// Declared for the host; no operation of the module uses it.
class LOGINLOGIC_API StatusInfoForSipRegister {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(StatusInfoForSipRegister);

  std::string text1;
  bool flag1 = false;
};

// --- Certificates ------------------------------------------------------------

// TLS mode and CA file of the login engine and conference control.
class LOGINLOGIC_API CertInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CertInfoParam);

  int32_t tlsMode = 0;
  std::string caCertPath;  // 511 characters fit
};

class LOGINLOGIC_API QueryCaCertVerionParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryCaCertVerionParam);

  int32_t value1 = 0;
  std::string text1;  // 255 characters fit
  std::string text2;  // 127
};

class LOGINLOGIC_API QueryCaCertVersionRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryCaCertVersionRes);

  std::string text1;
  std::string text2;
  bool flag1 = false;
};

}  // namespace loginlogic
