// The conference notice pushed through the conference module: the manager
// owns the received notice from the hand-over on, shows the host a copy of
// it built afresh, and releases the received one whatever happens.
#include <cstring>
#include <string>

#include "loginlogic_callbackmanager.h"
#include "loginlogic_callbackmanager_guard.h"
#include "loginlogic_notice_records.h"
#include "qor_os_adapter/mirt.h"
#include "trelisc/securec.h"

namespace loginlogic {

using callback_delivery::runGuarded;

namespace {

// Releases the received notice when the delivery ends, however it ends.
class HeldNotice {
 public:
  explicit HeldNotice(tagConfNoticeNotifyInfo* notice) : notice_(notice) {}
  ~HeldNotice() {
    void* block = notice_;
    MIRT_MemFreeSetNullD(&block, __LINE__, __FILE__);
  }
  HeldNotice(const HeldNotice&) = delete;
  HeldNotice& operator=(const HeldNotice&) = delete;

 private:
  tagConfNoticeNotifyInfo* notice_;
};

}  // namespace

tagConfNoticeNotifyInfo* LoginCallbackManager::newConfNotice() noexcept {
  void* block = MIRT_MemMallocS(sizeof(tagConfNoticeNotifyInfo));
  if (block == nullptr) {
    return nullptr;
  }
  std::memset(block, 0, sizeof(tagConfNoticeNotifyInfo));
  return static_cast<tagConfNoticeNotifyInfo*>(block);
}

void LoginCallbackManager::onPushUserZuvMessage(uint32_t result, tagConfNoticeNotifyInfo* notice) {
  const HeldNotice held(notice);
  if (result != 0) {
    return;
  }
  if (notice == nullptr) {
    LOGIC_LOG_INFO << "confNoticefo is null";
    return;
  }
  LOGIC_LOG_INFO << "onPushUserZuvMessage, url = " << std::string(notice->url, strnlen(notice->url, sizeof(notice->url)));

  // Built afresh rather than passed on: the host sees terminated texts of the
  // record's sizes whatever the sender left in its fields.
  tagConfNoticeNotifyInfo shown;
  std::memset(&shown, 0, sizeof(shown));
  const int copied = strcpy_s(shown.text, sizeof(shown.text), notice->text) +
                     strcpy_s(shown.url, sizeof(shown.url), notice->url);
  if (copied != 0) {
    LOGIC_LOG_ERR << "secure func return err: " << copied;
  }
  std::memcpy(shown.words, notice->words, sizeof(shown.words));
  shown.subEventType = notice->subEventType;

  runGuarded("onPushUserZuvMessage", [&] {
    if (ILoginNotifyCallback* notify = pLoginNotifyCallback_.load()) {
      LOGIC_LOG_INFO << "call back to UI";
      notify->OnConfNoticeNotify(0, &shown);
    }
  });
}

}  // namespace loginlogic
