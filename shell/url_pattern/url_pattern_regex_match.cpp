// Running a compiled regular expression: a backtracking machine that never explores the same
// (instruction, position) pair twice. Captures do not influence whether the rest of a pattern
// matches (there are no back references), so a pair that failed once fails again, and the
// first success in priority order is the ECMAScript match.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "url_pattern/url_pattern_regex.hpp"
#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {
namespace {

using Op = RegexInstruction::Op;
constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

std::size_t slot_count(const RegexProgram& program) {
  return (program.capture_count + 1) * 2 + program.progress_slots;
}

bool is_word_character(char32_t c) { return is_ascii_alphanumeric(c) || c == U'_'; }
bool is_line_terminator(char32_t c) {
  return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029;
}

// The (instruction, position) pairs already explored. Inside iterations that check progress the
// pair is extended by one bit per such iteration: whether it has consumed nothing yet (its start
// is the current position). Positions only grow within a run, so that bit is all that the start
// position contributes to the outcome.
class VisitedStates {
 public:
  // `forgettable`: the states can be forgotten again, at a cost in proportion to their number
  // (a look-around body is decided at many positions of one input, each time afresh).
  VisitedStates(const RegexProgram& program, std::uint32_t begin, std::uint32_t end, std::size_t positions,
                bool forgettable = false)
      : program_(program),
        begin_(begin),
        positions_(positions),
        forgettable_(forgettable),
        pages_(((end - begin) * positions + kBitsPerPage - 1) / kBitsPerPage) {}

  // Marks the state and tells whether it was new.
  bool visit(std::uint32_t pc, std::size_t position, const std::vector<std::size_t>& slots) {
    const auto& progress = program_.enclosing_progress_slots[pc];
    const std::size_t index = (pc - begin_) * positions_ + position;
    if (!progress.empty()) {
      std::uint64_t empty_so_far = 0;
      for (std::size_t i = 0; i < progress.size(); ++i) {
        if (slots[progress[i]] == position) empty_so_far |= std::uint64_t{1} << i;
      }
      const std::uint64_t key = (std::uint64_t{index} << kMaxProgressNesting) | empty_so_far;
      if (!extended_.insert(key).second) return false;
      if (forgettable_) extended_touched_.push_back(key);
      return true;
    }
    // Pages are allocated when first touched: a run visits few of the states a long input has.
    auto& page = pages_[index / kBitsPerPage];
    if (!page) page = std::make_unique<std::uint64_t[]>(kBitsPerPage / 64);
    const std::size_t bit = index % kBitsPerPage;
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if (page[bit / 64] & mask) return false;
    page[bit / 64] |= mask;
    if (forgettable_) touched_.push_back(index);
    return true;
  }

  // Forgets every state visited so far (only when constructed forgettable).
  void forget() {
    for (const std::size_t index : touched_) {
      const std::size_t bit = index % kBitsPerPage;
      pages_[index / kBitsPerPage][bit / 64] &= ~(std::uint64_t{1} << (bit % 64));
    }
    touched_.clear();
    for (const std::uint64_t key : extended_touched_) extended_.erase(key);
    extended_touched_.clear();
  }

 private:
  static constexpr std::size_t kBitsPerPage = 1 << 15;
  const RegexProgram& program_;
  std::uint32_t begin_;
  std::size_t positions_;
  bool forgettable_;
  std::vector<std::unique_ptr<std::uint64_t[]>> pages_;
  std::unordered_set<std::uint64_t> extended_;
  std::vector<std::size_t> touched_;
  std::vector<std::uint64_t> extended_touched_;
};

class Machine {
 public:
  Machine(const RegexProgram& program, std::u32string_view input)
      : program_(program),
        input_(input),
        look_results_(program.looks.size() * (input.size() + 1), 0),
        look_visited_(program.looks.size()) {}

  [[nodiscard]] std::size_t steps() const { return steps_; }

  // Runs from instruction `start` at `position` (the instructions of the main program or of one
  // look-around body). When `required_end` is set a Match counts only at that position.
  bool run(std::uint32_t start, std::size_t position,
           std::size_t required_end, std::vector<std::size_t>& slots, VisitedStates& visited) {
    struct Job {
      std::uint32_t pc;
      std::size_t position;
      std::uint32_t restore_slot;  // kNoRestore: explore (pc, position)
      std::size_t restore_value;
    };
    constexpr std::uint32_t kNoRestore = UINT32_MAX;
    std::vector<Job> jobs;
    jobs.push_back({start, position, kNoRestore, 0});
    while (!jobs.empty()) {
      const Job job = jobs.back();
      jobs.pop_back();
      if (job.restore_slot != kNoRestore) {
        slots[job.restore_slot] = job.restore_value;
        continue;
      }
      std::uint32_t pc = job.pc;
      std::size_t at = job.position;
      while ((++steps_, visited.visit(pc, at, slots))) {
        const RegexInstruction& instruction = program_.instructions[pc];
        bool proceed = true;
        switch (instruction.op) {
          case Op::Char:
            proceed = at < input_.size() && folded(input_[at]) == instruction.a;
            ++at;
            break;
          case Op::Set:
            proceed = at < input_.size() && program_.sets[instruction.a].contains(folded(input_[at]));
            ++at;
            break;
          case Op::AnyButNewline:
            proceed = at < input_.size() && !is_line_terminator(input_[at]);
            ++at;
            break;
          case Op::Split:
            jobs.push_back({instruction.b, at, kNoRestore, 0});
            pc = instruction.a;
            continue;
          case Op::Jump:
            pc = instruction.a;
            continue;
          case Op::Save:
            jobs.push_back({0, 0, instruction.a, slots[instruction.a]});
            slots[instruction.a] = at;
            break;
          case Op::ClearCaptures:
            for (std::uint32_t slot = instruction.a; slot < instruction.b; ++slot) {
              jobs.push_back({0, 0, slot, slots[slot]});
              slots[slot] = kUnset;
            }
            break;
          case Op::InputStart:
            proceed = at == 0;
            break;
          case Op::InputEnd:
            proceed = at == input_.size();
            break;
          case Op::WordBoundary:
          case Op::NotWordBoundary: {
            const bool before = at > 0 && is_word_character(input_[at - 1]);
            const bool after = at < input_.size() && is_word_character(input_[at]);
            proceed = (before != after) == (instruction.op == Op::WordBoundary);
            break;
          }
          case Op::Look:
            proceed = look(instruction.a, at);
            break;
          case Op::ProgressMark:
            jobs.push_back({0, 0, instruction.a, slots[instruction.a]});
            slots[instruction.a] = at;
            break;
          case Op::ProgressCheck:
            proceed = slots[instruction.a] != at;
            break;
          case Op::Match:
            if (required_end == kUnset || at == required_end) return true;
            proceed = false;
            break;
        }
        if (!proceed) break;
        ++pc;
      }
    }
    return false;
  }

 private:
  char32_t folded(char32_t c) const { return program_.ignore_case ? fold_case(c) : c; }

  bool look(std::uint32_t index, std::size_t position) {
    std::int8_t& cached = look_results_[index * (input_.size() + 1) + position];
    if (cached == 0) cached = evaluate_look(index, position) ? 1 : 2;
    return cached == 1;
  }

  bool evaluate_look(std::uint32_t index, std::size_t position) {
    const RegexLookAround& look = program_.looks[index];
    // The states a decision explored say nothing of the next one (a look-behind's outcome
    // depends on where it must end), so each decision starts afresh. One table serves them all,
    // forgetting what the last one touched, so that a decision costs what it explores and not
    // the size of the input.
    auto& visited = look_visited_[index];
    if (!visited) {
      visited = std::make_unique<VisitedStates>(program_, look.start, look.end, input_.size() + 1, true);
    }
    std::vector<std::size_t> scratch(slot_count(program_), kUnset);
    bool found = false;
    if (look.ahead) {
      found = run(look.start, position, kUnset, scratch, *visited);
    } else if (look.min_length <= position) {
      // The body matches text ending here, so it can only start where its length allows,
      // nearest first.
      const std::size_t nearest = position - look.min_length;
      const std::size_t farthest = look.max_length >= position ? 0 : position - look.max_length;
      for (std::size_t start = nearest + 1; start-- > farthest && !found;) {
        found = run(look.start, start, position, scratch, *visited);
      }
    }
    visited->forget();
    return found != look.negated;
  }

  const RegexProgram& program_;
  std::u32string_view input_;
  std::vector<std::int8_t> look_results_;  // 0 unknown, 1 holds, 2 fails
  std::vector<std::unique_ptr<VisitedStates>> look_visited_;  // per look-around, made when first needed
  std::size_t steps_ = 0;
};

}  // namespace

std::optional<std::vector<RegexCapture>> Regex::exec(std::u32string_view input, std::size_t* steps) const {
  const RegexProgram& program = *program_;
  Machine machine(program, input);
  std::vector<std::size_t> slots(slot_count(program), kUnset);
  VisitedStates visited(program, 0, static_cast<std::uint32_t>(program.instructions.size()),
                        input.size() + 1);
  const bool anchored = program.instructions.size() > 1 &&
                        program.instructions[1].op == Op::InputStart;
  const std::size_t last_start = anchored ? 0 : input.size();
  for (std::size_t start = 0; start <= last_start; ++start) {
    const bool found = machine.run(0, start, kUnset, slots, visited);
    if (steps != nullptr) *steps = machine.steps();
    if (!found) continue;
    std::vector<RegexCapture> captures;
    captures.reserve(program.capture_count + 1);
    for (std::size_t group = 0; group <= program.capture_count; ++group) {
      const std::size_t first = slots[group * 2];
      const std::size_t last = slots[group * 2 + 1];
      if (first == kUnset || last == kUnset) {
        captures.emplace_back(std::nullopt);
      } else {
        captures.emplace_back(std::make_pair(first, last));
      }
    }
    return captures;
  }
  return std::nullopt;
}

}  // namespace orvik::url_pattern::detail
