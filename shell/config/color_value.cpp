/*
 * Reads a colour from one of three JSON forms. Text goes to parse_hex_color, which trims
 * whitespace, drops one leading '#', and expands three, six or eight hex digits into RGBA
 * channels, with alpha defaulting to 255. Its length and digit errors reach the caller as they
 * are. Arrays of three or four bytes, and objects holding all four channel keys, are decoded byte
 * by byte. A mismatch in those forms, or any other JSON kind, yields one shared failure text.
 */
#include "config/color_value.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include "support/json_reading.hpp"

namespace orvik::config {

namespace json = boost::json;

namespace {

// A single text for every failed array, object or other non-text value, whatever the cause.
constexpr const char* no_matching_form = "data did not match any variant of untagged enum InnerColor";

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint8_t> byte_of(const json::value& value) {
  auto byte = json_reading::decode_u8(value);
  if (!byte) return std::nullopt;
  // Any decoder failure just means no match; its message is dropped.
  return *byte;
}

std::optional<Color> color_from_array(const json::array& items) {
  // Three items leave alpha at 255, so [255, 136, 0] gives (255, 136, 0, 255); two or five items
  // do not match.
  if (items.size() != 3 && items.size() != 4) return std::nullopt;
  std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto byte = byte_of(items[i]);
    if (!byte) return std::nullopt;
    channels[i] = *byte;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> color_from_object(const json::object& fields) {
  // All four keys are required, so unlike the array form, alpha has no default here; extra keys
  // are ignored.
  std::array<std::uint8_t, 4> channels{};
  constexpr std::array<const char*, 4> names{"red", "green", "blue", "alpha"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto* field = fields.if_contains(names[i]);
    if (!field) return std::nullopt;
    const auto byte = byte_of(*field);
    if (!byte) return std::nullopt;
    channels[i] = *byte;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

Result<Color> parse_hex_color(std::string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  // Only one '#' is removed, and only after trimming, so "  #fff " parses but "##fff" fails on its
  // length.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Length is checked before digits, so "#ggg" fails on its digits but "#gg" fails on its length.
  if (text.size() != 3 && text.size() != 6 && text.size() != 8)
    return Failure{"Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff"};
  for (char c : text) {
    if (hex_digit(c) < 0)
      return Failure{"Invalid hex color " + json_reading::quoted(text) +
                     ", must hold only the hexadecimal digits 0-9, a-f or A-F"};
  }
  std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
  if (text.size() == 3) {
    // #rgb: each digit stands for itself repeated (#f80 is #ff8800).
    for (std::size_t i = 0; i < 3; ++i) channels[i] = static_cast<std::uint8_t>(hex_digit(text[i]) * 17);
  } else {
    // Six digits fill three channels and leave alpha at 255; eight fill all four, so "80ff0040"
    // gives 128, 255, 0, 64.
    for (std::size_t i = 0; i < text.size() / 2; ++i)
      channels[i] = static_cast<std::uint8_t>(hex_digit(text[2 * i]) * 16 + hex_digit(text[2 * i + 1]));
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

Result<Color> read_color(const json::value& value) {
  std::optional<Color> color;
  switch (value.kind()) {
    case json::kind::string: {
      const auto& text = value.get_string();
      // Errors from the text form are returned as they are, not replaced by the shared failure
      // text.
      return parse_hex_color(std::string_view(text.data(), text.size()));
    }
    case json::kind::array: color = color_from_array(value.get_array()); break;
    case json::kind::object: color = color_from_object(value.get_object()); break;
    // Numbers, booleans and null leave color empty and fail below.
    default: break;
  }
  if (!color) return Failure{no_matching_form};
  return *color;
}

}  // namespace orvik::config
