#pragma once
// Byte-level text helpers shared by the request parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// Decodes %XX escapes (an invalid escape stays as written), then replaces every byte sequence
// that is not valid UTF-8 by U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD (one per maximal invalid
// subpart, as the WHATWG Encoding Standard does).
std::string utf8_lossy(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong form, surrogate, code point past U+10FFFF
// or cut sequence), holds no NUL byte, and `accept` holds for each of its code points.
bool all_code_points(std::string_view bytes, bool (*accept)(char32_t));

// True when every byte is a tab or visible ASCII (0x20..0x7E): the bytes a header value may hold.
bool is_visible_ascii_or_tab(std::string_view text);

std::string ascii_lowercase(std::string_view text);

// An optional "+", then decimal digits only, at most 4294967295.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace orvik
