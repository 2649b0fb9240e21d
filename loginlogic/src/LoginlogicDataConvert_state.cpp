// The login state and the corporate configuration as the SDK's fixed-size
// records. A text that does not fit its field is left empty instead of cut:
// a cut token or address would look valid to the host.
#include <cstring>
#include <string>

#include "LoginlogicDataConvert.h"
#include "loginlogic_log.h"
#include "qor_commonlib/string_helper.h"
#include "trelisc/securec.h"

namespace loginlogic {

namespace {

// Written to the private record when the conference address yields no positive port.
constexpr int32_t kDefaultConfPort = 443;

// Sums the failures of one record's text copies.
class TextCopies {
 public:
  // The array reference lets the compiler deduce N, so the limit passed to strcpy_s is the field's
  // real size and a bare pointer will not compile. The terminator needs one place: a field of 8
  // takes at most 7 characters. A longer text makes strcpy_s return nonzero, which adds one
  // failure, and copying goes on with the next field. As c_str is used, a text with a NUL inside
  // ends there.
  template <std::size_t N>
  void put(char (&field)[N], const std::string& text) {
    failures_ += strcpy_s(field, N, text.c_str()) != 0 ? 1 : 0;
  }
  // Writes a single line with the total, and nothing when no copy failed. It must follow the last
  // put of the record, or later failures go unreported. The line gives no field name, only the
  // number.
  void report() const {
    if (failures_ != 0) {
      LOGIC_LOG_INFO << "secure func return err:" << failures_;
    }
  }

 private:
  int failures_ = 0;
};

// Any nonzero value, negative ones included, becomes 1, so the host sees only 0 or 1 in these
// members.
uint32_t flag(int32_t value) { return value != 0 ? 1u : 0u; }

// Values outside 0 to 3 become 0: 3 stays 3, while 4 and -1 give 0. Testing the lower bound before
// the cast keeps a negative status from turning into a huge unsigned number.
uint32_t accessStatusOf(int32_t status) { return status >= 0 && status <= 3 ? static_cast<uint32_t>(status) : 0u; }

// The accepted values are not a range: 0, 1 and 5 pass, while 2, 3 and 4 give 0.
uint32_t confServerTypeOf(int32_t type) { return type == 0 || type == 1 || type == 5 ? static_cast<uint32_t>(type) : 0u; }

// 0 to 6 pass unchanged; 7 or a negative type gives 0.
uint32_t corpTypeOf(int32_t type) { return type >= 0 && type <= 6 ? static_cast<uint32_t>(type) : 0u; }

// The fields both records share; the public record keeps its reserved ones zero.
template <class Record>
void fillShared(const LoginStatusInfo& status, Record& out, TextCopies& copies) {
  // Relies on both record types using the same member names, since the template is the only link
  // between them. The caller must have zeroed the record already, and it owns the counter, so
  // failures here add to those of its own fields.
  out.accessStatus = accessStatusOf(status.accessStatus);
  out.isCallEnable = flag(status.isCallEnable);
  copies.put(out.serverUri, status.serverUri);
  out.serverPort = static_cast<uint32_t>(status.serverPort);
  copies.put(out.selfCorpId, status.selfCorpId);
  copies.put(out.uuid, status.uuid);
  copies.put(out.sipNumber, status.sipNumber);
  out.selfConfServerType = confServerTypeOf(status.selfConfServerType);
  out.isCanCreateWebinar = status.isCanCreateWebinar ? 1u : 0u;
  // Widened from its one byte: reading a whole 32-bit member there would also
  // take the neighbouring flag.
  out.isAnonymousConfLogin = status.isAnonymousConfLogin ? 1u : 0u;
  copies.put(out.authDomain, status.authDomain);
}

}  // namespace

// The narrower of the two state records: it holds the shared fields and no tokens or account
// names. A field added to fillShared appears here too, so anything meant only for the private
// record belongs in the other function.
void LoginlogicDataConvert::LoginLogicToZelSDKLoginStateInfo(const LoginStatusInfo& status,
                                                             ZELSDK::tagLoginStateInfo* out) {
  if (out == nullptr) {
    return;
  }
  // Clearing comes before the copies so that bytes the host left in the record do not survive in
  // members nothing below sets. It also means the record has to stay plain data, without members
  // such as std::string.
  std::memset(out, 0, sizeof(*out));
  TextCopies copies;
  fillShared(status, *out, copies);
  copies.report();
}

// Adds the tokens, account names, addresses and client settings to the shared part. One counter
// covers both halves, so the logged number is the total for the whole record.
void LoginlogicDataConvert::LoginLogicToZelSDKLoginPrivateStateInfo(const LoginStatusInfo& status,
                                                                    ZELSDK::tagLoginPrivateStateInfo* out) {
  if (out == nullptr) {
    return;
  }
  std::memset(out, 0, sizeof(*out));
  TextCopies copies;
  fillShared(status, *out, copies);
  copies.put(out->kroToken, status.kroToken);
  copies.put(out->userName, status.userName);
  copies.put(out->thirdAccount, status.thirdAccount);
  copies.put(out->ucLoginAccount, status.ucLoginAccount);
  out->isKroEnable = flag(status.isKroEnable);
  out->isConfImLogin = flag(status.isConfImLogin);
  copies.put(out->refreshToken, status.refreshToken);
  out->isFreeUser = flag(status.isFreeUser);

  std::string confHost;
  int confPort = 0;
  // The source holds host and port in one text, while the record has a field for each. The locals
  // start empty and at 0, so a port the parser does not set is recognised below.
  StringHelper::ParseIpAndPort(status.confUri, confHost, confPort);
  copies.put(out->confHost, confHost);
  // Zero or a negative port is replaced: 0 gives 443, while 8443 stays 8443.
  out->confPort = confPort > 0 ? confPort : kDefaultConfPort;

  copies.put(out->pushUrl, status.pushUrl);
  copies.put(out->ctdUrl, status.ctdUrl);
  // Unlike the conference port, this one gets no default: a 0 reaches the host as 0.
  out->ctdPort = static_cast<uint32_t>(status.ctdPort);
  out->loginIntent = static_cast<uint32_t>(status.loginIntent);
  out->isBindPhone = flag(status.isBindPhone);
  copies.put(out->privacyVersion, status.privacyVersion);
  copies.put(out->maaUri, status.maaUri);
  out->grayUser = flag(status.grayUser);
  // Limited to the known range, whereas loginIntent above and accessType below are only cast, so
  // the host must be ready for values it does not know in those two.
  out->corpType = corpTypeOf(status.corpType);
  copies.put(out->weChatName, status.weChatName);
  out->ucStatus = flag(status.ucStatus);
  out->extFlag1 = status.extFlag1 ? 1u : 0u;
  out->isImDisable = status.isImDisable ? 1u : 0u;
  copies.put(out->utUploadParam, status.utUploadParam);
  out->accessType = static_cast<uint32_t>(status.accessType);
  copies.report();
}

// Two kinds of setting are mixed here. Those with a plain cast keep their number, so a 2 reaches
// the host as 2, while those written with a conditional are reduced to 0 or 1. Choosing the wrong
// form for a new setting would lose its further values.
void LoginlogicDataConvert::LoginlogicToZelSDKCorpConfig(const LoginCorpConfigInfo& config,
                                                         ZELSDK::tagCorpConfigInfo* out) {
  if (out == nullptr) {
    return;
  }
  std::memset(out, 0, sizeof(*out));
  TextCopies copies;
  out->hasRecordPerm = static_cast<uint32_t>(config.hasRecordPerm);
  out->enablePstn = static_cast<uint32_t>(config.enablePstn);
  out->enableAiMinutes = static_cast<uint32_t>(config.enableAiMinutes);
  // The source member is singular and the record's is plural. A list too long for the field is
  // dropped as a whole and counted, not shortened.
  copies.put(out->sensitiveWords, config.sensitiveWord);
  out->isSMSEnable = static_cast<uint32_t>(config.isSMSEnable);
  out->videoType = static_cast<uint32_t>(config.videoType);
  copies.put(out->pstnNumber, config.pstnNumber);
  out->supportWaitingRoom = static_cast<uint32_t>(config.supportWaitingRoom);
  out->supportVad = static_cast<uint32_t>(config.supportVad);
  copies.put(out->corpName, config.corpName);
  // One source value feeds two members of the record, so a change to one assignment has to be made
  // to the other as well.
  out->adminType = config.adminType;
  out->adminTypeAgain = config.adminType;
  out->isCorpEnableInvitation = config.isCorpEnableInvitation ? 1u : 0u;
  out->shareProgrameType = static_cast<uint32_t>(config.shareProgrameType);
  out->enableDetectMaxBWE = config.enableDetectMaxBWE ? 1u : 0u;
  out->pncTypeDataConf = static_cast<uint32_t>(config.pncTypeDataConf);
  out->maxBitrateValue = static_cast<uint32_t>(config.maxBitrateValue);
  out->barrageSwitch = static_cast<uint32_t>(config.barrageSwitch);
  out->corpEnableGuide = config.corpEnableGuide ? 1u : 0u;
  out->enableShiMoDocsApplication = config.enableShiMoDocsApplication ? 1u : 0u;
  out->isDisplayShiMoDocument = config.isDisplayShiMoDocument ? 1u : 0u;
  out->enableRequestAnnotation = config.enableRequestAnnotation ? 1u : 0u;
  out->enableShowAddressBookStructure = config.enableShowAddressBookStructure ? 1u : 0u;
  out->enableArAssist = static_cast<uint32_t>(config.enableArAssist);
  out->configServerCodecType = static_cast<uint32_t>(config.configServerCodecType);
  out->supportMultiShare = config.supportMultiShare ? 1u : 0u;
  out->corpEnableForbidScreenShots = config.corpEnableForbidScreenShots ? 1u : 0u;
  out->enableNewP2P = config.enableNewP2P ? 1u : 0u;
  out->enableClientRecordInLumvest = config.enableClientRecordInLumvest ? 1u : 0u;
  out->supportCollaborateCapability = config.supportCollaborateCapability ? 1u : 0u;
  out->supportController = config.supportController ? 1u : 0u;
  out->enableProjection = config.enableProjection ? 1u : 0u;
  out->corpDisableConfSchedule = config.corpDisableConfSchedule ? 1u : 0u;
  out->corpDisableAddressBook = config.corpDisableAddressBook ? 1u : 0u;
  out->corpEnableSummary = config.corpEnableSummary ? 1u : 0u;
  out->corpEnableWatermark = config.corpEnableWatermark ? 1u : 0u;
  out->corpEnableDataGuardAudio = config.corpEnableDataGuardAudio ? 1u : 0u;
  out->corpEnableDataGuardVideo = config.corpEnableDataGuardVideo ? 1u : 0u;
  out->forceWatermark = config.forceWatermark ? 1u : 0u;
  // These two texts are counted with the three copied earlier, and they are the last ones before
  // the report.
  copies.put(out->managePortalAddr, config.managePortalAddr);
  copies.put(out->customDomainList, config.customDomainList);
  out->allDotSwitch = config.allDotSwitch ? 1u : 0u;
  // The intervals and caps pass as plain numbers, even when the switch above is 0; the host has to
  // look at the switch itself.
  out->qosDotCap = static_cast<uint32_t>(config.qosDotCap);
  out->qosDotFeq = static_cast<uint32_t>(config.qosDotFeq);
  out->mediaDotFeq = static_cast<uint32_t>(config.mediaDotFeq);
  out->meetingSDKDotSwitch = config.meetingSDKDotSwitch ? 1u : 0u;
  out->dataDotFeq = static_cast<uint32_t>(config.dataDotFeq);
  out->enableSuperResolution = config.enableSuperResolution ? 1u : 0u;
  out->corpEnableIntelligentAssistant = config.corpEnableIntelligentAssistant ? 1u : 0u;
  out->corpDisableRoomsRecord = config.corpDisableRoomsRecord ? 1u : 0u;
  copies.report();
}

}  // namespace loginlogic
