#pragma once
// Reading a colour from JSON: a CSS hex text (#rgb, #rrggbb, #rrggbbaa), an array of three or
// four bytes, or an object with the keys "red", "green", "blue" and "alpha".

#include <string_view>

#include <boost/json/value.hpp>

#include "config/window_entry.hpp"
#include "support/result.hpp"

namespace orvik::config {

[[nodiscard]] Result<Color> parse_hex_color(std::string_view text);
[[nodiscard]] Result<Color> read_color(const boost::json::value& value);

}  // namespace orvik::config
