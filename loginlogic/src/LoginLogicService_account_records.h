// The records of the account commands 15 to 23, read from a request's "param"
// (absent or null: the record's defaults). A "param" that is not an object
// throws, which the dispatcher answers with the error reply.
#pragma once

#include <json/json.h>

#include "loginlogic_account_records.h"

namespace loginlogic {
namespace service_account {

RegisterInfo ReadRegisterInfo(Json::Value& request);                        // 15
ReqSliderParam ReadReqSliderParam(Json::Value& request);                    // 16
CheckSliderParam ReadCheckSliderParam(Json::Value& request);                // 17
PreVerifyParam ReadPreVerifyParam(Json::Value& request);                    // 18
UserRegParam ReadUserRegParam(Json::Value& request);                        // 19
ResetPwdParam ReadResetPwdParam(Json::Value& request);                      // 20
PwdSendVerifyCodeParam ReadPwdSendVerifyCodeParam(Json::Value& request);    // 21
PwdCheckVerifyCodeParam ReadPwdCheckVerifyCodeParam(Json::Value& request);  // 22
RegisterCorpParam ReadRegisterCorpParam(Json::Value& request);              // 23

}  // namespace service_account
}  // namespace loginlogic
