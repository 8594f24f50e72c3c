/*
 * Decides where a window a page opens goes, at what size, and whether a burst of them is refused.
 * route_new_window tests blank targets, then same-origin ones, then the parsed scheme;
 * page_window_size checks each side on its own; PopupLimiter keeps the admitted requests of the
 * last second.
 */
#include "platform/browsing/new_window_rules.hpp"

#include <cmath>

#include <boost/url/parse.hpp>

#include "web/origin.hpp"
#include "support/text.hpp"

namespace orvik::platform::browsing {

namespace {

constexpr PageWindowSize default_page_window{800, 640};
constexpr double largest_page_window_side = 4000;

// A side the page asked for, checked before it becomes an integer: it may be anything.
int page_window_side(std::optional<double> asked, double smallest, int fallback) {
  // NaN and infinity are rejected first, and the range check runs on the double, so the cast never
  // overflows. For example 199.6 rounds to 200 and passes as a width, while 199.4 gives 199 and
  // falls back to 800.
  if (!asked || !std::isfinite(*asked)) return fallback;
  const double rounded = std::nearbyint(*asked);
  if (rounded < smallest || rounded > largest_page_window_side) return fallback;
  return static_cast<int>(rounded);
}

bool is_blank(std::string_view url) {
  if (url.empty()) return true;
  const std::string lowered = ascii_lowercase(url);
  return lowered == "about:blank" || lowered.starts_with("about:blank#") || lowered.starts_with("about:blank?");
}

}  // namespace

PageWindowSize page_window_size(std::optional<double> width, std::optional<double> height) {
  return {page_window_side(width, 200, default_page_window.width),
          page_window_side(height, 150, default_page_window.height)};
}

NewWindowRoute route_new_window(std::string_view target_url, std::string_view opener_url,
                                std::string_view client_site_url) {
  if (is_blank(target_url)) {
    // A blank target has no origin of its own, so the opener's origin decides.
    return web::same_origin(opener_url, client_site_url) ? NewWindowRoute::in_client : NewWindowRoute::dropped;
  }
  if (web::same_origin(target_url, client_site_url)) return NewWindowRoute::in_client;
  auto parsed = boost::urls::parse_uri(target_url);
  if (!parsed) return NewWindowRoute::dropped;
  const std::string scheme = ascii_lowercase(parsed->scheme());
  // An http or https address also needs an origin; one without it falls through and is dropped.
  if ((scheme == "http" || scheme == "https") && web::origin_of(target_url)) return NewWindowRoute::default_browser;
  if (scheme == "mailto") return NewWindowRoute::default_browser;
  return NewWindowRoute::dropped;
}

bool PopupLimiter::admit(Clock::time_point now, std::size_t open_windows) {
  while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(1)) recent_.pop_front();
  // Old entries leave first; a refused request is not recorded, so it does not prolong the block.
  if (recent_.size() >= per_second_ || open_windows >= max_open_) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace orvik::platform::browsing
