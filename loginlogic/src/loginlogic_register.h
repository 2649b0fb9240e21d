// The registration service: the account requests a user makes before or beside
// a login (sliders, verification codes, pre-verification, registration,
// passwords, profile changes, user queries) and the device activation,
// enterprise and registration-server requests. Each operation turns the host's
// record into one engine request on the caller's thread and returns the
// engine's code at once; the answer comes later through the gateway login's
// router and the login manager's relays. A missing input is reported through
// the operation's relay with 412200002, on the calling thread, and returns 1.
#pragma once

#include <cstdint>
#include <string>

#include "loginlogic_account_records.h"
#include "loginlogic_device_records.h"
#include "loginlogic_login_records.h"
#include "loginlogic_query_records.h"
#include "loginlogic_types.h"

namespace loginlogic {

class UserRegister {
 public:
  static UserRegister& getInst();

  int requestSlider(ReqSliderParam& param);
  int checkSlider(CheckSliderParam& param);
  int requestVerifyCode(RegisterInfo& info);
  int memberPreVerify(PreVerifyParam& param);
  int userRegister(UserRegParam& param);
  int sendVerifyCode(const PwdSendVerifyCodeParam& param);
  int checkVerifyCode(const PwdCheckVerifyCodeParam& param);
  int resetPassWord(const ResetPwdParam& param);
  int changeUserInfo(const ChangeUserInfoParam& param);
  // The engine's code: 0 once the engine took the query, its refusal otherwise
  // (a refused query is never answered, so it must not look accepted).
  int queryUserInfo(const QueryUserInfoParam& param);

  int activeByCode(DeviceInfoForActive& info);
  int queryActiveQrCode(DeviceInfoForActive& info);
  int queryActiveQrCodeDetail(std::string token);
  int reportSipRegisterStatus(SipRegisterStatus& status);
  int registerCorp(const RegisterCorpParam& param);
  int cancelCorp(std::string authToken);
  // TLS, proxy, then the server; returns the server call's code, 1 for an
  // empty address or port 0 (then nothing is set).
  int registerSetServerInfo(ServerParam& server, ProxyInfo& proxy);

  // Maps of the JSON service and the conference bridge.
  static int ConvertClientType(int clientType);  // 0, 6, 16 kept; else 5
  static int ConvertCheckType(int checkType);    // 0 to 2 kept; else 3
  static LOGINLOGIC_E_PUSH_USER_MESSAGE ConvertPushUserMsgType(int type);  // 1 to 10 kept; else 0
  static std::string ConvertIdType(int idType);     // "USER_ID", "THIRD_ACCOUNT" or ""
  static std::string ConvertTradeCode(int trade);   // 1 to 17: "AA" to "AQ"; else ""
  static std::string ConvertCorpScale(int scale);   // 1 to 5: "MINI" to "EXTRA-LARGE"; else ""

 private:
  UserRegister() = default;
};

}  // namespace loginlogic
