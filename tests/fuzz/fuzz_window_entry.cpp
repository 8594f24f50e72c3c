// Feeds arbitrary texts to the window-entry reader as `create` receives its options: the text
// reader that sees keys given twice, and the same text read as a JSON value first, as the call
// transport reads a payload. Checks that neither crashes, that an entry the text reader accepts is
// accepted from the value too and is the same entry, and that a text naming a key twice is never
// accepted by the text reader.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/json_input.hpp"
#include "config/duplicate_keys.hpp"
#include "config/window_entry_parser.hpp"

namespace {

namespace config = orvik::config;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto from_text = config::parse_window_entry_text(text);
  const auto value = orvik::bridge::parse_json_input(text);
  if (!value) return 0;
  const auto from_value = config::parse_window_entry(*value);
  if (from_text) {
    require(!config::first_duplicate_key(text).has_value());
    require(from_value.has_value());
    require(from_text->label == from_value->label && from_text->title == from_value->title &&
            from_text->width == from_value->width && from_text->height == from_value->height &&
            from_text->background_color == from_value->background_color);
  }
  return 0;
}
