// Conference events about conferences themselves: messages pushed to the
// user, leaving a conference, and the audio-frequency upload's switch, start
// and end.
#include <cstdint>
#include <string>

#include "loginlogic.h"
#include "loginlogic_anonymous_conf.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_callconf.h"
#include "loginlogic_callconf_events.h"
#include "loginlogic_log.h"
#include "loginlogic_manager.h"
#include "loginlogic_message.h"
#include "loginlogic_notice_records.h"
#include "loginlogic_register.h"
#include "loginlogic_utils.h"
#include "upload/loginlogic_upload_audio_frequency.h"

namespace loginlogic {
namespace conf_events {

namespace {

constexpr const char* kUtIndexUserMsgPush = "ut_event_index_user_msg_push";

// The office-assistant notice of a pushed type-4 message: text (64 bytes),
// two words, address (256 bytes), as the notice record lays them out.
constexpr size_t kNoticeTextWidth = 64;
constexpr size_t kNoticeFirstWord = 64, kNoticeSecondWord = 68;
constexpr size_t kNoticeUrlOffset = 72, kNoticeUrlWidth = 256;
constexpr size_t kNoticeLength = 328;
// Event 29: a text of 128 bytes, then the conference id.
constexpr size_t kStartConfIdOffset = 128;
constexpr size_t kStartConfLength = 129;
// Event 28: the folder path, at least one byte.
constexpr size_t kFolderPathLength = 1;

// The notice is allocated the way the callback manager releases it once the
// host heard of it.
void postConfNotice(const BuffMessageObject& message, uint32_t result, LOGINLOGIC_E_PUSH_USER_MESSAGE type) {
  if (result != 0) {
    LOGIC_LOG_WARN << "unknown SubEvent: " << result;
    return;
  }
  const ConfPayloadReader payload = payloadOf(message, kNoticeLength);
  if (!payload.present()) {
    LOGIC_LOG_WARN << "tmp is null";
    return;
  }
  tagConfNoticeNotifyInfo* notice = LoginCallbackManager::newConfNotice();
  if (notice == nullptr) {
    LOGIC_LOG_ERR << "confNoticeyInfo is null";
    return;
  }
  const int copied = payload.copyTextTo(kNoticeUrlOffset, kNoticeUrlWidth, notice->url, sizeof(notice->url)) +
                     payload.copyTextTo(0, kNoticeTextWidth, notice->text, sizeof(notice->text));
  if (copied != 0) {
    LOGIC_LOG_ERR << "secure func return err:" << copied;
  }
  notice->words[0] = payload.uint32At(kNoticeFirstWord);
  notice->words[1] = payload.uint32At(kNoticeSecondWord);
  notice->subEventType = result;
  MsgMainThreadMgr::getInst()->PushAsyncCmd(
      [result, type, notice]() { LoginManager::getInst().notifyPushUserMessage(result, type, notice); });
}

}  // namespace

// Only a type-4 message carries a record; every other type is posted without
// one, never with the payload's address, which is freed with the message
// before the posted job runs.
void callConfNotifyProcPushUserMsg(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const uint32_t result = message->p1;
  const LOGINLOGIC_E_PUSH_USER_MESSAGE type =
      UserRegister::ConvertPushUserMsgType(static_cast<int32_t>(message->p2));
  if (type == LOGINLOGIC_E_PUSH_USER_MESSAGE_CONF_NOTICE) {
    postConfNotice(*message, result, type);
  } else {
    MsgMainThreadMgr::getInst()->PushAsyncCmd(
        [result, type]() { LoginManager::getInst().notifyPushUserMessage(result, type, nullptr); });
  }
  LoginUtils::utStartEvent(kUtIndexUserMsgPush);
  LoginUtils::utFinishEventUserMsgPush(kUtIndexUserMsgPush, std::to_string(result), "", static_cast<int32_t>(type));
  LOGIC_LOG_INFO << "CONFLOGIC_E_EVENT_PUSH_USER_MSG result:" << result << " msgType:" << static_cast<int32_t>(type);
}

void callConfNotifyProcLeaveConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  LOGIC_LOG_INFO << "input from callconf. leave conf and switch template back.";
  AnonymousJoinConf::getInst().clearTempAccountInfo();
  LoginLogic::getInst().refreshUserDataAfterConf(message->p1);
}

void callConfNotifyProcUploadAudioFrequency(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  const ConfPayloadReader payload = payloadOf(*message, kFolderPathLength);
  if (!payload.present()) {
    return;
  }
  LOGIC_LOG_INFO << "param1:" << message->p1;
  const std::string folderPath = payload.textAt(0);
  UploadAudioFrequency& upload = UploadAudioFrequency::getInst();
  upload.ConfigUploadSwitcher(message->p1);
  upload.ConfigUploadFolderPath(folderPath.c_str());
}

void callConfNotifyProcStartConf(CallConfManager* /*bridge*/, BuffMessageObject* message) {
  LOGIC_LOG_INFO << "IN";
  const ConfPayloadReader payload = payloadOf(*message, kStartConfLength);
  if (!payload.present()) {
    return;
  }
  const std::string confId = payload.textAt(kStartConfIdOffset);
  const std::string firstText = payload.textAt(0, kStartConfIdOffset);
  UploadAudioFrequency::getInst().StartConf(confId.c_str(), firstText.c_str());
}

void callConfNotifyProcUploadAudioFrequencyByEndConf(CallConfManager* /*bridge*/, BuffMessageObject* /*message*/) {
  LOGIC_LOG_INFO << "IN";
  UploadAudioFrequency::getInst().EndConf();
}

}  // namespace conf_events
}  // namespace loginlogic
