// Special members of the pairing, upgrade, upload and presence records; all
// memberwise.
#include "loginlogic_pairing_records.h"

#include "loginlogic_records_members.h"

namespace loginlogic {

LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestPairParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestOfflinePairRes);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PairCodeResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PairLinkParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(ReportPairLinkParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(UnbindPairLinkParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PairingAuthParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(PairingAuthRes);

LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryVersionInfoParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(QueryVersionResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(DownloadUpgradeInfoParam);
LOGINLOGIC_DEFAULT_PLAIN_RECORD_MEMBERS(DownloadProgressInfoResult);

LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestUploadInfoParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(RequestUploadResult);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(CompressAndUploadInfoParam);
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(UserFeedBackInfo);
// Memberwise on purpose: the path block belongs to the producer, so a copy shares
// the pointer instead of duplicating the block.
LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(UserUploadInfo);

LOGINLOGIC_DEFAULT_VALUE_RECORD_MEMBERS(NetDialProgressInfoResult);

NuvletMobileVantrelStatus::NuvletMobileVantrelStatus() = default;
NuvletMobileVantrelStatus::NuvletMobileVantrelStatus(const NuvletMobileVantrelStatus& other) = default;
NuvletMobileVantrelStatus& NuvletMobileVantrelStatus::operator=(const NuvletMobileVantrelStatus& other) = default;
NuvletMobileVantrelStatus::~NuvletMobileVantrelStatus() = default;

}  // namespace loginlogic
