// The feedback archive's size limit: an archive of exactly 52428800 bytes is
// sent, one byte more is refused with 2 before any upload address is asked for.
// Incompressible input is calibrated through the uploaders' own zipping, so the
// archive sizes are exact whatever the zip library's overhead.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "feedback_fixture.h"
#include "loginlogic.h"
#include "qor_commonlib/testing.h"
#include "upload/loginlogic_upload_utils.h"

namespace {

using feedback_testing::FeedbackFixture;
using feedback_testing::Recorders;
using loginlogic::FeedbackLog;
using loginlogic::LoginLogic;
using loginlogic::UploadUtils;

// The first `size` bytes of one seeded noise stream: a longer file starts with
// the bytes of a shorter one, so the archive grows with the input.
void WriteNoise(const std::string& path, uint64_t size) {
  std::mt19937_64 noise(0xFEEDBACC);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  uint64_t word = 0;
  for (uint64_t written = 0; written < size; written += sizeof(word)) {
    word = noise();
    out.write(reinterpret_cast<const char*>(&word),
              static_cast<std::streamsize>(size - written < sizeof(word) ? size - written : sizeof(word)));
  }
}

class FeedbackSizeTest : public FeedbackFixture {
 protected:
  // The input size whose archive is `target` bytes; 0 when none was found.
  uint64_t calibrate(const std::string& input, uint64_t target, uint64_t guess) {
    const std::string probe = tempDir() + "/probe.zip";
    uint64_t size = guess;
    for (int attempt = 0; attempt < 12; ++attempt) {
      WriteNoise(input, size);
      std::filesystem::remove(probe);
      if (UploadUtils::ZipFileList(input + "|", probe, -1) != 0) return 0;
      const uint64_t archive = std::filesystem::file_size(probe);
      if (archive == target) {
        std::filesystem::remove(probe);
        return size;
      }
      // Within one deflate block the archive grows byte for byte with the input.
      size = size + target - archive;
    }
    return 0;
  }

  int32_t upload(const std::string& input) {
    const size_t before = Recorders::get().results().size();
    EXPECT_EQ(0, LoginLogic::getInst().compressAndUpload(request({input}), &Recorders::OnResult));
    if (!Recorders::get().waitForResults(before + 1)) return -12345;
    return Recorders::get().results()[before].result;
  }
};

TEST_F(FeedbackSizeTest, AnArchiveAtTheLimitIsSentAndOneByteMoreIsRefused) {
  answerUploadInfo(uploadUrl());
  const std::string input = tempDir() + "/noise.bin";
  const uint64_t limit = FeedbackLog::kMaxArchiveBytes;
  const uint64_t atLimit = calibrate(input, limit, limit - 4096);
  ASSERT_NE(0u, atLimit) << "no input gives an archive of the limit";

  WriteNoise(input, atLimit);
  EXPECT_EQ(0, upload(input));
  ASSERT_EQ(1u, questions().size());
  ASSERT_EQ(1u, requestsTo("/store").size());
  const auto zips = feedback_testing::ZipsIn(destFolder_);
  ASSERT_EQ(1u, zips.size());
  EXPECT_EQ(limit, std::filesystem::file_size(zips[0]));
  std::filesystem::remove(zips[0]);
  server_->clearRequests();

  const uint64_t overLimit = calibrate(input, limit + 1, atLimit + 1);
  ASSERT_NE(0u, overLimit) << "no input gives an archive one byte over the limit";
  WriteNoise(input, overLimit);
  qor_track::testing::ClearJournal();
  commonlib_testing::LogCapture log;
  EXPECT_EQ(2, upload(input));
  EXPECT_TRUE(log.contains("[FeedbackLog] file too large: 52428801"));
  EXPECT_EQ(1u, questions().size()) << "no question for an archive too large";
  EXPECT_TRUE(requestsTo("/store").empty());
  // The telemetry follows the callback on the request's thread.
  const auto events = upload_testing::WaitForUserTracks(feedback_testing::kFeedbackEvent, 1);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(-1, events[0]["errorCode"].asInt());
  EXPECT_EQ("file size too large", events[0]["errorMsg"].asString());
  EXPECT_EQ("-", events[0]["vekUrl"].asString());
  EXPECT_EQ(52428801, events[0]["logSize"].asInt64());
  EXPECT_EQ("false", events[0]["getUploadInfoResult"].asString());
}

}  // namespace
