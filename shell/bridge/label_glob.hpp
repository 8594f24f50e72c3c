#pragma once
// Glob patterns for window and web view labels. The whole label must match the whole pattern:
// "?" matches one character, "*" any run of characters (none included), "[set]" one character
// of the set and "[!set]" one character outside it; a set may hold ranges such as "a-z", a "]"
// right after "[" or "[!" belongs to the set, and a "[" without a closing "]" is literal. Every
// other character matches itself, case-sensitively, except that "/" and "\" count as the same
// character. There is no escape character. Characters are Unicode scalar values (labels are
// UTF-8; invalid bytes read as U+FFFD).

#include <string>
#include <string_view>
#include <vector>

namespace orvik::bridge {

class LabelGlob {
 public:
  explicit LabelGlob(std::string_view pattern);

  [[nodiscard]] bool matches(std::string_view label) const;
  [[nodiscard]] const std::string& pattern() const { return text_; }

  struct Element;

 private:
  std::string text_;
  std::vector<Element> elements_;
};

struct LabelGlob::Element {
  enum class Kind { Literal, AnyOne, AnyRun, Set };
  Kind kind = Kind::Literal;
  char32_t literal = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // single characters are one-point ranges
};

[[nodiscard]] bool label_glob_matches(std::string_view pattern, std::string_view label);

}  // namespace orvik::bridge
