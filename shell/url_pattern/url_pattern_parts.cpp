/*
 * Turns one component's pattern text into a list of parts, then turns that list into a regular
 * expression source and a normalised pattern string. PatternParser walks strict tokens and
 * collects runs of fixed characters in a pending buffer, which is encoded and flushed as one
 * FixedText part when a named part, wildcard or group begins, or at the end. Each other part
 * records a prefix and suffix, its regex or wildcard kind, a name (given, or a counter for unnamed
 * parts) and a modifier. Both generators read only the parts and options, so the regex and the
 * pattern string describe the same parts.
 */
#include "url_pattern/url_pattern_parts.hpp"

#include <algorithm>

#include "support/try.hpp"
#include "url_pattern/url_pattern_tokenizer.hpp"
#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {
namespace {

constexpr std::string_view kFullWildcardRegexp = ".*";

// Lazily matches one or more characters other than the delimiter; with "/" it gives "[^\/]+?".
std::string segment_wildcard_regexp(const PatternOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string_view modifier_text(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::Optional:
      return "?";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  return "";
}

class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options, EncodingCallback encoder)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encoder),
        segment_wildcard_(segment_wildcard_regexp(options)) {}

  Result<std::vector<Part>> run() {
    while (index_ < tokens_.size()) {
      // A char, a name and a regexp or wildcard are tried in that order. A char just before a name
      // or wildcard becomes its prefix only if it equals the options' prefix: in a pathname,
      // "/:id" gets prefix "/", while any other char, or any char in a component with an empty
      // prefix, goes to the fixed text.
      const Token* char_token = try_consume(TokenType::Char);
      const Token* name_token = try_consume(TokenType::Name);
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard != nullptr) {
        std::string prefix = char_token != nullptr ? to_utf8(char_token->value) : std::string();
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        // Pending text is flushed first, so fixed text keeps its place ahead of the new part.
        if (!flush_pending()) return failure();
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_or_wildcard, "", modifier)) return failure();
        continue;
      }
      const Token* fixed = char_token;
      if (fixed == nullptr) fixed = try_consume(TokenType::EscapedChar);
      if (fixed != nullptr) {
        pending_fixed_value_ += to_utf8(fixed->value);
        continue;
      }
      // A group reads as text, then an optional name and regexp or wildcard, then text, then "}"
      // and a modifier. For example, "{/:id}?" has prefix "/", name id and the Optional modifier.
      if (try_consume(TokenType::Open) != nullptr) {
        const std::string prefix = consume_text();
        const Token* group_name = try_consume(TokenType::Name);
        const Token* group_regexp = try_consume_regexp_or_wildcard(group_name);
        const std::string suffix = consume_text();
        if (try_consume(TokenType::Close) == nullptr) return Failure{"a pattern has an unclosed \"{\""};
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, group_name, group_regexp, suffix, modifier)) return failure();
        continue;
      }
      // Any other token at this point, such as a modifier with nothing to apply to, is an error,
      // unless it is the End token.
      if (!flush_pending()) return failure();
      if (try_consume(TokenType::End) == nullptr) return Failure{"a pattern has an unexpected token"};
    }
    return std::move(parts_);
  }

 private:
  // error_ is set by encode or add_part before a false return, so this carries their message.
  Failure<std::string> failure() const { return Failure{error_}; }

  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::OtherModifier);
    return token != nullptr ? token : try_consume(TokenType::Asterisk);
  }
  // A "*" right after a name is not taken as a wildcard. It is left to be read as a modifier, so
  // ":id*" is name id with ZeroOrMore, while ":id(\\d+)" takes the regexp.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
    return token;
  }
  std::string consume_text() {
    std::string text;
    while (true) {
      const Token* token = try_consume(TokenType::Char);
      if (token == nullptr) token = try_consume(TokenType::EscapedChar);
      if (token == nullptr) return text;
      text += to_utf8(token->value);
    }
  }

  bool encode(const std::string& text, std::string& out) {
    auto encoded = encode_(text);
    if (!encoded) {
      error_ = encoded.error();
      return false;
    }
    out = std::move(*encoded);
    return true;
  }

  // Consecutive fixed characters are encoded together as a single FixedText part. The buffer is
  // cleared only after encoding succeeds.
  bool flush_pending() {
    if (pending_fixed_value_.empty()) return true;
    Part part;
    if (!encode(pending_fixed_value_, part.value)) return false;
    pending_fixed_value_.clear();
    parts_.push_back(std::move(part));
    return true;
  }

  bool add_part(const std::string& prefix, const Token* name_token, const Token* regexp_or_wildcard,
                const std::string& suffix, const Token* modifier_token) {
    PartModifier modifier = PartModifier::None;
    if (modifier_token != nullptr) {
      const char32_t c = modifier_token->value.front();
      // The modifier token's first character selects the modifier, and any character other than
      // "?" or "*" is treated as OneOrMore.
      modifier = c == U'?' ? PartModifier::Optional
                           : (c == U'*' ? PartModifier::ZeroOrMore : PartModifier::OneOrMore);
    }
    // A group with only text and no modifier, such as "{abc}", merges into the pending fixed text.
    if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == PartModifier::None) {
      pending_fixed_value_ += prefix;
      return true;
    }
    if (!flush_pending()) return false;
    // Text with a modifier, such as "{abc}?", becomes its own optional FixedText part. An empty
    // "{}?" adds nothing.
    if (name_token == nullptr && regexp_or_wildcard == nullptr) {
      if (prefix.empty()) return true;
      Part part;
      if (!encode(prefix, part.value)) return false;
      part.modifier = modifier;
      parts_.push_back(std::move(part));
      return true;
    }
    std::string regexp_value;
    if (regexp_or_wildcard == nullptr) {
      regexp_value = segment_wildcard_;
    } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = to_utf8(regexp_or_wildcard->value);
    }
    Part part;
    part.type = PartType::Regexp;
    // A regexp whose text equals a wildcard's is stored as that wildcard, so ":x(.*)" gives the
    // same part as ":x" followed by "*" would give a full wildcard, and the regexp text is
    // dropped.
    if (regexp_value == segment_wildcard_) {
      part.type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      part.type = PartType::FullWildcard;
      regexp_value.clear();
    }
    if (name_token != nullptr) {
      part.name = to_utf8(name_token->value);
    } else {
      part.name = std::to_string(next_numeric_name_++);
    }
    // A repeated name, given or numeric, fails the whole pattern, because group names must be
    // unique within a component.
    const bool duplicate = std::any_of(parts_.begin(), parts_.end(),
                                       [&](const Part& other) { return other.name == part.name; });
    if (duplicate) {
      error_ = "a pattern uses the group name \"" + part.name + "\" twice";
      return false;
    }
    // The prefix and suffix go through the component's encoding callback like fixed text, and
    // either failure aborts the part.
    if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    parts_.push_back(std::move(part));
    return true;
  }

  std::vector<Token> tokens_;
  // A reference to the caller's options, which outlive the parser because run is called within
  // parse_pattern_string.
  const PatternOptions& options_;
  EncodingCallback encode_;
  std::string segment_wildcard_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
  std::string error_;
};

// Numeric names mark unnamed parts.
bool starts_with_digit(const std::string& name) {
  return !name.empty() && name.front() >= '0' && name.front() <= '9';
}

}  // namespace

// Puts a backslash before each pattern syntax character; "a:b*" becomes "a\:b\*".
std::string escape_pattern_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Puts a backslash before each regular expression syntax character, including "/"; "a.b" becomes
// "a\.b".
std::string escape_regexp_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                               EncodingCallback encode) {
  auto tokens = ORVIK_TRY(tokenize(to_code_points(input), TokenizePolicy::Strict));
  return PatternParser(std::move(tokens), options, encode).run();
}

// The source is anchored at both ends. Each non-fixed part adds exactly one capturing group, in
// the same order that its name is pushed to group_names; all other grouping is non-capturing.
GeneratedRegex generate_regular_expression(const std::vector<Part>& parts,
                                           const PatternOptions& options) {
  GeneratedRegex result;
  std::string& out = result.source;
  out = "^";
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        out += escape_regexp_string(part.value);
      } else {
        // Fixed text with a modifier is wrapped so the modifier applies to the whole text;
        // "{abc}?" gives "(?:abc)?".
        out += "(?:" + escape_regexp_string(part.value) + ")";
        out += modifier;
      }
      continue;
    }
    result.group_names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::SegmentWildcard) {
      regexp_value = segment_wildcard_regexp(options);
    } else if (part.type == PartType::FullWildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    const bool single = part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        out += "(" + regexp_value + ")";
      } else {
        // Repetition is placed inside the single capture, so ":p+" gives "((?:[^\/]+?)+)" and all
        // repeats land in one group.
        out += "((?:" + regexp_value + ")";
        out += modifier;
        out += ")";
      }
      out += single ? modifier : "";
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (single) {
      // With a prefix, the prefix sits inside the optional group; in a pathname, "/:id?" gives
      // "(?:\/([^\/]+?))?".
      out += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")";
      out += modifier;
      continue;
    }
    // Repeats are separated by suffix and prefix inside one capture. In a pathname, "/:p+" gives
    // "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))", and "*" adds a trailing "?" to make the whole group
    // optional.
    out += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix + "(?:" + regexp_value +
           "))*)" + suffix + ")";
    if (part.modifier == PartModifier::ZeroOrMore) out += "?";
  }
  out += "$";
  return result;
}

// Writes the parts back as pattern text, adding braces only where the plain form would parse into
// different parts.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string out;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        out += escape_pattern_string(part.value);
      } else {
        out += "{" + escape_pattern_string(part.value) + "}";
        out += modifier;
      }
      continue;
    }
    const bool custom_name = !starts_with_digit(part.name);
    // A suffix, or a prefix other than the options' prefix, can only be written inside braces.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A named segment wildcard directly followed by text that starts with an identifier character
    // would take that text into its name. Followed by an unnamed part, it would take that part's
    // regexp. For example, ":a" then fixed "b" is written "{:a}b".
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::FixedText) {
        const std::u32string first = to_code_points(next->value);
        needs_grouping = !first.empty() && is_identifier_part(first.front());
      } else {
        needs_grouping = starts_with_digit(next->name);
      }
    }
    // A part with no prefix after fixed text that ends in the options' prefix is braced, so "a/"
    // then ":id" is written "a/{:id}" and the "/" is not read back as its prefix.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.ends_with(options.prefix)) {
      needs_grouping = true;
    }
    if (needs_grouping) out += "{";
    out += escape_pattern_string(part.prefix);
    if (custom_name) out += ":" + part.name;
    if (part.type == PartType::Regexp) {
      out += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      out += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // An unnamed full wildcard is written "*" unless it directly follows a non-fixed part
      // without a modifier. There a "*" would be read as that part's modifier, so "(.*)" is
      // written instead.
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        out += "*";
      } else {
        out += "(" + std::string(kFullWildcardRegexp) + ")";
      }
    }
    // An identifier character at the start of a named segment wildcard's suffix is escaped so it
    // is not read as part of the name.
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty()) {
      const std::u32string first = to_code_points(part.suffix);
      if (is_identifier_part(first.front())) out += "\\";
    }
    out += escape_pattern_string(part.suffix);
    if (needs_grouping) out += "}";
    out += modifier;
  }
  return out;
}

}  // namespace orvik::url_pattern::detail
