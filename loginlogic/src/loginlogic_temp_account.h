// The temporary account of a guest join.
//
// A guest who is not signed in joins a conference with an account that the
// login engine (temporary-user and quick-join results) or the conference module
// supplies. The record is a value: it is built on the thread the answer arrives
// on and crosses to the main worker only as a clone. The two credentials are
// held in their protected form, and wiped where they die or are overwritten.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_message.h"
#include "zel_utils/secure_string.h"

// The login engine's result records (qor_login/event_records_join.h).
struct tagLOGIN_S_TEMP_USER_RESULT;
struct tagLOGIN_S_QUICK_JOIN_RESULT;

namespace loginlogic {

class ConfPayloadReader;

// The extension block of a quick join, handed unchanged to the conference module
// when entering.
struct QuickJoinExtension {
  bool present = false;
  std::string text;  // at most 15 characters in the records that carry it
  uint32_t number1 = 0;
  uint32_t number2 = 0;
};

class TempAccountInfo : public MessageObject {
 public:
  TempAccountInfo() = default;
  // The login engine's temporary-user result: `result` is the event's code; a
  // null record leaves every other member at its default. The credentials are
  // copied as the engine gives them; the caller protects them.
  TempAccountInfo(uint32_t code, const tagLOGIN_S_TEMP_USER_RESULT* record);
  // The login engine's quick-join result, with the region of the site of best
  // (lowest) priority among the first ten; `isQuickJoin` is true also without a
  // record. The credentials are copied as given; the caller protects them.
  TempAccountInfo(uint32_t code, const tagLOGIN_S_QUICK_JOIN_RESULT* record);
  // The conference module's conference-information record (event 10), read by
  // offset. The credentials are stored protected at once and the clear copies
  // wiped; `result` stays 0 and `isQuickJoin` false.
  explicit TempAccountInfo(const ConfPayloadReader& confInfoRecord);
  TempAccountInfo(const TempAccountInfo& other) = default;
  TempAccountInfo& operator=(const TempAccountInfo& other);
  // Wipes the credentials before their storage goes.
  ~TempAccountInfo() override;

  // A new copy allocated without throwing; null when memory runs out.
  TempAccountInfo* Clone() const override;

  // One information line: personal values masked, the conference password as
  // its length, the account credential not at all.
  void toInfoLog() const;

  // True exactly when mediaType holds "Video" (case-sensitive).
  bool isVideoConf() const;

  std::string accessCode;       // access number of the conference (the conference module's accessNum)
  std::string accessUrl;
  std::string account;          // account name to log in with
  SecureString accountPwd;      // protected form: temporary password, or token of an existing or new account
  std::string secondAccessUrl;
  std::string confId;
  SecureString confPwd;         // protected form
  std::string mediaType;        // a video conference when it contains "Video"
  std::string inOtherConf;      // non-empty when the account is already in another conference
  std::string sipAccount;
  std::string sipDomain;
  std::string sipImpi;
  std::string tivraneUri;       // address of the authentication portal
  std::string returnDesc;
  std::string coverPageUri;     // shown while a webinar pauses
  std::string confCorpId;
  std::string bindParam;        // third value of the binding login of a new account
  std::string regionName;
  uint32_t result = 0;          // result code of the request that produced the account
  int32_t pwdType = 0;
  int32_t passwordType = 0;     // type of the SIP password
  int32_t accountType = 0;      // 0 temporary, 1 existing, 2 new account
  int32_t userRole = 0;
  int32_t returnCode = 0;
  int32_t confServerType = 0;   // the conference module's numbering: 0 MCU, any other RTC
  bool isWebinar = false;
  int32_t role = 0;             // webinar role
  bool allowAudience = false;   // true in the accounts from the login engine
  int32_t confAttribute = 0;
  bool isPause = false;
  bool isLiveWebinarAudience = false;
  bool isQuickJoin = false;
  QuickJoinExtension quickJoinExtension;
};

// The conference server type as the guest join tells them apart: 1 and 5 (the
// RTC kinds) carry over, any other value gives 0 (an MCU conference).
int32_t knownConfServerType(int32_t value);

}  // namespace loginlogic
