#pragma once
// A web view as the engine's controller in a Win32 window: its preparation (request filters,
// page scripts, the posting road, drops), its documents and the commands it takes.
//
// The engine names no documents, so the web view draws a token for each document a frame starts
// (the engine's content-loading event of that frame) and drops what is delivered to a document
// whose frame has moved on or gone. What stays open: between the moment a frame's renderer
// commits a new document and the moment the engine tells the UI thread, a message of the old
// document is counted to the new one and a delivery to the old one is evaluated in the new one.
// The new document starts with fresh globals (its callback map is empty), so such a reply finds
// no callback of its own and only logs; a posted message keeps the address the engine reports
// for it, so its call is admitted on the grants of the document that really posted it.
//
// Frames within frames are reported by their parent frame and get the same road. Besides, the
// web view keeps pages within bounds (win32_page_limits.hpp), lets only the client or local
// content open local content in any frame, and shows the offline page while the site of a
// main-frame load cannot be reached.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browsing/new_window_rules.hpp"
#include "platform/offline/offline_recovery.hpp"
#include "platform/webview.hpp"
#include "platform/win32/win32_com.hpp"
#include "platform/win32/win32_drop_target.hpp"
#include "platform/win32/win32_page_limits.hpp"
#include "platform/win32/win32_scheme_requests.hpp"

#include <WebView2.h>

namespace orvik::platform::win32 {

class Win32WebviewObject;

// What a web view needs of the window it sits in and of the backend.
struct WebviewHost {
  HWND parent = nullptr;
  // Physical pixels per logical one in `parent`.
  std::function<double()> scale;
  // The file-drag events of the window (its delegate hears them).
  ReportWindowEvent report;
  PostToUi post_to_ui;
  // Opens an address in the user's default browser.
  std::function<void(const std::string&)> open_external;
  // Makes the web view of a window that a page of `opener` opens, in a window of its own of
  // `size` (logical pixels), with labels of its own and no first address. None: pages open no
  // window of the client's.
  std::function<Result<Win32WebviewObject*>(web::WebviewId opener, browsing::PageWindowSize size)> open_page_window;
  // How many windows that pages opened are open now.
  std::function<std::size_t()> page_windows_open;
  // In a window a page opened (none elsewhere): the page closes its window (window.close()), and
  // the window's title follows the page's.
  std::function<void()> close_window;
  std::function<void(const std::string&)> show_title;
};

class Win32WebviewObject final : public WebView {
 public:
  // Creates the engine's controller in `host.parent`, prepares it and starts the first
  // navigation (none without a start address: the web view of a window a page opened waits for
  // the engine to hand it its page); pumps this thread's messages while the engine answers. Fails with the engine's
  // error when it refuses a step.
  static Result<std::unique_ptr<Win32WebviewObject>> create(const UiThread& ui_thread, web::WebviewId id,
                                                            web::WindowId window,
                                                            ICoreWebView2Environment* environment,
                                                            WebviewOptions options, WebviewDelegate& delegate,
                                                            WebviewHost host);
  ~Win32WebviewObject() override;

  // Windows that pages open report to the opener's.
  using WebView::delegate;
  ICoreWebView2Controller* controller() const { return controller_.get(); }
  ICoreWebView2* engine() const { return webview_.get(); }
  const WebviewOptions& options() const { return options_; }

  // The window's client area changed: a web view without bounds fills it again.
  void follow_window();
  // The engine's preferred colour scheme; the engine keeps one per profile, so web views that
  // share a profile follow the last one set. Failures are dropped.
  void set_color_scheme(Theme theme);
  // The web view now sits in another window.
  void move_to(WebviewHost host);
  // How the user is asked whether a page may download several files (by default a task dialog
  // over the window).
  void set_download_question(AskSeveralDownloads ask) { ask_several_downloads_ = std::move(ask); }

 private:
  struct Frame {
    ComPtr<ICoreWebView2Frame2> engine;  // none for the main frame
    ComPtr<ICoreWebView2Frame7> parent_of;  // what reports the frames within this one
    web::DocumentId document;           // token 0: no document yet
    std::string url;
    std::string pending_url;            // the address of the navigation under way
    EventRegistrationToken navigation_starting{};
    EventRegistrationToken content_loading{};
    EventRegistrationToken message_received{};
    EventRegistrationToken destroyed{};
    EventRegistrationToken child_created{};
  };
  static void stop_listening(Frame& frame);

  Win32WebviewObject(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, WebviewOptions options,
                     WebviewDelegate& delegate, WebviewHost host);
  Status prepare(ICoreWebView2Environment* environment);
  Status add_scripts();
  Status listen_main_frame();
  void frame_created(ICoreWebView2Frame* frame);
  // Takes the listeners of a frame the engine reported; fails when the engine refuses one.
  Status listen_frame(web::FrameId frame_id, Frame& frame);
  // Whether a navigation of a frame (or the main frame) may go; refuses it when not.
  bool navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, bool main_frame);
  void navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args);
  void main_document_started(ICoreWebView2ContentLoadingEventArgs* args);
  // Navigates the main frame on the client's own behalf (local content may be its target).
  void navigate_as_client(const std::string& url);
  void carry_out(const RecoverySteps& steps);
  void disarm_retry();
  static void CALLBACK retry_due(HWND, UINT, UINT_PTR timer, DWORD);
  // The system reports the network back (any change of its interfaces, on a thread of its own).
  void watch_network();
  void network_changed();
  // The address in the form the rules of local content read (NAME://… for a scheme of ours).
  std::string local_form(std::string_view url) const;
  void document_started(web::FrameId frame, std::string url);
  void frame_gone(web::FrameId frame);
  void message_received(web::FrameId frame, ICoreWebView2WebMessageReceivedEventArgs* args);
  void new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args);
  void place();
  void install_drop_targets(const std::vector<HWND>& before);

  void do_deliver(web::DocumentId document, web::DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document() const override;
  std::optional<web::Rect> do_bounds() const override { return options_.bounds; }
  void do_set_bounds(std::optional<web::Rect> bounds) override;
  void do_apply(const WebviewChange& change) override;

  WebviewOptions options_;
  WebviewHost host_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  std::unique_ptr<SchemeRequests> scheme_requests_;
  EventRegistrationToken content_loading_token_{};
  EventRegistrationToken message_token_{};
  EventRegistrationToken new_window_token_{};
  EventRegistrationToken navigation_starting_token_{};
  EventRegistrationToken navigation_completed_token_{};
  EventRegistrationToken download_starting_token_{};
  EventRegistrationToken close_token_{};
  EventRegistrationToken title_token_{};
  browsing::PopupLimiter popups_;
  std::unique_ptr<PageDownloads> downloads_;
  AskSeveralDownloads ask_several_downloads_;
  // The address (without its fragment) of the client's own navigation the engine has yet to start.
  std::optional<std::string> client_load_;
  // The addresses of the main frame's navigations under way, by the engine's navigation id.
  std::map<std::uint64_t, std::string> main_navigations_;
  std::optional<OfflineRecovery> offline_;
  bool showing_error_page_ = false;  // the main frame shows the engine's error page
  struct NetworkWatch;
  std::unique_ptr<NetworkWatch> network_watch_;
  // Reached by what the system's threads hand to the UI thread, which may arrive after the web
  // view has gone.
  std::shared_ptr<Win32WebviewObject*> self_ = std::make_shared<Win32WebviewObject*>(this);
  UINT_PTR retry_timer_ = 0;
  bool listening_ = false;
  EventRegistrationToken frame_created_token_{};
  std::map<web::FrameId, Frame> frames_;
  web::FrameId next_frame_ = main_frame_id + 1;
  std::uint64_t next_token_ = 1;
  std::vector<HWND> drop_windows_;

  static constexpr web::FrameId main_frame_id = 1;
};

}  // namespace orvik::platform::win32
