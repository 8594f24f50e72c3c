// Parsing ECMAScript regular expressions in unicode-sets mode (the "v" flag).

#include <algorithm>
#include <optional>

#include "url_pattern/url_pattern_regex_syntax.hpp"
#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {
namespace {

using Op = RegexInstruction::Op;

// Blocks whose code points may have a different simple case folding.
constexpr std::pair<char32_t, char32_t> kCasedBlocks[] = {
    {0x41, 0x5A}, {0x61, 0x7A}, {0xB5, 0xB5}, {0xC0, 0x58F}, {0x1E00, 0x1EFF},
    {0x2126, 0x212B}, {0xFF21, 0xFF5A}};

// Recursive-descent parser over code points. The call chain runs parse() → disjunction() →
// alternative() → term() → atom(), and brackets go through class_body() → class_contents() →
// class_operand(). While it builds the tree it appends character sets to program_.sets and counts
// captures in program_.capture_count. It reads program_.ignore_case to fold literals and close
// sets under case. Errors are sticky: fail() keeps the first message, and every caller checks
// failed() and returns an empty node. Nothing resets position_ or error_, so each instance parses
// once.
class Parser {
 public:
  Parser(std::u32string_view pattern, RegexProgram& program)
      : pattern_(pattern), program_(program) {}

  // disjunction() only stops at the end of input, on failure, or before a ')' that no group
  // consumed. So any input left over here starts with ')', as in "a)b".
  RegexNode parse() {
    RegexNode node = disjunction();
    if (failed()) return {};
    if (position_ < pattern_.size()) return fail("unmatched ')'");
    return node;
  }
  [[nodiscard]] bool failed() const { return !error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  // Returns an empty node so callers can write `return fail(...)`. Later messages are dropped, so
  // the reported error is always the first one found.
  RegexNode fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return {};
  }
  [[nodiscard]] bool at_end() const { return position_ >= pattern_.size(); }
  // Past the end this yields U'\0'. Where a real NUL in the pattern would be ambiguous, callers
  // also test at_end().
  [[nodiscard]] char32_t peek(std::size_t ahead = 0) const {
    return position_ + ahead < pattern_.size() ? pattern_[position_ + ahead] : U'\0';
  }
  // True when at least `count` code points remain from position_, e.g. has(2) before reading the
  // two digits of "\x41".
  [[nodiscard]] bool has(std::size_t count) const { return position_ + count <= pattern_.size(); }
  bool starts_with(std::u32string_view text) const {
    return pattern_.substr(position_, text.size()) == text;
  }

  // "a|b|c" gives an Alternation of three Sequence children. A lone alternative is returned
  // unwrapped, so "abc" gives just its Sequence.
  RegexNode disjunction() {
    std::vector<RegexNode> alternatives;
    alternatives.push_back(alternative());
    while (!failed() && !at_end() && peek() == U'|') {
      ++position_;
      alternatives.push_back(alternative());
    }
    if (failed()) return {};
    if (alternatives.size() == 1) return std::move(alternatives.front());
    RegexNode node;
    node.kind = RegexNode::Kind::Alternation;
    node.children = std::move(alternatives);
    return node;
  }

  // Stops before '|' or ')' without consuming them. An empty branch, as in "a|" or "()", yields a
  // Sequence with no children.
  RegexNode alternative() {
    RegexNode node;
    node.kind = RegexNode::Kind::Sequence;
    while (!failed() && !at_end() && peek() != U'|' && peek() != U')') {
      node.children.push_back(term());
    }
    return node;
  }

  // `length` is 1 for "^" and "$" and 2 for "\b" and "\B". No quantifier check is done here; a
  // following "*" is rejected by the next atom() as "nothing to repeat".
  RegexNode assertion(Op op, std::size_t length) {
    position_ += length;
    RegexNode node;
    node.kind = RegexNode::Kind::Assertion;
    node.assertion = op;
    return node;
  }

  RegexNode term() {
    const char32_t c = peek();
    if (c == U'^') return assertion(Op::InputStart, 1);
    if (c == U'$') return assertion(Op::InputEnd, 1);
    if (c == U'\\' && peek(1) == U'b') return assertion(Op::WordBoundary, 2);
    if (c == U'\\' && peek(1) == U'B') return assertion(Op::NotWordBoundary, 2);
    // Lookarounds are recognised here, before atom(), so atom() only sees "(?" for the
    // non-capturing form or an unsupported group.
    if (starts_with(U"(?=") || starts_with(U"(?!") || starts_with(U"(?<=") ||
        starts_with(U"(?<!")) {
      RegexNode node;
      node.kind = RegexNode::Kind::Look;
      // In "(?=" the third code point is '=' (ahead); in "(?<=" it is '<' (behind). The negation
      // mark is therefore at offset 2 ahead and offset 3 behind.
      node.ahead = peek(2) != U'<';
      node.negated = (node.ahead ? peek(2) : peek(3)) == U'!';
      position_ += node.ahead ? 3 : 4;
      node.children.push_back(disjunction());
      if (failed()) return {};
      if (peek() != U')' || at_end()) return fail("unterminated group");
      ++position_;
      // A lookaround cannot be quantified, so "(?=a)+" fails here instead of being wrapped in a
      // Repeat.
      if (is_quantifier_start()) return fail("nothing to repeat");
      return node;
    }
    // Captures are numbered from 1 in the order their "(" appears. Comparing the count before and
    // after the atom gives the captures nested inside it.
    const std::uint32_t captures_before = program_.capture_count;
    RegexNode atom_node = atom();
    if (failed()) return {};
    if (!is_quantifier_start()) return atom_node;
    RegexNode repeat;
    repeat.kind = RegexNode::Kind::Repeat;
    if (!quantifier(repeat)) return fail("invalid quantifier");
    // With one capture before it, the atom "((a)(b))" creates captures 2, 3 and 4, so the Repeat
    // gets first_inner_capture 2 and end_inner_capture 5.
    repeat.first_inner_capture = captures_before + 1;
    repeat.end_inner_capture = program_.capture_count + 1;
    repeat.children.push_back(std::move(atom_node));
    return repeat;
  }

  [[nodiscard]] bool is_quantifier_start() const {
    if (at_end()) return false;
    const char32_t c = peek();
    return c == U'*' || c == U'+' || c == U'?' || c == U'{';
  }

  // Fails without consuming input when no digit is present. Large values clamp to kRegexUnbounded
  // - 1, so an explicit bound never equals the unbounded marker; "{99999999999}" gives that
  // clamped value.
  bool read_number(std::uint32_t& value) {
    if (!is_ascii_digit(peek()) || at_end()) return false;
    std::uint64_t number = 0;
    while (!at_end() && is_ascii_digit(peek())) {
      number = std::min<std::uint64_t>(number * 10 + (peek() - U'0'), kRegexUnbounded - 1);
      ++position_;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
  }

  // Expects position_ on the quantifier character, which is always consumed. "{3}" gives min = max
  // = 3, "{3,}" gives max unbounded, and "{3,5}?" is lazy. "{,5}" and "{5,3}" fail.
  bool quantifier(RegexNode& repeat) {
    const char32_t c = peek();
    ++position_;
    if (c == U'*') {
      repeat.min = 0;
      repeat.max = kRegexUnbounded;
    } else if (c == U'+') {
      repeat.min = 1;
      repeat.max = kRegexUnbounded;
    } else if (c == U'?') {
      repeat.min = 0;
      repeat.max = 1;
    } else {
      if (!read_number(repeat.min)) return false;
      repeat.max = repeat.min;
      if (peek() == U',') {
        ++position_;
        repeat.max = kRegexUnbounded;
        if (peek() != U'}' && !read_number(repeat.max)) return false;
      }
      if (at_end() || peek() != U'}') return false;
      ++position_;
      if (repeat.min > repeat.max) return false;
    }
    if (!at_end() && peek() == U'?') {
      repeat.greedy = false;
      ++position_;
    }
    return true;
  }

  // Under ignore_case the literal is stored already folded, e.g. 'A' is stored as 'a'.
  RegexNode char_node(char32_t c) {
    RegexNode node;
    node.kind = RegexNode::Kind::Char;
    node.code_point = program_.ignore_case ? fold_case(c) : c;
    return node;
  }

  // set_index is the set's position in program_.sets. Sets are appended in parse order and never
  // removed, even if parsing later fails.
  RegexNode set_node(CodePointSet set) {
    RegexNode node;
    node.kind = RegexNode::Kind::Set;
    node.set_index = static_cast<std::uint32_t>(program_.sets.size());
    program_.sets.push_back(std::move(set));
    return node;
  }

  // Only called where a term starts, so ')' and '|' never reach here. alternative() stops before
  // them.
  RegexNode atom() {
    const char32_t c = peek();
    switch (c) {
      case U'.': {
        ++position_;
        RegexNode node;
        node.kind = RegexNode::Kind::Any;
        return node;
      }
      case U'(': {
        RegexNode node;
        node.kind = RegexNode::Kind::Group;
        if (starts_with(U"(?:")) {
          position_ += 3;
        } else if (peek(1) == U'?') {
          // Any "(?" form other than "(?:" and the lookarounds handled in term(), e.g. a named
          // group "(?<n>", is refused.
          return fail("unsupported group");
        } else {
          ++position_;
          node.capturing = true;
          node.capture = ++program_.capture_count;
        }
        node.children.push_back(disjunction());
        if (failed()) return {};
        if (at_end() || peek() != U')') return fail("unterminated group");
        ++position_;
        return node;
      }
      case U'[': {
        ++position_;
        CodePointSet set = class_body();
        if (failed()) return {};
        return set_node(std::move(set));
      }
      case U'\\':
        return atom_escape();
      case U'*':
      case U'+':
      case U'?':
      case U'{':
        return fail("nothing to repeat");
      // Lone closing brackets are errors in this mode rather than literal characters.
      case U'}':
      case U']':
        return fail("lone bracket");
      default:
        ++position_;
        return char_node(c);
    }
  }

  // Sets that matching tests with the folded input code point: add the folding of every member.
  CodePointSet closed_under_case(CodePointSet set) const {
    // Only members inside kCasedBlocks are folded. Under ignore_case the range 'A'-'C' gains
    // 'a'-'c', while a range outside every block is returned unchanged.
    if (!program_.ignore_case) return set;
    CodePointSet extra;
    for (const auto& range : set.ranges()) {
      for (const auto& block : kCasedBlocks) {
        const char32_t first = std::max(range.first, block.first);
        const char32_t last = std::min(range.second, block.second);
        for (char32_t c = first; c <= last && first <= last; ++c) {
          const char32_t folded = fold_case(c);
          extra.add(folded, folded);
        }
      }
    }
    set.add(extra);
    return set;
  }

  // The lower-cased letter picks the base set and an upper-case letter complements it, so "\D" is
  // every code point except '0'-'9'. The default branch serves both 's' and 'S', since callers
  // pass only the six letters of is_class_escape_letter().
  static CodePointSet class_escape_set(char32_t letter) {
    CodePointSet set;
    switch (ascii_lower(letter)) {
      case U'd':
        set.add(U'0', U'9');
        break;
      case U'w':
        set.add(U'0', U'9');
        set.add(U'A', U'Z');
        set.add(U'_', U'_');
        set.add(U'a', U'z');
        break;
      default:  // s
        set.add(0x09, 0x0D);
        set.add(0x20, 0x20);
        set.add(0xA0, 0xA0);
        set.add(0x1680, 0x1680);
        set.add(0x2000, 0x200A);
        set.add(0x2028, 0x2029);
        set.add(0x202F, 0x202F);
        set.add(0x205F, 0x205F);
        set.add(0x3000, 0x3000);
        set.add(0xFEFF, 0xFEFF);
        break;
    }
    return (letter >= U'A' && letter <= U'Z') ? set.complemented() : set;
  }

  static bool is_class_escape_letter(char32_t c) {
    return c == U'd' || c == U'D' || c == U's' || c == U'S' || c == U'w' || c == U'W';
  }

  // Class escapes become sets; property escapes, back references "\1"-"\9" and "\k" are refused.
  // Everything else goes to character_escape() with in_class false, so "\b" never reaches it:
  // term() already took it as an assertion.
  RegexNode atom_escape() {
    ++position_;  // the backslash
    if (at_end()) return fail("\\ at end of pattern");
    const char32_t c = peek();
    if (is_class_escape_letter(c)) {
      ++position_;
      return set_node(closed_under_case(class_escape_set(c)));
    }
    if (c == U'p' || c == U'P') return fail("property escapes are not supported");
    if (c >= U'1' && c <= U'9') return fail("back references are not supported");
    if (c == U'k') return fail("named references are not supported");
    const auto value = character_escape(false);
    if (!value) return {};
    return char_node(*value);
  }

  // After the backslash. Returns nothing (with the error set) for an invalid escape.
  std::optional<char32_t> character_escape(bool in_class) {
    const char32_t c = peek();
    ++position_;
    switch (c) {
      case U'f':
        return 0x0C;
      case U'n':
        return 0x0A;
      case U'r':
        return 0x0D;
      case U't':
        return 0x09;
      case U'v':
        return 0x0B;
      case U'c':
        // "\cJ": 'J' is 74, and 74 % 32 = 10, the line feed. A lower-case letter gives the same
        // value.
        if (!at_end() && is_ascii_alpha(peek())) return peek_and_advance() % 32;
        break;
      case U'0':
        // "\0" is NUL only when no digit follows. "\01" fails, since octal escapes are not
        // accepted.
        if (at_end() || !is_ascii_digit(peek())) return 0;
        break;
      case U'x':
        if (has(2) && is_ascii_hex_digit(peek()) && is_ascii_hex_digit(peek(1))) {
          // "\x41" gives 4 * 16 + 1 = 65.
          const auto value = static_cast<char32_t>(hex_value(peek()) * 16 + hex_value(peek(1)));
          position_ += 2;
          return value;
        }
        break;
      case U'u':
        return unicode_escape();
      case U'b':
        // Only inside a class does "\b" mean code point 8.
        if (in_class) return 0x08;
        break;
      default:
        // Identity escapes are limited to syntax characters and '/'. Inside a class the extra
        // punctuators of this mode are also allowed, e.g. "[\&]".
        if (std::u32string_view(U"^$\\.*+?()[]{}|/").find(c) != std::u32string_view::npos) {
          return c;
        }
        if (in_class && std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos) {
          return c;
        }
        break;
    }
    fail("invalid escape");
    return std::nullopt;
  }

  // No bounds check here. Each caller tests at_end() before calling it.
  char32_t peek_and_advance() { return pattern_[position_++]; }

  // On any non-hex digit or short input, position_ is left where it was.
  std::optional<char32_t> four_hex_digits() {
    if (!has(4)) return std::nullopt;
    char32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!is_ascii_hex_digit(peek(i))) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(hex_value(peek(i)));
    }
    position_ += 4;
    return value;
  }

  std::optional<char32_t> unicode_escape() {
    if (peek() == U'{' && !at_end()) {
      ++position_;
      char32_t value = 0;
      std::size_t digits = 0;
      while (!at_end() && is_ascii_hex_digit(peek())) {
        value = value * 16 + static_cast<char32_t>(hex_value(peek_and_advance()));
        // Stopping as soon as the value passes 0x10FFFF keeps the over-large value, so the check
        // below rejects it before more digits can overflow char32_t.
        if (value > 0x10FFFF) break;
        ++digits;
      }
      if (digits == 0 || value > 0x10FFFF || at_end() || peek() != U'}') {
        fail("invalid unicode escape");
        return std::nullopt;
      }
      ++position_;
      return value;
    }
    const auto lead = four_hex_digits();
    if (!lead) {
      fail("invalid unicode escape");
      return std::nullopt;
    }
    if (*lead >= 0xD800 && *lead <= 0xDBFF && starts_with(U"\\u")) {
      const std::size_t saved = position_;
      position_ += 2;
      const auto trail = four_hex_digits();
      if (trail && *trail >= 0xDC00 && *trail <= 0xDFFF) {
        return 0x10000 + ((*lead - 0xD800) << 10) + (*trail - 0xDC00);
      }
      // When the second escape is not a low surrogate, it is rewound and parsed later on its own,
      // and the lead is returned alone.
      position_ = saved;
    }
    return *lead;
  }

  // ---- Classes of the unicode-sets mode ----

  // After "[": the optional "^", the contents and the closing "]".
  CodePointSet class_body() {
    bool negated = false;
    if (!at_end() && peek() == U'^') {
      negated = true;
      ++position_;
    }
    CodePointSet set = class_contents();
    if (failed()) return {};
    if (at_end() || peek() != U']') {
      fail("unterminated character class");
      return {};
    }
    ++position_;
    return negated ? set.complemented() : set;
  }

  // `single` is set only for one literal or escaped character, and only such operands may be the
  // ends of a range.
  struct Operand {
    CodePointSet set;
    std::optional<char32_t> single;  // the operand was one class set character
  };

  // A class is either a chain of operands joined by one operator, "&&" or "--", or a union of
  // operands and ranges; "[]" is empty.
  CodePointSet class_contents() {
    if (!at_end() && peek() == U']') return {};
    Operand first = class_operand();
    if (failed()) return {};
    // The first operator found fixes the operator for the whole chain. In "[a&&b--c]" the loop
    // stops at "--", and the check below fails.
    if (starts_with(U"&&") || starts_with(U"--")) {
      const bool intersect = peek() == U'&';
      CodePointSet result = std::move(first.set);
      while (starts_with(intersect ? U"&&" : U"--")) {
        position_ += 2;
        // "&&&" is rejected, so a third '&' cannot be read as an operand.
        if (intersect && !at_end() && peek() == U'&') {
          fail("invalid set operation");
          return {};
        }
        Operand next = class_operand();
        if (failed()) return {};
        result = intersect ? result.intersected(next.set) : result.without(next.set);
      }
      // The error is recorded while the result is still returned; class_body() sees failed() and
      // discards it.
      if (at_end() || peek() != U']') fail("invalid set operation");
      return result;
    }
    CodePointSet result;
    Operand operand = std::move(first);
    while (true) {
      // "a-z" is a range, but "a--b" is left to the operator check below. "[a-]" reaches
      // class_operand() with ']' and fails there, since ']' must be escaped.
      if (operand.single && !at_end() && peek() == U'-' && !starts_with(U"--")) {
        ++position_;
        Operand last = class_operand();
        if (failed()) return {};
        // "[z-a]" fails because the end is below the start. "[\d-z]" is not a range, since \d is
        // not single; the following '-' then fails as an unescaped character.
        if (!last.single || *last.single < *operand.single) {
          fail("invalid class range");
          return {};
        }
        CodePointSet range;
        range.add(*operand.single, *last.single);
        // Unlike single_operand(), a range is not yet case-closed, so it is closed here before the
        // union.
        result.add(closed_under_case(std::move(range)));
      } else {
        result.add(operand.set);
      }
      if (at_end() || peek() == U']') return result;
      // Once a union has started, an operator is refused, e.g. "[ab&&c]".
      if (starts_with(U"&&") || starts_with(U"--")) {
        fail("invalid set operation");
        return {};
      }
      operand = class_operand();
      if (failed()) return {};
    }
  }

  // An operand is a nested class, a class escape, another escape, or one plain code point. The
  // leading "[" of a nested class is consumed here, and class_body() consumes its "]".
  Operand class_operand() {
    if (at_end()) {
      fail("unterminated character class");
      return {};
    }
    const char32_t c = peek();
    if (c == U'[') {
      ++position_;
      return Operand{class_body(), std::nullopt};
    }
    if (c == U'\\') {
      ++position_;
      if (at_end()) {
        fail("\\ at end of pattern");
        return {};
      }
      const char32_t letter = peek();
      if (is_class_escape_letter(letter)) {
        ++position_;
        return Operand{closed_under_case(class_escape_set(letter)), std::nullopt};
      }
      // String literals "\q{...}" and property escapes are not supported inside classes either.
      if (letter == U'q' || letter == U'p' || letter == U'P') {
        fail("unsupported class escape");
        return {};
      }
      const auto value = character_escape(true);
      if (!value) return {};
      return single_operand(*value);
    }
    // These syntax characters must be escaped inside a class in this mode.
    if (std::u32string_view(U"()[]{}/-\\|").find(c) != std::u32string_view::npos) {
      fail("character must be escaped in a class");
      return {};
    }
    // A doubled punctuator such as "!!" is reserved in this mode and refused.
    if (peek(1) == c && has(2) &&
        std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos) {
      fail("reserved double punctuator in a class");
      return {};
    }
    ++position_;
    return single_operand(c);
  }

  // The set is case-closed, while `single` keeps the unfolded code point, so range bounds compare
  // the written characters.
  Operand single_operand(char32_t c) {
    CodePointSet set;
    set.add(c, c);
    return Operand{closed_under_case(std::move(set)), c};
  }

  // A view only: the caller's code point buffer must outlive the parser.
  std::u32string_view pattern_;
  // Shared with the caller, which keeps the sets and capture count written during parsing.
  RegexProgram& program_;
  std::size_t position_ = 0;
  std::string error_;
};

}  // namespace

// On failure `error` receives the first message and the returned root is an empty node. On success
// `error` is left untouched.
RegexNode parse_regex(std::u32string_view pattern, RegexProgram& program, std::string& error) {
  Parser parser(pattern, program);
  RegexNode root = parser.parse();
  if (parser.failed()) error = parser.error();
  return root;
}

}  // namespace orvik::url_pattern::detail
