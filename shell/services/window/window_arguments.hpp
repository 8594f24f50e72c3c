#pragma once
// The argument shapes of the `window` and `webview` families, decoded from the call's payload.
// Everything a page sends is checked here, before any of it reaches the toolkit: sizes are
// non-negative and within 32 bits, positions within the signed 32-bit range, names and colours
// from the accepted sets.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "bridge/command_arguments.hpp"
#include "config/window_entry.hpp"
#include "platform/window_state.hpp"
#include "support/result.hpp"
#include "support/try.hpp"

namespace orvik::services::window {

// A size or position as the page gives it: logical pixels, or physical (device) pixels that the
// window's scale factor turns into logical ones.
struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using SizeValue = std::variant<LogicalSize, PhysicalSize>;

struct LogicalPosition {
  double x = 0;
  double y = 0;
};
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
using PositionValue = std::variant<LogicalPosition, PhysicalPosition>;

// One length: { Logical: 1.5 } or { Physical: 2 }.
struct PixelUnit {
  double value = 0;
  bool physical = false;
};

// { minWidth, minHeight, maxWidth, maxHeight }, each a pixel unit or null.
struct SizeConstraints {
  std::optional<PixelUnit> min_width, min_height, max_width, max_height;
};

struct ProgressValue {
  platform::ProgressStatus status = platform::ProgressStatus::none;
  std::optional<std::uint64_t> progress;
};

// The window's size and position in toolkit units for a value given in either unit.
[[nodiscard]] web::Size logical_size(const SizeValue& value, double scale_factor);
[[nodiscard]] web::Position logical_position(const PositionValue& value, double scale_factor);
[[nodiscard]] double logical_length(const PixelUnit& value, double scale_factor);

// ---- decoders: a JSON value into a shape, or the reader's message ----

[[nodiscard]] Result<SizeValue> decode_size(const boost::json::value& value);
[[nodiscard]] Result<PositionValue> decode_position(const boost::json::value& value);
[[nodiscard]] Result<PixelUnit> decode_pixel_unit(const boost::json::value& value);
[[nodiscard]] Result<SizeConstraints> decode_size_constraints(const boost::json::value& value);
[[nodiscard]] Result<platform::CursorIcon> decode_cursor_icon(const boost::json::value& value);
[[nodiscard]] Result<platform::ResizeDirection> decode_resize_direction(const boost::json::value& value);
[[nodiscard]] Result<platform::AttentionKind> decode_attention(const boost::json::value& value);
[[nodiscard]] Result<ProgressValue> decode_progress(const boost::json::value& value);
[[nodiscard]] Result<platform::Theme> decode_theme(const boost::json::value& value);
[[nodiscard]] Result<platform::Rgba> decode_color(const boost::json::value& value);
// A finite zoom factor above 0 and at most 10 (1.0 is 100 %).
[[nodiscard]] Result<double> decode_zoom(const boost::json::value& value);
// Any object (or null): the window effects, which this desktop does not have.
[[nodiscard]] Result<boost::json::value> decode_object(const boost::json::value& value);

// ---- argument shapes ----

// { label? }: absent, null or empty addresses the caller.
struct LabelArguments {
  std::optional<std::string> label;
  [[nodiscard]] static Result<LabelArguments> decode(const bridge::CommandArguments& arguments);
};

// { label?, value }
template <class T, Result<T> (*Decode)(const boost::json::value&)>
struct ValueArguments {
  std::optional<std::string> label;
  T value;
  [[nodiscard]] static Result<ValueArguments> decode(const bridge::CommandArguments& arguments) {
    auto label = ORVIK_TRY(LabelArguments::decode(arguments));
    auto value = ORVIK_TRY(arguments.required("value", Decode));
    return ValueArguments{std::move(label.label), std::move(value)};
  }
};

// { label?, value? }: null is a value of its own ("none", "stop", "follow the system").
template <class T, Result<T> (*Decode)(const boost::json::value&)>
struct OptionalValueArguments {
  std::optional<std::string> label;
  std::optional<T> value;
  [[nodiscard]] static Result<OptionalValueArguments> decode(const bridge::CommandArguments& arguments) {
    auto label = ORVIK_TRY(LabelArguments::decode(arguments));
    auto value = ORVIK_TRY(arguments.optional("value", Decode));
    return OptionalValueArguments{std::move(label.label), std::move(value)};
  }
};

// { label?, x, y } of monitor_from_point: physical screen coordinates.
struct PointArguments {
  std::optional<std::string> label;
  double x = 0;
  double y = 0;
  [[nodiscard]] static Result<PointArguments> decode(const bridge::CommandArguments& arguments);
};

// { options }: a window entry object, read by the window-entry parser; a malformed one fails
// with the parser's text.
struct CreateArguments {
  config::WindowEntry options;
  [[nodiscard]] static Result<CreateArguments> decode(const bridge::CommandArguments& arguments);
};

}  // namespace orvik::services::window
