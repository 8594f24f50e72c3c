#pragma once
// The headless backend: windows, web views and the event loop simulated in memory, so that
// everything above the platform layer can be tested without a display. It records what the
// shell asks of the engine (scripts, schemes, evaluations) and lets a test act as a page: send a
// scheme request, post a message, ask for a window to close, and pump the UI queue.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/browsing/new_window_rules.hpp"
#include "platform/platform.hpp"
#include "support/random.hpp"

namespace orvik::platform {

class HeadlessPlatform final : public Platform {
 public:
  struct Window {
    WindowId id;
    config::WindowEntry entry;
    std::optional<RgbaImage> icon;
    std::vector<WebviewId> webviews;
  };
  struct Frame {
    FrameId id = 0;
    DocumentId document;  // the document the frame holds now
    std::string url;
  };
  struct Webview {
    WebviewId id;
    WindowId window;
    WebviewOptions options;
    std::vector<Frame> frames;  // the main frame first
    // What reached the current documents: the main frame's, and child frames' by frame. A bytes
    // delivery is written as "(FUNCTION)(new Uint8Array([…]))".
    std::vector<std::string> evaluated_scripts;
    std::vector<std::pair<FrameId, std::string>> frame_scripts;
    std::size_t dropped_deliveries = 0;  // meant for documents that had gone

    const Frame& main_frame() const { return frames.front(); }
  };
  struct Settings {
    const Flavour* flavour = &unix_flavour();
    std::filesystem::path user_data_dir = std::filesystem::temp_directory_path() / "orvik-headless";
    std::optional<RgbaImage> default_window_icon;
    RandomFill random;  // empty: a fixed-seed generator, so runs repeat
    // How long run() and request() wait for work posted from other threads.
    std::chrono::milliseconds idle_timeout{10'000};
    // Makes create_event_loop() fail with this text, as a toolkit without a display would.
    std::optional<std::string> event_loop_failure;
  };

  HeadlessPlatform() : HeadlessPlatform(Settings{}) {}
  explicit HeadlessPlatform(Settings settings);

  // --- inspection ---
  std::vector<WindowId> window_ids() const;
  const Window* window(WindowId id) const;
  const Window* window_by_label(std::string_view label) const;
  Webview* webview(WebviewId id);
  std::optional<int> exit_code() const { return exit_code_; }
  std::size_t queued_tasks() const;

  // --- acting as the user or a page ---
  // Runs every queued UI task, including those queued meanwhile, then returns.
  void run_until_idle();
  // Waits (pumping the UI queue) until `done` holds or the idle timeout passes.
  bool pump_until(const std::function<bool()>& done);
  // Sends a request to the web view's handler of the scheme that the address names (in the
  // flavour's address form), waits for the answer and returns it; nothing if none came (the
  // request was dropped unanswered, or nothing answered within the idle timeout).
  std::optional<HttpResponse> send_scheme_request(WebviewId webview, HttpRequest request);
  // A message posted by a document; a message naming no document (token 0) comes from the main
  // frame's current document.
  void post_message(WebviewId webview, PostedMessage message);
  // The frame gets a new document at `url` (the old one is gone); returns the new document.
  DocumentId navigate(WebviewId webview, FrameId frame, std::string url);
  // A child frame appears with a document at `url`; returns that document.
  DocumentId add_child_frame(WebviewId webview, std::string url);
  // The frame and its document go.
  void remove_frame(WebviewId webview, FrameId frame);
  // The user asks to close the window (title-bar button).
  void request_close(WindowId window);
  // The page in `opener` opens a window (window.open, target=_blank) while at `opener_url`, with
  // the routing and the rate limit of the real backends. A page of the live origin gets a related
  // web view in a new window (returned; its options are the opener's without a start address, and
  // on_related_webview is told); another web address is recorded in external_opens().
  std::optional<WebviewId> open_window_from_page(WebviewId opener, const std::string& opener_url,
                                                 const std::string& target_url);
  const std::vector<std::string>& external_opens() const { return external_opens_; }

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override;
  void do_post_to_ui(std::function<void()> task) override;
  Result<WindowId> do_create_window(const config::WindowEntry& entry,
                                    const std::optional<RgbaImage>& icon) override;
  Result<WebviewId> do_create_webview(WindowId window, WebviewOptions options) override;
  void do_destroy_window(WindowId window) override;
  void do_deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document(WebviewId webview) const override;
  void do_fill_random(std::span<std::uint8_t> bytes) const override;
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  bool run_one_task(std::chrono::milliseconds wait);
  DocumentId new_document(FrameId frame);
  const SchemeHandler* handler_for(const Webview& view, std::string_view uri) const;

  Settings settings_;
  mutable std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<std::function<void()>> queue_;
  std::map<WindowId, Window> windows_;
  std::map<WebviewId, Webview> webviews_;
  std::uint64_t next_id_ = 1;
  std::uint64_t next_token_ = 1;
  std::optional<int> exit_code_;
  browsing::PopupLimiter popup_limiter_;
  std::size_t popup_windows_ = 0;
  std::vector<std::string> external_opens_;
  mutable std::mutex random_mutex_;
  mutable std::uint64_t random_state_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace orvik::platform
