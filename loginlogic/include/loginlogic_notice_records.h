// The conference notice that ILoginNotifyCallback::OnConfNoticeNotify receives.
//
// A plain record whose size and offsets are part of the interface (the host may
// be a 32-bit build; no member holds a pointer, so both builds share the layout).
// The module fills it zeroed from the conference module's notice and reads
// nothing of it: the text and the two words pass to the host as they came.
// The record is valid only during the call; the host copies what it keeps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace loginlogic {

struct tagConfNoticeNotifyInfo {
  char text[64];          // the notice's first text, NUL-terminated
  uint32_t words[2];      // two words of the notice, copied unchanged
  char url[256];          // the notice's address, NUL-terminated
  uint32_t subEventType;  // sub-event of the conference event that carried it (0 when delivered)
  uint32_t reserved;      // 0
};
static_assert(sizeof(tagConfNoticeNotifyInfo) == 336, "conference notice size");
static_assert(offsetof(tagConfNoticeNotifyInfo, text) == 0, "conference notice text");
static_assert(offsetof(tagConfNoticeNotifyInfo, words) == 64, "conference notice words");
static_assert(offsetof(tagConfNoticeNotifyInfo, url) == 72, "conference notice url");
static_assert(offsetof(tagConfNoticeNotifyInfo, subEventType) == 328, "conference notice sub-event");
static_assert(offsetof(tagConfNoticeNotifyInfo, reserved) == 332, "conference notice reserved word");

}  // namespace loginlogic
