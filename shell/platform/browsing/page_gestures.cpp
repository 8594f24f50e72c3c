/*
 * Applies the gesture rules: GestureUse spends each input once, PagePrinting adds a pause after a
 * dialog closes, and AutomaticDownloads lets one download without a gesture through before asking.
 */
#include "platform/browsing/page_gestures.hpp"

namespace orvik::platform::browsing {

bool GestureUse::take(std::optional<Clock::time_point> last_input, Clock::time_point now) {
  if (!last_input || *last_input > now || now - *last_input > gesture_lifetime) return false;
  // An input at or before the one already spent is the same gesture again.
  if (used_ && *last_input <= *used_) return false;
  used_ = last_input;
  return true;
}

bool PagePrinting::admit(std::optional<Clock::time_point> last_input, Clock::time_point now) {
  // The pause is checked first: a request dropped for it leaves the gesture for a later one.
  if (closed_ && now - *closed_ < print_pause) return false;
  return gestures_.take(last_input, now);
}

DownloadVerdict AutomaticDownloads::decide(bool gesture) {
  // Downloads with a gesture are not counted, so they never use up the one free automatic
  // download.
  if (gesture) return DownloadVerdict::go;
  if (automatic_ == 0 || answer_ == true) {
    ++automatic_;
    return DownloadVerdict::go;
  }
  if (answer_ == false) return DownloadVerdict::drop;
  waiting_ = true;
  return DownloadVerdict::ask;
}

bool AutomaticDownloads::should_ask() {
  if (!waiting_ || asked_ || answer_) return false;
  asked_ = true;
  return true;
}

}  // namespace orvik::platform::browsing
