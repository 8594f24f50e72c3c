#pragma once
// The value forms of the window entry's keys that are more than a plain flag, number or text.

#include <array>
#include <cstdint>

#include <boost/json/value.hpp>

#include "config/window_entry.hpp"
#include "support/result.hpp"

namespace orvik::config {

// Page address: external (http, https), custom-scheme, or the path of a local page.
[[nodiscard]] Result<WebviewUrl> read_webview_url(const boost::json::value& value);
// "dark" in any letter case is dark; any other text is light.
[[nodiscard]] Result<Theme> read_theme(const boost::json::value& value);
// "overlay" or "transparent" in any letter case; any other text is the standard style.
[[nodiscard]] Result<TitleBarStyle> read_title_bar_style(const boost::json::value& value);
[[nodiscard]] Result<BackgroundThrottling> read_background_throttling(const boost::json::value& value);
[[nodiscard]] Result<ScrollBarStyle> read_scroll_bar_style(const boost::json::value& value);
// A flag, or a margin as {"width", "height"} or [width, height] in whole pixels.
[[nodiscard]] Result<PreventOverflow> read_prevent_overflow(const boost::json::value& value);
// {"x", "y"} or [x, y].
[[nodiscard]] Result<LogicalPoint> read_logical_point(const boost::json::value& value);
[[nodiscard]] Result<WindowEffects> read_window_effects(const boost::json::value& value);
// Exactly 16 bytes.
[[nodiscard]] Result<std::array<std::uint8_t, 16>> read_data_store_identifier(const boost::json::value& value);
// An absolute address, kept as written.
[[nodiscard]] Result<std::string> read_proxy_url(const boost::json::value& value);

}  // namespace orvik::config
