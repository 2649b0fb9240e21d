// The demo's scripts: JSON Lines, one step a line.
//
//   # comment                      (and blank lines) ignored
//   {"cmd":1,"sno":1}              a command, sent without waiting for anything
//   {"send":{...},"expect":E}      a command, then the texts E names must arrive
//   {"expect":E}                   texts that must arrive, with no command of its own
//   {"say":"text"}                 printed as it stands
//   {"clock":"manual"}             the module's clock stands still from here on
//   {"advance_clock_ms":N}         and moves forward by N ms, firing due timers
//
// E is one pattern or an array of patterns; every pattern must be matched by a
// text of its own that arrived after the last command was sent (or the clock
// last advanced). A step may add
// "timeout_ms" (default 5000), "step" (its name in the report) and
// "keep_going":true (when it fails, the failure is reported at the end and the
// script goes on; otherwise the first failure ends it).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zel_demo {

struct Step {
  enum class Kind { kSend, kExpect, kSay, kManualClock, kAdvanceClock };
  Kind kind = Kind::kSend;
  std::string name;             // the step's own name or "line N"
  int line = 0;
  Json::Value command;          // kSend: what goes to the module (may be null for kExpect)
  std::vector<Json::Value> expect;
  uint32_t timeoutMs = 5000;
  bool keepGoing = false;
  std::string text;             // kSay
  uint64_t advanceMs = 0;       // kAdvanceClock
};

struct Script {
  std::vector<Step> steps;
  std::string error;  // set, with the line, when a line is not a step
  bool ok() const { return error.empty(); }
};

Script ParseScript(std::istream& in);
Script ParseScriptText(const std::string& text);

// True when `actual` holds what `pattern` asks: every member of an object
// pattern is present and matches (other members may be there too), arrays match
// item by item, numbers by value; the string "$any" matches any present value
// "$nonempty" any non-empty string, array or object, "$nonzero" any number but 0.
bool Matches(const Json::Value& pattern, const Json::Value& actual);

}  // namespace zel_demo
