// Feeds arbitrary texts to the window-entry reader as `create` receives its options: as the member
// `options` of a call's payload, read as a JSON value by the call transport, with the payload's
// text kept for the check of keys given twice; and, beside it, the text reader of configuration
// files. Checks that nothing crashes, that both find the same key given twice, and that an entry
// accepted on one road is accepted on the other and is the same entry.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/command_arguments.hpp"
#include "config/duplicate_keys.hpp"
#include "config/window_entry_parser.hpp"
#include "support/json_reading.hpp"

namespace {

namespace bridge = orvik::bridge;
namespace config = orvik::config;
namespace json_reading = orvik::json_reading;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto from_text = config::parse_window_entry_text(text);

  auto payload_text = std::make_shared<const std::string>("{\"options\":" + std::string(text) + "}");
  auto value = json_reading::parse_input(*payload_text);
  if (!value) return 0;  // not one JSON value: the transport refuses the call before any command
  // A text such as `1,"options":{…}` makes a payload with the member twice; the text reader sees
  // no entry there to compare with.
  if (!json_reading::check_text(text, json_reading::max_input_depth - 1)) return 0;
  const bridge::CallBody body = std::move(*value);
  const bridge::PayloadText kept{payload_text, {}};
  const bridge::CommandArguments arguments("create", body, &kept);
  const auto duplicate = arguments.first_duplicate_key("options");
  require(duplicate == config::first_duplicate_key(text));
  if (duplicate) {
    require(!from_text);
    return 0;
  }
  const auto from_call = arguments.required("options", config::parse_window_entry);
  require(from_call.has_value() == from_text.has_value());
  if (from_text) {
    require(from_text->label == from_call->label && from_text->title == from_call->title &&
            from_text->width == from_call->width && from_text->height == from_call->height &&
            from_text->background_color == from_call->background_color);
  }
  return 0;
}
