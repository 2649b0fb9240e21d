// The conference notice: the callback manager owns the notice handed over,
// shows the host a copy built afresh with bounded copies, and releases the
// received notice in every case, a host that throws included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host_journal.h"
#include "loginlogic_callbackmanager.h"
#include "loginlogic_notice_records.h"
#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"
#include "qor_os_adapter/testing.h"

namespace {

using namespace loginlogic;
using manager_testing::HostJournal;
using manager_testing::RecordingHost;

// Copies raw bytes without adding a terminator and relies on the notice being zero-filled: a
// shorter text ends at the first untouched zero, while one as long as its field has no end inside
// it, which the overlong cases need. The caller must pass the result on to the manager, which
// releases it.
tagConfNoticeNotifyInfo* filledNotice(const std::string& text, const std::string& url) {
  tagConfNoticeNotifyInfo* notice = LoginCallbackManager::newConfNotice();
  if (notice == nullptr) return nullptr;
  // Capped at the field's size, so a longer text cannot run over into the rest of the notice.
  std::memcpy(notice->text, text.data(), std::min(text.size(), sizeof(notice->text)));
  std::memcpy(notice->url, url.data(), std::min(url.size(), sizeof(notice->url)));
  notice->words[0] = 0x11223344u;
  notice->words[1] = 0x55667788u;
  return notice;
}

class ConfNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count before the test, compared again in TearDown. Every test of this class thereby
    // checks that its notices were released, without saying so itself.
    liveBefore = mirt_testing::LiveAllocations();
    host.registerAll();
  }
  void TearDown() override {
    EXPECT_EQ(mirt_testing::LiveAllocations(), liveBefore) << "the received notice was not released";
  }

  long long liveBefore = 0;
  commonlib_testing::ScopedLogLevel level{LOG_LEVEL_INFO};
  commonlib_testing::LogCapture log;
  LoginCallbackManager callbacks;
  HostJournal journal;
  // Declared last because it is built from the journal and the manager above. Members are
  // destroyed in reverse order, so the host also goes before the two it refers to.
  RecordingHost host{journal, callbacks};
};

TEST_F(ConfNoticeTest, NewNoticeIsZeroFilledFromTheSharedAllocator) {
  tagConfNoticeNotifyInfo* notice = LoginCallbackManager::newConfNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(mirt_testing::LiveAllocations(), liveBefore + 1);
  const tagConfNoticeNotifyInfo zero{};
  EXPECT_EQ(std::memcmp(notice, &zero, sizeof(zero)), 0);
  // Passing the notice on is also the cleanup: even with the failing code 7 the manager releases
  // it. Without this call the allocation would remain and TearDown would fail.
  callbacks.onPushUserZuvMessage(7, notice);  // the manager owns it from here
}

TEST_F(ConfNoticeTest, NoticeReachesOnlyTheNotificationInterfaceAsAFreshCopy) {
  tagConfNoticeNotifyInfo* notice = filledNotice("meeting at ten", "https://notice.example/42");
  ASSERT_NE(notice, nullptr);
  callbacks.onPushUserZuvMessage(0, notice);

  EXPECT_EQ(journal.entries(), std::vector<std::string>{"notify OnConfNoticeNotify(0, {tagConfNoticeNotifyInfo})"});
  // Only the address is compared. The manager has already released the received notice at this
  // point, so reading through this pointer would be invalid; the contents are checked on the
  // journal's record.
  EXPECT_NE(journal.recordAddress("OnConfNoticeNotify"), notice) << "the host must see a copy, not the received notice";
  const auto shown = journal.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify");
  ASSERT_TRUE(shown.has_value());
  EXPECT_STREQ(shown->text, "meeting at ten");
  EXPECT_STREQ(shown->url, "https://notice.example/42");
  EXPECT_EQ(shown->words[0], 0x11223344u);
  EXPECT_EQ(shown->words[1], 0x55667788u);
  EXPECT_EQ(shown->subEventType, 0u);
  EXPECT_EQ(shown->reserved, 0u);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("https://notice.example/42"));
  EXPECT_TRUE(log.contains("call back to UI"));
  EXPECT_FALSE(log.contains("secure func return err"));
}

// A text that fills its whole field has no room for its terminator: it reaches
// the host empty (the copy is bounded, never cut or read past), the other text
// comes through, and the failed copy is logged.
TEST_F(ConfNoticeTest, OverlongTextsArriveEmptyAndTheFailedCopyIsLogged) {
  // The rows sit on both sides of the limit. A url of 256 characters fills its field and arrives
  // empty, one of 255 leaves a byte for the terminator and arrives whole; for the text the same
  // happens at 64 and 63.
  struct Case {
    const char* name;
    std::string text;
    std::string url;
    std::string shownText;
    std::string shownUrl;
    bool copyFails;
  };
  const std::vector<Case> cases = {
      {"url fills its field", "short", std::string(256, 'u'), "short", "", true},
      {"text fills its field", std::string(64, 't'), "https://ok", "", "https://ok", true},
      {"both just fit", std::string(63, 't'), std::string(255, 'u'), std::string(63, 't'), std::string(255, 'u'),
       false},
  };
  for (const Case& c : cases) {
    journal.clear();
    log.clear();
    callbacks.onPushUserZuvMessage(0, filledNotice(c.text, c.url));
    const auto shown = journal.record<tagConfNoticeNotifyInfo>("OnConfNoticeNotify");
    ASSERT_TRUE(shown.has_value()) << c.name;
    EXPECT_EQ(std::string(shown->text), c.shownText) << c.name;
    EXPECT_EQ(std::string(shown->url), c.shownUrl) << c.name;
    // A failed text copy must not stop the rest: the numeric words are still carried over in each
    // row.
    EXPECT_EQ(shown->words[1], 0x55667788u) << c.name;
    commonlib_testing::FlushLog();
    EXPECT_EQ(log.contains("secure func return err: "), c.copyFails) << c.name;
  }
}

TEST_F(ConfNoticeTest, NothingIsDeliveredButTheNoticeIsReleasedWhenItCannotBeShown) {
  // A failed push carries no notice to show.
  callbacks.onPushUserZuvMessage(412200002, filledNotice("t", "u"));
  // Nothing was shown, but the notice was still handed over; TearDown catches it if this path
  // forgets the release.
  EXPECT_TRUE(journal.entries().empty());

  callbacks.onPushUserZuvMessage(0, nullptr);
  EXPECT_TRUE(journal.entries().empty());
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("confNoticefo is null"));

  // The other three targets listen and only the notification interface is missing, so an empty
  // journal means that the notice was not passed to one of them as a substitute.
  host.registerTargets(true, true, true, false);
  callbacks.onPushUserZuvMessage(0, filledNotice("t", "u"));
  EXPECT_TRUE(journal.entries().empty()) << "only the notification interface knows notices";
}

TEST_F(ConfNoticeTest, NoticeIsReleasedWhenTheHostThrows) {
  journal.throwIn("notify OnConfNoticeNotify");
  EXPECT_NO_THROW(callbacks.onPushUserZuvMessage(0, filledNotice("t", "u")));
  // The entry is written before the throw, so one entry proves that the host was reached. That the
  // notice is released on this path as well is left to TearDown.
  EXPECT_EQ(journal.entries().size(), 1u);
  commonlib_testing::FlushLog();
  EXPECT_TRUE(log.contains("host callback threw an exception"));
}

}  // namespace
