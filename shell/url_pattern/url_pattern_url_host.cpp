// Host parsing of the URL parser: IPv6 and IPv4 addresses, domains and opaque hosts.

#include <array>
#include <cstdint>

#include "url_pattern/url_pattern_unicode.hpp"
#include "url_pattern/url_pattern_url.hpp"
#include "support/text.hpp"

namespace orvik::url_pattern::detail {
namespace {

// The code points refused in every host, opaque or not; parse_opaque_host fails on any one of
// them.
bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case U' ': case U'#': case U'/': case U':':
    case U'<': case U'>': case U'?': case U'@': case U'[': case U'\\': case U']': case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

// Domains are stricter than opaque hosts: C0 controls, '%' and DEL are refused as well.
// domain_to_ascii applies this test byte by byte to its final ASCII result.
bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

// ---- IPv6 ----

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::u32string_view input) {
  // Pieces are filled left to right. compress records the piece index just after a "::", and the
  // pieces parsed after it are moved to the end of the array once the input is consumed.
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Reading past the end yields a value that matches none of the characters tested below, so
  // look-ahead needs no separate bounds check.
  auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0xFFFFFFFF; };

  // A leading colon is legal only as the start of "::"; ":1" fails.
  if (at(pointer) == U':') {
    if (at(pointer + 1) != U':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (pointer < input.size()) {
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == U':') {
      // A second "::" in one address fails.
      if (compress) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    // A piece takes at most four hex digits; a fifth digit is then neither ':' nor '.', so it
    // fails below.
    while (length < 4 && pointer < input.size() && is_ascii_hex_digit(at(pointer))) {
      value = value * 0x10 + static_cast<std::uint32_t>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    // A dot means the digits just read begin an embedded IPv4 address. They are reread as decimal,
    // and the address needs two pieces, so it may start no later than piece 6.
    if (at(pointer) == U'.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      std::size_t numbers_seen = 0;
      while (pointer < input.size()) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == U'.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(at(pointer)) || pointer >= input.size()) return std::nullopt;
        while (pointer < input.size() && is_ascii_digit(at(pointer))) {
          const std::uint32_t number = at(pointer) - U'0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // A colon that ends the input, as in "1::2:", fails, and so does any other character after the
    // hex digits.
    if (at(pointer) == U':') {
      ++pointer;
      if (pointer >= input.size()) return std::nullopt;
    } else if (pointer < input.size()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Example: "1::2" ends with pieces [1,0,2], piece_index 3 and compress 2, so swaps is 1 and
    // the 2 moves to piece 7. For "::1", compress is 1 and the 1 moves from piece 1 to piece 7.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::size_t best_start = 8;
  // With best_start left at 8, no index matches in the writing loop, so an address without a zero
  // run is written in full; the strict '>' keeps the earlier of two equal runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    // The previous piece already ended in ':', so one more colon completes "::" unless the run
    // starts the address. [0,0,0,0,0,0,0,1] gives "::1" and [1,0,0,0,0,0,0,0] gives "1::".
    if (i == best_start) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    std::uint16_t value = address[i];
    // Lowercase hex without leading zeros; a zero piece outside the run is written "0".
    do {
      piece.insert(piece.begin(), kHex[value & 0xF]);
      value = static_cast<std::uint16_t>(value >> 4);
    } while (value != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

// ---- IPv4 ----

// Returns the value, or nothing; values past 2^32 saturate (they fail later anyway).
std::optional<std::uint64_t> parse_ipv4_number(std::u32string_view input) {
  // An empty part such as the middle of "1..2" is not a number.
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // "0x" or "0X" selects hex, and any other leading 0 followed by more digits selects octal. A
  // lone "0" stays decimal.
  if (input.size() >= 2 && input[0] == U'0' && (input[1] == U'x' || input[1] == U'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == U'0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // "0x" with no digits counts as 0.
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char32_t c : input) {
    int digit = hex_value(c);
    // hex_value also accepts letters, so this bound refuses 'a'..'f' in decimal and '8' or '9' in
    // octal: "08" fails.
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    // Clamping keeps long digit strings from overflowing 64 bits, while the value stays large
    // enough to fail every range check in parse_ipv4.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

// Empty parts are kept: "a..b." splits into "a", "", "b" and "".
std::vector<std::u32string_view> split_on_dots(std::u32string_view text) {
  std::vector<std::u32string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'.') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Decides whether a host is parsed as IPv4. One trailing dot is dropped first, so "1.2.3.4." and
// "a.0x10" end in a number, while "example.com" does not, because "com" fails as a decimal number.
bool ends_in_a_number(std::u32string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty()) {
    // An empty host yields a single empty part and has no last label.
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::u32string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char32_t c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  // Hex and octal forms count as numbers too, so "foo.0x10" goes to parse_ipv4 and fails there,
  // because "foo" is no number.
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::u32string_view input) {
  auto parts = split_on_dots(input);
  // One trailing dot is allowed, as in "1.2.3.4.".
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Every part except the last must be a single byte; the last part fills all the remaining bytes.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  // The result is always four dotted decimal bytes, whatever form the input took.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

// ---- Domains ----

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;

// Punycode bias adaptation. The first delta is damped more strongly than later ones, and the
// returned bias sets the digit thresholds t used by the encoder and the decoder.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / 700 : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + 38);
}

// Digit values 0..25 map to 'a'..'z' and 26..35 to '0'..'9'.
char encode_digit(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

// The ASCII code points are copied first, followed by a '-' only if there were any. Each remaining
// code point is then encoded, smallest value first, as a delta that combines its value and its
// position.
std::optional<std::string> punycode_encode(std::u32string_view label) {
  std::string out;
  for (char32_t c : label) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  const std::size_t basic = out.size();
  std::size_t handled = basic;
  if (basic > 0) out += '-';
  std::uint32_t n = 128;
  std::uint64_t delta = 0;
  std::uint32_t bias = 72;
  while (handled < label.size()) {
    // m becomes the smallest code point not yet handled (at least n); it starts above the Unicode
    // range.
    char32_t m = 0x10FFFF + 1;
    for (char32_t c : label) {
      if (c >= n && c < m) m = c;
    }
    // Moving n up to m adds one step per value skipped for each position already handled. A total
    // beyond 32 bits fails instead of wrapping.
    delta += static_cast<std::uint64_t>(m - n) * (handled + 1);
    if (delta > 0xFFFFFFFF) return std::nullopt;
    n = m;
    for (char32_t c : label) {
      // Every smaller code point that comes before an occurrence of n adds one position.
      if (c < n && ++delta > 0xFFFFFFFF) return std::nullopt;
      if (c != n) continue;
      std::uint64_t q = delta;
      // Writes q as a variable-length integer whose per-digit threshold t is clamped to 1..26
      // around the current bias.
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
        if (q < t) break;
        out += encode_digit(static_cast<std::uint32_t>(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out += encode_digit(static_cast<std::uint32_t>(q));
      bias = adapt(static_cast<std::uint32_t>(delta), static_cast<std::uint32_t>(handled + 1),
                   handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

// The inverse of punycode_encode. The last '-' separates the ASCII code points from the encoded
// deltas, and a label without '-' consists of deltas only.
std::optional<std::u32string> punycode_decode(std::u32string_view input) {
  std::u32string out;
  std::size_t start = 0;
  const std::size_t dash = input.rfind(U'-');
  if (dash != std::u32string_view::npos) {
    for (std::size_t i = 0; i < dash; ++i) {
      if (input[i] >= 0x80) return std::nullopt;
      out += input[i];
    }
    start = dash + 1;
  }
  std::uint32_t n = 128;
  std::uint64_t i = 0;
  std::uint32_t bias = 72;
  for (std::size_t pos = start; pos < input.size();) {
    const std::uint64_t old_i = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= input.size()) return std::nullopt;
      const char32_t c = ascii_lower(input[pos++]);
      std::uint32_t digit = 0;
      if (c >= U'a' && c <= U'z') {
        digit = c - U'a';
      } else if (c >= U'0' && c <= U'9') {
        digit = c - U'0' + 26;
      } else {
        return std::nullopt;
      }
      // Each digit adds digit * w to i, which combines the code point increment and the insertion
      // position; sums beyond 32 bits fail.
      i += digit * w;
      if (i > 0xFFFFFFFF) return std::nullopt;
      const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
      if (digit < t) break;
      w *= kBase - t;
      if (w > 0xFFFFFFFF) return std::nullopt;
    }
    const auto count = static_cast<std::uint32_t>(out.size() + 1);
    bias = adapt(static_cast<std::uint32_t>(i - old_i), count, old_i == 0);
    // With count code points after the insertion, i / count advances the code point value and i %
    // count is the position where it goes.
    n += static_cast<std::uint32_t>(i / count);
    // Decoded values beyond U+10FFFF or in the surrogate range fail.
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    i %= count;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), n);
    ++i;
  }
  return out;
}

// Only "xn" is compared without regard to case.
bool starts_with_ace_prefix(std::u32string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == U'x' && ascii_lower(label[1]) == U'n' &&
         label[2] == U'-' && label[3] == U'-';
}

// The IDNA mapping for the code points a domain is likely to hold (see the header).
std::optional<std::u32string> map_domain(std::u32string_view domain) {
  // Returns nothing as soon as a code point is refused.
  std::u32string mapped;
  for (char32_t c : domain) {
    if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) {
      mapped += U'.';
    } else if (c == 0xAD || c == 0x200B || c == 0x2060 || c == 0xFEFF || c == 0x034F ||
               (c >= 0x180B && c <= 0x180D) || (c >= 0xFE00 && c <= 0xFE0F)) {
      continue;  // ignored code points
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
      // Fullwidth ASCII forms shift down to ASCII and are then folded: U+FF21 minus 0xFEE0 is 'A'.
      mapped += fold_case(c - 0xFEE0);
    } else if (c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
               c == 0x3000) {
      mapped += U' ';  // spaces map to U+0020, which no domain may hold
    } else if (c >= 0x1D400 && c <= 0x1D6A3) {
      // Mathematical letters: 13 alphabets of "A".."Z", "a".."z".
      mapped += static_cast<char32_t>(U'a' + ((c - 0x1D400) % 52) % 26);
    } else if (c >= 0x1D7CE && c <= 0x1D7FF) {
      // Mathematical digits come in five sets of ten, so the offset modulo 10 gives the digit.
      mapped += static_cast<char32_t>(U'0' + (c - 0x1D7CE) % 10);
    } else if ((c >= 0x2460 && c <= 0x24FF) || (c >= 0x3200 && c <= 0x33FF)) {
      return std::nullopt;  // compatibility forms whose mappings the table would give
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) ||
               (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF) || (c >= 0xD800 && c <= 0xDFFF)) {
      return std::nullopt;  // disallowed
    } else {
      mapped += fold_case(c);
    }
  }
  return mapped;
}

// Pure-ASCII domains without any ACE label take a fast path that only lowercases. Everything else
// is mapped and then handled label by label.
std::optional<std::string> domain_to_ascii(std::u32string_view domain) {
  bool plain = true;
  for (char32_t c : domain) plain = plain && c < 0x80;
  if (plain) {
    for (const auto label : split_on_dots(domain)) plain = plain && !starts_with_ace_prefix(label);
  }
  std::string result;
  if (plain) {
    for (char32_t c : domain) result += static_cast<char>(ascii_lower(c));
  } else {
    const auto mapped = map_domain(domain);
    if (!mapped) return std::nullopt;
    const auto labels = split_on_dots(*mapped);
    for (std::size_t index = 0; index < labels.size(); ++index) {
      const std::u32string_view label = labels[index];
      if (index > 0) result += '.';
      bool ascii = true;
      for (char32_t c : label) ascii = ascii && c < 0x80;
      // An existing ACE label must decode to non-empty text that contains a non-ASCII code point
      // and that map_domain leaves unchanged. Such a label is kept as written, while "xn--abc-",
      // which decodes to plain "abc", fails.
      if (ascii && starts_with_ace_prefix(label)) {
        const auto decoded = punycode_decode(label.substr(4));
        if (!decoded || decoded->empty()) return std::nullopt;
        const auto remapped = map_domain(*decoded);
        if (!remapped || *remapped != *decoded) return std::nullopt;
        bool has_non_ascii = false;
        for (char32_t c : *decoded) has_non_ascii = has_non_ascii || c >= 0x80;
        if (!has_non_ascii) return std::nullopt;
        result += to_utf8(label);
      } else if (ascii) {
        result += to_utf8(label);
      } else {
        // Labels with non-ASCII code points become "xn--" followed by their Punycode form.
        const auto encoded = punycode_encode(label);
        if (!encoded) return std::nullopt;
        result += "xn--" + *encoded;
      }
    }
  }
  // An empty input, or a domain made only of ignored code points, fails here.
  if (result.empty()) return std::nullopt;
  // This check also catches the spaces that map_domain produces.
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

// Opaque hosts are only checked for forbidden code points and are then encoded with the C0 control
// set, so non-ASCII is percent-encoded while '%' stays literal.
std::optional<std::string> parse_opaque_host(std::u32string_view input) {
  std::string out;
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  return percent_encode(to_utf8(input), PercentEncodeSet::C0Control);
}

}  // namespace

std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque) {
  // A bracketed host must be IPv6; the brackets are removed for parsing and put back around the
  // serialised form.
  if (!input.empty() && input.front() == U'[') {
    if (input.back() != U']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + serialize_ipv6(*address) + "]";
  }
  // Opaque hosts are not percent-decoded.
  if (is_opaque) return parse_opaque_host(input);
  // Hosts of special schemes pass through percent_decode_lossy before any mapping, so the domain
  // rules apply to the decoded text.
  const std::u32string domain = to_code_points(percent_decode_lossy(to_utf8(input)));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  const std::u32string ascii_points = to_code_points(*ascii);
  // The IPv4 test runs on the ASCII result, so fullwidth digits count as digits too. Once the last
  // label is numeric, an invalid IPv4 address fails the host instead of falling back to a domain.
  if (ends_in_a_number(ascii_points)) return parse_ipv4(ascii_points);
  return ascii;
}

}  // namespace orvik::url_pattern::detail
