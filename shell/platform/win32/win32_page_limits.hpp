#pragma once
// What a page may do on its own on this engine: print dialogs and downloads it starts without
// its user. The engine reports neither a page's print request nor whether a download follows a
// user's input, so each is judged from what the engine does tell:
//
// - Printing is guarded inside the page, by a script that runs in every document before the
//   page's own: it keeps the page's print function to itself and calls it only after a key or
//   button press the engine marked as the user's (an event script cannot make), once per press,
//   and not within a few seconds of the page's last print dialog closing. The engine's own print
//   shortcut prints the way it always does.
// - Downloads are judged when the engine starts them: a download counts as the user's when a
//   navigation the engine flagged as user-initiated started within the gesture's lifetime and no
//   earlier download has used that gesture; the others are the page's own (the first goes, the
//   next ones wait for one question to the user, which holds for the rest of the page).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browsing/page_gestures.hpp"
#include "platform/win32/win32_com.hpp"

#include <WebView2.h>

namespace orvik::platform::win32 {

// The page script that guards window.print() in every document.
std::string print_guard_script();

// Asks the user whether the page of `origin` may download several files; `answer` takes true
// for Allow. It may be called later, or never (nothing is then allowed).
using AskSeveralDownloads = std::function<void(const std::string& origin, std::function<void(bool)> answer)>;

// The question as a task dialog over `owner` ("This site is trying to download several files",
// Allow / Block); closing it counts as Block. The test hook ORVIK_TEST_PERMISSION_ANSWER
// ("allow" or anything else) answers in its place.
bool ask_several_downloads_dialog(HWND owner, const std::string& origin);

class PageDownloads {
 public:
  explicit PageDownloads(AskSeveralDownloads ask) : ask_(std::move(ask)) {}
  // Downloads still waiting for the answer are cancelled.
  ~PageDownloads();
  PageDownloads(const PageDownloads&) = delete;
  PageDownloads& operator=(const PageDownloads&) = delete;

  // The main frame holds a new document at `url`: another origin is another page, whose first
  // automatic download goes ahead again; what waited for the last page's answer is cancelled.
  void committed(std::string_view url);
  // A navigation started (in any frame); `user_initiated` as the engine flags it.
  void navigation_started(bool user_initiated, browsing::Clock::time_point now);
  // The engine is starting a download.
  void starting(ICoreWebView2DownloadStartingEventArgs* args, browsing::Clock::time_point now);

 private:
  struct Held {
    ComPtr<ICoreWebView2DownloadStartingEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };
  void answered(std::uint64_t page, bool allow);
  void release_held(bool allow);

  AskSeveralDownloads ask_;
  std::string origin_;
  std::uint64_t page_ = 0;
  browsing::AutomaticDownloads automatic_;
  browsing::GestureUse gestures_;
  // When the latest run of user-initiated navigations began: one input of the user can start
  // several (the engine flags every navigation during the input's activation), and counts once.
  std::optional<browsing::Clock::time_point> activation_;
  std::vector<Held> held_;
  std::shared_ptr<PageDownloads*> self_ = std::make_shared<PageDownloads*>(this);
};

}  // namespace orvik::platform::win32
