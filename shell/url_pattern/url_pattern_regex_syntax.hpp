#pragma once
// The syntax tree of a regular expression, between parsing and code generation.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "url_pattern/url_pattern_regex.hpp"

namespace orvik::url_pattern::detail {

constexpr std::uint32_t kRegexUnbounded = std::numeric_limits<std::uint32_t>::max();

struct RegexNode {
  enum class Kind { Empty, Char, Set, Any, Sequence, Alternation, Group, Repeat, Assertion, Look };
  Kind kind = Kind::Empty;
  char32_t code_point = 0;
  std::uint32_t set_index = 0;
  std::vector<RegexNode> children;
  bool capturing = false;
  std::uint32_t capture = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool greedy = true;
  std::uint32_t first_inner_capture = 0;  // captures [first, end) lie inside a repeated atom
  std::uint32_t end_inner_capture = 0;
  RegexInstruction::Op assertion = RegexInstruction::Op::InputStart;
  bool ahead = true;
  bool negated = false;
};

// Parses an ECMAScript pattern in unicode-sets mode. Sets and the capture count go into
// `program`; on failure `error` is set.
[[nodiscard]] RegexNode parse_regex(std::u32string_view pattern, RegexProgram& program, std::string& error);

}  // namespace orvik::url_pattern::detail
