#pragma once
// Splitting a URL pattern string into tokens: groups "{ }", named groups ":name", regular
// expression groups "( )", wildcards, modifiers, escaped and plain characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace orvik::url_pattern::detail {

enum class TokenType { Open, Close, Regexp, Name, Char, EscapedChar, OtherModifier, Asterisk, End, InvalidChar };

struct Token {
  TokenType type = TokenType::End;
  std::size_t index = 0;  // code point index of the token's text in the input
  std::u32string value;
};

// Strict refuses a malformed name, regular expression or trailing backslash; lenient turns it
// into an InvalidChar token (the constructor string parser needs that).
enum class TokenizePolicy { Strict, Lenient };

[[nodiscard]] Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

}  // namespace orvik::url_pattern::detail
