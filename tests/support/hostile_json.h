// Hostile inputs for the parsers that read text from outside the module: the
// host's JSON requests and the servers' replies. Values of the wrong type,
// numbers at the edge of every integer type, zero bytes, broken UTF-8, 70 kB
// texts and nesting on both sides of the JSON reader's limit, and texts that
// are cut, padded or bent on the way.
//
// Planted secrets ("canaries") all hold kCanaryMarker, which nothing else the
// generator makes ever holds: one search of an output finds any secret that
// came back.
//
// Deterministic: SplitMix64 and draws of its own (the standard library's
// distributions differ between vendors), so a seed names the same inputs
// everywhere and a failing input is found again by its seed and index.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zel_test {

class HostileRandom {
 public:
  explicit HostileRandom(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to bound - 1; 0 for a bound of 0.
  size_t below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(next() % bound); }
  bool percent(unsigned chance) { return below(100) < chance; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  uint64_t state_;
};

class HostileJson {
 public:
  static constexpr std::string_view kCanaryMarker = "CaNaRy";
  static constexpr size_t kLongText = 70 * 1024;
  // jsoncpp's reader gives up past 1000 levels of nesting; a chain of 900 still
  // reads inside a request, one of 1200 never does.
  static constexpr int kDeepButReadable = 900;
  static constexpr int kTooDeep = 1200;

  explicit HostileJson(uint64_t seed) : seed_(seed), random_(seed) {}

  uint64_t seed() const { return seed_; }
  HostileRandom& random() { return random_; }

  // A new secret to plant, alone or where masking is easiest to get wrong: at
  // the end of a long text, before a zero byte, among characters JSON escapes.
  std::string canary() {
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(random_.next()));
    const std::string core = std::string(kCanaryMarker) + "-" + std::to_string(++canaries_) + "-" + digits;
    switch (random_.below(12)) {
      case 0:
        return std::string(kLongText, 'p') + core;
      case 1:
        return core + std::string(1, '\0') + "after-zero";
      case 2:
        return "\"\\/" + core + "\x01\n";
      case 3:
        return "\xC3\xA9" + core;
      default:
        return core;
    }
  }

  // Long texts are rare: each one passes through every parser and log line
  // on its way, and a few dozen per run are enough.
  std::string hostileString() {
    if (random_.percent(3)) return longText();
    switch (random_.below(10)) {
      case 0:
      case 1:
        return scrubbed(randomBytes(1 + random_.below(24), 0, 255));
      case 2:
        return scrubbed(randomBytes(1 + random_.below(24), 0x20, 0x7E));
      default:
        return random_.pick(FixedStrings());
    }
  }

  // A number at an edge of 32 or 64 bits, signed or not, or a double that is
  // negative zero, huge, tiny, integral or not.
  Json::Value hostileNumber() {
    switch (random_.below(20)) {
      case 0: return Json::Value(0);
      case 1: return Json::Value(-1);
      case 2: return Json::Value(1);
      case 3: return Json::Value(std::numeric_limits<Json::Int>::min());
      case 4: return Json::Value(std::numeric_limits<Json::Int>::max());
      case 5: return Json::Value(Json::Int64(std::numeric_limits<Json::Int>::max()) + 1);
      case 6: return Json::Value(std::numeric_limits<Json::UInt>::max());
      case 7: return Json::Value(Json::UInt64(std::numeric_limits<Json::UInt>::max()) + 1);
      case 8: return Json::Value(std::numeric_limits<Json::Int64>::min());
      case 9: return Json::Value(std::numeric_limits<Json::Int64>::max());
      case 10: return Json::Value(std::numeric_limits<Json::UInt64>::max());
      case 11: return Json::Value(0.5);
      case 12: return Json::Value(-0.0);
      case 13: return Json::Value(1e308);
      case 14: return Json::Value(-1e308);
      case 15: return Json::Value(3.0);
      case 16: return Json::Value(4294967295.0);
      case 17: return Json::Value(1e-320);
      case 18: return Json::Value(-2147483649.0);
      default: return Json::Value(static_cast<Json::Int64>(random_.next()));
    }
  }

  // Any value: null, a bool, a hostile number or string, or (while depth
  // lasts) an array or an object of such values under hostile keys.
  Json::Value anyValue(int depth = 2) {
    switch (random_.below(depth > 0 ? 8 : 5)) {
      case 0:
        return Json::Value();
      case 1:
        return Json::Value(random_.percent(50));
      case 2:
        return hostileNumber();
      case 3:
      case 4:
        return Json::Value(hostileString());
      case 5:
      case 6: {
        Json::Value array(Json::arrayValue);
        for (size_t i = random_.below(5); i > 0; --i) array.append(anyValue(depth - 1));
        return array;
      }
      default: {
        Json::Value object(Json::objectValue);
        for (size_t i = random_.below(5); i > 0; --i) object[hostileKey()] = anyValue(depth - 1);
        return object;
      }
    }
  }

  // `levels` arrays and objects inside each other, `leaf` at the bottom. Built
  // from the top down: wrapping a value copies it, which would make a deep
  // chain cost the square of its depth.
  Json::Value nested(int levels, const Json::Value& leaf) {
    Json::Value root;
    Json::Value* bottom = &root;
    for (int i = 0; i < levels; ++i) {
      bottom = random_.percent(50) ? &(*bottom)[0u] : &(*bottom)["n"];
    }
    *bottom = leaf;
    return root;
  }

  // `usual` most of the time; otherwise any other value, now and then a chain
  // nested deeper than a reader may follow.
  Json::Value perhaps(const Json::Value& usual, unsigned usualPercent = 60) {
    if (random_.percent(usualPercent)) return usual;
    if (random_.percent(3)) return nested(random_.percent(50) ? kDeepButReadable : kTooDeep, anyValue(0));
    return anyValue(1);
  }

  std::string hostileKey() {
    if (random_.percent(70)) return random_.pick(FixedKeys());
    return random_.percent(5) ? longText() : hostileString();
  }

  // The value as text, compact or styled; one text in three then gets cut,
  // a raw zero byte, bytes before or after it, or one byte changed.
  std::string text(const Json::Value& value) {
    std::string out;
    if (random_.percent(50)) {
      out = value.toStyledString();
    } else {
      Json::StreamWriterBuilder builder;
      builder["indentation"] = "";
      out = Json::writeString(builder, value);
    }
    switch (random_.below(15)) {
      case 0:
        out.resize(random_.below(out.size() + 1));
        break;
      case 1:
        out.insert(random_.below(out.size() + 1), 1, '\0');
        break;
      case 2:
        out += random_.pick(std::vector<std::string>{"x", "}", ",", " // note", "/*", "\n{}", std::string(1, '\0') + "}"});
        break;
      case 3:
        out.insert(0, random_.pick(std::vector<std::string>{"\xEF\xBB\xBF", "/* c */", " \t\r\n", "//x\n", "\x01"}));
        break;
      case 4:
        if (!out.empty()) out[random_.below(out.size())] = static_cast<char>(random_.below(256));
        break;
      default:
        break;
    }
    return out;
  }

  static bool HoldsCanary(std::string_view text) { return text.find(kCanaryMarker) != std::string_view::npos; }

  // True when every planted secret in `value` still sits below a key that
  // `isSecretKey` accepts. A text bent on the way can rename the key of one
  // ("client_secre)"), and what then sits under an ordinary name is no longer
  // a secret that anything must hide.
  template <class IsSecretKey>
  static bool CanariesUnderSecretKeys(const Json::Value& value, const IsSecretKey& isSecretKey,
                                      bool underSecret = false) {
    if (value.isObject()) {
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!CanariesUnderSecretKeys(*it, isSecretKey, underSecret || isSecretKey(it.name()))) return false;
      }
    } else if (value.isArray()) {
      for (const Json::Value& item : value) {
        if (!CanariesUnderSecretKeys(item, isSecretKey, underSecret)) return false;
      }
    } else if (value.isString() && !underSecret) {
      const char* begin = nullptr;
      const char* end = nullptr;
      return !value.getString(&begin, &end) || !HoldsCanary(std::string_view(begin, static_cast<size_t>(end - begin)));
    }
    return true;
  }

  // Well-formed UTF-8: no stray continuation byte, no overlong form, no
  // surrogate, nothing above U+10FFFF. JSON text carries nothing else: a
  // writer turns each broken sequence into U+FFFD, so only a value that is
  // UTF-8 throughout comes back from its text unchanged.
  static bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
      if (length == 0 || i + length > text.size()) return false;
      uint32_t point = length == 1 ? c : c & (0xFFu >> (length + 1));
      for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        point = (point << 6) | (next & 0x3Fu);
      }
      const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
      i += length;
    }
    return true;
  }

  // Every string and every key of the value is UTF-8.
  static bool AllUtf8(const Json::Value& value) {
    if (value.isString()) return IsUtf8(value.asString());
    for (auto it = value.begin(); it != value.end(); ++it) {
      if ((value.isObject() && !IsUtf8(it.name())) || !AllUtf8(*it)) return false;
    }
    return true;
  }

  // The start of a text, printable, for a failure message.
  static std::string Excerpt(std::string_view text, size_t limit = 240) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out.push_back(static_cast<char>(c));
      } else {
        char escaped[5];
        std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
        out += escaped;
      }
    }
    if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
  }

 private:
  static const std::vector<std::string>& FixedStrings() {
    static const std::vector<std::string> strings = {
        "",
        "a",
        std::string("\0", 1),
        std::string("ab\0cd", 5),
        std::string("\0\0\0", 3),
        "\x01\x1F\t\n\r\x7F",
        "\"\\/\b\f",
        "\xFF\xFE",
        "\xC3",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
        "1",
        "-1",
        "0",
        "4294967296",
        "3.0",
        "1e999",
        " 42",
        "+7",
        "0x10",
        "NaN",
        "{\"cmd\":1}",
        "[",
        "null",
        "%s%s%n%x",
        "%999999d",
        "../../x",
        "C:\\x\\y",
        "https://a.example/b?c=d#e",
        "host:99999",
        "[::1]:443",
        "a@b@c",
        "999.1.1.1",
        "1.2.3",
        "1.2.3.4.5",
        "01.02.03.04",
        " 1.2.3.4",
        std::string("1.2.3.4\0x", 9),
    };
    return strings;
  }

  static const std::vector<std::string>& FixedKeys() {
    static const std::vector<std::string> keys = {
        "", "cmd", "sno", "param", "description", "header", "name", "value", "data", "list", "n",
        std::string("k\0ey", 4), "\xC3\xA9", "__proto__", "0",
    };
    return keys;
  }

  std::string longText() {
    switch (random_.below(5)) {
      case 0:
        return std::string(kLongText, 'a');
      case 1:
        return scrubbed(randomBytes(kLongText, 0x20, 0x7E));
      case 2:
        return std::string(kLongText, '\x01');
      case 3: {
        std::string text;
        while (text.size() < kLongText) text += "%s\\\"";
        return text;
      }
      default: {
        std::string text(kLongText, 'z');
        for (size_t i = 0; i < kLongText; i += 1 + random_.below(4096)) text[i] = '\0';
        return text;
      }
    }
  }

  std::string randomBytes(size_t length, unsigned low, unsigned high) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(low + random_.below(high - low + 1));
    return text;
  }

  // Only planted secrets may hold the marker. Three letters change, so that no
  // single changed byte of text() can bring it back.
  static std::string scrubbed(std::string text) {
    for (size_t at = text.find(kCanaryMarker); at != std::string::npos; at = text.find(kCanaryMarker, at)) {
      text[at] = 'c';
      text[at + 2] = 'n';
      text[at + 4] = 'r';
    }
    return text;
  }

  uint64_t seed_;
  HostileRandom random_;
  unsigned canaries_ = 0;
};

}  // namespace zel_test
