// Requests and results of the services beside the login: pairing with a
// meeting-room device, the software upgrade, uploads (upload address and the
// feedback upload with its log files), the network dial test's progress and the
// presence of the collaboration product's mobile client.
//
// The numbered text, value, flag and amount members pass between the host and the
// login engine uninterpreted. Every number and flag starts at 0 or false unless a
// default is written beside it. None of these records holds a secret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loginlogic_export.h"
#include "loginlogic_record_members.h"

namespace loginlogic {

// --- Pairing --------------------------------------------------------------------

// Pairs the client by code.
class LOGINLOGIC_API RequestPairParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestPairParam);

  std::string text1;
  int32_t value1 = 5;
  std::string text2;
  std::string text3;
  std::string text4;
  bool flag1 = false;
};

class LOGINLOGIC_API RequestOfflinePairRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestOfflinePairRes);

  std::string text1;
  std::string text2;
};

// A new pair code; a non-zero validity makes the pairing service refresh the code
// after half of it.
class LOGINLOGIC_API PairCodeResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PairCodeResult);

  std::string projectCode;
  std::string tmpKey;
  int32_t validTime = 0;  // seconds, 0 for none
};

// One pairing link.
class LOGINLOGIC_API PairLinkParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PairLinkParam);

  std::string text1;
  std::string text2;
  std::string text3;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// Reports the client's pairing links.
class LOGINLOGIC_API ReportPairLinkParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(ReportPairLinkParam);

  std::vector<PairLinkParam> pairLinkList;
};

class LOGINLOGIC_API UnbindPairLinkParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(UnbindPairLinkParam);

  std::string text1;
  std::string text2;
  std::string text3;
};

// Declared for the host; the module neither fills nor reads it.
class LOGINLOGIC_API PairingAuthParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PairingAuthParam);

  std::string text1;
};

// Declared for the host; the module neither fills nor reads it.
class LOGINLOGIC_API PairingAuthRes {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(PairingAuthRes);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
  bool flag1 = false;
};

// --- Upgrade ----------------------------------------------------------------------

class LOGINLOGIC_API QueryVersionInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryVersionInfoParam);

  int32_t value1 = 0;
  std::string text1;
  std::string text2;
  std::string text3;
  std::string url;  // address of the version service
  int32_t value2 = 0;
};

class LOGINLOGIC_API QueryVersionResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(QueryVersionResult);

  std::string text1;
  std::string text2;
  std::string text3;
  std::string text4;
  std::string text5;
  bool flag1 = false;
  bool flag2 = false;
  std::string text6;
  std::string text7;
  std::string text8;
  std::string text9;
  bool flag3 = false;
  std::string text10;
  std::string text11;
  std::vector<std::string> textList;
};

class LOGINLOGIC_API DownloadUpgradeInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(DownloadUpgradeInfoParam);

  int32_t value1 = 0;
  std::string url;  // address of the upgrade package
  std::string text1;
  bool flag1 = false;
  int32_t value2 = 0;
};

// Download progress as the login engine reports it.
class LOGINLOGIC_API DownloadProgressInfoResult {
 public:
  LOGINLOGIC_PLAIN_RECORD_MEMBERS(DownloadProgressInfoResult);

  int32_t value1 = 0;
  int64_t amount1 = 0;
  int64_t amount2 = 0;
};

// --- Uploads ------------------------------------------------------------------------

// Asks the server where to upload.
class LOGINLOGIC_API RequestUploadInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestUploadInfoParam);

  int32_t value1 = 0;
  std::string text1;
  std::string text2;
  std::string text3;
  bool flag1 = false;
  int32_t value2 = 0;
};

class LOGINLOGIC_API RequestUploadResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(RequestUploadResult);

  std::string text1;
  std::string text2;
  std::string text3;
};

// Zips the listed paths and uploads the archive with the feedback.
class LOGINLOGIC_API CompressAndUploadInfoParam {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(CompressAndUploadInfoParam);

  std::vector<std::string> filePath;
  int32_t fileCount = 0;  // entries of filePath to take; never more than it holds
  std::string destPath;
  std::string productName;
  std::string userName;
  std::string corpName;
  std::string email;
  std::string phone;
  std::string detailContent;
};

// The feedback text and the sender's contact data.
class LOGINLOGIC_API UserFeedBackInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(UserFeedBackInfo);

  std::string userName;
  std::string corpName;
  std::string email;
  std::string phone;
  std::string detailContent;
};

// Progress of a feedback upload: upload handle, total bytes, bytes done.
using UploadProgressCallback = void (*)(uint32_t handle, uint64_t total, uint64_t done);

// The feedback upload. `filePath` points to `fileCount` consecutive slots of
// kFilePathSlotSize bytes, each one NUL-terminated path. The record does not own
// that block: a copy is shallow and shares it, and the producer frees it once
// LoginLogic::compressAndUpload has returned.
class LOGINLOGIC_API UserUploadInfo {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(UserUploadInfo);

  static constexpr int32_t kFilePathSlotSize = 1024;

  char* filePath = nullptr;
  int32_t fileCount = 0;
  std::string destPath;
  std::string productName;
  UserFeedBackInfo feedBack;
  UploadProgressCallback progressCallback = nullptr;
};

// --- Dial test and presence -------------------------------------------------------

// One probe result of the network dial test.
class LOGINLOGIC_API NetDialProgressInfoResult {
 public:
  LOGINLOGIC_VALUE_RECORD_MEMBERS(NetDialProgressInfoResult);

  uint32_t sn = 0;     // serial number of the dial test
  uint32_t total = 0;  // number of probes
  uint32_t index = 0;  // the probe just finished
  std::string serviceType;
  std::string domain;
  uint16_t port = 0;
  int32_t delay = 0;  // -1 when the probe failed
};

// Presence of the collaboration product's clients as the host reports it. Only
// copying is offered: an rvalue is copied.
class LOGINLOGIC_API NuvletMobileVantrelStatus {
 public:
  NuvletMobileVantrelStatus();
  NuvletMobileVantrelStatus(const NuvletMobileVantrelStatus& other);
  NuvletMobileVantrelStatus& operator=(const NuvletMobileVantrelStatus& other);
  ~NuvletMobileVantrelStatus();

  int32_t vantrelStatus = 0;
  int32_t isPCOnline = 0;
  int32_t isPhoneOnline = 0;
  int32_t isPadOnline = 0;
};

}  // namespace loginlogic
