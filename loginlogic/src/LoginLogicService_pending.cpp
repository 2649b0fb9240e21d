// Commands whose flows are not built yet: the middle-ground HTTP and
// address-resolution commands (9 to 12), the feedback log (13) and the account
// commands (14 to 24). Each logs that it is not available and answers nothing,
// so the host never reads a success that did not happen.
#include "LoginLogicService.h"
#include "loginlogic_log.h"

namespace loginlogic {

namespace {

void NotAvailable(const char* command) { LOGIC_LOG_WARN << command << " not available yet"; }

}  // namespace

void LoginLogicService::RequestMiddleGround(Json::Value& /*request*/) { NotAvailable("RequestMiddleGround"); }
void LoginLogicService::DownloadFromMiddleGround(Json::Value& /*request*/) {
  NotAvailable("DownloadFromMiddleGround");
}
void LoginLogicService::QueryRs(Json::Value& /*request*/) { NotAvailable("QueryRs"); }
void LoginLogicService::SetRsRequestInfo(Json::Value& /*request*/) { NotAvailable("SetRsRequestInfo"); }
void LoginLogicService::FeedBackLog(Json::Value& /*request*/) { NotAvailable("FeedBackLog"); }
void LoginLogicService::RegisterSetServerInfo(Json::Value& /*request*/) { NotAvailable("RegisterSetServerInfo"); }
void LoginLogicService::RegisterRequestVerifyCode(Json::Value& /*request*/) {
  NotAvailable("RegisterRequestVerifyCode");
}
void LoginLogicService::RequestSlider(Json::Value& /*request*/) { NotAvailable("RequestSlider"); }
void LoginLogicService::CheckSlider(Json::Value& /*request*/) { NotAvailable("CheckSlider"); }
void LoginLogicService::MemberPreVerify(Json::Value& /*request*/) { NotAvailable("MemberPreVerify"); }
void LoginLogicService::UserRegister(Json::Value& /*request*/) { NotAvailable("UserRegister"); }
void LoginLogicService::ResetPassWord(Json::Value& /*request*/) { NotAvailable("ResetPassWord"); }
void LoginLogicService::SendVerifyCode(Json::Value& /*request*/) { NotAvailable("SendVerifyCode"); }
void LoginLogicService::CheckVerifyCode(Json::Value& /*request*/) { NotAvailable("CheckVerifyCode"); }
void LoginLogicService::RegisterCorp(Json::Value& /*request*/) { NotAvailable("RegisterCorp"); }
void LoginLogicService::CancelCorp(Json::Value& /*request*/) { NotAvailable("CancelCorp"); }
void LoginLogicService::RequestPairCode(Json::Value& /*request*/) { NotAvailable("RequestPairCode"); }

}  // namespace loginlogic
