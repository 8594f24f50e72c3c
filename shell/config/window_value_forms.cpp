/*
 * Turns single JSON values of the window entry into typed settings; each reader returns a Result
 * holding either the value or a failure text. Text comes through decode_string and numbers through
 * the json_reading decoders, and ORVIK_TRY hands their failure straight back to the caller. Two
 * case rules exist side by side: theme and title bar style compare lower-cased text and fall back
 * to a default for any other text, while throttling and scroll bar style compare the exact text
 * and fail on anything else. The object forms skip keys they do not know instead of failing.
 */
#include "config/window_value_forms.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/url/parse.hpp>

#include "config/color_value.hpp"
#include "support/json_reading.hpp"
#include "support/text.hpp"
#include "support/try.hpp"

namespace orvik::config {

namespace json = boost::json;
using namespace json_reading;

namespace {

// Reads a nested optional value: null leaves it absent.
template <class T, class Read>
Status read_optional(const json::value& value, std::optional<T>& out, Read read) {
  // Null counts as an explicit absence, not as a type failure. Any other value must satisfy
  // `read`, and its failure is returned unchanged.
  if (value.is_null()) {
    out.reset();
    return {};
  }
  out = ORVIK_TRY(read(value));
  return {};
}

// Keeps only whether the number decoded and drops the failure text, because every mismatch of a
// margin ends in one common failure in read_prevent_overflow.
std::optional<std::uint32_t> whole_of(const json::value& value) {
  auto number = decode_u32(value);
  if (!number) return std::nullopt;
  return *number;
}

// Example: [10, 20] and {"width": 10, "height": 20} both give {10, 20}. [10], [10, 20, 30], [10,
// -1] and an object lacking "height" give nothing. Any other keys of the object are never looked
// at.
std::optional<std::array<std::uint32_t, 2>> margin_of(const json::value& value) {
  if (const auto* items = value.if_array()) {
    if (items->size() != 2) return std::nullopt;
    const auto width = whole_of((*items)[0]);
    const auto height = whole_of((*items)[1]);
    if (!width || !height) return std::nullopt;
    return std::array<std::uint32_t, 2>{*width, *height};
  }
  if (const auto* fields = value.if_object()) {
    const auto* width_value = fields->if_contains("width");
    const auto* height_value = fields->if_contains("height");
    if (!width_value || !height_value) return std::nullopt;
    const auto width = whole_of(*width_value);
    const auto height = whole_of(*height_value);
    if (!width || !height) return std::nullopt;
    return std::array<std::uint32_t, 2>{*width, *height};
  }
  return std::nullopt;
}

}  // namespace

Result<WebviewUrl> read_webview_url(const json::value& value) {
  return WebviewUrl::classify(ORVIK_TRY(decode_string(value)));
}

Result<Theme> read_theme(const json::value& value) {
  auto text = ORVIK_TRY(decode_string(value));
  return ascii_lowercase(text) == "dark" ? Theme::dark : Theme::light;
}

Result<TitleBarStyle> read_title_bar_style(const json::value& value) {
  auto text = ORVIK_TRY(decode_string(value));
  const auto lower = ascii_lowercase(text);
  if (lower == "overlay") return TitleBarStyle::overlay;
  if (lower == "transparent") return TitleBarStyle::transparent;
  return TitleBarStyle::visible;
}

Result<BackgroundThrottling> read_background_throttling(const json::value& value) {
  auto text = ORVIK_TRY(decode_string(value));
  // Unlike read_theme, these compare the exact text: "Suspend" fails as an unknown variant, and
  // the failure lists the three accepted words.
  if (text == "disabled") return BackgroundThrottling::disabled;
  if (text == "suspend") return BackgroundThrottling::suspend;
  if (text == "throttle") return BackgroundThrottling::throttle;
  return unknown_variant(text, {"disabled", "suspend", "throttle"});
}

Result<ScrollBarStyle> read_scroll_bar_style(const json::value& value) {
  auto text = ORVIK_TRY(decode_string(value));
  // The word "default" maps to the enum's standard member.
  if (text == "default") return ScrollBarStyle::standard;
  if (text == "fluentOverlay") return ScrollBarStyle::fluent_overlay;
  return unknown_variant(text, {"default", "fluentOverlay"});
}

Result<PreventOverflow> read_prevent_overflow(const json::value& value) {
  // true and false keep their own value and carry no margin, while a margin on its own switches
  // the prevention on. Any other value, including a malformed margin, gives this single failure
  // text whichever part was wrong.
  if (value.is_bool()) return PreventOverflow{value.get_bool(), std::nullopt};
  if (auto margin = margin_of(value)) return PreventOverflow{true, margin};
  return Failure{"data did not match any variant of untagged enum PreventOverflowConfig"};
}

Result<LogicalPoint> read_logical_point(const json::value& value) {
  constexpr std::string_view record = "struct LogicalPoint";
  if (const auto* items = value.if_array()) {
    double coordinates[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
      // A short array fails at the first missing index, so [1.5] reports length 1. Elements are
      // read in order, which means a non-number first element fails before a short length is
      // noticed.
      if (i >= items->size()) return invalid_length(i, "struct LogicalPoint with 2 elements");
      coordinates[i] = ORVIK_TRY(decode_f64((*items)[i]));
    }
    // An extra element fails only after both coordinates have been read, and the failure reports
    // the full size: [1, 2, 3] reports 3.
    if (items->size() > 2) return invalid_length(items->size(), "fewer elements in array");
    return LogicalPoint{coordinates[0], coordinates[1]};
  }
  const auto* fields = value.if_object();
  if (!fields) return invalid_type(value, record);
  std::optional<double> x;
  std::optional<double> y;
  for (const auto& field : *fields) {
    // A non-number x or y fails as soon as it is read. x is checked for absence before y, so an
    // empty object, or one with only y, reports x as missing.
    std::optional<double>* target = field.key() == "x" ? &x : field.key() == "y" ? &y : nullptr;
    if (!target) continue;  // other keys are ignored
    *target = ORVIK_TRY(decode_f64(field.value()));
  }
  if (!x) return missing_field("x");
  if (!y) return missing_field("y");
  return LogicalPoint{*x, *y};
}

Result<WindowEffects> read_window_effects(const json::value& value) {
  const auto* fields = value.if_object();
  if (!fields) return invalid_type(value, "struct WindowEffects");
  WindowEffects effects;
  bool effects_given = false;
  for (const auto& field : *fields) {
    const auto key = std::string_view(field.key().data(), field.key().size());
    const auto& item = field.value();
    Status status;
    // Only "effects" is required, and it accepts no null: null or a non-array fails as not a
    // sequence, and any name that is not text fails the whole read. The other keys are optional,
    // and null leaves them absent. An unknown key leaves the default-constructed status, which
    // counts as success like the `{}` returned by read_optional.
    if (key == "effects") {
      effects_given = true;
      const auto* names = item.if_array();
      if (!names) return invalid_type(item, "a sequence");
      for (const auto& name : *names) {
        effects.effects.push_back(ORVIK_TRY(decode_string(name)));
      }
    } else if (key == "state") {
      status = read_optional(item, effects.state, decode_string);
    } else if (key == "radius") {
      status = read_optional(item, effects.radius, decode_f64);
    } else if (key == "color") {
      status = read_optional(item, effects.color, read_color);
    } else if (key == "interactive") {
      status = read_optional(item, effects.interactive, decode_bool);
    }
    if (!status) return Failure{status.error()};
  }
  if (!effects_given) return missing_field("effects");
  return effects;
}

Result<std::array<std::uint8_t, 16>> read_data_store_identifier(const json::value& value) {
  constexpr std::string_view expected = "an array of length 16";
  const auto* items = value.if_array();
  if (!items) return invalid_type(value, expected);
  std::array<std::uint8_t, 16> identifier{};
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    // Follows read_logical_point. A short array fails at the first missing index, an element
    // outside a byte's range fails as it is read, and a longer array fails with its full size once
    // all 16 have been read.
    if (i >= items->size()) return invalid_length(i, expected);
    identifier[i] = ORVIK_TRY(decode_u8((*items)[i]));
  }
  if (items->size() > identifier.size()) return invalid_length(items->size(), "fewer elements in array");
  return identifier;
}

Result<std::string> read_proxy_url(const json::value& value) {
  auto text = ORVIK_TRY(decode_string(value));
  // The text must parse as an absolute URI, scheme included. The text is returned exactly as
  // written, not in its parsed form.
  if (!boost::urls::parse_absolute_uri(text)) return invalid_value(value, "an absolute URL");
  return text;
}

}  // namespace orvik::config
