#include "platform/browsing/new_window_rules.hpp"

#include <boost/url/parse.hpp>

#include "web/origin.hpp"
#include "support/text.hpp"

namespace orvik::platform::browsing {

namespace {

bool is_blank(std::string_view url) {
  if (url.empty()) return true;
  const std::string lowered = ascii_lowercase(url);
  return lowered == "about:blank" || lowered.starts_with("about:blank#") || lowered.starts_with("about:blank?");
}

}  // namespace

NewWindowRoute route_new_window(std::string_view target_url, std::string_view opener_url,
                                std::string_view client_site_url) {
  if (is_blank(target_url)) {
    return web::same_origin(opener_url, client_site_url) ? NewWindowRoute::in_client : NewWindowRoute::dropped;
  }
  if (web::same_origin(target_url, client_site_url)) return NewWindowRoute::in_client;
  auto parsed = boost::urls::parse_uri(target_url);
  if (!parsed) return NewWindowRoute::dropped;
  const std::string scheme = ascii_lowercase(parsed->scheme());
  if ((scheme == "http" || scheme == "https") && web::origin_of(target_url)) return NewWindowRoute::default_browser;
  if (scheme == "mailto") return NewWindowRoute::default_browser;
  return NewWindowRoute::dropped;
}

bool PopupLimiter::admit(Clock::time_point now, std::size_t open_windows) {
  while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(1)) recent_.pop_front();
  if (recent_.size() >= per_second_ || open_windows >= max_open_) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace orvik::platform::browsing
