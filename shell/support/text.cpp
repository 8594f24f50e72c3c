/*
 * Byte-level text helpers: percent decoding, UTF-8 checking and lossy repair, header byte checks,
 * ASCII lowercasing and decimal parsing. percent_decode_lossy passes its decoded bytes to
 * utf8_lossy, so an escape that decodes into broken UTF-8 comes out as U+FFFD. all_code_points and
 * utf8_lossy use the same lead-byte ranges and first-continuation bounds: the first refuses bad
 * input and the second repairs it.
 */
#include "support/text.hpp"

#include <cstdint>
#include <optional>

namespace orvik {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::optional<std::uint8_t> hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    // The bound makes sure two characters follow the "%". "%41" becomes "A", "%4" at the end stays
    // as written, and in "%zz" the "%" is copied and the scan goes on with "z".
    if (text[index] == '%' && index + 2 < text.size()) {
      const auto high = hex_digit_value(text[index + 1]);
      const auto low = hex_digit_value(text[index + 2]);
      if (high && low) {
        bytes += static_cast<char>((*high << 4) | *low);
        index += 2;
        continue;
      }
    }
    bytes += text[index];
  }
  return utf8_lossy(bytes);
}

bool all_code_points(std::string_view bytes, bool (*accept)(char32_t)) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[index++]);
    // NUL is refused even though it is valid UTF-8. Leads 0x80..0xC1 and 0xF5..0xFF can never
    // start a sequence, so they reach the final else.
    if (lead == 0) return false;
    if (lead <= 0x7F) {
      if (!accept(lead)) return false;
      continue;
    }
    int continuation_bytes = 0;
    char32_t code_point = 0;
    // The first continuation byte's bounds rule out overlong forms, surrogates and code points
    // past U+10FFFF.
    std::uint8_t lower_boundary = 0x80;
    std::uint8_t upper_boundary = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation_bytes = 1;
      code_point = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation_bytes = 2;
      code_point = lead & 0x0FU;
      // E0 followed by 80..9F would give a code point below U+0800, which two bytes already cover.
      if (lead == 0xE0) lower_boundary = 0xA0;
      if (lead == 0xED) upper_boundary = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation_bytes = 3;
      code_point = lead & 0x07U;
      if (lead == 0xF0) lower_boundary = 0x90;
      if (lead == 0xF4) upper_boundary = 0x8F;
    } else {
      return false;
    }
    for (int i = 0; i < continuation_bytes; ++i, ++index) {
      if (index >= bytes.size()) return false;
      const auto byte = static_cast<std::uint8_t>(bytes[index]);
      if (byte < lower_boundary || byte > upper_boundary) return false;
      // Only the first continuation byte has narrowed bounds; every later one may be 80..BF.
      lower_boundary = 0x80;
      upper_boundary = 0xBF;
      // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      code_point = (code_point << 6) | (byte & 0x3FU);
    }
    if (!accept(code_point)) return false;
  }
  return true;
}

// The decoder of the WHATWG Encoding Standard: a byte that cannot continue the current sequence
// ends it with one U+FFFD and is then looked at afresh as the start of the next one.
std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  // sequence_start marks the lead byte, so a finished sequence is copied as its original bytes and
  // not re-encoded.
  std::size_t sequence_start = 0;
  int bytes_needed = 0;
  int bytes_seen = 0;
  std::uint8_t lower_boundary = 0x80;
  std::uint8_t upper_boundary = 0xBF;

  std::size_t index = 0;
  while (index < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[index]);
    if (bytes_needed == 0) {
      sequence_start = index;
      ++index;
      if (byte <= 0x7F) {
        text += static_cast<char>(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower_boundary = 0xA0;  // overlong
        if (byte == 0xED) upper_boundary = 0x9F;  // surrogates
        bytes_needed = 2;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower_boundary = 0x90;  // overlong
        if (byte == 0xF4) upper_boundary = 0x8F;  // above U+10FFFF
        bytes_needed = 3;
      } else {
        text += kReplacementCharacter;
      }
      continue;
    }
    // Example "E2 28": E2 opens a three-byte sequence, 0x28 falls outside 80..BF, one U+FFFD is
    // written, and 0x28 is then read again and written as "(".
    if (byte < lower_boundary || byte > upper_boundary) {
      bytes_needed = 0;
      bytes_seen = 0;
      lower_boundary = 0x80;
      upper_boundary = 0xBF;
      text += kReplacementCharacter;
      continue;  // the same byte starts the next sequence
    }
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    ++index;
    if (++bytes_seen == bytes_needed) {
      text.append(bytes.substr(sequence_start, index - sequence_start));
      bytes_needed = 0;
      bytes_seen = 0;
    }
  }
  // A sequence cut off by the end of the input gives exactly one U+FFFD, however many of its bytes
  // were seen.
  if (bytes_needed != 0) text += kReplacementCharacter;
  return text;
}

bool is_visible_ascii_or_tab(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

std::string ascii_lowercase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    // Only A..Z change; bytes 0x80 and above pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    // The check runs after each digit, so the value never goes above 10 × 4294967295 + 9 and
    // cannot overflow 64 bits. "4294967296" is refused, "007" gives 7, and "+" alone is refused as
    // empty.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace orvik
