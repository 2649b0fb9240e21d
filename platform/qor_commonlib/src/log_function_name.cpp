#include <cstring>

#include "log_internal.h"

namespace qor_commonlib_detail {
namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// At `i` starts the keyword "operator" as a word of its own.
bool OperatorAt(std::string_view text, size_t i) {
  static constexpr std::string_view kOperator = "operator";
  if (text.compare(i, kOperator.size(), kOperator) != 0) return false;
  if (i > 0 && IsIdentChar(text[i - 1])) return false;
  size_t after = i + kOperator.size();
  return after >= text.size() || !IsIdentChar(text[after]);
}

}  // namespace

// Walks forward at template depth 0: the name ends at the first '(' that opens
// the parameter list and starts after the last blank before it (the blank that
// ends the return type). Operator names are skipped whole, since their symbols
// ("<", "->", "()") would confuse the depth count.
std::string_view QualifiedFunctionName(std::string_view pretty) {
  size_t nameStart = 0;
  int angleDepth = 0;
  size_t i = 0;
  while (i < pretty.size()) {
    char c = pretty[i];
    if (c == '<') {
      ++angleDepth;
    } else if (c == '>') {
      if (angleDepth > 0) --angleDepth;
    } else if (angleDepth == 0) {
      if (c == ' ') {
        nameStart = i + 1;
      } else if (c == '(') {
        break;
      } else if (c == '[') {
        break;  // " [with T = int]" after a name without parameters
      } else if (c == 'o' && OperatorAt(pretty, i)) {
        i += 8;
        if (pretty.compare(i, 2, "()") == 0) {
          i += 2;
        } else {
          while (i < pretty.size() && pretty[i] != '(') ++i;
        }
        continue;
      }
    }
    ++i;
  }
  std::string_view name = pretty.substr(nameStart, i - nameStart);
  while (!name.empty() && (name.front() == '*' || name.front() == '&')) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name.empty() ? pretty : name;
}

}  // namespace qor_commonlib_detail
