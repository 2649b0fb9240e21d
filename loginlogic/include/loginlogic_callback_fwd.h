// Forward declarations of every record that the callback interfaces pass.
//
// The interfaces take records only by reference or pointer, so a host that
// implements a callback includes the record headers only for the records it reads.
#pragma once

#include "loginlogic_types.h"

namespace loginlogic {

class LoginStatusInfo;
class LoginCompletedResult;

class ActiveByCodeRspInfo;
class CheckControllerSliderRes;
class CorpApplicantListResult;
class DeprecatedSDKCheckRes;
class DeviceInfoResult;
class DownloadProgressInfoResult;
class InvitationCodeResult;
class LoginCorpConfig;
class LoginServerDomainStrategy;
class LoginUserConfig;
class NetDialProgressInfoResult;
class NonceInfoResult;
class PairCodeResult;
class PwdReqestVerifyCodeResult;
class QueryCaCertVersionRes;
class QueryDeviceResourceResult;
class QueryQrCodeDetailRspInfo;
class QueryQrCodeRspInfo;
class QueryUserInfoResult;
class QueryVersionResult;
class RegionControlInfo;
class RegionInfo;
class ReqSliderResult;
class RequestControllerSliderRes;
class RequestOfflinePairRes;
class RequestUploadResult;
class SSOSchemaConfigRes;
class UserVmrCfgInfo;

// Plain records of fixed-size character arrays that the callback manager fills
// (tagConfNoticeNotifyInfo is defined in loginlogic_notice_records.h).
struct tagConfNoticeNotifyInfo;
struct tagLoginGetUploadInfoResult;

}  // namespace loginlogic
