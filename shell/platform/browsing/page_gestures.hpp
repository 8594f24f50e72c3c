#pragma once
// What a page may do on its own and what only in answer to its user: print dialogs and downloads
// that a page starts by itself. The backend tells when the user last pressed a key or a button in
// the page's view (script cannot fake that), and carries out the verdicts.

#include <chrono>
#include <cstddef>
#include <optional>

namespace orvik::platform::browsing {

using Clock = std::chrono::steady_clock;

// How long a key or button press lets the page act on it, as browsers allow.
inline constexpr std::chrono::seconds gesture_lifetime{5};
// The pause after a page's print dialog closes before the page may open another.
inline constexpr std::chrono::seconds print_pause{3};

// One kind of action (printing, downloading) of one view: each user input lets the page take it
// once, within `gesture_lifetime` of the input.
class GestureUse {
 public:
  // Whether the latest input (`last_input`, the latest key or button press in the view) is fresh
  // and not used yet; when it is, it is used up.
  bool take(std::optional<Clock::time_point> last_input, Clock::time_point now);

 private:
  std::optional<Clock::time_point> used_;
};

// A page's own print requests (window.print()): honoured only with a fresh gesture, and not within
// `print_pause` of the end of the page's previous print dialog; the others are dropped.
class PagePrinting {
 public:
  // Whether to open the dialog now; counts the gesture when it does.
  bool admit(std::optional<Clock::time_point> last_input, Clock::time_point now);
  // The dialog has closed (or never opened).
  void closed(Clock::time_point now) { closed_ = now; }

 private:
  GestureUse gestures_;
  std::optional<Clock::time_point> closed_;
};

enum class DownloadVerdict {
  go,    // save it
  ask,   // hold it until the user answers whether the page may download several files
  drop,  // the user said no: cancel it
};

// The downloads of one page (a site shown in a view, until the view shows another): the first
// that starts without a user gesture goes ahead; the next ones without a gesture wait for one
// question to the user ("This site is trying to download several files"), asked once, whose
// answer holds for the rest of the page. A download with a gesture always goes.
class AutomaticDownloads {
 public:
  DownloadVerdict decide(bool gesture);
  // The user's answer to the question.
  void answer(bool allow) { answer_ = allow; }
  // Whether the question is still to be asked: true the first time a download waits for it.
  bool should_ask();

 private:
  std::size_t automatic_ = 0;
  std::optional<bool> answer_;
  bool waiting_ = false;  // a download has waited for the answer
  bool asked_ = false;
};

}  // namespace orvik::platform::browsing
