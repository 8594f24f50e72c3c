/*
 * Decodes the JSON arguments of the window and web view commands into typed values: sizes and
 * positions tagged Logical or Physical, pixel units and constraints, names matched against fixed
 * tables, colour, zoom, and the small argument structs. Each decoder returns a Result and stops at
 * the first failure through ORVIK_TRY, with an error naming what was expected. Logical values are
 * checked as finite doubles within a range, and physical ones as unsigned or signed 32-bit
 * integers. The logical_* helpers then turn either kind into logical pixels, dividing physical
 * values by the window's scale factor.
 */
#include "services/window/window_arguments.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "config/color_value.hpp"
#include "support/json_reading.hpp"
#include "config/window_entry.hpp"
#include "config/window_entry_parser.hpp"
#include "support/try.hpp"

namespace orvik::services::window {

namespace json = boost::json;

namespace {

// The largest u32 (4294967295) held as a double bounds a logical side; coordinates take the i32
// range, -2147483648 to 2147483647.
constexpr double max_size = std::numeric_limits<std::uint32_t>::max();
constexpr double min_coordinate = std::numeric_limits<std::int32_t>::min();
constexpr double max_coordinate = std::numeric_limits<std::int32_t>::max();

// A number within [min, max]; a number outside it is refused, as a non-number is.
Result<double> bounded_number(const json::value& value, double min, double max, std::string_view expected) {
  // A non-number fails as decode_f64 reports it. The isfinite check is needed because NaN is
  // neither below min nor above max, so it would pass both range comparisons.
  auto number = json_reading::decode_f64(value);
  if (!number) return number;
  if (!std::isfinite(*number) || *number < min || *number > max) return json_reading::invalid_value(value, expected);
  return number;
}

// For example, 0 and 4294967295 are accepted, while -1 and 4294967296 fail.
Result<double> logical_size_side(const json::value& value) {
  return bounded_number(value, 0, max_size, "a size between 0 and 4294967295");
}

Result<double> logical_coordinate(const json::value& value) {
  return bounded_number(value, min_coordinate, max_coordinate, "a coordinate within the signed 32-bit range");
}

// Looks up a required key and decodes it with `decode`. The return type is whatever decode's
// Result holds, so one helper serves doubles, u32, i32 and enum fields. A missing key fails with
// "missing field `name`"; a key present as null is passed to decode as it is.
template <class Decode>
auto field(const json::object& object, std::string_view name, Decode decode)
    -> Result<std::decay_t<decltype(*decode(std::declval<const json::value&>()))>> {
  const auto* found = object.if_contains(name);
  if (!found) return Failure{"missing field `" + std::string(name) + "`"};
  return decode(*found);
}

// An object of one key naming a variant ({ "Logical": … }): the key and its value.
Result<std::pair<std::string_view, const json::value*>> single_key(const json::value& value, std::string_view enum_name) {
  // A non-object fails as a wrong type naming the enum, and objects with zero or several keys fail
  // as "map with a single key". The returned key view and value pointer point into `value`.
  const auto* object = value.if_object();
  if (!object) return json_reading::invalid_type(value, "enum " + std::string(enum_name));
  if (object->size() != 1) return json_reading::invalid_value(value, "map with a single key");
  const auto& member = *object->begin();
  return std::pair<std::string_view, const json::value*>{std::string_view(member.key().data(), member.key().size()),
                                                         &member.value()};
}

// Only the two unit keys are known; any other key, such as {"Scaled": …}, fails with this text.
Failure<std::string> unknown_unit(std::string_view key) {
  return Failure{"unknown variant `" + std::string(key) + "`, expected `Logical` or `Physical`"};
}

// A linear, exact and case-sensitive lookup of a JSON string in a name table, so "Default" fails
// for cursor names. A non-string is a type error and an unknown string a value error; both name
// `expected`.
template <class Enum, std::size_t N>
Result<Enum> named(const json::value& value, const std::array<std::pair<std::string_view, Enum>, N>& names,
                   std::string_view expected) {
  const auto* text = value.if_string();
  if (!text) return json_reading::invalid_type(value, expected);
  const std::string_view name(text->data(), text->size());
  for (const auto& [candidate, result] : names) {
    if (candidate == name) return result;
  }
  return json_reading::invalid_value(value, expected);
}

}  // namespace

// Logical values pass through unchanged, and physical ones are divided by scale_factor; for
// example, physical 1920x1080 at 1.5 gives logical 1280x720.
web::Size logical_size(const SizeValue& value, double scale_factor) {
  if (const auto* logical = std::get_if<LogicalSize>(&value)) return {logical->width, logical->height};
  const auto& physical = std::get<PhysicalSize>(value);
  return {physical.width / scale_factor, physical.height / scale_factor};
}

web::Position logical_position(const PositionValue& value, double scale_factor) {
  if (const auto* logical = std::get_if<LogicalPosition>(&value)) return {logical->x, logical->y};
  const auto& physical = std::get<PhysicalPosition>(value);
  return {physical.x / scale_factor, physical.y / scale_factor};
}

// PixelUnit holds the number as a double with a physical flag: physical 300 at scale 2 gives 150,
// while logical 300 stays 300.
double logical_length(const PixelUnit& value, double scale_factor) {
  return value.physical ? value.value / scale_factor : value.value;
}

Result<SizeValue> decode_size(const json::value& value) {
  auto variant = ORVIK_TRY(single_key(value, "Size"));
  const auto [unit, inner] = variant;
  const auto* object = inner->if_object();
  // The unit is checked before the inner value's type, so {"Pixels": 5} reports the unknown unit
  // rather than the non-object value.
  if (unit != "Logical" && unit != "Physical") return unknown_unit(unit);
  if (!object) return json_reading::invalid_type(*inner, "struct " + std::string(unit) + "Size");
  if (unit == "Logical") {
    // Width is read before height, so when both are bad only the width error is reported. Logical
    // sides are bounded doubles; physical ones go through decode_u32.
    auto width = ORVIK_TRY(field(*object, "width", logical_size_side));
    auto height = ORVIK_TRY(field(*object, "height", logical_size_side));
    return SizeValue{LogicalSize{width, height}};
  }
  auto width = ORVIK_TRY(field(*object, "width", json_reading::decode_u32));
  auto height = ORVIK_TRY(field(*object, "height", json_reading::decode_u32));
  return SizeValue{PhysicalSize{width, height}};
}

Result<PositionValue> decode_position(const json::value& value) {
  auto variant = ORVIK_TRY(single_key(value, "Position"));
  const auto [unit, inner] = variant;
  const auto* object = inner->if_object();
  if (unit != "Logical" && unit != "Physical") return unknown_unit(unit);
  if (!object) return json_reading::invalid_type(*inner, "struct " + std::string(unit) + "Position");
  if (unit == "Logical") {
    // Logical coordinates are finite doubles within the i32 range, negatives and fractions
    // allowed, as in {"Logical":{"x":-10.5,"y":20}}. Physical ones go through decode_i32.
    auto x = ORVIK_TRY(field(*object, "x", logical_coordinate));
    auto y = ORVIK_TRY(field(*object, "y", logical_coordinate));
    return PositionValue{LogicalPosition{x, y}};
  }
  auto x = ORVIK_TRY(field(*object, "x", json_reading::decode_i32));
  auto y = ORVIK_TRY(field(*object, "y", json_reading::decode_i32));
  return PositionValue{PhysicalPosition{x, y}};
}

Result<PixelUnit> decode_pixel_unit(const json::value& value) {
  auto variant = ORVIK_TRY(single_key(value, "PixelUnit"));
  const auto [unit, inner] = variant;
  // Unlike size and position, the inner value here is a bare number, as in {"Physical": 300}. A
  // physical u32 is widened to double and flagged physical.
  if (unit == "Logical") {
    auto length = ORVIK_TRY(logical_size_side(*inner));
    return PixelUnit{length, false};
  }
  if (unit == "Physical") {
    auto length = ORVIK_TRY(json_reading::decode_u32(*inner));
    return PixelUnit{static_cast<double>(length), true};
  }
  return unknown_unit(unit);
}

Result<SizeConstraints> decode_size_constraints(const json::value& value) {
  // Each of the four keys is optional, and one that is absent or null leaves its constraint empty.
  // The first key that fails to decode fails the whole object, and unknown keys are ignored.
  const auto* object = value.if_object();
  if (!object) return json_reading::invalid_type(value, "struct WindowSizeConstraints");
  SizeConstraints constraints;
  // A table of key and destination pointer lets one loop fill all four fields; the pointers refer
  // to `constraints`, which is returned after the loop.
  const std::array<std::pair<std::string_view, std::optional<PixelUnit>*>, 4> keys{{{"minWidth", &constraints.min_width},
                                                                                    {"minHeight", &constraints.min_height},
                                                                                    {"maxWidth", &constraints.max_width},
                                                                                    {"maxHeight", &constraints.max_height}}};
  for (const auto& [key, out] : keys) {
    const auto* found = object->if_contains(key);
    if (!found || found->is_null()) continue;
    auto unit = ORVIK_TRY(decode_pixel_unit(*found));
    *out = unit;
  }
  return constraints;
}

Result<platform::CursorIcon> decode_cursor_icon(const json::value& value) {
  using platform::CursorIcon;
  // Cursor names are all lower case with no separators, such as "notallowed" and "nwseresize".
  static constexpr std::array<std::pair<std::string_view, CursorIcon>, 35> names{{
      {"default", CursorIcon::default_},     {"crosshair", CursorIcon::crosshair},
      {"hand", CursorIcon::hand},            {"arrow", CursorIcon::arrow},
      {"move", CursorIcon::move},            {"text", CursorIcon::text},
      {"wait", CursorIcon::wait},            {"help", CursorIcon::help},
      {"progress", CursorIcon::progress},    {"notallowed", CursorIcon::not_allowed},
      {"contextmenu", CursorIcon::context_menu}, {"cell", CursorIcon::cell},
      {"verticaltext", CursorIcon::vertical_text}, {"alias", CursorIcon::alias},
      {"copy", CursorIcon::copy},            {"nodrop", CursorIcon::no_drop},
      {"grab", CursorIcon::grab},            {"grabbing", CursorIcon::grabbing},
      {"allscroll", CursorIcon::all_scroll}, {"zoomin", CursorIcon::zoom_in},
      {"zoomout", CursorIcon::zoom_out},     {"eresize", CursorIcon::e_resize},
      {"nresize", CursorIcon::n_resize},     {"neresize", CursorIcon::ne_resize},
      {"nwresize", CursorIcon::nw_resize},   {"sresize", CursorIcon::s_resize},
      {"seresize", CursorIcon::se_resize},   {"swresize", CursorIcon::sw_resize},
      {"wresize", CursorIcon::w_resize},     {"ewresize", CursorIcon::ew_resize},
      {"nsresize", CursorIcon::ns_resize},   {"neswresize", CursorIcon::nesw_resize},
      {"nwseresize", CursorIcon::nwse_resize}, {"colresize", CursorIcon::col_resize},
      {"rowresize", CursorIcon::row_resize},
  }};
  return named(value, names, "a cursor name such as `default`, `crosshair` or `text`");
}

Result<platform::ResizeDirection> decode_resize_direction(const json::value& value) {
  using platform::ResizeDirection;
  // Resize directions are capitalised, unlike cursor names; "NorthEast" matches but "northeast"
  // does not.
  static constexpr std::array<std::pair<std::string_view, ResizeDirection>, 8> names{{
      {"East", ResizeDirection::east},
      {"North", ResizeDirection::north},
      {"NorthEast", ResizeDirection::north_east},
      {"NorthWest", ResizeDirection::north_west},
      {"South", ResizeDirection::south},
      {"SouthEast", ResizeDirection::south_east},
      {"SouthWest", ResizeDirection::south_west},
      {"West", ResizeDirection::west},
  }};
  return named(value, names, "one of `East`, `North`, `NorthEast`, `NorthWest`, `South`, `SouthEast`, `SouthWest`, `West`");
}

Result<platform::AttentionKind> decode_attention(const json::value& value) {
  // Reads {"type": "Critical"} or {"type": "Informational"}. A missing "type" fails as a missing
  // field, and other keys are ignored.
  const auto* object = value.if_object();
  if (!object) return json_reading::invalid_type(value, "struct UserAttentionType");
  auto kind = field(*object, "type", [](const json::value& name) {
    static constexpr std::array<std::pair<std::string_view, platform::AttentionKind>, 2> names{{
        {"Critical", platform::AttentionKind::critical},
        {"Informational", platform::AttentionKind::informational},
    }};
    return named(name, names, "`Critical` or `Informational`");
  });
  return kind;
}

Result<ProgressValue> decode_progress(const json::value& value) {
  const auto* object = value.if_object();
  if (!object) return json_reading::invalid_type(value, "struct ProgressBarState");
  // Both keys are optional, and null counts as absent, so {} leaves both fields of the
  // ProgressValue as they were constructed.
  ProgressValue progress;
  if (const auto* status = object->if_contains("status"); status && !status->is_null()) {
    using platform::ProgressStatus;
    static constexpr std::array<std::pair<std::string_view, ProgressStatus>, 5> names{{
        {"none", ProgressStatus::none},
        {"normal", ProgressStatus::normal},
        {"indeterminate", ProgressStatus::indeterminate},
        {"paused", ProgressStatus::paused},
        {"error", ProgressStatus::error},
    }};
    auto read = ORVIK_TRY(named(*status, names, "one of `none`, `normal`, `indeterminate`, `paused`, `error`"));
    progress.status = read;
  }
  if (const auto* percent = object->if_contains("progress"); percent && !percent->is_null()) {
    auto read = ORVIK_TRY(json_reading::decode_u64(*percent));
    // The range is checked after decoding: 100 passes and 101 fails as a value error.
    if (read > 100) return json_reading::invalid_value(*percent, "a percentage from 0 to 100");
    progress.progress = read;
  }
  return progress;
}

Result<platform::Theme> decode_theme(const json::value& value) {
  static constexpr std::array<std::pair<std::string_view, platform::Theme>, 2> names{{
      {"light", platform::Theme::light},
      {"dark", platform::Theme::dark},
  }};
  return named(value, names, "`light` or `dark`");
}

Result<platform::Rgba> decode_color(const json::value& value) {
  // config::read_color decides which JSON forms count as a colour; its channels are copied in red,
  // green, blue, alpha order.
  auto color = ORVIK_TRY(config::read_color(value));
  return platform::Rgba{color.red, color.green, color.blue, color.alpha};
}

Result<double> decode_zoom(const json::value& value) {
  auto factor = json_reading::decode_f64(value);
  if (!factor) return factor;
  // Zero, negative, NaN and infinite factors fail. A factor of 10 passes, while 10.01 fails.
  if (!std::isfinite(*factor) || *factor <= 0 || *factor > 10) {
    return json_reading::invalid_value(value, "a zoom factor above 0 and at most 10");
  }
  return factor;
}

Result<json::value> decode_object(const json::value& value) {
  // Only the value's type is checked; its keys are not examined, and the value itself is returned.
  if (!value.is_object()) return json_reading::invalid_type(value, "a map");
  return value;
}

Result<LabelArguments> LabelArguments::decode(const bridge::CommandArguments& arguments) {
  // "label" may be absent, and when present it must be a string. An empty label is later treated
  // like an absent one by addressed().
  auto label = ORVIK_TRY(arguments.optional("label", json_reading::decode_string));
  return LabelArguments{std::move(label)};
}

Result<PointArguments> PointArguments::decode(const bridge::CommandArguments& arguments) {
  auto label = ORVIK_TRY(LabelArguments::decode(arguments));
  // x and y are plain f64 values with no range check, unlike logical positions.
  auto x = ORVIK_TRY(arguments.required("x", json_reading::decode_f64));
  auto y = ORVIK_TRY(arguments.required("y", json_reading::decode_f64));
  return PointArguments{std::move(label.label), x, y};
}

Result<CreateArguments> CreateArguments::decode(const bridge::CommandArguments& arguments) {
  // The entry as read from the page's text: a key given twice fails instead of keeping one value.
  if (auto duplicate = arguments.first_duplicate_key("options")) {
    return Failure{arguments.invalid("options", json_reading::duplicate_field(*duplicate).error)};
  }
  auto options = ORVIK_TRY(arguments.required("options", config::parse_window_entry));
  return CreateArguments{std::move(options)};
}

}  // namespace orvik::services::window
