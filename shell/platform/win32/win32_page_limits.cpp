#include "platform/win32/win32_page_limits.hpp"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "web/origin.hpp"

namespace orvik::platform::win32 {

std::string print_guard_script() {
  using std::chrono::milliseconds;
  const auto lifetime = std::chrono::duration_cast<milliseconds>(browsing::gesture_lifetime).count();
  const auto pause = std::chrono::duration_cast<milliseconds>(browsing::print_pause).count();
  // Everything the guard uses is taken before the page's own scripts run, so the page can
  // neither reach the print function it keeps nor change what the guard calls. Presses with
  // Ctrl, Alt or the Windows key, Escape and modifier keys alone are no request to the page.
  return R"((function () {
  "use strict";
  var print = window.print;
  if (typeof print !== "function") return;
  var callPrint = Function.prototype.call.bind(print);
  var now = Date.now;
  var lifetime = )" +
         std::to_string(lifetime) + ", pause = " + std::to_string(pause) + R"(;
  var lastInput = null, used = null, closed = null, open = false;
  var modifiers = { Control: 1, Alt: 1, AltGraph: 1, Shift: 1, Meta: 1, OS: 1, Escape: 1 };
  var input = function (event) {
    if (!event.isTrusted) return;
    if (event.type === "keydown" && (event.ctrlKey || event.altKey || event.metaKey || modifiers[event.key] === 1)) return;
    lastInput = now();
  };
  window.addEventListener("keydown", input, true);
  window.addEventListener("mousedown", input, true);
  window.addEventListener("pointerdown", input, true);
  window.addEventListener("touchend", input, true);
  window.print = function () {
    var at = now();
    if (open || (closed !== null && at - closed < pause)) return;
    if (lastInput === null || at - lastInput > lifetime || (used !== null && lastInput <= used)) return;
    used = lastInput;
    open = true;
    try { callPrint(window); } finally { open = false; closed = now(); }
  };
})();)";
}

bool ask_several_downloads_dialog(HWND owner, const std::string& origin) {
  if (const char* hook = std::getenv("ORVIK_TEST_PERMISSION_ANSWER"); hook != nullptr && *hook != '\0') {
    return std::string_view(hook) == "allow";
  }
  enum : int { allow_button = 100, block_button = 101 };
  const TASKDIALOG_BUTTON buttons[] = {{allow_button, L"&Allow"}, {block_button, L"&Block"}};
  const std::wstring content = compat::wide(origin + " wants to save several files in your Downloads folder.");
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = L"Downloads";
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = L"This site is trying to download several files";
  config.pszContent = content.c_str();
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = block_button;
  int chosen = 0;
  return SUCCEEDED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr)) && chosen == allow_button;
}

PageDownloads::~PageDownloads() {
  *self_ = nullptr;
  release_held(false);
}

void PageDownloads::committed(std::string_view url) {
  std::string origin = web::origin_of(url).value_or(std::string(url));
  if (origin == origin_) return;
  release_held(false);
  origin_ = std::move(origin);
  ++page_;
  // A gesture used on the last page stays used.
  automatic_ = {};
}

void PageDownloads::navigation_started(bool user_initiated, browsing::Clock::time_point now) {
  if (!user_initiated) return;
  if (!activation_ || now - *activation_ > browsing::gesture_lifetime) activation_ = now;
}

void PageDownloads::starting(ICoreWebView2DownloadStartingEventArgs* args, browsing::Clock::time_point now) {
  const bool gesture = gestures_.take(activation_, now);
  switch (automatic_.decide(gesture)) {
    case browsing::DownloadVerdict::go: return;  // the engine saves it as it always does
    case browsing::DownloadVerdict::drop: {
      args->put_Cancel(TRUE);
      std::fprintf(stderr, "download blocked: the page may not download several files\n");
      return;
    }
    case browsing::DownloadVerdict::ask: break;
  }
  Held held{ComPtr<ICoreWebView2DownloadStartingEventArgs>::share(args), {}};
  if (FAILED(args->GetDeferral(held.deferral.put())) || !held.deferral) {
    // Nothing can hold it while the user decides: it does not go.
    args->put_Cancel(TRUE);
    return;
  }
  held_.push_back(std::move(held));
  if (!automatic_.should_ask() || !ask_) return;
  std::weak_ptr<PageDownloads*> self = self_;
  ask_(origin_, [self, page = page_](bool allow) {
    if (auto alive = self.lock(); alive && *alive) (*alive)->answered(page, allow);
  });
}

void PageDownloads::answered(std::uint64_t page, bool allow) {
  if (page != page_) return;
  automatic_.answer(allow);
  release_held(allow);
}

// What waited for the answer goes ahead, or is cancelled with one line each.
void PageDownloads::release_held(bool allow) {
  for (Held& held : std::exchange(held_, {})) {
    if (!allow) {
      held.args->put_Cancel(TRUE);
      std::fprintf(stderr, "download blocked: the page may not download several files\n");
    }
    held.deferral->Complete();
  }
}

}  // namespace orvik::platform::win32
