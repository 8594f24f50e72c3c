#pragma once
// Code-point helpers shared by the URL pattern tokenizer, the URL parser and the regular
// expression engine. Text is UTF-8 at every interface; the algorithms work on code points.

#include <string>
#include <string_view>

namespace orvik::url_pattern::detail {

// Decodes UTF-8; every invalid sequence becomes U+FFFD.
std::u32string to_code_points(std::string_view utf8);
std::string to_utf8(std::u32string_view code_points);
void append_utf8(std::string& out, char32_t code_point);

// Identifier code points as ECMAScript names them (IdentifierStart / IdentifierPart). ASCII is
// exact; beyond ASCII, letters and marks of every script are accepted and the punctuation,
// symbol, space and control blocks are refused.
bool is_identifier_start(char32_t code_point);
bool is_identifier_part(char32_t code_point);

// Simple case folding (one code point to one) for the scripts with case: Latin, Greek,
// Cyrillic, Armenian and the fullwidth Latin letters.
char32_t fold_case(char32_t code_point);
// The other-case partner of a code point that fold_case maps onto itself, if any.
char32_t upper_case(char32_t code_point);

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
constexpr bool is_ascii_alpha(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr char32_t ascii_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }
constexpr int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

}  // namespace orvik::url_pattern::detail
