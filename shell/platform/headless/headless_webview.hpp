#pragma once
// A simulated web view: frames and their documents, and a record of what reached them.

#include <utility>
#include <vector>

#include "platform/webview.hpp"

namespace orvik::platform {

class HeadlessWebview final : public WebView {
 public:
  struct Frame {
    web::FrameId id = 0;
    web::DocumentId document;  // the document the frame holds now
    std::string url;
  };

  // `next_token` draws the token of each new document.
  HeadlessWebview(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, WebviewOptions options,
                  WebviewDelegate& delegate, std::string first_url, std::function<std::uint64_t()> next_token);

  WebviewOptions options;
  std::vector<Frame> frames;  // the main frame first
  // What reached the current documents: the main frame's, and child frames' by frame. A bytes
  // delivery is written as "(FUNCTION)(new Uint8Array([…]))".
  std::vector<std::string> evaluated_scripts;
  std::vector<std::pair<web::FrameId, std::string>> frame_scripts;
  std::size_t dropped_deliveries = 0;  // meant for documents that had gone
  // What the web view's operations changed.
  bool visible = true;
  bool focused = false;
  double zoom = 1;
  std::optional<Rgba> background_color;
  std::size_t print_dialogs = 0;
  std::size_t data_clearings = 0;
  // File drags the engine handled itself (the web view's file drops were off).
  std::size_t engine_drags = 0;

  const Frame& main_frame() const { return frames.front(); }
  // Reports to `delegate` from now on (a test that listens in forwards to the one before).
  using WebView::delegate;
  void use_delegate(WebviewDelegate& delegate) { set_delegate(delegate); }

  // --- acting as a page ---
  void post_message(PostedMessage message);
  web::DocumentId navigate(web::FrameId frame, std::string url);
  web::DocumentId add_child_frame(std::string url);
  void remove_frame(web::FrameId frame);

 private:
  void do_deliver(web::DocumentId document, web::DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document() const override;
  std::optional<web::Rect> do_bounds() const override { return bounds_; }
  void do_set_bounds(std::optional<web::Rect> bounds) override { bounds_ = bounds; }
  void do_apply(const WebviewChange& change) override;

  std::function<std::uint64_t()> next_token_;
  std::optional<web::Rect> bounds_;
};

}  // namespace orvik::platform
