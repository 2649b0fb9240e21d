// Hostile input at the conference bridge: every event id the conference module
// may send (and a few it never does) with seeded random payloads of each length
// that matters around its handler's record (none, one byte, one short of the
// record, the record, one past it, random up to 8 KiB), texts with and without
// terminators, a null payload with a length, negative lengths and extreme
// parameters; then the login engine's guest-join answers that the bridge
// converts for the conference module, of their record's length and longer.
//
// Run under ASan and UBSan, a handler that reads past its copy fails the test;
// so does a crash, a case that never ends (the watchdog names it and aborts),
// and a planted secret ("canary") of a nonce, password or token field that
// reaches a log line or a telemetry record. Each case names the seed and its
// index, so a failure is found again by running the same build.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conf_events_fixture.h"
#include "hostile_json.h"
#include "loginlogic_callconf.h"
#include "loginlogic_kro.h"
#include "manager_fixture.h"
#include "qor_login/qor_login.h"
#include "qor_login/testing.h"
#include "qor_track/testing.h"
#include "upload/loginlogic_upload_audio_frequency.h"
#include "zel_conf/testing.h"
#include "zel_utils/testing.h"

namespace {

using zel_test::HostileJson;
using zel_test::HostileRandom;

constexpr uint64_t kSeed = 0x5EED0C0F;
constexpr size_t kMaxRandomLength = 8 * 1024;
constexpr int kRandomLengthsPerId = 6;

// The end of the last fixed field each handler reads (its record's minimum);
// id 11 only for a type-4 message. Ids missing here read no payload.
const std::map<unsigned int, size_t>& MinimumLengths() {
  static const std::map<unsigned int, size_t> lengths = {
      {3, 2697},  {23, 2697}, {5, 2456},  {6, 775},   {7, 4},    {10, 4293}, {11, 328},  {14, 3336},
      {16, 196},  {18, 3348}, {25, 40},   {29, 129},  {40, 289}, {51, 289},  {44, 17},   {45, 385},
      {46, 129},  {47, 521},  {48, 588},  {49, 260},  {50, 22},  {53, 12},   {15, 1},    {28, 1},
      {33, 1},    {41, 1},
  };
  return lengths;
}

struct Field {
  size_t offset;
  size_t width;  // 0: up to the payload's end
};

// Fields holding secrets in clear in the conference module's records: the
// nonce login's proxy password and nonce; the guest join request's conference
// and proxy passwords, application nonce and signature; the link record's
// proxy password; the conference information's conference, account and proxy
// passwords; the slider check's token.
const std::map<unsigned int, std::vector<Field>>& SecretFields() {
  static const std::map<unsigned int, std::vector<Field>> fields = {
      {18, {{893, 64}, {3216, 128}}},
      {3, {{292, 64}, {893, 64}, {2568, 128}, {2696, 0}}},
      {23, {{292, 64}, {893, 64}, {2568, 128}, {2696, 0}}},
      {5, {{657, 64}}},
      {10, {{160, 64}, {737, 192}, {1965, 64}}},
      {47, {{520, 0}}},
  };
  return fields;
}

// Ids whose short payload is warned about as "shorter than its ...-byte
// record": all with a minimum but 14 (refused at once, with its own line) and
// 11 (only a type-4 message with sub-event 0 reads one).
bool WarnsWhenShort(unsigned int id) { return id != 11 && id != 14 && MinimumLengths().count(id) != 0; }

enum class Fill { kAnyBytes, kNoTerminator, kTextsWithTerminators, kZeros, kAllOnes };
enum class Delivery { kInjected, kNullWithLength, kNegativeLength };

const char* Name(Fill fill) {
  switch (fill) {
    case Fill::kAnyBytes: return "any bytes";
    case Fill::kNoTerminator: return "no terminator";
    case Fill::kTextsWithTerminators: return "texts with terminators";
    case Fill::kZeros: return "zeros";
    case Fill::kAllOnes: return "0xFF";
  }
  return "?";
}

const char* Name(Delivery delivery) {
  switch (delivery) {
    case Delivery::kInjected: return "injected";
    case Delivery::kNullWithLength: return "null payload with a length";
    case Delivery::kNegativeLength: return "negative length";
  }
  return "?";
}

struct HostileCase {
  size_t index = 0;
  unsigned int id = 0;
  int p1 = 0;
  int p2 = 0;
  Delivery delivery = Delivery::kInjected;
  Fill fill = Fill::kAnyBytes;
  std::vector<unsigned char> bytes;
  int length = 0;  // what the callback is told
  bool canaries = false;

  std::string describe(uint64_t seed) const {
    char text[256];
    std::snprintf(text, sizeof(text), "seed 0x%llx, id %u, case %zu: %s, %s, %zu bytes, length %d, p1 %d, p2 %d%s",
                  static_cast<unsigned long long>(seed), id, index, Name(delivery), Name(fill), bytes.size(), length,
                  p1, p2, canaries ? ", canaries planted" : "");
    return text;
  }
};

// Writes planted secrets and random bytes in the layouts' shapes.
class PayloadMaker {
 public:
  explicit PayloadMaker(uint64_t seed) : random_(seed) {}

  HostileRandom& random() { return random_; }

  int extremeParam() {
    static const std::vector<int> edges = {0, 1, -1, 2, 4, 7, INT_MIN, INT_MAX, INT_MIN + 1, 0x7F, 0x80, 0xFFFF};
    return random_.percent(70) ? random_.pick(edges) : static_cast<int>(random_.next());
  }

  Fill fill() {
    static const std::vector<Fill> fills = {Fill::kAnyBytes, Fill::kAnyBytes, Fill::kNoTerminator,
                                            Fill::kNoTerminator, Fill::kTextsWithTerminators, Fill::kZeros,
                                            Fill::kAllOnes};
    return random_.pick(fills);
  }

  std::vector<unsigned char> bytes(size_t length, Fill fill) {
    std::vector<unsigned char> out(length, 0);
    for (unsigned char& byte : out) {
      switch (fill) {
        case Fill::kAnyBytes: byte = static_cast<unsigned char>(random_.below(256)); break;
        case Fill::kNoTerminator: byte = static_cast<unsigned char>(1 + random_.below(255)); break;
        case Fill::kTextsWithTerminators:
          byte = random_.percent(3) ? 0 : static_cast<unsigned char>(0x20 + random_.below(0x5F));
          break;
        case Fill::kZeros: byte = 0; break;
        case Fill::kAllOnes: byte = 0xFF; break;
      }
    }
    scrub(out);
    return out;
  }

  // A secret to plant: the marker with at least four characters on either
  // side, so that no mask that keeps a few characters at each end shows it.
  std::string canary() {
    char text[48];
    std::snprintf(text, sizeof(text), "%04x%s-%u-%08x", static_cast<unsigned>(random_.below(0x10000)),
                  std::string(HostileJson::kCanaryMarker).c_str(), ++canaries_,
                  static_cast<unsigned>(random_.next()));
    return text;
  }

  // Plants a canary in the part of `field` that lies inside `bytes`: ended by
  // a NUL inside the field, or repeated to fill the field with none.
  void plant(std::vector<unsigned char>& bytes, const Field& field, bool terminated) {
    if (field.offset >= bytes.size()) {
      return;
    }
    const size_t room = bytes.size() - field.offset;
    const size_t width = field.width == 0 ? room : std::min(field.width, room);
    const std::string secret = canary();
    if (terminated) {
      const size_t n = std::min(secret.size(), width > 0 ? width - 1 : 0);
      std::memcpy(bytes.data() + field.offset, secret.data(), n);
      if (n < width) bytes[field.offset + n] = 0;
    } else {
      for (size_t i = 0; i < width; ++i) {
        const char c = secret[i % secret.size()];
        bytes[field.offset + i] = static_cast<unsigned char>(c);
      }
    }
  }

 private:
  // Only planted secrets may hold the marker.
  static void scrub(std::vector<unsigned char>& bytes) {
    const std::string_view marker = HostileJson::kCanaryMarker;
    if (bytes.size() < marker.size()) return;
    for (size_t i = 0; i + marker.size() <= bytes.size(); ++i) {
      if (std::memcmp(bytes.data() + i, marker.data(), marker.size()) == 0) bytes[i] = 'c';
    }
  }

  HostileRandom random_;
  unsigned canaries_ = 0;
};

// The cases of one id, from a seed of its own so that each id's cases stay the
// same when another id's change.
std::vector<HostileCase> CasesFor(unsigned int id, uint64_t seed) {
  PayloadMaker maker(seed);
  HostileRandom& random = maker.random();
  const auto minimum = MinimumLengths().find(id);
  const size_t min = minimum == MinimumLengths().end() ? 0 : minimum->second;
  const auto secrets = SecretFields().find(id);

  std::vector<size_t> lengths = {0, 1};
  if (min > 1) {
    lengths.push_back(min - 1);
    lengths.push_back(min);
    lengths.push_back(min + 1);
  }
  for (int i = 0; i < kRandomLengthsPerId; ++i) lengths.push_back(1 + random.below(kMaxRandomLength));
  // Ids with secrets get more cases at and past their record: each plants
  // canaries in every secret field that lies inside the payload.
  if (secrets != SecretFields().end()) {
    for (int i = 0; i < 8; ++i) lengths.push_back(min + random.below(kMaxRandomLength - min));
  }

  std::vector<HostileCase> cases;
  for (size_t length : lengths) {
    HostileCase c;
    c.id = id;
    c.p1 = maker.extremeParam();
    // Id 11 reads a payload only for type 4 with sub-event 0: half its cases are those.
    c.p2 = (id == 11 && random.percent(50)) ? 4 : maker.extremeParam();
    if (id == 11 && c.p2 == 4 && random.percent(70)) c.p1 = 0;
    // Ids 40 and 51 read their texts only with result 0.
    if ((id == 40 || id == 51) && random.percent(60)) c.p1 = 0;
    c.fill = maker.fill();
    c.bytes = maker.bytes(length, c.fill);
    c.length = static_cast<int>(length);
    if (secrets != SecretFields().end() && length > 0) {
      c.canaries = true;
      const bool terminated = c.fill == Fill::kTextsWithTerminators || random.percent(50);
      for (const Field& field : secrets->second) maker.plant(c.bytes, field, terminated);
    }
    cases.push_back(std::move(c));
  }
  // The payload address is null but a length is given; then lengths below zero
  // with bytes behind the address.
  for (size_t length : {min > 0 ? min : size_t{1}, 1 + random.below(kMaxRandomLength)}) {
    HostileCase c;
    c.id = id;
    c.p1 = maker.extremeParam();
    c.p2 = maker.extremeParam();
    c.delivery = Delivery::kNullWithLength;
    c.length = static_cast<int>(length);
    cases.push_back(std::move(c));
  }
  for (int length : {-1, INT_MIN}) {
    HostileCase c;
    c.id = id;
    c.p1 = maker.extremeParam();
    c.p2 = maker.extremeParam();
    c.delivery = Delivery::kNegativeLength;
    c.fill = maker.fill();
    c.bytes = maker.bytes(min > 0 ? min + 1 : 64, c.fill);
    c.length = length;
    cases.push_back(std::move(c));
  }
  for (size_t i = 0; i < cases.size(); ++i) cases[i].index = i;
  return cases;
}

// Aborts the process, naming the case, when one case has not ended in time:
// a hang in a handler or in the main worker would otherwise only show as the
// test runner's time-out, without the case that caused it.
class Watchdog {
 public:
  Watchdog() : thread_([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void arm(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
    ++generation_;
    changed_.notify_all();
  }

 private:
  static constexpr std::chrono::seconds kDeadline{60};

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      const uint64_t watched = generation_;
      if (!changed_.wait_for(lock, kDeadline, [&] { return stopping_ || generation_ != watched; })) {
        std::fprintf(stderr, "hostile conference case never ended: %s\n", what_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string what_ = "(before the first case)";
  uint64_t generation_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

std::string Excerpt(const std::string& text) { return HostileJson::Excerpt(text); }

class HostileConfBase : public conf_events_testing::ConfEventsFixture {
 protected:
  // What one case may leave behind, back to its start: the login record and
  // the stores the events write, the host's registrations, the stand-ins'
  // journals, the audio upload's switch (so that no later event starts an
  // upload into a folder a random payload named) and the captured log.
  void resetBetweenCases() {
    zel_conf_testing::JoinInjectors();
    manager_testing::QuiesceModule();
    manager_testing::RunOnMainWorker([] { loginlogic::UploadAudioFrequency::getInst().ConfigUploadSwitcher(0); });
    manager_testing::StopGatewayTimers();
    manager_testing::ResetManagerState();
    commonutil::testing::SetConfigDbPath(tempDir() + "/config.db");
    host_.registerAll();
    loginlogic::CallConfManager::getInst().setSipStatus(0);
    loginlogic::LoginKRO& kro = loginlogic::LoginKRO::getInst();
    kro.setRealSipAddr(std::string());
    kro.setRealHttpProxyUrl(std::string());
    zel_conf_testing::Reset();
    zel_conf_testing::ClearJournal();
    log_.clear();
  }

  // The callback as the conference module calls it, from a thread of its own:
  // through the injector where it can say it, else the registered callback
  // itself (the injector has no negative lengths). Returns once the callback
  // returned; what it posted may still wait on the main worker.
  static void callBack(const HostileCase& c) {
    zel_conf_testing::InjectedEvent event;
    event.id = c.id;
    event.p1 = c.p1;
    event.p2 = c.p2;
    switch (c.delivery) {
      case Delivery::kInjected:
        event.bytes = c.bytes;
        ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(event));
        break;
      case Delivery::kNullWithLength:
        event.nullPayload = true;
        event.length = c.length;
        ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(event));
        break;
      case Delivery::kNegativeLength: {
        const ZelConfNotifyCallback callback = zel_conf_testing::RegisteredCallback();
        ASSERT_NE(callback, nullptr);
        std::vector<unsigned char> bytes = c.bytes;
        std::thread conferenceThread([&] { callback(c.id, c.p1, c.p2, bytes.data(), c.length); });
        conferenceThread.join();
        std::memset(bytes.data(), zel_conf_testing::kInjectorOverwrite, bytes.size());
        break;
      }
    }
  }

  // Fails when a planted secret is in a captured line or a telemetry record.
  void expectNoCanary(const std::string& what) {
    for (const std::string& line : log_.lines()) {
      if (HostileJson::HoldsCanary(line)) {
        ADD_FAILURE() << what << ": a planted secret reached the log: " << Excerpt(line);
      }
    }
    for (const qor_track::testing::Call& call : qor_track::testing::Journal()) {
      // The uploader's settings, not a record: it is handed the proxy
      // password in clear to upload through the proxy.
      if (call.function == "Track_ConfigUploadParam") continue;
      const std::string args = call.args.toStyledString();
      if (HostileJson::HoldsCanary(args)) {
        ADD_FAILURE() << what << ": a planted secret reached telemetry " << call.function << ": " << Excerpt(args);
      }
    }
  }

  Watchdog watchdog_;
};

// ---- conference events ----

class ConfEventHostileTest : public HostileConfBase, public ::testing::WithParamInterface<unsigned int> {
 protected:
  // The case, then everything it posted.
  void deliver(const HostileCase& c) {
    callBack(c);
    zel_conf_testing::JoinInjectors();
    manager_testing::QuiesceModule();
  }

  bool loggedFirstLine(unsigned int id) const {
    const std::string head = "[callconf] msgID = ";
    const std::string number = std::to_string(id);
    for (const std::string& line : log_.lines()) {
      const size_t at = line.find(head);
      if (at != std::string::npos && line.compare(at + head.size(), number.size(), number) == 0 &&
          (at + head.size() + number.size() == line.size() ||
           !std::isdigit(static_cast<unsigned char>(line[at + head.size() + number.size()])))) {
        return true;
      }
    }
    return false;
  }

  void run(const HostileCase& c, uint64_t seed) {
    const std::string what = c.describe(seed);
    SCOPED_TRACE(what);
    watchdog_.arm(what);
    resetBetweenCases();
    deliver(c);
    if (HasFatalFailure()) return;
    // Every event, handled or not, leaves its first line: the case reached the bridge.
    EXPECT_TRUE(loggedFirstLine(c.id)) << what;
    if (c.delivery == Delivery::kInjected && WarnsWhenShort(c.id) && c.length > 0 &&
        static_cast<size_t>(c.length) < MinimumLengths().at(c.id)) {
      EXPECT_TRUE(log_.contains("event " + std::to_string(c.id) + " payload of " + std::to_string(c.length) +
                                " bytes is shorter than its"))
          << what;
    }
    if (c.id == 14 && (c.delivery != Delivery::kInjected || c.length < 3336)) {
      EXPECT_TRUE(log_.contains("key-log record refused")) << what;
      EXPECT_EQ(0u, qor_login_testing::CallCount("qor_login_request_upload_keylog_url")) << what;
    }
    expectNoCanary(what);
  }
};

TEST_P(ConfEventHostileTest, SurvivesHostilePayloadsWithoutLeakingSecrets) {
  const unsigned int id = GetParam();
  const uint64_t seed = kSeed ^ (static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ULL);
  for (const HostileCase& c : CasesFor(id, seed)) {
    run(c, seed);
    if (HasFatalFailure()) return;
  }
}

std::vector<unsigned int> EventIds() {
  std::vector<unsigned int> ids;
  for (unsigned int id = 0; id <= 60; ++id) ids.push_back(id);
  for (unsigned int id : {61u, 100u, 255u, 4096u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) ids.push_back(id);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(EveryId, ConfEventHostileTest, ::testing::ValuesIn(EventIds()),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                           return "id_" + std::to_string(info.param);
                         });

// Events of every id in a row, nothing reset between them, the worker let run
// only now and then: what one event leaves (a login started by id 18, a guest
// join by 3 or 10, a logout by 4) meets the next hostile one. Afterwards the
// bridge still dispatches and the worker still runs.
class ConfEventSequenceHostileTest : public HostileConfBase {};

TEST_F(ConfEventSequenceHostileTest, HostileEventsInARowLeaveTheBridgeWorking) {
  constexpr int kEvents = 400;
  constexpr int kQuiesceEvery = 16;
  const uint64_t seed = kSeed ^ 0x5E0E0CE5ULL;
  HostileRandom random(seed);
  const std::vector<unsigned int> ids = EventIds();
  resetBetweenCases();
  for (int step = 0; step < kEvents; ++step) {
    const unsigned int id = random.pick(ids);
    const std::vector<HostileCase> cases = CasesFor(id, seed ^ (static_cast<uint64_t>(step) << 20));
    HostileCase c = cases[random.below(cases.size())];
    // The audio upload stays switched off: with it on, ids 29 and 30 would
    // make and scan a folder that a random payload named.
    if (id == 28) c.p1 = 0;
    char text[64];
    std::snprintf(text, sizeof(text), "step %d: ", step);
    const std::string what = text + c.describe(seed);
    SCOPED_TRACE(what);
    watchdog_.arm(what);
    callBack(c);
    if (HasFatalFailure()) return;
    if (step % kQuiesceEvery == kQuiesceEvery - 1) {
      manager_testing::QuiesceModule();
      expectNoCanary(what);
      log_.clear();
    }
  }
  zel_conf_testing::JoinInjectors();
  manager_testing::QuiesceModule();
  expectNoCanary("after the sequence");

  resetBetweenCases();
  ASSERT_TRUE(zel_conf_testing::InjectEventAndWait(conf_events_testing::Event(1, 2)));
  manager_testing::QuiesceModule();
  EXPECT_EQ(2, loginlogic::CallConfManager::getInst().getSipStatus());
}

// ---- the engine's guest-join answers ----

constexpr unsigned int kAuthConfResult = 0x8f00006cu;
constexpr unsigned int kSendSmsResult = 0x8f00006du;
constexpr unsigned int kCheckSliderResult = 0x8f00006eu;
constexpr unsigned int kGetSliderResult = 0x8f00006fu;
constexpr unsigned int kGetConfInfoResult = 0x8f000070u;
constexpr unsigned int kCascadingResult = 0x8f000073u;

// The engine's slider record in this build's pointer layout.
struct EngineSlider {
  const unsigned char* image1;
  uint32_t length1;
  const unsigned char* image2;
  uint32_t length2;
  uint32_t value;
  char text1[512];
  char text2[64];
};

struct EngineAnswer {
  unsigned int event;
  const char* confCall;  // the conference-module call it becomes
  size_t recordLength;   // 0: the slider record, built apart
  std::vector<Field> texts;
};

const std::vector<EngineAnswer>& EngineAnswers() {
  static const std::vector<EngineAnswer> answers = {
      {kAuthConfResult, "OnAnonymousAuthConfResult", 1150, {{0, 256}, {256, 128}, {384, 766}}},
      {kSendSmsResult, "OnAnonymousSendSmsResult", 64, {}},
      {kCheckSliderResult, "OnAnonymousCheckSliderResult", 576, {{0, 512}, {512, 64}}},
      {kGetSliderResult, "OnAnonymousGetSliderResult", 0, {}},
      {kGetConfInfoResult, "OnAnonymousGetConfInfoResult", 2528,
       {{0, 128}, {128, 128}, {256, 256}, {512, 128}, {640, 256}, {896, 128}, {1024, 256}, {1280, 256},
        {1536, 256}, {1796, 128}, {1924, 128}, {2052, 64}, {2128, 256}, {2396, 64}, {2460, 64}}},
      {kCascadingResult, "OnJoinCascadingConfResult", 276, {{4, 64}, {68, 64}, {132, 16}, {148, 128}}},
  };
  return answers;
}

class EngineAnswerHostileTest : public HostileConfBase {
 protected:
  void SetUp() override {
    HostileConfBase::SetUp();
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&loginlogic::LoginKRO::qorLoginCallBack), 0);
  }

  void resetEngineCase() {
    resetBetweenCases();
    // ResetManagerState forgets the engine's callback with the rest.
    ASSERT_EQ(qor_login_register_process_notifiy_ex(&loginlogic::LoginKRO::qorLoginCallBack), 0);
  }

  void deliver(unsigned int event, unsigned int code, const void* data, size_t size) {
    qor_login_testing::InjectEvent(event, code, 0, data, size);
    ASSERT_TRUE(qor_login_testing::WaitIdle());
    manager_testing::QuiesceModule();
  }
};

// Records of the layout's length and longer, texts ending at their width or
// before, none at all, and every text a planted secret: the converters copy
// texts into the conference module's records and log none of them.
TEST_F(EngineAnswerHostileTest, ConvertsHostileRecordsWithoutLeakingTheirTexts) {
  constexpr int kCasesPerAnswer = 12;
  for (const EngineAnswer& answer : EngineAnswers()) {
    const uint64_t seed = kSeed ^ answer.event;
    PayloadMaker maker(seed);
    HostileRandom& random = maker.random();
    for (int index = 0; index < kCasesPerAnswer; ++index) {
      const uint32_t code = static_cast<uint32_t>(maker.extremeParam());
      const Fill fill = maker.fill();
      const bool withRecord = index != 0;
      char text[200];
      std::snprintf(text, sizeof(text), "seed 0x%llx, event 0x%x, case %d: %s, code %u%s",
                    static_cast<unsigned long long>(seed), answer.event, index, Name(fill), code,
                    withRecord ? "" : ", no record");
      const std::string what = text;
      SCOPED_TRACE(what);
      watchdog_.arm(what);
      resetEngineCase();
      if (HasFatalFailure()) return;

      std::vector<unsigned char> image1;
      std::vector<unsigned char> image2;
      std::vector<unsigned char> bytes;
      if (answer.recordLength == 0) {
        EngineSlider slider{};
        image1 = maker.bytes(random.below(64 * 1024), fill);
        image2 = maker.bytes(random.below(4 * 1024), fill);
        slider.image1 = random.percent(20) ? nullptr : image1.data();
        slider.length1 = static_cast<uint32_t>(slider.image1 == nullptr ? random.below(64) : image1.size());
        slider.image2 = random.percent(20) ? nullptr : image2.data();
        slider.length2 = static_cast<uint32_t>(slider.image2 == nullptr ? random.below(64) : image2.size());
        slider.value = static_cast<uint32_t>(random.next());
        const std::vector<unsigned char> texts = maker.bytes(sizeof(slider.text1) + sizeof(slider.text2), fill);
        std::memcpy(slider.text1, texts.data(), sizeof(slider.text1));
        std::memcpy(slider.text2, texts.data() + sizeof(slider.text1), sizeof(slider.text2));
        bytes.resize(sizeof(slider) + random.below(256));
        std::memcpy(bytes.data(), &slider, sizeof(slider));
      } else {
        const size_t extra = random.percent(50) ? 0 : random.below(kMaxRandomLength);
        bytes = maker.bytes(answer.recordLength + extra, fill);
        const bool terminated = fill == Fill::kTextsWithTerminators || random.percent(50);
        for (const Field& field : answer.texts) maker.plant(bytes, field, terminated);
      }
      deliver(answer.event, code, withRecord ? bytes.data() : nullptr, withRecord ? bytes.size() : 0);

      const size_t calls = zel_conf_testing::CallCount(answer.confCall);
      if (!withRecord && answer.event == kCascadingResult) {
        EXPECT_EQ(0u, calls) << what;
      } else {
        EXPECT_EQ(1u, calls) << what;
      }
      expectNoCanary(what);
    }
  }
}

}  // namespace
