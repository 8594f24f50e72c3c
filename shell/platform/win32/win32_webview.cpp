#include "platform/win32/win32_webview.hpp"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "platform/browsing/showing_page.hpp"
#include "platform/offline/offline_page_link.hpp"
#include "platform/win32/win32_resize_borders.hpp"
#include "support/try.hpp"
#include "web/callback_script.hpp"
#include "web/flavour.hpp"

namespace orvik::platform::win32 {
namespace {

using ControllerCreated = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                  IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                  ICoreWebView2Controller*>;
using ScriptAdded = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using ScriptRun =
    Handler<ICoreWebView2ExecuteScriptCompletedHandler, IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using ContentLoading = Handler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler,
                               ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using MessageReceived = Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameCreated = Handler<ICoreWebView2FrameCreatedEventHandler, IID_ICoreWebView2FrameCreatedEventHandler,
                             ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs*>;
using FrameDestroyed = Handler<ICoreWebView2FrameDestroyedEventHandler, IID_ICoreWebView2FrameDestroyedEventHandler,
                               ICoreWebView2Frame*, IUnknown*>;
using FrameNavigationStarting =
    Handler<ICoreWebView2FrameNavigationStartingEventHandler, IID_ICoreWebView2FrameNavigationStartingEventHandler,
            ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs*>;
using FrameContentLoading =
    Handler<ICoreWebView2FrameContentLoadingEventHandler, IID_ICoreWebView2FrameContentLoadingEventHandler,
            ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs*>;
using FrameMessageReceived =
    Handler<ICoreWebView2FrameWebMessageReceivedEventHandler, IID_ICoreWebView2FrameWebMessageReceivedEventHandler,
            ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequested =
    Handler<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ChildFrameCreated =
    Handler<ICoreWebView2FrameChildFrameCreatedEventHandler, IID_ICoreWebView2FrameChildFrameCreatedEventHandler,
            ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs*>;
using NavigationStarting =
    Handler<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted =
    Handler<ICoreWebView2NavigationCompletedEventHandler, IID_ICoreWebView2NavigationCompletedEventHandler,
            ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using DownloadStarting =
    Handler<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
            ICoreWebView2DownloadStartingEventArgs*>;
using WindowCloseRequested =
    Handler<ICoreWebView2WindowCloseRequestedEventHandler, IID_ICoreWebView2WindowCloseRequestedEventHandler,
            ICoreWebView2*, IUnknown*>;
using TitleChanged = Handler<ICoreWebView2DocumentTitleChangedEventHandler,
                             IID_ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;
using DataCleared = Handler<ICoreWebView2ClearBrowsingDataCompletedHandler,
                            IID_ICoreWebView2ClearBrowsingDataCompletedHandler, HRESULT>;

std::string engine_error(std::string_view what, HRESULT code) {
  return std::string(what) + ": " + compat::error_text(static_cast<DWORD>(code));
}

// Takes a listener for one of the engine's events of `source` through its `add` member; the
// token is what takes it off again. Fails with the engine's error, naming the listener `what`.
template <class Event, class Source, class Add>
Status listen(Source& source, Add add, EventRegistrationToken& token, std::string_view what,
              typename Event::Function function) {
  auto handler = Event::make(std::move(function));
  if (HRESULT code = (source.*add)(handler.get(), &token); FAILED(code)) {
    return Failure{engine_error("the engine refused the " + std::string(what) + " listener", code)};
  }
  return {};
}

// Waits for an answer the engine gives through this thread's messages; false when the loop was
// told to quit first (the quit stays queued for the loop).
bool pump_until(const bool& done) {
  MSG message;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    text += {digits[value >> 18], digits[(value >> 12) & 63], digits[(value >> 6) & 63], digits[value & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    text += {digits[value >> 18], digits[(value >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += {digits[value >> 18], digits[(value >> 12) & 63], digits[(value >> 6) & 63], '='};
  }
  return text;
}

// The engine evaluates scripts only: bytes travel as base64 text and become a Uint8Array again.
std::string as_script(web::DocumentDelivery delivery) {
  if (auto* script = std::get_if<web::ScriptDelivery>(&delivery)) return std::move(script->script);
  if (auto* value = std::get_if<web::CallbackDelivery>(&delivery)) return web::callback_script(value->callback, value->json);
  const auto& bytes = std::get<web::BytesDelivery>(delivery);
  return "(" + bytes.function + ")(Uint8Array.from(atob(\"" + base64(bytes.bytes) +
         "\"), function (c) { return c.charCodeAt(0); }))";
}

// The engine's reason for a failed load, in the offline rules' terms, with a text for the user
// (the engine gives none).
LoadFailure load_failure(std::string url, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
      return {std::move(url), LoadFailureKind::tls, "its certificate is issued for another site"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
      return {std::move(url), LoadFailureKind::tls, "its certificate has expired"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
      return {std::move(url), LoadFailureKind::tls, "the client certificate contains errors"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
      return {std::move(url), LoadFailureKind::tls, "its certificate has been revoked"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return {std::move(url), LoadFailureKind::tls, "its certificate is not valid"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
      return {std::move(url), LoadFailureKind::network_unreachable, "the server is unreachable"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return {std::move(url), LoadFailureKind::timed_out, "the connection timed out"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return {std::move(url), LoadFailureKind::transport, "the server sent an invalid response"};
    // The engine ends a navigation this way when its answer is a download or has no content
    // (204): the site answered, and the page on screen stays.
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
      return {std::move(url), LoadFailureKind::other, "the load was aborted"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
      return {std::move(url), LoadFailureKind::connection_reset, "the connection was closed"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return {std::move(url), LoadFailureKind::network_unreachable, "the internet connection has been lost"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return {std::move(url), LoadFailureKind::connection_refused, "the connection was refused"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return {std::move(url), LoadFailureKind::name_resolution, "the host name could not be resolved"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      return {std::move(url), LoadFailureKind::cancelled, "the load was cancelled"};
    case COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR:
      return {std::move(url), LoadFailureKind::transport, "the site could not be reached"};
    default:
      return {std::move(url), LoadFailureKind::other, "the page could not be shown"};
  }
}

// The size the page asked for its window (window.open's width and height, which the engine
// gives in logical pixels, as a window's size is given here), within reason.
browsing::PageWindowSize requested_size(ICoreWebView2NewWindowRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WindowFeatures> features;
  BOOL has_size = FALSE;
  UINT32 width = 0;
  UINT32 height = 0;
  if (SUCCEEDED(args->get_WindowFeatures(features.put())) && features &&
      SUCCEEDED(features->get_HasSize(&has_size)) && has_size && SUCCEEDED(features->get_Width(&width)) &&
      SUCCEEDED(features->get_Height(&height))) {
    return browsing::page_window_size(width, height);
  }
  return browsing::page_window_size(std::nullopt, std::nullopt);
}

// A window the page waits for: handed over once the client's own web view for it exists, or
// refused (the page's window.open gives null) when none comes, whatever ends the wait first; the
// engine hears either way, once.
class PendingNewWindow {
 public:
  PendingNewWindow(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> args, ComPtr<ICoreWebView2Deferral> deferral)
      : args_(std::move(args)), deferral_(std::move(deferral)) {}
  PendingNewWindow(const PendingNewWindow&) = delete;
  PendingNewWindow& operator=(const PendingNewWindow&) = delete;
  ~PendingNewWindow() { settle(false); }

  // False when the engine refuses `webview` as the page's window.
  bool hand_over(ICoreWebView2* webview) { return settle(SUCCEEDED(args_->put_NewWindow(webview))); }

 private:
  bool settle(bool given) {
    if (!deferral_) return given;
    if (!given) args_->put_Handled(TRUE);
    deferral_->Complete();
    deferral_.reset();
    return given;
  }

  ComPtr<ICoreWebView2NewWindowRequestedEventArgs> args_;
  ComPtr<ICoreWebView2Deferral> deferral_;
};

// The web views whose retry timer is armed, by timer: a thread timer carries no context of its own.
std::map<UINT_PTR, Win32WebviewObject*>& retry_timers() {
  static std::map<UINT_PTR, Win32WebviewObject*> timers;
  return timers;
}

}  // namespace

// The system's notification of network interface changes, taken from its library when it has
// it: its callback runs on a thread of the system's and hands the news to the UI thread.
struct Win32WebviewObject::NetworkWatch {
  using Notify = DWORD(WINAPI*)(ADDRESS_FAMILY, PIPINTERFACE_CHANGE_CALLBACK, PVOID, BOOLEAN, HANDLE*);
  using Cancel = DWORD(WINAPI*)(HANDLE);

  PostToUi post;
  std::weak_ptr<Win32WebviewObject*> view;
  HANDLE handle = nullptr;
  Cancel cancel = nullptr;

  static void CALLBACK changed(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    auto* watch = static_cast<NetworkWatch*>(context);
    watch->post([view = watch->view] {
      if (auto alive = view.lock(); alive && *alive) (*alive)->network_changed();
    });
  }

  // Waits for a callback under way to end: nothing runs with this object after it.
  ~NetworkWatch() {
    if (handle != nullptr) cancel(handle);
  }
};

Win32WebviewObject::Win32WebviewObject(const UiThread& ui_thread, web::WebviewId id, web::WindowId window,
                                       WebviewOptions options, WebviewDelegate& delegate, WebviewHost host)
    : WebView(ui_thread, id, window, options.label, delegate), options_(std::move(options)), host_(std::move(host)) {
  frames_.emplace(main_frame_id, Frame{});
  downloads_ = std::make_unique<PageDownloads>([this](const std::string& origin, std::function<void(bool)> answer) {
    if (ask_several_downloads_) {
      ask_several_downloads_(origin, std::move(answer));
      return;
    }
    // Asked after the engine's event has returned: the dialog runs a message loop of its own.
    host_.post_to_ui([owner = host_.parent, origin, answer = std::move(answer)] {
      answer(ask_several_downloads_dialog(IsWindow(owner) ? owner : nullptr, origin));
    });
  });
  if (options_.offline_page) {
    offline_.emplace(*options_.offline_page);
    watch_network();
  }
}

void Win32WebviewObject::watch_network() {
  HMODULE library = LoadLibraryW(L"iphlpapi.dll");
  if (library == nullptr) return;
  auto notify = reinterpret_cast<NetworkWatch::Notify>(
      reinterpret_cast<void*>(GetProcAddress(library, "NotifyIpInterfaceChange")));
  auto cancel = reinterpret_cast<NetworkWatch::Cancel>(
      reinterpret_cast<void*>(GetProcAddress(library, "CancelMibChangeNotify2")));
  if (notify == nullptr || cancel == nullptr) return;
  auto watch = std::make_unique<NetworkWatch>();
  watch->post = host_.post_to_ui;
  watch->view = self_;
  watch->cancel = cancel;
  HANDLE handle = nullptr;
  if (notify(AF_UNSPEC, &NetworkWatch::changed, watch.get(), FALSE, &handle) != NO_ERROR) return;
  watch->handle = handle;
  network_watch_ = std::move(watch);
}

// Interfaces change for many reasons; the offline rules retry only while the offline page shows,
// and never more often than their minimum interval.
void Win32WebviewObject::network_changed() {
  if (offline_) carry_out(offline_->on_network_available(OfflineRecovery::Clock::now()));
}

Result<std::unique_ptr<Win32WebviewObject>> Win32WebviewObject::create(const UiThread& ui_thread, web::WebviewId id,
                                                                       web::WindowId window,
                                                                       ICoreWebView2Environment* environment,
                                                                       WebviewOptions options,
                                                                       WebviewDelegate& delegate, WebviewHost host) {
  std::unique_ptr<Win32WebviewObject> view(
      new Win32WebviewObject(ui_thread, id, window, std::move(options), delegate, std::move(host)));
  if (auto prepared = view->prepare(environment); !prepared) return Failure{prepared.error()};
  return view;
}

Status Win32WebviewObject::prepare(ICoreWebView2Environment* environment) {
  const std::vector<HWND> before = own_descendants(host_.parent);
  // The engine answers whenever it answers: when the wait ends first (the loop was told to quit),
  // this object is gone by then, and a controller that still arrives is closed on the spot.
  struct Creation {
    bool done = false;
    bool abandoned = false;
    HRESULT result = E_FAIL;
    ComPtr<ICoreWebView2Controller> controller;
  };
  auto creation = std::make_shared<Creation>();
  auto created = ControllerCreated::make([creation](HRESULT code, ICoreWebView2Controller* controller) {
    creation->result = code;
    if (SUCCEEDED(code)) creation->controller = ComPtr<ICoreWebView2Controller>::share(controller);
    creation->done = true;
    if (creation->abandoned && creation->controller) {
      creation->controller->Close();
      creation->controller.reset();
    }
    return S_OK;
  });
  if (HRESULT code = environment->CreateCoreWebView2Controller(host_.parent, created.get()); FAILED(code)) {
    return Failure{engine_error("the engine could not make the web view", code)};
  }
  if (!pump_until(creation->done)) {
    creation->abandoned = true;
    return Failure{"the event loop ended while the web view was being made"};
  }
  controller_ = std::move(creation->controller);
  if (FAILED(creation->result) || !controller_) {
    return Failure{engine_error("the engine could not make the web view", creation->result)};
  }
  if (FAILED(controller_->get_CoreWebView2(webview_.put())) || !webview_) {
    return Failure{"the engine's controller has no web view"};
  }

  place();
  // Developer tools are no part of this program: neither their shortcut nor the page's context
  // menu opens them.
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(webview_->get_Settings(settings.put())) && settings) {
    settings->put_AreDevToolsEnabled(FALSE);
    // The offline page takes the place of the engine's own error page.
    if (offline_) settings->put_IsBuiltInErrorPageEnabled(FALSE);
    if (options_.user_agent) {
      if (auto with_agent = settings.query<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2)) {
        with_agent->put_UserAgent(compat::wide(*options_.user_agent).c_str());
      }
    }
  }
  auto requests = SchemeRequests::attach(webview_.get(), environment, id(), options_.schemes,
                                         options_.use_https_scheme, host_.post_to_ui);
  if (!requests) return Failure{requests.error()};
  scheme_requests_ = std::move(*requests);
  if (auto added = add_scripts(); !added) return added;
  if (auto listening = listen_main_frame(); !listening) return listening;
  if (options_.file_drops) {
    if (auto with_drop = controller_.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
      with_drop->put_AllowExternalDrop(FALSE);
    }
    install_drop_targets(before);
  }
  // The web view of a window a page opened gets its first document from the engine, which takes
  // it as that window only while it has navigated nowhere.
  if (options_.start_url.empty()) return {};
  client_load_ = std::string(without_fragment(options_.start_url));
  if (HRESULT code = webview_->Navigate(compat::wide(options_.start_url).c_str()); FAILED(code)) {
    return Failure{engine_error("the engine refused the first address", code)};
  }
  return {};
}

void Win32WebviewObject::navigate_as_client(const std::string& url) {
  client_load_ = std::string(without_fragment(url));
  webview_->Navigate(compat::wide(url).c_str());
}

// One after the other, each confirmed before the next, so that the engine runs them in the
// list's order.
// The guard of the page's print requests comes first, so that no page script runs before it.
Status Win32WebviewObject::add_scripts() {
  std::vector<std::string> sources{print_guard_script()};
  for (const auto& script : options_.initialization_scripts) sources.push_back(script.source);
  for (const auto& source : sources) {
    // Shared with the completion, which may come after this object is gone.
    struct Added {
      bool done = false;
      HRESULT result = E_FAIL;
    };
    auto state = std::make_shared<Added>();
    auto added = ScriptAdded::make([state](HRESULT code, LPCWSTR) {
      state->result = code;
      state->done = true;
      return S_OK;
    });
    if (HRESULT code = webview_->AddScriptToExecuteOnDocumentCreated(compat::wide(source).c_str(), added.get());
        FAILED(code)) {
      return Failure{engine_error("the engine refused a page script", code)};
    }
    if (!pump_until(state->done)) return Failure{"the event loop ended while the page scripts were being added"};
    if (FAILED(state->result)) return Failure{engine_error("the engine refused a page script", state->result)};
  }
  return {};
}

// Every listener taken here is taken off by the destructor, which also runs when a step fails.
Status Win32WebviewObject::listen_main_frame() {
  listening_ = true;
  ICoreWebView2& engine = *webview_.get();
  ORVIK_TRY(listen<ContentLoading>(engine, &ICoreWebView2::add_ContentLoading, content_loading_token_, "document",
                                   [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
                                     main_document_started(args);
                                     return S_OK;
                                   }));
  ORVIK_TRY(listen<MessageReceived>(engine, &ICoreWebView2::add_WebMessageReceived, message_token_, "message",
                                    [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                      message_received(main_frame_id, args);
                                      return S_OK;
                                    }));
  ORVIK_TRY(listen<NewWindowRequested>(engine, &ICoreWebView2::add_NewWindowRequested, new_window_token_,
                                       "new-window",
                                       [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                         new_window_requested(args);
                                         return S_OK;
                                       }));
  ORVIK_TRY(listen<NavigationStarting>(engine, &ICoreWebView2::add_NavigationStarting, navigation_starting_token_,
                                       "navigation",
                                       [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                                         navigation_starting(args, true);
                                         return S_OK;
                                       }));
  ORVIK_TRY(listen<NavigationCompleted>(engine, &ICoreWebView2::add_NavigationCompleted,
                                        navigation_completed_token_, "navigation",
                                        [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                                          navigation_completed(args);
                                          return S_OK;
                                        }));
  // The engine asks only for the closing of a window that a page opened. Closed from the loop:
  // the web view goes with its window.
  ORVIK_TRY(listen<WindowCloseRequested>(engine, &ICoreWebView2::add_WindowCloseRequested, close_token_,
                                         "window-close", [this](ICoreWebView2*, IUnknown*) {
                                           if (host_.close_window) host_.post_to_ui(host_.close_window);
                                           return S_OK;
                                         }));
  ORVIK_TRY(listen<TitleChanged>(engine, &ICoreWebView2::add_DocumentTitleChanged, title_token_, "title",
                                 [this](ICoreWebView2*, IUnknown*) {
                                   LPWSTR title = nullptr;
                                   if (host_.show_title && SUCCEEDED(webview_->get_DocumentTitle(&title))) {
                                     host_.show_title(take_engine_text(title));
                                   }
                                   return S_OK;
                                 }));
  // Frames post and take deliveries through their own interface, and downloads are raised on the
  // same version of the web view's: an engine without it has neither.
  auto later_version = webview_.query<ICoreWebView2_4>(IID_ICoreWebView2_4);
  if (!later_version) return Failure{"the engine is too old for this program"};
  ORVIK_TRY(listen<DownloadStarting>(*later_version.get(), &ICoreWebView2_4::add_DownloadStarting,
                                     download_starting_token_, "download",
                                     [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                       downloads_->starting(args, browsing::Clock::now());
                                       return S_OK;
                                     }));
  // Without it, the calls of every frame but the main one would be lost without a word.
  ORVIK_TRY(listen<FrameCreated>(*later_version.get(), &ICoreWebView2_4::add_FrameCreated, frame_created_token_,
                                 "frame", [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
                                   ComPtr<ICoreWebView2Frame> frame;
                                   if (SUCCEEDED(args->get_Frame(frame.put())) && frame) frame_created(frame.get());
                                   return S_OK;
                                 }));
  return {};
}

void Win32WebviewObject::main_document_started(ICoreWebView2ContentLoadingEventArgs* args) {
  LPWSTR source = nullptr;
  std::string url = SUCCEEDED(webview_->get_Source(&source)) ? take_engine_text(source) : std::string();
  // The engine's error page stands in for a document that never came: it is no page of a site,
  // and the offline rules hear of the failure itself.
  BOOL error_page = FALSE;
  if (args != nullptr) args->get_IsErrorPage(&error_page);
  showing_error_page_ = error_page != FALSE;
  if (!error_page) {
    downloads_->committed(url);
    if (offline_) carry_out(offline_->on_committed(url));
  }
  document_started(main_frame_id, std::move(url));
}

void Win32WebviewObject::frame_created(ICoreWebView2Frame* created) {
  auto frame2 = ComPtr<ICoreWebView2Frame>::share(created).query<ICoreWebView2Frame2>(IID_ICoreWebView2Frame2);
  if (!frame2) return;
  const web::FrameId frame_id = next_frame_++;
  Frame& frame = frames_[frame_id];
  frame.engine = frame2;
  // Without all of its events a frame's documents cannot be told apart, and a reply could reach
  // the document after the one it was meant for: such a frame gets no posting road at all.
  if (auto listening = listen_frame(frame_id, frame); !listening) {
    std::fprintf(stderr, "%s; the frame's calls are not taken\n", listening.error().c_str());
    stop_listening(frame);
    frames_.erase(frame_id);
    return;
  }
  // The frame's first document exists before any navigation of it is reported.
  document_started(frame_id, {});
}

Status Win32WebviewObject::listen_frame(web::FrameId frame_id, Frame& frame) {
  ICoreWebView2Frame2& engine = *frame.engine.get();
  ORVIK_TRY(listen<FrameNavigationStarting>(
      engine, &ICoreWebView2Frame2::add_NavigationStarting, frame.navigation_starting, "frame navigation",
      [this, frame_id](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (!navigation_starting(args, false)) return S_OK;
        LPWSTR uri = nullptr;
        auto found = frames_.find(frame_id);
        if (found != frames_.end() && SUCCEEDED(args->get_Uri(&uri))) found->second.pending_url = take_engine_text(uri);
        return S_OK;
      }));
  ORVIK_TRY(listen<FrameContentLoading>(engine, &ICoreWebView2Frame2::add_ContentLoading, frame.content_loading,
                                        "frame document",
                                        [this, frame_id](ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs*) {
                                          auto found = frames_.find(frame_id);
                                          if (found != frames_.end()) {
                                            document_started(frame_id, found->second.pending_url);
                                          }
                                          return S_OK;
                                        }));
  ORVIK_TRY(listen<FrameMessageReceived>(
      engine, &ICoreWebView2Frame2::add_WebMessageReceived, frame.message_received, "frame message",
      [this, frame_id](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        message_received(frame_id, args);
        return S_OK;
      }));
  ORVIK_TRY(listen<FrameDestroyed>(engine, &ICoreWebView2Frame2::add_Destroyed, frame.destroyed, "frame destruction",
                                   [this, frame_id](ICoreWebView2Frame*, IUnknown*) {
                                     frame_gone(frame_id);
                                     return S_OK;
                                   }));
  // Frames within frames are reported by their parent, and get the same road.
  frame.parent_of = frame.engine.query<ICoreWebView2Frame7>(IID_ICoreWebView2Frame7);
  if (!frame.parent_of) return {};
  return listen<ChildFrameCreated>(*frame.parent_of.get(), &ICoreWebView2Frame7::add_FrameCreated,
                                   frame.child_created, "child frame",
                                   [this](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
                                     ComPtr<ICoreWebView2Frame> nested;
                                     if (SUCCEEDED(args->get_Frame(nested.put())) && nested) {
                                       frame_created(nested.get());
                                     }
                                     return S_OK;
                                   });
}

// Local content is the client's own: a navigation of any frame to it goes only when the client
// started it or the main frame shows local content itself. A navigation the engine flags as the
// user's own counts as a gesture for the downloads that follow it.
bool Win32WebviewObject::navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, bool main_frame) {
  LPWSTR uri = nullptr;
  const std::string target = SUCCEEDED(args->get_Uri(&uri)) ? take_engine_text(uri) : std::string();
  BOOL redirected = FALSE;
  args->get_IsRedirected(&redirected);
  bool by_client = false;
  if (main_frame && client_load_ && without_fragment(target) == *client_load_) {
    by_client = true;
    client_load_.reset();
  }
  std::vector<std::string> local_schemes;
  for (const auto& scheme : options_.schemes) local_schemes.push_back(scheme.name);
  if (!browsing::may_navigate(local_form(target), local_form(frames_.at(main_frame_id).url), by_client,
                              local_schemes)) {
    args->put_Cancel(TRUE);
    const std::string_view shown = without_fragment(target);
    std::fprintf(stderr, "refused a web page's navigation to local content: %.*s\n", static_cast<int>(shown.size()),
                 shown.data());
    return false;
  }
  // The engine counts the client's own navigations as the user's too; they are not.
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  if (!redirected) downloads_->navigation_started(user != FALSE && !by_client, browsing::Clock::now());
  if (main_frame) {
    UINT64 navigation = 0;
    if (SUCCEEDED(args->get_NavigationId(&navigation))) main_navigations_[navigation] = target;
  }
  return true;
}

void Win32WebviewObject::navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 navigation = 0;
  if (FAILED(args->get_NavigationId(&navigation))) return;
  auto found = main_navigations_.find(navigation);
  if (found == main_navigations_.end()) return;
  std::string url = std::move(found->second);
  main_navigations_.erase(found);
  BOOL success = TRUE;
  args->get_IsSuccess(&success);
  if (success || !offline_) return;
  // The client's own pages fail only when the client has failed; they are no site to wait for.
  if (local_form(url) != url) return;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  args->get_WebErrorStatus(&status);
  carry_out(offline_->on_load_failed(load_failure(std::move(url), status), OfflineRecovery::Clock::now()));
}

void Win32WebviewObject::carry_out(const RecoverySteps& steps) {
  if (steps.cancel_retry) disarm_retry();
  if (steps.arm_retry) {
    disarm_retry();
    retry_timer_ = SetTimer(nullptr, 0, static_cast<UINT>(steps.arm_retry->count()), retry_due);
    if (retry_timer_ != 0) retry_timers()[retry_timer_] = this;
  }
  if (steps.load) navigate_as_client(*steps.load);
  if (steps.replace) {
    // The engine's error page of a failed retry has taken the offline page's place (and its
    // history entry); no script of ours runs there, so the client loads the address itself.
    if (showing_error_page_) {
      const std::string address =
          steps.replace->starts_with('#') ? std::string(without_fragment(*options_.offline_page)) + *steps.replace
                                          : *steps.replace;
      navigate_as_client(address);
      return;
    }
    auto ignored = ScriptRun::make(nullptr);
    webview_->ExecuteScript(compat::wide(replace_location_script(*steps.replace)).c_str(), ignored.get());
  }
}

void Win32WebviewObject::disarm_retry() {
  if (retry_timer_ == 0) return;
  KillTimer(nullptr, retry_timer_);
  retry_timers().erase(retry_timer_);
  retry_timer_ = 0;
}

void CALLBACK Win32WebviewObject::retry_due(HWND, UINT, UINT_PTR timer, DWORD) {
  auto found = retry_timers().find(timer);
  if (found == retry_timers().end()) {
    KillTimer(nullptr, timer);
    return;
  }
  Win32WebviewObject* self = found->second;
  self->disarm_retry();
  if (self->offline_) self->carry_out(self->offline_->on_retry_due(OfflineRecovery::Clock::now()));
}

std::string Win32WebviewObject::local_form(std::string_view url) const {
  const std::string transport(web::Flavour::transport_scheme(options_.use_https_scheme));
  for (const auto& scheme : options_.schemes) {
    const std::string prefix = transport + "://" + scheme.name + ".";
    if (url.starts_with(prefix)) {
      return scheme.name + "://" + std::string(url.substr(prefix.size()));
    }
  }
  return std::string(url);
}

// A frame holds a new document: the one before is gone for good.
void Win32WebviewObject::document_started(web::FrameId frame_id, std::string url) {
  auto found = frames_.find(frame_id);
  if (found == frames_.end()) return;
  Frame& frame = found->second;
  const web::DocumentId before = frame.document;
  frame.document = web::DocumentId{frame_id, next_token_++};
  frame.url = std::move(url);
  if (before.token != 0) delegate().document_gone(id(), before);
}

void Win32WebviewObject::frame_gone(web::FrameId frame_id) {
  auto found = frames_.find(frame_id);
  if (found == frames_.end() || frame_id == main_frame_id) return;
  Frame frame = std::move(found->second);
  frames_.erase(found);
  stop_listening(frame);
  if (frame.document.token != 0) delegate().document_gone(id(), frame.document);
}

// The message is the posting document's if its frame still holds it; a text is all the page
// posts, anything else is no call.
void Win32WebviewObject::message_received(web::FrameId frame_id, ICoreWebView2WebMessageReceivedEventArgs* args) {
  auto found = frames_.find(frame_id);
  if (found == frames_.end() || found->second.document.token == 0) return;
  LPWSTR body = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&body)) || body == nullptr) return;
  PostedMessage message;
  message.body = take_engine_text(body);
  LPWSTR source = nullptr;
  if (SUCCEEDED(args->get_Source(&source))) message.document_url = take_engine_text(source);
  message.document = found->second.document;
  message.main_frame = frame_id == main_frame_id;
  delegate().message_posted(id(), std::move(message));
}

// Pages of the live platform's origin open in a window of the client's own, made by the host with
// labels of its own and handed to the engine as the page's window (so it keeps its opener); mail
// and other web addresses go to the default browser; anything else opens nowhere. A page that
// opens windows in a loop gets a few a second and no more, and none while the most windows pages
// may open are open.
void Win32WebviewObject::new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  LPWSTR target_text = nullptr;
  if (FAILED(args->get_Uri(&target_text))) {
    args->put_Handled(TRUE);
    return;
  }
  const std::string target = take_engine_text(target_text);
  LPWSTR opener_text = nullptr;
  const std::string opener = SUCCEEDED(webview_->get_Source(&opener_text)) ? take_engine_text(opener_text) : "";
  // The web view's own schemes travel on web addresses here; outside it they mean nothing.
  const std::string transport(web::Flavour::transport_scheme(options_.use_https_scheme));
  const bool own_scheme = std::ranges::any_of(options_.schemes, [&](const CustomScheme& scheme) {
    return target.starts_with(transport + "://" + scheme.name + ".");
  });
  const auto route =
      own_scheme ? browsing::NewWindowRoute::dropped : browsing::route_new_window(target, opener, options_.popup_site_url);
  const std::size_t open = host_.page_windows_open ? host_.page_windows_open() : 0;
  if (route == browsing::NewWindowRoute::dropped || !popups_.admit(browsing::PopupLimiter::Clock::now(), open)) {
    args->put_Handled(TRUE);
    return;
  }
  if (route == browsing::NewWindowRoute::default_browser) {
    args->put_Handled(TRUE);
    if (host_.open_external) host_.open_external(target);
    return;
  }
  ComPtr<ICoreWebView2Deferral> deferral;
  if (!host_.open_page_window || FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_Handled(TRUE);
    return;
  }
  const auto size = requested_size(args);
  // Made from the loop rather than inside the engine's event: making a web view waits for the
  // engine's answers.
  auto pending = std::make_shared<PendingNewWindow>(ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::share(args),
                                                    std::move(deferral));
  host_.post_to_ui([view = std::weak_ptr<Win32WebviewObject*>(self_), opener_id = id(),
                    open_window = host_.open_page_window, pending = std::move(pending), size] {
    if (auto alive = view.lock(); !alive || !*alive) return;
    auto made = open_window(opener_id, size);
    if (!made) {
      std::fprintf(stderr, "a page's window could not be opened: %s\n", made.error().c_str());
      return;
    }
    // A window the engine will not fill is no use to anyone.
    if (!pending->hand_over((*made)->engine())) DestroyWindow((*made)->host_.parent);
  });
}

void Win32WebviewObject::do_deliver(web::DocumentId document, web::DocumentDelivery delivery) {
  auto found = frames_.find(document.frame);
  if (found == frames_.end() || found->second.document != document) return;
  const std::wstring script = compat::wide(as_script(std::move(delivery)));
  // A script that fails in the page is no concern of the native side.
  auto ignored = ScriptRun::make(nullptr);
  if (found->second.engine) {
    found->second.engine->ExecuteScript(script.c_str(), ignored.get());
  } else {
    webview_->ExecuteScript(script.c_str(), ignored.get());
  }
}

std::optional<DocumentInfo> Win32WebviewObject::do_main_document() const {
  const Frame& main = frames_.at(main_frame_id);
  if (main.document.token == 0) return std::nullopt;
  return DocumentInfo{main.document, main.url};
}

void Win32WebviewObject::do_set_bounds(std::optional<web::Rect> bounds) {
  options_.bounds = bounds;
  place();
}

void Win32WebviewObject::follow_window() {
  if (!options_.bounds) place();
}

void Win32WebviewObject::place() {
  if (!controller_) return;
  RECT rect{};
  if (options_.bounds) {
    const double scale = host_.scale ? host_.scale() : 1.0;
    const auto& b = *options_.bounds;
    rect.left = static_cast<LONG>(std::lround(b.position.x * scale));
    rect.top = static_cast<LONG>(std::lround(b.position.y * scale));
    rect.right = rect.left + static_cast<LONG>(std::lround(b.size.width * scale));
    rect.bottom = rect.top + static_cast<LONG>(std::lround(b.size.height * scale));
  } else {
    GetClientRect(host_.parent, &rect);
  }
  controller_->put_Bounds(rect);
}

void Win32WebviewObject::do_apply(const WebviewChange& change) {
  if (!controller_) return;
  if (const auto* shown = std::get_if<webview_change::Visible>(&change)) {
    controller_->put_IsVisible(shown->visible ? TRUE : FALSE);
  } else if (std::holds_alternative<webview_change::Focus>(change)) {
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  } else if (const auto* zoom = std::get_if<webview_change::Zoom>(&change)) {
    controller_->put_ZoomFactor(zoom->factor);
  } else if (const auto* color = std::get_if<webview_change::BackgroundColor>(&change)) {
    // The engine takes a background either opaque or fully transparent.
    const Rgba rgba = color->color.value_or(Rgba{255, 255, 255, 255});
    const COREWEBVIEW2_COLOR native{static_cast<BYTE>(rgba.alpha == 0 ? 0 : 255), rgba.red, rgba.green, rgba.blue};
    if (auto with_color = controller_.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
      with_color->put_DefaultBackgroundColor(native);
    }
  } else if (std::holds_alternative<webview_change::Print>(change)) {
    if (auto with_print = webview_.query<ICoreWebView2_16>(IID_ICoreWebView2_16)) {
      with_print->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER);
    }
  } else if (std::holds_alternative<webview_change::ClearBrowsingData>(change)) {
    if (auto with_profile = webview_.query<ICoreWebView2_13>(IID_ICoreWebView2_13)) {
      ComPtr<ICoreWebView2Profile> profile;
      if (SUCCEEDED(with_profile->get_Profile(profile.put()))) {
        if (auto clearing = profile.query<ICoreWebView2Profile2>(IID_ICoreWebView2Profile2)) {
          clearing->ClearBrowsingDataAll(DataCleared::make(nullptr).get());
        }
      }
    }
  }
}

void Win32WebviewObject::set_color_scheme(Theme theme) {
  auto with_profile = webview_.query<ICoreWebView2_13>(IID_ICoreWebView2_13);
  if (!with_profile) return;
  ComPtr<ICoreWebView2Profile> profile;
  if (FAILED(with_profile->get_Profile(profile.put())) || !profile) return;
  profile->put_PreferredColorScheme(theme == Theme::dark ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK
                                                         : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT);
}

void Win32WebviewObject::move_to(WebviewHost host) {
  revoke_file_drop_targets(drop_windows_);
  drop_windows_.clear();
  host_ = std::move(host);
  if (!controller_) return;
  controller_->put_ParentWindow(host_.parent);
  place();
  if (options_.file_drops) install_drop_targets({});
}

// The engine's child windows are those that appeared below the parent with the controller (or,
// after a move, all of this process's windows below the new parent that are not the window's
// own resize borders).
void Win32WebviewObject::install_drop_targets(const std::vector<HWND>& before) {
  std::vector<HWND> engine_windows;
  for (HWND window : own_descendants(host_.parent)) {
    if (std::ranges::find(before, window) != before.end()) continue;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring_view(name) == resize_borders_class) continue;
    engine_windows.push_back(window);
  }
  drop_windows_ = install_file_drop_targets(engine_windows, host_.report);
}

void Win32WebviewObject::stop_listening(Frame& frame) {
  if (!frame.engine) return;
  frame.engine->remove_NavigationStarting(frame.navigation_starting);
  frame.engine->remove_ContentLoading(frame.content_loading);
  frame.engine->remove_WebMessageReceived(frame.message_received);
  frame.engine->remove_Destroyed(frame.destroyed);
  if (frame.parent_of) frame.parent_of->remove_FrameCreated(frame.child_created);
}

// Nothing the engine raises after this reaches the object: every listener is taken off first.
Win32WebviewObject::~Win32WebviewObject() {
  network_watch_.reset();
  *self_ = nullptr;
  disarm_retry();
  revoke_file_drop_targets(drop_windows_);
  for (auto& [frame_id, frame] : frames_) stop_listening(frame);
  scheme_requests_.reset();
  if (webview_ && listening_) {
    webview_->remove_ContentLoading(content_loading_token_);
    webview_->remove_WebMessageReceived(message_token_);
    webview_->remove_NewWindowRequested(new_window_token_);
    webview_->remove_NavigationStarting(navigation_starting_token_);
    webview_->remove_NavigationCompleted(navigation_completed_token_);
    webview_->remove_WindowCloseRequested(close_token_);
    webview_->remove_DocumentTitleChanged(title_token_);
    if (auto later_version = webview_.query<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
      later_version->remove_FrameCreated(frame_created_token_);
      later_version->remove_DownloadStarting(download_starting_token_);
    }
  }
  // Downloads that wait for the user's answer go with the page.
  downloads_.reset();
  if (controller_) controller_->Close();
}

}  // namespace orvik::platform::win32
