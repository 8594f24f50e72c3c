#pragma once
// The regular expressions that URL pattern components compile to: ECMAScript syntax with the
// unicode-sets flag ("v"), optionally ignoring case ("vi"). Patterns are parsed once into a
// small program; matching runs a backtracking machine that remembers every (instruction,
// position) pair it has already tried, so a match costs at most program size times input length
// steps however the pattern is written. (Inside the body of a quantifier that could match the
// empty string the pair carries one more bit, whether the iteration has consumed anything yet,
// because ECMAScript rejects an iteration that consumes nothing.) A look-around is decided once
// per position; each decision costs its body's size times the length its body can match, so a
// look-around of bounded length in a repetition keeps the whole match linear in the input, while
// one of unbounded length (such as "(?=.*x)") can cost up to the input's length at every position
// it is tested at. Not supported, and refused when compiling: back
// references, named groups, inline modifiers, property escapes (\p, \P) and string
// alternatives in sets (\q).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace orvik::url_pattern::detail {

// A set of code points as sorted, disjoint, non-adjacent closed ranges.
class CodePointSet {
 public:
  void add(char32_t first, char32_t last);
  void add(const CodePointSet& other);
  [[nodiscard]] bool contains(char32_t c) const;
  [[nodiscard]] CodePointSet complemented() const;
  [[nodiscard]] CodePointSet intersected(const CodePointSet& other) const;
  [[nodiscard]] CodePointSet without(const CodePointSet& other) const;
  [[nodiscard]] const std::vector<std::pair<char32_t, char32_t>>& ranges() const { return ranges_; }

 private:
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

struct RegexInstruction {
  enum class Op : std::uint8_t {
    Char,             // a: the code point (folded when ignoring case)
    Set,              // a: index of the set
    AnyButNewline,    // "."
    Split,            // try a first, then b
    Jump,             // a: target
    Save,             // a: capture slot
    ClearCaptures,    // a..b: capture slots reset at each iteration of a quantified group
    InputStart,       // "^"
    InputEnd,         // "$"
    WordBoundary,     // "\b"
    NotWordBoundary,  // "\B"
    Look,             // a: index of the look-around
    ProgressMark,     // a: slot that records where an iteration of a quantifier begins
    ProgressCheck,    // a: that slot; fails when the iteration consumed nothing
    Match,
  };
  Op op = Op::Match;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

// Quantifiers of possibly empty atoms nest at most this deep.
constexpr std::size_t kMaxProgressNesting = 16;

// Lengths of text, in code points, where "no bound" is kRegexNoLengthBound.
constexpr std::size_t kRegexNoLengthBound = static_cast<std::size_t>(-1);

struct RegexLookAround {
  bool ahead = true;
  bool negated = false;
  std::uint32_t start = 0;  // first instruction of the body; the body ends with Match
  std::uint32_t end = 0;    // one past the body's Match
  // The shortest and longest text the body can match: a look-behind only tries the starts
  // these allow.
  std::size_t min_length = 0;
  std::size_t max_length = kRegexNoLengthBound;
};

struct RegexProgram {
  std::vector<RegexInstruction> instructions;
  std::vector<CodePointSet> sets;
  std::vector<RegexLookAround> looks;
  std::uint32_t capture_count = 0;  // groups, not counting the whole match
  std::uint32_t progress_slots = 0;  // slots after the capture slots
  // For each instruction inside iterations that check progress: the slots of those iterations.
  std::vector<std::vector<std::uint32_t>> enclosing_progress_slots;
  bool ignore_case = false;
};

// One capture: the code-point range [first, second) of the input, or nothing when the group
// took no part in the match.
using RegexCapture = std::optional<std::pair<std::size_t, std::size_t>>;

class Regex {
 public:
  [[nodiscard]] static Result<Regex> compile(std::u32string_view pattern, bool ignore_case);

  // ECMAScript exec from index 0: the first (leftmost) match. Element 0 is the whole match,
  // element i the i-th capturing group. `steps`, when given, receives the number of machine
  // steps the match took (states tried, look-around bodies included): the measure of its work.
  [[nodiscard]] std::optional<std::vector<RegexCapture>> exec(std::u32string_view input,
                                                              std::size_t* steps = nullptr) const;
  [[nodiscard]] std::uint32_t capture_count() const { return program_->capture_count; }

 private:
  std::shared_ptr<const RegexProgram> program_;
};

}  // namespace orvik::url_pattern::detail
