/*
 * Turns script text into Steps and compares JSON values with the patterns those steps carry.
 * ParseScript reads line by line, skips blanks and comments, and passes each other line through
 * ParseLine and StepFromValue; the first bad line ends the parse with an error and no steps.
 * Matches is a separate recursion that needs no script state and decides whether a received value
 * satisfies a pattern.
 */
#include "script.h"

#include <memory>
#include <sstream>

namespace zel_demo {
namespace {

bool ParseLine(const std::string& line, Json::Value* value, std::string* errors) {
  Json::CharReaderBuilder builder;
  // Comments inside a line are not kept with the value, so they cannot reappear when a command is
  // serialised.
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(line.data(), line.data() + line.size(), value, errors);
}

bool IsBlankOrComment(const std::string& line) {
  // Skipping the carriage return makes an empty line with a Windows line ending count as blank; a
  // '#' may be indented.
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string::npos || line[first] == '#';
}

// Fills the step from one parsed line; an empty result means it is a step.
std::string StepFromValue(const Json::Value& value, Step* step) {
  if (!value.isObject()) {
    return "a step is a JSON object";
  }
  // The name, timeout and keep_going members are read first because the branches below return as
  // soon as the kind is known.
  if (value.isMember("step")) {
    if (!value["step"].isString()) return "\"step\" must be a string";
    step->name = value["step"].asString();
  }
  if (value.isMember("timeout_ms")) {
    if (!value["timeout_ms"].isUInt()) return "\"timeout_ms\" must be a non-negative integer";
    step->timeoutMs = value["timeout_ms"].asUInt();
  }
  if (value.isMember("keep_going")) {
    if (!value["keep_going"].isBool()) return "\"keep_going\" must be true or false";
    step->keepGoing = value["keep_going"].asBool();
  }
  // The order of these tests decides the kind when a line holds several keys: "say" wins over
  // "clock", and both return before "expect" is read.
  if (value.isMember("say")) {
    if (!value["say"].isString()) return "\"say\" must be a string";
    step->kind = Step::Kind::kSay;
    step->text = value["say"].asString();
    return {};
  }
  if (value.isMember("clock")) {
    if (value["clock"] != Json::Value("manual")) return "\"clock\" knows only \"manual\"";
    step->kind = Step::Kind::kManualClock;
    return {};
  }
  if (value.isMember("advance_clock_ms")) {
    if (!value["advance_clock_ms"].isUInt64()) return "\"advance_clock_ms\" must be a non-negative integer";
    step->kind = Step::Kind::kAdvanceClock;
    step->advanceMs = value["advance_clock_ms"].asUInt64();
    return {};
  }
  // Read before "send" and without returning, so that a command can carry its expectations. An
  // empty array adds no pattern and does not by itself make the line a step.
  if (value.isMember("expect")) {
    const Json::Value& expect = value["expect"];
    if (expect.isArray()) {
      for (const Json::Value& pattern : expect) step->expect.push_back(pattern);
    } else {
      step->expect.push_back(expect);
    }
    for (const Json::Value& pattern : step->expect) {
      if (!pattern.isObject()) return "each expectation is a JSON object";
    }
  }
  if (value.isMember("send")) {
    if (!value["send"].isObject()) return "\"send\" must be a JSON object";
    step->kind = Step::Kind::kSend;
    step->command = value["send"];
    return {};
  }
  // Reached only without "send". Because this comes before the bare form, a command with
  // expectations has to be written with "send".
  if (!step->expect.empty()) {
    step->kind = Step::Kind::kExpect;
    return {};
  }
  if (value.isMember("cmd")) {  // a bare command
    step->kind = Step::Kind::kSend;
    // The whole object becomes the command, so a "step" or "timeout_ms" member on the same line
    // goes to the module with it.
    step->command = value;
    return {};
  }
  return "neither a command (\"cmd\" or \"send\") nor a known step";
}

}  // namespace

Script ParseScript(std::istream& in) {
  Script script;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (IsBlankOrComment(line)) continue;
    Json::Value value;
    std::string errors;
    Step step;
    step.line = number;
    step.name = "line " + std::to_string(number);
    std::string problem;
    if (!ParseLine(line, &value, &errors)) {
      problem = "not JSON: " + errors;
    } else {
      problem = StepFromValue(value, &step);
    }
    if (!problem.empty()) {
      script.error = "line " + std::to_string(number) + ": " + problem;
      // Steps already parsed are dropped, so a script with an error never holds a part that could
      // be run.
      script.steps.clear();
      return script;
    }
    script.steps.push_back(std::move(step));
  }
  return script;
}

Script ParseScriptText(const std::string& text) {
  std::istringstream in(text);
  return ParseScript(in);
}

bool Matches(const Json::Value& pattern, const Json::Value& actual) {
  if (pattern.isString()) {
    const std::string& word = pattern.asString();
    // These words apply only when they are the whole string; another string starting with '$'
    // falls through to plain equality at the end.
    if (word == "$any") return !actual.isNull();
    if (word == "$nonzero") return actual.isNumeric() && actual.asDouble() != 0.0;
    if (word == "$nonempty") {
      return (actual.isString() && !actual.asString().empty()) ||
             ((actual.isArray() || actual.isObject()) && !actual.empty());
    }
  }
  if (pattern.isObject()) {
    if (!actual.isObject()) return false;
    // Only the pattern's members are checked: {"a":1} matches {"a":1,"b":2}, but not the other way
    // round.
    for (const std::string& name : pattern.getMemberNames()) {
      if (!actual.isMember(name) || !Matches(pattern[name], actual[name])) return false;
    }
    return true;
  }
  if (pattern.isArray()) {
    if (!actual.isArray() || actual.size() != pattern.size()) return false;
    for (Json::ArrayIndex i = 0; i < pattern.size(); ++i) {
      if (!Matches(pattern[i], actual[i])) return false;
    }
    return true;
  }
  if (pattern.isNumeric() && !pattern.isBool()) {
    if (!actual.isNumeric() || actual.isBool()) return false;
    // Integers are compared as integers because a double cannot tell 9007199254740993 from
    // 9007199254740992. Two values that fit no common 64-bit type, such as -1 and
    // 18446744073709551615, are unequal.
    if (pattern.isIntegral() && actual.isIntegral()) {
      if (pattern.isInt64() && actual.isInt64()) return pattern.asInt64() == actual.asInt64();
      if (pattern.isUInt64() && actual.isUInt64()) return pattern.asUInt64() == actual.asUInt64();
      return false;
    }
    return pattern.asDouble() == actual.asDouble();
  }
  // Strings, booleans and null have to be equal in type and value.
  return pattern == actual;
}

}  // namespace zel_demo
