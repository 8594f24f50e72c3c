#pragma once
// Where a window that a page opens (window.open, target=_blank) goes, and how many it may open.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

namespace orvik::platform::browsing {

enum class NewWindowRoute {
  in_client,        // a related web view in a new window of the client (keeps window.opener)
  default_browser,  // handed to the user's default browser
  dropped,          // nothing opens
};

// `client_site_url` is the live platform's address: pages of its origin (sign-in and other
// pop-up flows) open inside the client; a blank window does too when the live platform asks for
// it. Other web and mail addresses go to the default browser; anything else (files, programs,
// the client's own schemes, script addresses) opens nowhere.
NewWindowRoute route_new_window(std::string_view target_url, std::string_view opener_url,
                                std::string_view client_site_url);

// The inner size, in logical pixels, that a window a page opens shows at.
struct PageWindowSize {
  int width;
  int height;
};

// From the sides the page asked for (window.open's width and height; none when it named no size):
// each side as asked when it lies within reason, the default otherwise, so that a page can make
// its window neither vanishingly small nor larger than any screen. Where the window opens is the
// window system's choice, never the page's.
PageWindowSize page_window_size(std::optional<double> width, std::optional<double> height);

// A page may open at most `per_second` windows in any second, and at most `max_open` of the
// client's windows at once; further requests are dropped, so a popup loop cannot flood the
// desktop or exhaust the machine.
class PopupLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PopupLimiter(std::size_t per_second = 5, std::size_t max_open = 10)
      : per_second_(per_second), max_open_(max_open) {}

  // Counts the request when it is admitted.
  bool admit(Clock::time_point now, std::size_t open_windows);

 private:
  std::size_t per_second_;
  std::size_t max_open_;
  std::deque<Clock::time_point> recent_;
};

}  // namespace orvik::platform::browsing
