// The temporary account that the conference module supplies with the conference
// information (event 10), and the video and server-type rules shared by every
// account.
#include <cstdlib>
#include <string>

#include "loginlogic_callconf_payload.h"
#include "loginlogic_kro_events_support.h"
#include "loginlogic_temp_account.h"

namespace loginlogic {

namespace {

// Reads a clear secret of the record and stores its protected form; the clear
// text is wiped where it was read into.
void StoreProtected(const ConfPayloadReader& record, size_t offset, size_t width, SecureString& target) {
  SecureString text = record.textAt<SecureString>(offset, width);
  protectSecret(text);
  SecureWipe(target);
  target.swap(text);
}

}  // namespace

TempAccountInfo::TempAccountInfo(const ConfPayloadReader& record) {
  accessCode = record.textAt(0, 128);
  confId = record.textAt(128, 32);
  StoreProtected(record, 160, 64, confPwd);
  mediaType = record.textAt(224, 128);
  userRole = static_cast<int32_t>(std::atoi(record.textAt(352, 129).c_str()));
  account = record.textAt(481, 256);
  StoreProtected(record, 737, 192, accountPwd);
  accessUrl = record.textAt(929, 1313 - 929);
  confServerType = knownConfServerType(record.int32At(3332));
  isWebinar = record.int32At(3336) != 0;
  role = record.int32At(3340);
  allowAudience = record.int32At(3344) != 0;
  confAttribute = record.int32At(3348);
  isPause = record.int32At(3352) != 0;
  isLiveWebinarAudience = record.int32At(3356) != 0;
  coverPageUri = record.textAt(3360, 256);
  accountType = record.int32At(3616);
  bindParam = record.textAt(3620, 128);
  inOtherConf = record.textAt(3748, 4036 - 3748);
  confCorpId = record.textAt(4036, 256);
  regionName = record.textAt(4292);
}

int32_t knownConfServerType(int32_t value) { return (value == 1 || value == 5) ? value : 0; }

bool TempAccountInfo::isVideoConf() const { return mediaType.find("Video") != std::string::npos; }

}  // namespace loginlogic
