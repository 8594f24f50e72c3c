/*
 * Converts between UTF-8 and code point strings and classifies code points. Identifier start and
 * part tests decide ASCII directly and other code points by two sorted range tables searched with
 * in_ranges(). fold_case() maps upper-case code points in a fixed list of ranges to their
 * lower-case partners, and upper_case() maps those lower-case partners back. Code points outside
 * those lists are returned unchanged by both.
 */
#include "url_pattern/url_pattern_unicode.hpp"

#include "support/text.hpp"

namespace orvik::url_pattern::detail {

// Decodes what utf8_lossy() returns. The lead byte's high bits pick the sequence length and its
// masked low bits start the value; each following byte adds six bits. For example, 0xC3 0xA9 gives
// (0x03 << 6) | 0x29 = 0xE9. A sequence cut short at the end keeps the bits read so far.
std::u32string to_code_points(std::string_view utf8) {
  const std::string valid = utf8_lossy(utf8);
  std::u32string out;
  out.reserve(valid.size());
  std::size_t index = 0;
  while (index < valid.size()) {
    const auto lead = static_cast<unsigned char>(valid[index]);
    int extra = 0;
    char32_t value = lead;
    if (lead >= 0xF0) {
      extra = 3;
      value = lead & 0x07U;
    } else if (lead >= 0xE0) {
      extra = 2;
      value = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      extra = 1;
      value = lead & 0x1FU;
    }
    ++index;
    for (int i = 0; i < extra && index < valid.size(); ++i, ++index) {
      value = (value << 6) | (static_cast<unsigned char>(valid[index]) & 0x3FU);
    }
    out += value;
  }
  return out;
}

// 0xE9 encodes as 0xC3 0xA9. Surrogates become U+FFFD first, so the output never holds an encoded
// surrogate.
void append_utf8(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate has no UTF-8 form
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  // One byte per code point is a lower bound; longer encodings grow the string as needed.
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Blocks beyond ASCII that hold no identifier code points (punctuation, symbols, spaces,
// controls, private use, emoji). Kept sorted.
constexpr Range kNonIdentifierBlocks[] = {
    {0x0080, 0x00A9}, {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A},
    {0x2000, 0x200B}, {0x200E, 0x203E}, {0x2041, 0x2053}, {0x2055, 0x2070}, {0x2072, 0x207E},
    {0x2080, 0x208F}, {0x20A0, 0x20CF}, {0x2190, 0x23FF}, {0x2400, 0x24FF}, {0x2500, 0x2BFF},
    {0x2E00, 0x2E7F}, {0x3000, 0x3004}, {0x3008, 0x3020}, {0x3030, 0x3030}, {0x303D, 0x303F},
    {0xD800, 0xF8FF}, {0xFD3E, 0xFD3F}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE32}, {0xFE35, 0xFE4C},
    {0xFE50, 0xFE6F}, {0xFEFF, 0xFEFF}, {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF3E},
    {0xFF40, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF},
    {0xF0000, 0x10FFFF}};

// Combining marks, connector punctuation and digits: identifier parts, never a first code point.
constexpr Range kPartOnlyBlocks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0660, 0x0669}, {0x06F0, 0x06F9},
    {0x0966, 0x096F}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D}, {0x203F, 0x2040}, {0x2054, 0x2054},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFE33, 0xFE34}, {0xFE4D, 0xFE4F},
    {0xFF10, 0xFF19}, {0xFF3F, 0xFF3F}, {0xE0100, 0xE01EF}};

// The early return on c < range.first is correct only because each table is in ascending order and
// its ranges do not overlap.
template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t c) {
  for (const Range& range : ranges) {
    if (c < range.first) return false;
    if (c <= range.last) return true;
  }
  return false;
}

}  // namespace

// A non-ASCII code point starts an identifier unless it appears in either table.
bool is_identifier_start(char32_t c) {
  if (c < 0x80) return is_ascii_alpha(c) || c == U'$' || c == U'_';
  return !in_ranges(kNonIdentifierBlocks, c) && !in_ranges(kPartOnlyBlocks, c);
}

// The part-only table overrides the non-identifier table, so a code point listed in both still
// counts as an identifier part.
bool is_identifier_part(char32_t c) {
  if (c < 0x80) return is_ascii_alphanumeric(c) || c == U'$' || c == U'_';
  return !in_ranges(kNonIdentifierBlocks, c) || in_ranges(kPartOnlyBlocks, c);
}

// Paired ranges fold by parity. In most ranges an even code point is upper case and folds to the
// next one, e.g. 0x100 becomes 0x101. The listed exceptions stay unchanged.
char32_t fold_case(char32_t c) {
  if (c < 0x80) return ascii_lower(c);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0xB5) return 0x3BC;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return U's';
    // In these two ranges the odd code point is the upper one: 0x139 becomes 0x13A, and 0x13A
    // stays 0x13A.
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c == 0x3C2) return 0x3C3;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x531 && c <= 0x556) return c + 48;
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) {
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c == 0x1E9E) return 0xDF;
  if (c == 0x2126) return 0x3C9;
  if (c == 0x212A) return U'k';
  if (c == 0x212B) return 0xE5;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// For paired ranges the upper partner is found by checking whether fold_case(c - 1) equals c.
// 0x101 becomes 0x100, while 0x100 stays 0x100 because fold_case(0xFF) is 0xFF.
char32_t upper_case(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    const char32_t partner = (fold_case(c - 1) == c) ? c - 1 : c;
    return partner;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c == 0x4CF) return 0x4C0;
  if ((c >= 0x460 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1EFF)) {
    return (fold_case(c - 1) == c) ? c - 1 : c;
  }
  if (c >= 0x561 && c <= 0x586) return c - 48;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

}  // namespace orvik::url_pattern::detail
