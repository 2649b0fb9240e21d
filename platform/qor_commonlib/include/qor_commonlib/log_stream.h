// Logging for every library and the module.
//
// GetLogStream returns a stream that collects one line; the line is written when
// the stream is destroyed. Lines pass the sensitive-word mask before they reach
// any sink, so a word registered with AddSensitiveWord is never written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#define LOG_LEVEL_ERROR 0
#define LOG_LEVEL_WARNING 1
#define LOG_LEVEL_INFO 2
#define LOG_LEVEL_DEBUG 3

class LogStream {
 public:
  // `function` may be a plain or a compiler "pretty" name; the line shows the
  // qualified name only ("loginlogic::LoginManager::logoutProc").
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

  // Masks `word` in every later line (rule: the kind of value, as for FilterWord).
  // Empty words are ignored.
  static void AddSensitiveWord(const std::string& word, int rule);
  // The text with the personal data of the given rule masked (8 tokens, 2 user
  // names, 1 ids, 3 local addresses, 5 SIP numbers, 10 outside accounts, ...).
  static std::string FilterWord(const std::string& text, int rule);
  // Names the log file and its limits (size in KiB per file, files kept) and the
  // highest level that is written.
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
