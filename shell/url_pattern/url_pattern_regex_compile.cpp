// Code generation: the syntax tree of a regular expression becomes the matcher's program.

#include <algorithm>
#include <utility>

#include "url_pattern/url_pattern_regex_syntax.hpp"

namespace orvik::url_pattern::detail {
namespace {

using Op = RegexInstruction::Op;
// Bounds the program (and with it the matcher's memory per input code point).
constexpr std::size_t kMaxInstructions = 20000;

// Emitter appends the instructions for one syntax tree to a program it holds by reference. It also
// records the code regions of iterations that check progress. finish must run once, after all code
// is emitted, so that enclosing_progress_slots has one entry per instruction.
class Emitter {
 public:
  explicit Emitter(RegexProgram& program) : program_(program) {}

  // Recursive. The size limit is checked only on entry, so one call can run past kMaxInstructions;
  // compile and emit_repeat check the size again afterwards.
  bool emit(const RegexNode& node) {
    auto& code = program_.instructions;
    if (code.size() > kMaxInstructions) return false;
    switch (node.kind) {
      case RegexNode::Kind::Empty:
        return true;
      case RegexNode::Kind::Char:
        add(Op::Char, node.code_point);
        return true;
      case RegexNode::Kind::Set:
        add(Op::Set, node.set_index);
        return true;
      case RegexNode::Kind::Any:
        add(Op::AnyButNewline);
        return true;
      case RegexNode::Kind::Assertion:
        add(node.assertion);
        return true;
      case RegexNode::Kind::Sequence:
        for (const RegexNode& child : node.children) {
          if (!emit(child)) return false;
        }
        return true;
      // For children A, B and C this emits Split, A, Jump, Split, B, Jump, C, and every Jump is
      // patched to the end. For "a|b" starting at s, the layout is Split(s+1, s+3), Char a, Jump
      // s+4, Char b. The first branch is tried first, which gives ECMAScript's left-to-right
      // priority.
      case RegexNode::Kind::Alternation: {
        std::vector<std::size_t> jumps_to_end;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          const bool last = i + 1 == node.children.size();
          std::size_t split = 0;
          if (!last) split = add(Op::Split);
          if (!emit(node.children[i])) return false;
          if (!last) {
            jumps_to_end.push_back(add(Op::Jump));
            // The Split is patched only after its child is emitted, because its second target is
            // the address just past the Jump.
            code[split].a = static_cast<std::uint32_t>(split + 1);
            code[split].b = here();
          }
        }
        for (std::size_t jump : jumps_to_end) code[jump].a = here();
        return true;
      }
      case RegexNode::Kind::Group:
        // Capture n uses slots 2n and 2n+1. Slots 0 and 1 belong to the whole match, which compile
        // saves around the root.
        if (node.capturing) add(Op::Save, node.capture * 2);
        if (!emit(node.children.front())) return false;
        if (node.capturing) add(Op::Save, node.capture * 2 + 1);
        return true;
      case RegexNode::Kind::Repeat:
        return emit_repeat(node);
      // The layout is Look, Jump over the body, the body, then Match. The main flow always skips
      // the body; the matcher runs it separately, from start to its own Match. The length bounds
      // are computed from the tree before the body is emitted.
      case RegexNode::Kind::Look: {
        const auto look_index = static_cast<std::uint32_t>(program_.looks.size());
        const auto [min_length, max_length] = length_bounds(node.children.front());
        program_.looks.push_back({node.ahead, node.negated, 0, 0, min_length, max_length});
        add(Op::Look, look_index);
        const std::size_t skip = add(Op::Jump);
        program_.looks[look_index].start = here();
        if (!emit(node.children.front())) return false;
        add(Op::Match);
        program_.looks[look_index].end = here();
        code[skip].a = here();
        return true;
      }
    }
    return true;
  }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(program_.instructions.size()); }

  std::size_t add(Op op, std::uint32_t a = 0, std::uint32_t b = 0) {
    program_.instructions.push_back({op, a, b});
    return program_.instructions.size() - 1;
  }

  // The shortest and longest text `node` can match, in code points; the longest is
  // kRegexNoLengthBound when there is no bound (or it is too large to count).
  static std::pair<std::size_t, std::size_t> length_bounds(const RegexNode& node) {
    constexpr std::size_t none = kRegexNoLengthBound;
    // This is a saturating sum: once either side is kRegexNoLengthBound the total stays unbounded.
    const auto add = [](std::size_t a, std::size_t b) { return a > none - b ? none : a + b; };
    // Zero wins even against an unbounded side, so a repeat with minimum 0 has a shortest length
    // of 0.
    const auto times = [](std::size_t a, std::size_t b) {
      if (a == 0 || b == 0) return std::size_t{0};
      return a > none / b ? none : a * b;
    };
    switch (node.kind) {
      case RegexNode::Kind::Char:
      case RegexNode::Kind::Set:
      case RegexNode::Kind::Any:
        return {1, 1};
      case RegexNode::Kind::Sequence: {
        std::pair<std::size_t, std::size_t> total{0, 0};
        for (const RegexNode& child : node.children) {
          const auto [low, high] = length_bounds(child);
          total = {add(total.first, low), add(total.second, high)};
        }
        return total;
      }
      case RegexNode::Kind::Alternation: {
        // The shortest length starts at the bound so that the first child lowers it. An
        // alternation with no children gets 0.
        std::pair<std::size_t, std::size_t> range{none, 0};
        for (const RegexNode& child : node.children) {
          const auto [low, high] = length_bounds(child);
          range = {std::min(range.first, low), std::max(range.second, high)};
        }
        if (node.children.empty()) range.first = 0;
        return range;
      }
      case RegexNode::Kind::Group:
        return length_bounds(node.children.front());
      case RegexNode::Kind::Repeat: {
        const auto [low, high] = length_bounds(node.children.front());
        // When the count is unbounded, the longest length is 0 only if the body never consumes.
        // For example, "a{2,3}" gives {2, 3}, while "(ab)*" gives {0, kRegexNoLengthBound}.
        const std::size_t most = node.max == kRegexUnbounded ? (high == 0 ? 0 : none) : times(high, node.max);
        return {times(low, node.min), most};
      }
      default:  // the empty pattern, assertions and look-arounds consume nothing
        return {0, 0};
    }
  }

  static bool can_match_empty(const RegexNode& node) {
    switch (node.kind) {
      case RegexNode::Kind::Char:
      case RegexNode::Kind::Set:
      case RegexNode::Kind::Any:
        return false;
      case RegexNode::Kind::Sequence:
        return std::all_of(node.children.begin(), node.children.end(), can_match_empty);
      case RegexNode::Kind::Alternation:
        return std::any_of(node.children.begin(), node.children.end(), can_match_empty);
      case RegexNode::Kind::Group:
        return can_match_empty(node.children.front());
      case RegexNode::Kind::Repeat:
        return node.min == 0 || can_match_empty(node.children.front());
      default:
        return true;
    }
  }

  // One iteration of a quantified atom. Past the minimum count, an iteration that consumes
  // nothing fails (the ECMAScript rule that stops "(a*)*" from looping and leaves "(.*)?"
  // unmatched after ".*" took everything).
  bool emit_iteration(const RegexNode& node, bool optional) {
    // Only iterations past the minimum whose body can match empty get a progress check. Their slot
    // comes after all capture slots: with two groups, the first progress slot is 6. This requires
    // capture_count to be final before emitting starts.
    const bool check = optional && can_match_empty(node.children.front());
    std::uint32_t slot = 0;
    std::size_t body_start = 0;
    if (check) {
      slot = (program_.capture_count + 1) * 2 + program_.progress_slots++;
      add(Op::ProgressMark, slot);
      body_start = program_.instructions.size();
    }
    // Clearing the inner groups at each iteration means a group that took no part in the last
    // iteration reports nothing. The range covers slots first*2 up to, but not including, end*2.
    if (node.end_inner_capture > node.first_inner_capture) {
      add(Op::ClearCaptures, node.first_inner_capture * 2, node.end_inner_capture * 2);
    }
    if (!emit(node.children.front())) return false;
    if (check) {
      add(Op::ProgressCheck, slot);
      // The region runs from just after ProgressMark through ProgressCheck inclusive. These are
      // the instructions whose visited state must carry this slot's bit.
      regions_.push_back({body_start, program_.instructions.size(), slot});
    }
    return true;
  }

 public:
  // Marks every instruction with the progress slots of the iterations around it.
  bool finish() {
    // The matcher packs one bit per enclosing slot into the low kMaxProgressNesting bits of a
    // state key. Deeper nesting therefore fails instead of overflowing into the index bits.
    program_.enclosing_progress_slots.assign(program_.instructions.size(), {});
    for (const Region& region : regions_) {
      for (std::size_t pc = region.begin; pc < region.end; ++pc) {
        auto& slots = program_.enclosing_progress_slots[pc];
        slots.push_back(region.slot);
        if (slots.size() > kMaxProgressNesting) return false;
      }
    }
    return true;
  }

 private:
  struct Region {
    std::size_t begin;
    std::size_t end;
    std::uint32_t slot;
  };
  std::vector<Region> regions_;

  // The minimum count is unrolled as mandatory copies, followed by either a loop or max minus min
  // optional copies. Each optional copy is guarded by a Split that exits to the very end. For
  // example, "a{1,3}" emits Char, Split, Char, Split, Char. The size is checked after each copy
  // because large counts unroll to a lot of code.
  bool emit_repeat(const RegexNode& node) {
    auto& code = program_.instructions;
    for (std::uint32_t i = 0; i < node.min; ++i) {
      if (!emit_iteration(node, false) || code.size() > kMaxInstructions) return false;
    }
    if (node.max == kRegexUnbounded) {
      const std::size_t loop = add(Op::Split);
      if (!emit_iteration(node, true)) return false;
      add(Op::Jump, static_cast<std::uint32_t>(loop));
      // A greedy repeat tries the body first; a lazy one tries the exit first.
      set_split(loop, static_cast<std::uint32_t>(loop + 1), here(), node.greedy);
      return true;
    }
    std::vector<std::size_t> splits;
    for (std::uint32_t i = node.min; i < node.max; ++i) {
      splits.push_back(add(Op::Split));
      if (!emit_iteration(node, true) || code.size() > kMaxInstructions) return false;
    }
    for (std::size_t split : splits) {
      set_split(split, static_cast<std::uint32_t>(split + 1), here(), node.greedy);
    }
    return true;
  }

  void set_split(std::size_t split, std::uint32_t body, std::uint32_t exit, bool greedy) {
    program_.instructions[split].a = greedy ? body : exit;
    program_.instructions[split].b = greedy ? exit : body;
  }

  RegexProgram& program_;
};

}  // namespace

// The finished program is Save 0, the body, Save 1, then Match. exec looks at instruction 1 for
// InputStart to decide whether only position 0 needs trying, so Save 0 has to stay first. A
// non-empty error string signals a parse failure.
Result<Regex> Regex::compile(std::u32string_view pattern, bool ignore_case) {
  auto program = std::make_shared<RegexProgram>();
  program->ignore_case = ignore_case;
  std::string error;
  const RegexNode root = parse_regex(pattern, *program, error);
  if (!error.empty()) return Failure{"invalid regular expression: " + error};
  Emitter emitter(*program);
  program->instructions.push_back({Op::Save, 0, 0});
  // This second check catches the overshoot that emit's check on entry allows.
  if (!emitter.emit(root) || program->instructions.size() > kMaxInstructions) {
    return Failure{"invalid regular expression: pattern too large"};
  }
  program->instructions.push_back({Op::Save, 1, 0});
  program->instructions.push_back({Op::Match, 0, 0});
  // finish runs after the final Save and Match are added, so the marking covers every instruction.
  if (!emitter.finish()) return Failure{"invalid regular expression: quantifiers nested too deeply"};
  Regex regex;
  regex.program_ = std::move(program);
  return regex;
}

}  // namespace orvik::url_pattern::detail
