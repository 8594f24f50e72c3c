/*
 * Scans a URL pattern string one code point at a time into a flat token list that always ends with
 * an End token. Most code points become one-code-point tokens. ':' starts a name that runs over
 * identifier code points, '(' starts a regular expression scanned to its matching ')' by depth
 * counting, and '\' takes the next code point as escaped. Malformed input either aborts with a
 * Failure or, under the lenient policy, becomes an InvalidChar token, after which scanning
 * resumes.
 */
#include "url_pattern/url_pattern_tokenizer.hpp"

#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {
namespace {

// index_ is where the current token starts and next_index_ is one past its first code point. Each
// branch must call add(), which moves index_ forward; otherwise run() would loop forever.
class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Result<std::vector<Token>> run() {
    while (index_ < input_.size()) {
      const char32_t c = input_[index_];
      next_index_ = index_ + 1;
      if (c == U'*') {
        add(TokenType::Asterisk, next_index_, index_);
      } else if (c == U'+' || c == U'?') {
        add(TokenType::OtherModifier, next_index_, index_);
      } else if (c == U'\\') {
        // A trailing "\" has nothing to escape. In lenient mode it becomes an InvalidChar token
        // holding "\", and the loop ends.
        if (index_ == input_.size() - 1) {
          if (!error(next_index_, index_)) return Failure{"a pattern must not end with \"\\\""};
          continue;
        }
        // The token's index is that of the backslash, while its value is the escaped code point
        // only.
        const std::size_t escaped_index = next_index_;
        ++next_index_;
        add(TokenType::EscapedChar, next_index_, escaped_index);
      } else if (c == U'{') {
        add(TokenType::Open, next_index_, index_);
      } else if (c == U'}') {
        add(TokenType::Close, next_index_, index_);
      } else if (c == U':') {
        if (!name()) return Failure{"a pattern has a \":\" without a valid group name"};
      } else if (c == U'(') {
        if (!regexp()) return Failure{"a pattern has an invalid regular expression group"};
      } else {
        add(TokenType::Char, next_index_, index_);
      }
    }
    add(TokenType::End, index_, index_);
    return std::move(tokens_);
  }

 private:
  // The token records index_, the start of its source text, before index_ jumps to `next`.
  void add(TokenType type, std::size_t next, std::size_t value_index, std::size_t length) {
    tokens_.push_back({type, index_, std::u32string(input_.substr(value_index, length))});
    index_ = next;
  }
  void add(TokenType type, std::size_t next, std::size_t value_index) {
    add(type, next, value_index, next - value_index);
  }

  // False when the policy is strict (the caller fails).
  bool error(std::size_t next, std::size_t value_index) {
    if (policy_ == TokenizePolicy::Strict) return false;
    add(TokenType::InvalidChar, next, value_index);
    return true;
  }

  // ":id/" gives a Name token "id" whose index points at ':'. A ':' with no valid first code point
  // becomes, in lenient mode, an InvalidChar token ":", and scanning resumes just after it.
  bool name() {
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < input_.size()) {
      const char32_t c = input_[position];
      const bool valid = position == start ? is_identifier_start(c) : is_identifier_part(c);
      if (!valid) break;
      ++position;
    }
    if (position <= start) return error(start, index_);
    add(TokenType::Name, position, start);
    return true;
  }

  // Only ASCII is allowed. "(\d+)" scans to just past the closing ')' and yields a Regexp token
  // "\d+" of length 3. "()", an unclosed group, or one starting with "?" is an error.
  bool regexp() {
    std::size_t depth = 1;
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < input_.size()) {
      const char32_t c = input_[position];
      if (c >= 0x80) return error(start, index_);
      if (position == start && c == U'?') return error(start, index_);
      if (c == U'\\') {
        // Backslash pairs are skipped whole, so an escaped ')' or '(' does not change the depth.
        if (position == input_.size() - 1) return error(start, index_);
        if (input_[position + 1] >= 0x80) return error(start, index_);
        position += 2;
        continue;
      }
      if (c == U')') {
        --depth;
        if (depth == 0) {
          ++position;
          break;
        }
      } else if (c == U'(') {
        ++depth;
        if (position == input_.size() - 1) return error(start, index_);
        // Nested groups must be non-capturing, so "(a(b))" fails while "(a(?:b))" is accepted.
        if (input_[position + 1] != U'?') return error(start, index_);
      }
      ++position;
    }
    if (depth != 0) return error(start, index_);
    // `position` is past the closing ')', so one is subtracted to leave that paren out of the
    // value.
    const std::size_t length = position - start - 1;
    if (length == 0) return error(start, index_);
    add(TokenType::Regexp, position, start, length);
    return true;
  }

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace orvik::url_pattern::detail
