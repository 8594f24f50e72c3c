// Splitting a whole pattern string ("https://*.example.com:8080/app/*?q=*#top") into the
// component patterns. The string is tokenized leniently and walked with a small state machine;
// groups ("{...}") and IPv6 brackets are skipped over so that their contents do not end a
// component.

#include "url_pattern/url_pattern_canonical.hpp"
#include "support/try.hpp"
#include "url_pattern/url_pattern_component.hpp"
#include "url_pattern/url_pattern_init.hpp"
#include "url_pattern/url_pattern_tokenizer.hpp"
#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {
namespace {

// One state per component, plus Init (no ":" seen yet), Authority (after the scheme, before it is
// known whether userinfo is present) and Done.
enum class State { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

// Walks the tokens once. component_start_ marks the token where the current component began, and
// each time a boundary token is found, change_state stores the input text from that token up to
// the boundary in the result member of the state being left.
class ConstructorStringParser {
 public:
  ConstructorStringParser(std::u32string input, std::vector<Token> tokens)
      : input_(std::move(input)), tokens_(std::move(tokens)) {}

  Result<UrlPatternInit> run() {
    while (token_index_ < tokens_.size()) {
      // The increment is reset to 1 on each pass. change_state and rewind set it to 0 because they
      // have already moved token_index_, so the token they land on is examined next.
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        if (state_ == State::Init) {
          rewind();
          if (is_hash_prefix()) {
            change_state(State::Hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::Search, 1);
          } else {
            change_state(State::Pathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == State::Authority) {
          rewind_and_set_state(State::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        // Any other state at the end stores its pending text and stops.
        change_state(State::Done, 0);
        break;
      }
      // Inside "{...}" only the closing token is looked at. The Close falls through to step after
      // the depth drops, so text such as "{:a.}" never ends a component.
      if (tokens_[token_index_].type == TokenType::Open) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (tokens_[token_index_].type == TokenType::Close) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      if (!step()) return Failure{error_};
      token_index_ += token_increment_;
    }
    // A hostname without a port gets an empty port pattern instead of an absent one. An empty
    // pattern matches only an empty port, which a default port canonicalises to, so it does not
    // act as a wildcard.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  bool step() {
    switch (state_) {
      case State::Init:
        // A ":" shows that a protocol exists. Scanning restarts from the beginning in Protocol
        // state, which reads up to that same ":".
        if (is_non_special_pattern_char(token_index_, U':')) rewind_and_set_state(State::Protocol);
        break;
      case State::Protocol:
        if (is_non_special_pattern_char(token_index_, U':')) {
          // The protocol text is compiled now because whether it can match a special scheme
          // decides the next state and the default pathname. A compile error ends the whole parse.
          if (!compute_protocol_matches_special_scheme()) return false;
          State next = State::Pathname;
          std::size_t skip = 1;
          if (next_is_authority_slashes()) {
            next = State::Authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next = State::Authority;
          }
          change_state(next, skip);
        }
        break;
      case State::Authority:
        // The authority is scanned ahead for "@". Both branches rewind to the authority's start,
        // so the text is re-read either as username onward or directly as hostname.
        if (is_non_special_pattern_char(token_index_, U'@')) {
          rewind_and_set_state(State::Username);
        } else if (is_non_special_pattern_char(token_index_, U'/') || is_search_prefix() ||
                   is_hash_prefix()) {
          rewind_and_set_state(State::Hostname);
        }
        break;
      case State::Username:
        if (is_non_special_pattern_char(token_index_, U':')) {
          change_state(State::Password, 1);
        } else if (is_non_special_pattern_char(token_index_, U'@')) {
          change_state(State::Hostname, 1);
        }
        break;
      case State::Password:
        if (is_non_special_pattern_char(token_index_, U'@')) change_state(State::Hostname, 1);
        break;
      case State::Hostname:
        // Colons inside brackets, as in "[::1]:8080", belong to the IPv6 hostname. Only a colon
        // outside brackets starts the port.
        if (is_non_special_pattern_char(token_index_, U'[')) {
          ++ipv6_bracket_depth_;
        } else if (is_non_special_pattern_char(token_index_, U']')) {
          --ipv6_bracket_depth_;
        } else if (is_non_special_pattern_char(token_index_, U':') && ipv6_bracket_depth_ == 0) {
          change_state(State::Port, 1);
        } else if (is_non_special_pattern_char(token_index_, U'/')) {
          // Skip is 0, so the "/" stays as the first character of the pathname.
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Port:
        if (is_non_special_pattern_char(token_index_, U'/')) {
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Pathname:
        if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Search:
        if (is_hash_prefix()) change_state(State::Hash, 1);
        break;
      case State::Hash:
      case State::Done:
        break;
    }
    return true;
  }

  // Init, Authority and Done have no result member. Leaving them stores nothing.
  std::optional<std::string>* member(State state) {
    switch (state) {
      case State::Protocol:
        return &result_.protocol;
      case State::Username:
        return &result_.username;
      case State::Password:
        return &result_.password;
      case State::Hostname:
        return &result_.hostname;
      case State::Port:
        return &result_.port;
      case State::Pathname:
        return &result_.pathname;
      case State::Search:
        return &result_.search;
      case State::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  static bool one_of(State state, std::initializer_list<State> states) {
    for (State s : states) {
      if (s == state) return true;
    }
    return false;
  }

  void change_state(State new_state, std::size_t skip) {
    if (auto* target = member(state_)) *target = make_component_string();
    if (state_ != State::Init && new_state != State::Done) {
      if (one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password}) &&
          one_of(new_state, {State::Port, State::Pathname, State::Search, State::Hash}) &&
          !result_.hostname) {
        result_.hostname = "";
      }
      if (one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                          State::Hostname, State::Port}) &&
          one_of(new_state, {State::Search, State::Hash}) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if (one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                          State::Hostname, State::Port, State::Pathname}) &&
          new_state == State::Hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = new_state;
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // Look-ahead such as token_index_ + 2 may pass the end of the list, and then the last token is
  // returned.
  const Token& safe_token(std::size_t index) const {
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  // Only a single-character token of plain, escaped or invalid type counts. A name, regexp or
  // modifier token never counts, even when its text is that character.
  bool is_non_special_pattern_char(std::size_t index, char32_t value) const {
    const Token& token = safe_token(index);
    if (token.value.size() != 1 || token.value.front() != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, U'/') &&
           is_non_special_pattern_char(token_index_ + 2, U'/');
  }

  // A "?" modifier token is a search prefix unless it follows a name, regexp, close or asterisk,
  // where it makes that part optional. For example, the "?" in "/:id?" stays in the pathname,
  // while the "?" in "/a?x" starts the search.
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, U'?')) return true;
    if (tokens_[token_index_].value != U"?") return false;
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return !(previous == TokenType::Name || previous == TokenType::Regexp ||
             previous == TokenType::Close || previous == TokenType::Asterisk);
  }

  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, U'#'); }

  // Token index fields are code-point offsets into input_, so the component text runs from the
  // start token's offset to the current token's offset.
  std::string make_component_string() const {
    const Token& token = tokens_[token_index_];
    const std::size_t start = safe_token(component_start_).index;
    return to_utf8(std::u32string_view(input_).substr(start, token.index - start));
  }

  bool compute_protocol_matches_special_scheme() {
    auto component = compile_component(make_component_string(), canonicalize_protocol, default_options());
    if (!component) {
      error_ = component.error();
      return false;
    }
    protocol_matches_special_scheme_ = matches_special_scheme(*component);
    return true;
  }

  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  // Signed, so a "]" without a matching "[" makes the depth negative instead of wrapping around.
  std::ptrdiff_t ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  State state_ = State::Init;
  std::string error_;
};

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
  std::u32string code_points = to_code_points(input);
  // Lenient tokenizing can yield InvalidChar tokens, and is_non_special_pattern_char accepts them
  // as plain characters.
  auto tokens = ORVIK_TRY(tokenize(code_points, TokenizePolicy::Lenient));
  return ConstructorStringParser(std::move(code_points), std::move(tokens)).run();
}

}  // namespace orvik::url_pattern::detail
