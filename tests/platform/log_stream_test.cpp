// The log line: header, value formatting, level gate, sensitive words and the file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qor_commonlib/log_stream.h"
#include "qor_commonlib/testing.h"

using commonlib_testing::LogCapture;
using commonlib_testing::ScopedLogLevel;

namespace {

// Reports a wrong count through EXPECT, since gtest's ASSERT macros work only in functions that
// return void. Without a line the result is an empty string, so the caller's own checks fail
// instead of front() reading an empty vector.
std::string OnlyLine(const LogCapture& capture) {
  auto lines = capture.lines();
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::string() : lines.front();
}

// The text after the header: the header ends with "] " after the source line.
std::string TextOf(const std::string& line) {
  // The header holds several "] " before this one, so the search starts at the file name: "...
  // [f.cpp:1] x" gives "x". A "] " inside the text does no harm, because the first one after the
  // file name wins. If ".cpp:" is not found, the second find starts at npos, fails too and gives
  // an empty string.
  size_t end = line.find(".cpp:");
  end = line.find("] ", end);
  return end == std::string::npos ? std::string() : line.substr(end + 2);
}

// Returns the bytes unchanged, line ends included, so tests can match a closing "\n". A file that
// cannot be opened reads as an empty string: checks for present text then fail, but checks for
// absent text would pass on their own.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Ties the log file of one test to a folder that goes away with it. It must be created inside a
// running test, because the folder name uses current_test_info(), which is null elsewhere.
class TempDir {
 public:
  TempDir() {
    // The process id keeps parallel runs apart and the test name keeps the tests of one process
    // apart.
    path_ = std::filesystem::temp_directory_path() /
            ("commonlib_log_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left files here, and appended lines from it
    // would spoil the content checks.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // Detach the file before removing it, so later tests of the process do not write here.
    LogStream::UpdateLogConfig("native_sdk", "", 0, 0, LOG_LEVEL_INFO);
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

TEST(LogStreamHeader, ShowsTimeLevelThreadModuleFunctionFileAndLine) {
  LogCapture capture;
  LogStream::GetLogStream("native_sdk", LOG_LEVEL_WARNING, 0, "/src/x/loginlogic/src/loginlogic_manager.cpp",
                          "void loginlogic::LoginManager::logoutProc(int)", 321)
      << "bye";
  std::string line = OnlyLine(capture);
  // "YYYY-MM-DD HH:MM:SS.mmm "
  ASSERT_GT(line.size(), 24u);
  // The timestamp and its space take 24 characters, so the size check above makes these three
  // indexes valid. They test the shape only, as the time itself changes with each run.
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line[10], ' ');
  EXPECT_EQ(line[19], '.');
  EXPECT_NE(line.find(" [WARN] ["), std::string::npos) << line;
  EXPECT_NE(line.find("[native_sdk] [loginlogic::LoginManager::logoutProc] [loginlogic_manager.cpp:321] bye"),
            std::string::npos)
      << line;
  // Only the last path component may show, so the build folder stays out of the log.
  EXPECT_EQ(line.find("/src/x"), std::string::npos);
}

TEST(LogStreamHeader, FunctionNameLosesReturnTypeParametersAndTemplateBindings) {
  struct Case {
    const char* pretty;
    const char* name;
  };
  // The name ends at its parameter list and starts after the last space outside template brackets,
  // so the space in "std::map<int, ...> ns::A::table()" does not split it. Operators are the hard
  // rows: "<" and ">" there are no brackets, the first "()" of operator() belongs to the name, and
  // "operator bool" keeps its space. A lambda is shown as the function around it, and a bare name
  // passes unchanged.
  const Case cases[] = {
      {"void loginlogic::LoginManager::logoutProc(int, const std::string&)", "loginlogic::LoginManager::logoutProc"},
      {"logoutProc", "logoutProc"},
      {"int main()", "main"},
      {"static LogStream LogStream::GetLogStream(const char*, int)", "LogStream::GetLogStream"},
      {"loginlogic::LoginManager::LoginManager()", "loginlogic::LoginManager::LoginManager"},
      {"virtual loginlogic::LoginManager::~LoginManager()", "loginlogic::LoginManager::~LoginManager"},
      {"const char* ns::A::name() const", "ns::A::name"},
      {"std::map<int, std::basic_string<char> > ns::A::table()", "ns::A::table"},
      {"T ns::pick(T) [with T = int]", "ns::pick"},
      {"std::vector<int> ns::B<T>::items() [with T = char]", "ns::B<T>::items"},
      {"bool ns::A::operator<(const ns::A&) const", "ns::A::operator<"},
      {"bool ns::A::operator>(const ns::A&) const", "ns::A::operator>"},
      {"ns::A& ns::A::operator<<(int)", "ns::A::operator<<"},
      {"void ns::A::operator()(int)", "ns::A::operator()"},
      {"ns::A::operator bool() const", "ns::A::operator bool"},
      {"ns::A::run()::<lambda(int)>", "ns::A::run"},
      {"void {anonymous}::helper()", "{anonymous}::helper"},
      {"unsigned int ns::count()", "ns::count"},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so that OnlyLine sees just the line of this row.
    LogCapture capture;
    LogStream::GetLogStream("m", LOG_LEVEL_ERROR, 0, "f.cpp", c.pretty, 1) << "x";
    EXPECT_NE(OnlyLine(capture).find(std::string("[m] [") + c.name + "] [f.cpp:1]"), std::string::npos)
        << c.pretty << " -> " << OnlyLine(capture);
  }
}

TEST(LogStreamValues, FormatAsAStandardStreamWould) {
  LogCapture capture;
  std::string text = "s";
  std::string_view view = "v";
  const char* none = nullptr;
  // The values run together without separators: true and false give "10", then -42 and 42 give
  // "-4242", -7 and 7 give "-77". The largest 64-bit value shows that unsigned numbers do not pass
  // through a signed type. A null text pointer, which a standard stream does not allow, must print
  // "(null)", while a null void pointer prints "0".
  QOR_LOG("m", LOG_LEVEL_ERROR) << "a" << text << view << 'c' << true << false << -42 << 42u << -7L << 7UL
                                << -9LL << 18446744073709551615ULL << 0.5 << none << static_cast<const void*>(nullptr);
  EXPECT_EQ(TextOf(OnlyLine(capture)), "asvc10-4242-77-9184467440737095516150.5(null)0");
}

TEST(LogStreamValues, PointerIsHexadecimal) {
  LogCapture capture;
  QOR_LOG("m", LOG_LEVEL_ERROR) << reinterpret_cast<const void*>(uintptr_t{0xbeef});
  EXPECT_EQ(TextOf(OnlyLine(capture)), "0xbeef");
}

TEST(LogStreamValues, AMovedStreamWritesOnce) {
  LogCapture capture;
  {
    LogStream first = QOR_LOG("m", LOG_LEVEL_ERROR);
    first << "one";
    LogStream second(std::move(first));
    // After the move, first no longer owns the line: what it is given vanishes, and its
    // destruction must not add a second line, which OnlyLine would report.
    first << "lost";
    second << " two";
  }
  EXPECT_EQ(TextOf(OnlyLine(capture)), "one two");
}

TEST(LogStreamLevel, LinesAboveTheLevelAreNotWritten) {
  LogCapture capture;
  {
    ScopedLogLevel level(LOG_LEVEL_WARNING);
    QOR_LOG("m", LOG_LEVEL_ERROR) << "error";
    QOR_LOG("m", LOG_LEVEL_WARNING) << "warning";
    QOR_LOG("m", LOG_LEVEL_INFO) << "info";
    QOR_LOG("m", LOG_LEVEL_DEBUG) << "debug";
  }
  // Passes only if the end of the block restored the level that was in force before it.
  QOR_LOG("m", LOG_LEVEL_INFO) << "back at info";
  EXPECT_TRUE(capture.contains("] error"));
  EXPECT_TRUE(capture.contains("] warning"));
  // The bracket ties the match to the start of the text; a plain "info" would also be found in
  // "back at info".
  EXPECT_FALSE(capture.contains("] info"));
  EXPECT_FALSE(capture.contains("] debug"));
  EXPECT_TRUE(capture.contains("back at info"));
}

TEST(LogStreamLevel, ConfiguredLevelAppliesUnlessForced) {
  TempDir dir;
  LogCapture capture;
  // The configured level is stricter than both the forced level and the warnings, so each line
  // below shows which of the two levels decides.
  LogStream::UpdateLogConfig("native_sdk", (dir.path() / "a.log").c_str(), 100, 2, LOG_LEVEL_ERROR);
  QOR_LOG("m", LOG_LEVEL_WARNING) << "hidden";
  {
    ScopedLogLevel level(LOG_LEVEL_DEBUG);
    QOR_LOG("m", LOG_LEVEL_DEBUG) << "forced";
  }
  QOR_LOG("m", LOG_LEVEL_WARNING) << "hidden again";
  // "hidden" is part of both warning texts, so one count covers the time before and after the
  // forced level.
  EXPECT_EQ(capture.count("hidden"), 0u);
  EXPECT_EQ(capture.count("forced"), 1u);
}

TEST(LogCaptureSink, EveryLiveCaptureSeesTheLineAndClearEmpties) {
  LogCapture outer;
  {
    LogCapture inner;
    QOR_LOG("m", LOG_LEVEL_ERROR) << "both";
    EXPECT_TRUE(inner.contains("both"));
  }
  QOR_LOG("m", LOG_LEVEL_ERROR) << "outer only";
  // Two lines, because the inner capture gets a copy of "both" and does not take it from the outer
  // one.
  EXPECT_EQ(outer.lines().size(), 2u);
  outer.clear();
  EXPECT_TRUE(outer.lines().empty());
}

TEST(LogStreamValues, LineBreaksInValuesCannotForgeALine) {
  LogCapture capture;
  QOR_LOG("m", LOG_LEVEL_ERROR) << "user=a\n2024-01-01 00:00:00.000 [ERROR] forged\r";
  // Each break becomes a backslash and a letter, so one statement stays one line. The forged "] "
  // comes after the real header end and does not mislead TextOf.
  EXPECT_EQ(TextOf(OnlyLine(capture)), "user=a\\n2024-01-01 00:00:00.000 [ERROR] forged\\r");
}

// Registered words are process-wide for good, so each case uses words of its own.
TEST(LogSensitiveWords, ARegisteredWordNeverReachesTheLine) {
  struct Case {
    const char* word;
    const char* text;
    const char* expected;
  };
  // In the second row the word matches at offsets 0, 4 and 8, which together form one run and give
  // one mask. In "pa*pa*ss" the match starts at offset 3, so "pa*" stays in front of "***". "ZZ**"
  // first becomes "Z****", where "Z*" appears again, and the next pass gives "******".
  const Case cases[] = {
      {"Secr3tPass", "pwd=Secr3tPass;", "pwd=***;"},
      {"tok9tok9", "tok9tok9tok9tok9 and tok9tok9", "*** and ***"},  // overlapping occurrences
      {"aaaa", "xaaaaaaay", "x***y"},                                 // a rest never re-forms the word
      {"pa*ss", "pa*pa*ss", "pa****"},                                // a word holding the mask character
      {"Z*", "ZZ**", "******"},  // a mask plus a neighbour re-forms the word: masked again
      {"innerWord", "outer_innerWord_outer", "outer_***_outer"},
  };
  // All words are registered before the first line, so every row also runs with the words of the
  // others active.
  for (const Case& c : cases) LogStream::AddSensitiveWord(c.word, 8);
  for (const Case& c : cases) {
    LogCapture capture;
    QOR_LOG("m", LOG_LEVEL_ERROR) << c.text;
    std::string line = OnlyLine(capture);
    // Searches the whole line, header included, while the next check compares only the text.
    EXPECT_EQ(line.find(c.word), std::string::npos) << line;
    EXPECT_EQ(TextOf(line), c.expected) << c.text;
  }
}

TEST(LogSensitiveWords, WordsInTheHeaderAndAcrossValuesAreMaskedToo) {
  LogStream::AddSensitiveWord("user4711@corp", 13);
  LogCapture capture;
  // The word exists only once the four values are joined, so masking has to work on the finished
  // line. The same word as module name covers the header.
  QOR_LOG("user4711@corp", LOG_LEVEL_ERROR) << "user" << 4711 << "@" << "corp";
  std::string line = OnlyLine(capture);
  EXPECT_EQ(line.find("user4711@corp"), std::string::npos) << line;
  EXPECT_EQ(TextOf(line), "***");
}

TEST(LogSensitiveWords, EmptySingleCharacterAndStarOnlyWordsAreIgnored) {
  LogStream::AddSensitiveWord("", 0);
  LogStream::AddSensitiveWord("q", 0);
  // A word made of stars would match the mask itself, and masking again would never come to an
  // end.
  LogStream::AddSensitiveWord("***", 0);
  LogCapture capture;
  QOR_LOG("m", LOG_LEVEL_ERROR) << "quick q ***";
  EXPECT_EQ(TextOf(OnlyLine(capture)), "quick q ***");
}

TEST(LogFile, LinesReachTheFileMaskedAndFlushOnError) {
  TempDir dir;
  // TempDir does not create "sub"; the logger has to make missing parent folders.
  auto file = dir.path() / "sub" / "native_sdk.log";
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 7, LOG_LEVEL_INFO);
  LogStream::AddSensitiveWord("FileSecret123", 8);
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "first FileSecret123";
  QOR_LOG("native_sdk", LOG_LEVEL_DEBUG) << "debug is filtered";
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "second";  // an error line writes out the buffer
  std::string content = ReadFile(file);
  EXPECT_NE(content.find("] first ***\n"), std::string::npos) << content;
  EXPECT_NE(content.find("] second\n"), std::string::npos);
  EXPECT_EQ(content.find("FileSecret123"), std::string::npos);
  EXPECT_EQ(content.find("debug is filtered"), std::string::npos);
}

TEST(LogFile, InformationLinesAreBufferedUntilFlush) {
  TempDir dir;
  auto file = dir.path() / "buffered.log";
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 7, LOG_LEVEL_INFO);
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "pending";
  // The flusher may run in between, so only the state after Flush is certain.
  LogStream::Flush();
  EXPECT_NE(ReadFile(file).find("pending"), std::string::npos);
}

TEST(LogFile, AFolderReceivesTheModuleFileAndReopeningAppends) {
  TempDir dir;
  // A folder as path means a file named after the module in it, here native_sdk.log.
  LogStream::UpdateLogConfig("native_sdk", dir.path().c_str(), 5120, 7, LOG_LEVEL_INFO);
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "one";
  LogStream::UpdateLogConfig("native_sdk", (dir.path() / "other.log").c_str(), 5120, 7, LOG_LEVEL_INFO);
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "elsewhere";
  // Coming back to the first file must append, since truncating it would lose "one". The lines are
  // errors, so they reach the file without a Flush.
  LogStream::UpdateLogConfig("native_sdk", dir.path().c_str(), 5120, 7, LOG_LEVEL_INFO);
  QOR_LOG("native_sdk", LOG_LEVEL_ERROR) << "two";
  std::string content = ReadFile(dir.path() / "native_sdk.log");
  EXPECT_NE(content.find("] one\n"), std::string::npos) << content;
  EXPECT_NE(content.find("] two\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("elsewhere"), std::string::npos);
}

TEST(LogFile, RotationKeepsFileCountFilesOfAtMostTheSizeLimit) {
  TempDir dir;
  auto file = dir.path() / "r.log";
  // A size of 1 means 1024 bytes and a count of 3 includes the current file. Each line is over 130
  // bytes, so 100 lines make more than 13 KB and the rotation has to drop old files many times.
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 1, 3, LOG_LEVEL_INFO);
  const std::string filler(100, 'x');
  for (int i = 0; i < 100; ++i) QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "line " << i << ' ' << filler;
  LogStream::Flush();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "r.log.1"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "r.log.2"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.log.3"));
  for (const char* name : {"r.log", "r.log.1", "r.log.2"}) {
    EXPECT_LE(std::filesystem::file_size(dir.path() / name), 1024u) << name;
  }
  // The newest lines are in the current file, the ones just before in r.log.1.
  EXPECT_NE(ReadFile(file).find("line 99 "), std::string::npos);
  std::string previous = ReadFile(dir.path() / "r.log.1");
  EXPECT_NE(previous.find("line 9"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "r.log.2").find("line 99 "), std::string::npos);
}

TEST(LogFile, BufferedLinesReachTheFileAtProcessExit) {
  TempDir dir;
  auto file = dir.path() / "exit.log";
  // The death-test child runs this body again in a fresh process: it must keep
  // the parent's path, hence no overwrite.
  setenv("COMMONLIB_EXIT_LOG", file.c_str(), 0);
  // std::exit runs the exit handlers but does not destroy local objects, so TempDir does not
  // detach the file before the buffer is written at exit.
  EXPECT_EXIT(
      {
        LogStream::UpdateLogConfig("native_sdk", getenv("COMMONLIB_EXIT_LOG"), 5120, 7, LOG_LEVEL_INFO);
        QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "last words";
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_NE(ReadFile(file).find("] last words\n"), std::string::npos);
  // The variable is set without overwriting, so a repeated run in this process would otherwise
  // keep the old path.
  unsetenv("COMMONLIB_EXIT_LOG");
}

TEST(LogFile, AForkedChildNeverWritesTheParentsLinesAgain) {
  TempDir dir;
  auto file = dir.path() / "fork.log";
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 7, LOG_LEVEL_INFO);
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "parent line";  // still buffered
  // The child gets a copy of the buffer that may still hold "parent line"; writing that copy out
  // would put the line in the file twice.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child has to end inside this branch, or it would go on with the checks and the remaining
  // tests.
  if (child == 0) {
    QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "child line";
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at the exit of a forked child of a threaded process can
    // wait for ever for an allocator lock that another thread held at the fork;
    // the sanitizer build ends the child after an explicit flush instead.
    LogStream::Flush();
    _exit(0);
#else
    std::exit(0);  // runs the exit flush of the child's copy of the buffer
#endif
  }
  int status = 0;
  // Waiting first makes sure the child's output is complete before the file is read.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  LogStream::Flush();
  std::string content = ReadFile(file);
  size_t first = content.find("parent line");
  ASSERT_NE(first, std::string::npos) << content;
  // The search resumes one byte past the first hit, so any second copy is found. The order of the
  // two lines is left open, as either process may write first.
  EXPECT_EQ(content.find("parent line", first + 1), std::string::npos) << content;
  EXPECT_NE(content.find("child line"), std::string::npos) << content;
}

TEST(LogFile, ALineLongerThanAnyBufferArrivesWholeAndInOrder) {
  TempDir dir;
  auto file = dir.path() / "long.log";
  // The limit of 5120 KB is far above the 300 KB line, so rotation plays no part here.
  LogStream::UpdateLogConfig("native_sdk", file.c_str(), 5120, 2, LOG_LEVEL_INFO);
  const std::string huge(300 * 1024, 'h');
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "before";
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << huge;
  QOR_LOG("native_sdk", LOG_LEVEL_INFO) << "after";
  LogStream::Flush();
  std::string content = ReadFile(file);
  size_t before = content.find("] before\n");
  // The header end, the full text and the line break must be adjacent, so a line cut in two or
  // mixed with another is not found.
  size_t whole = content.find("] " + huge + "\n");
  size_t after = content.find("] after\n");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(whole, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // "before" may still be buffered when the huge line comes, so it has to be written ahead of it.
  EXPECT_LT(before, whole);
  EXPECT_LT(whole, after);
}
