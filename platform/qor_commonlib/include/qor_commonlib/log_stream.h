// Logging for every library and the module.
//
// GetLogStream returns a stream that collects one line; the line is written when
// the stream is destroyed. Lines pass the sensitive-word mask before they reach
// any sink, so a word registered with AddSensitiveWord is never written.
//
// A line reads
//   2024-05-01 10:00:00.123 [INFO] [4711] [native_sdk] [loginlogic::LoginManager::logoutProc] [loginlogic_manager.cpp:88] text
// (local time, read from the coarse clock: the milliseconds move in kernel
// ticks of a few ms; level, kernel thread id, module, qualified function, file base
// name and line). Line breaks inside values are written as "\n" and "\r", so
// one record is always one line. Every module writes to the one file that
// UpdateLogConfig names; before that, lines go only to the capture sinks of tests
// (testing.h). A line above the level costs one atomic load and no allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#define LOG_LEVEL_ERROR 0
#define LOG_LEVEL_WARNING 1
#define LOG_LEVEL_INFO 2
#define LOG_LEVEL_DEBUG 3

class LogStream {
 public:
  // `function` may be a plain or a compiler "pretty" name; the line shows the
  // qualified name only ("loginlogic::LoginManager::logoutProc"). `checkLevel` is
  // accepted for the callers' sake and does not change what is written.
  static LogStream GetLogStream(const char* module, int level, int checkLevel, const char* sourcePath,
                                const char* function, int line);

  LogStream(LogStream&& other) noexcept;
  LogStream& operator=(LogStream&&) = delete;
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  ~LogStream();

  LogStream& operator<<(const char* text);
  LogStream& operator<<(const std::string& text);
  LogStream& operator<<(std::string_view text);
  LogStream& operator<<(char c);
  LogStream& operator<<(bool value);
  LogStream& operator<<(int value);
  LogStream& operator<<(unsigned int value);
  LogStream& operator<<(long value);
  LogStream& operator<<(unsigned long value);
  LogStream& operator<<(long long value);
  LogStream& operator<<(unsigned long long value);
  LogStream& operator<<(double value);
  LogStream& operator<<(const void* pointer);

  // Secure strings are deliberately not streamable: secrets are logged as lengths.
  template <class Alloc, std::enable_if_t<!std::is_same_v<Alloc, std::allocator<char>>, int> = 0>
  LogStream& operator<<(const std::basic_string<char, std::char_traits<char>, Alloc>&) = delete;

  // Masks `word` in every later line, wherever it occurs (header included): each
  // run of bytes covered by registered words becomes "***", whatever the rule (the
  // kind of value, as for FilterWord). Words are kept for the life of the process,
  // at most 4096 of them: later ones are not registered, and the first refused is
  // reported in the log. Empty and one-character words, and words made only of
  // '*', are ignored (here and in SetSensitiveWords).
  static void AddSensitiveWord(const std::string& word, int rule);
  // Masks `words` as AddSensitiveWord does, on behalf of `owner`: the name of the
  // record or cache that holds these values ("proxy", "local ip"). They replace
  // what the owner registered before, so a holder that replaces its values
  // replaces their words, and an empty list lets them all go. A word leaves the
  // mask only when no owner names it and it was not added for good. The texts of
  // `words` are wiped before the call returns.
  static void SetSensitiveWords(const std::string& owner, std::vector<std::string> words);
  // The text with the personal data of the given rule masked; the result has the
  // text's length unless said otherwise, and an empty text stays empty:
  //   0 app ids, signatures, enterprise names; 8 tokens; unknown rules:
  //       below 8 characters all '*'; else length/8 characters (at most 3) kept at
  //       each end ("ab************op" for 16 characters).
  //   1 ids, 5 SIP private ids and numbers, 10 SIP, paid and outside accounts,
  //   11 phone numbers: up to 4 characters all '*'; else length/4 (at most 3) kept
  //       at each end ("us*******45").
  //   2 user names: up to 2 characters all '*'; else length/4 (at most 1) at each end.
  //   3 local addresses, 6 and 7 proxy addresses: IPv4 keeps its first and last
  //       number ("192.*.*.23"), IPv6 its first and last group ("2001:*:4"); other
  //       texts as rule 1.
  //   4 paths: "***" and the last separator with the file name ("***/ca.pem").
  //  13 e-mail: the first character, '*' up to the '@', then the domain.
  //  14 URLs: scheme and host kept (host as rule 3 when nothing follows it); all
  //       after the first '/', '?' or '#' of path and query becomes "***".
  static std::string FilterWord(const std::string& text, int rule);
  // Names the log file and its limits (size in KiB per file, files kept: name,
  // name.1 (the newest full one), ...) and the highest level that is written.
  // A folder receives "<module>.log"; missing parent folders are created; an
  // empty name closes the file; sizes and counts <= 0 mean 5120 KiB and 7 files.
  static void UpdateLogConfig(const char* module, const char* logFile, int maxSizeKb, int fileCount, int level);
  // Writes the buffered lines to the file now (they go out on their own on every
  // error line, about once a second and at process exit).
  static void Flush();

  struct Impl;

 private:
  explicit LogStream(Impl* impl) noexcept;
  Impl* impl_;  // null when the level is filtered out: every << is then a no-op
};

#define QOR_LOG(module, level) \
  LogStream::GetLogStream((module), (level), 0, __FILE__, __PRETTY_FUNCTION__, __LINE__)
