#include "engine_stand_in.hpp"

#include <shlwapi.h>

#include <cstring>
#include <deque>

namespace orvik::platform::win32::testing {
namespace {

constexpr UINT run_task_message = WM_APP + 17;

std::deque<std::function<void()>>& queued() {
  static std::deque<std::function<void()>> tasks;
  return tasks;
}

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_task_message) {
    if (!queued().empty()) {
      auto task = std::move(queued().front());
      queued().pop_front();
      task();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND task_window() {
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = task_window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ORVIK_ENGINE_STAND_IN";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, L"ORVIK_ENGINE_STAND_IN", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

HRESULT copy_text(const std::string& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::wstring wide = compat::wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(*out, wide.c_str(), bytes);
  return S_OK;
}

std::string text_of(LPCWSTR text) { return text == nullptr ? std::string() : compat::narrow(text); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class StandInMessageArgs final : public StandIn<ICoreWebView2WebMessageReceivedEventArgsStubs> {
 public:
  StandInMessageArgs(std::optional<std::string> text, std::string source)
      : StandIn({IID_ICoreWebView2WebMessageReceivedEventArgs}), text_(std::move(text)), source_(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return copy_text(source_, source); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override {
    if (!text_) {
      if (message != nullptr) *message = nullptr;
      return E_INVALIDARG;
    }
    return copy_text(*text_, message);
  }

 private:
  std::optional<std::string> text_;
  std::string source_;
};

std::uint64_t next_navigation_id() {
  static std::uint64_t last = 0;
  return ++last;
}

class StandInNavigationArgs final : public StandIn<ICoreWebView2NavigationStartingEventArgsStubs> {
 public:
  StandInNavigationArgs(std::string uri, bool user_initiated, std::uint64_t id)
      : StandIn({IID_ICoreWebView2NavigationStartingEventArgs}),
        uri_(std::move(uri)),
        user_initiated_(user_initiated),
        id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_text(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user_initiated_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancelled ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value != FALSE;
    return S_OK;
  }
  bool cancelled = false;

 private:
  std::string uri_;
  bool user_initiated_;
  std::uint64_t id_;
};

class StandInContentLoadingArgs final : public StandIn<ICoreWebView2ContentLoadingEventArgsStubs> {
 public:
  StandInContentLoadingArgs(bool error_page, std::uint64_t id)
      : StandIn({IID_ICoreWebView2ContentLoadingEventArgs}), error_page_(error_page), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = error_page_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }

 private:
  bool error_page_;
  std::uint64_t id_;
};

class StandInCompletedArgs final : public StandIn<ICoreWebView2NavigationCompletedEventArgsStubs> {
 public:
  StandInCompletedArgs(std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> status, std::uint64_t id)
      : StandIn({IID_ICoreWebView2NavigationCompletedEventArgs}), status_(status), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    *value = status_ ? FALSE : TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    *value = status_.value_or(COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }

 private:
  std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> status_;
  std::uint64_t id_;
};

class StandInFrameCreatedArgs final : public StandIn<ICoreWebView2FrameCreatedEventArgsStubs> {
 public:
  explicit StandInFrameCreatedArgs(ICoreWebView2Frame* frame)
      : StandIn({IID_ICoreWebView2FrameCreatedEventArgs}), frame_(ComPtr<ICoreWebView2Frame>::share(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override {
    frame_->AddRef();
    *frame = frame_.get();
    return S_OK;
  }

 private:
  ComPtr<ICoreWebView2Frame> frame_;
};

class StandInHeaderIterator final : public StandIn<ICoreWebView2HttpHeadersCollectionIteratorStubs> {
 public:
  explicit StandInHeaderIterator(std::vector<std::pair<std::string, std::string>> headers)
      : StandIn({IID_ICoreWebView2HttpHeadersCollectionIterator}), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (next_ >= headers_.size()) return E_INVALIDARG;
    copy_text(headers_[next_].first, name);
    return copy_text(headers_[next_].second, value);
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = next_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    ++next_;
    *has = next_ < headers_.size();
    return S_OK;
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
  std::size_t next_ = 0;
};

class StandInHeaders final : public StandIn<ICoreWebView2HttpRequestHeadersStubs> {
 public:
  explicit StandInHeaders(std::vector<std::pair<std::string, std::string>> headers)
      : StandIn({IID_ICoreWebView2HttpRequestHeaders}), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override {
    *iterator = new StandInHeaderIterator(headers_);
    return S_OK;
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
};

class StandInRequest final : public StandIn<ICoreWebView2WebResourceRequestStubs> {
 public:
  StandInRequest(std::string uri, std::string method, std::vector<std::pair<std::string, std::string>> headers,
                 std::string body)
      : StandIn({IID_ICoreWebView2WebResourceRequest}),
        uri_(std::move(uri)),
        method_(std::move(method)),
        headers_(std::move(headers)),
        body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_text(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return copy_text(method_, method); }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    ++content_reads;
    *content = body_.empty() ? nullptr
                             : SHCreateMemStream(reinterpret_cast<const BYTE*>(body_.data()),
                                                 static_cast<UINT>(body_.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new StandInHeaders(headers_);
    return S_OK;
  }
  int content_reads = 0;

 private:
  std::string uri_;
  std::string method_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
};

#pragma GCC diagnostic pop

template <class Interface>
ComPtr<Interface> make_held(Interface* raw) {
  return ComPtr<Interface>::adopt(raw);
}

}  // namespace

void later(std::function<void()> task) {
  queued().push_back(std::move(task));
  PostMessageW(task_window(), run_task_message, 0, 0);
}

void run_pending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// --- profile, responses, deferrals ---

StandInProfile::StandInProfile() : StandIn({IID_ICoreWebView2Profile, IID_ICoreWebView2Profile2}) {}

HRESULT StandInProfile::get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) {
  *value = color_scheme.value_or(COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO);
  return S_OK;
}

HRESULT StandInProfile::put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) {
  color_scheme = value;
  return S_OK;
}

HRESULT StandInProfile::ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  ++clearings;
  auto held = ComPtr<ICoreWebView2ClearBrowsingDataCompletedHandler>::share(handler);
  later([held] {
    if (held) held->Invoke(S_OK);
  });
  return S_OK;
}

StandInSettings::StandInSettings() : StandIn({IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2}) {}

HRESULT StandInSettings::put_AreDevToolsEnabled(BOOL enabled) {
  devtools = enabled != FALSE;
  return S_OK;
}

HRESULT StandInSettings::put_IsBuiltInErrorPageEnabled(BOOL enabled) {
  error_page = enabled != FALSE;
  return S_OK;
}

HRESULT StandInSettings::put_UserAgent(LPCWSTR agent) {
  user_agent = text_of(agent);
  return S_OK;
}

StandInResponse::StandInResponse(int status_in, std::string reason_in, std::string headers_in, std::string body_in)
    : StandIn({IID_ICoreWebView2WebResourceResponse}),
      status(status_in),
      reason(std::move(reason_in)),
      headers(std::move(headers_in)),
      body(std::move(body_in)) {}

StandInDeferral::StandInDeferral() : StandIn({IID_ICoreWebView2Deferral}) {}

HRESULT StandInDeferral::Complete() {
  ++completions;
  return S_OK;
}

StandInRequestArgs::StandInRequestArgs(std::string uri, std::string method,
                                       std::vector<std::pair<std::string, std::string>> headers, std::string body)
    : StandIn({IID_ICoreWebView2WebResourceRequestedEventArgs}),
      request_(make_held<ICoreWebView2WebResourceRequest>(
          new StandInRequest(std::move(uri), std::move(method), std::move(headers), std::move(body)))) {}

HRESULT StandInRequestArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  request_->AddRef();
  *request = request_.get();
  return S_OK;
}

HRESULT StandInRequestArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  response_ = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
  return S_OK;
}

HRESULT StandInRequestArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  if (!deferral_) deferral_ = ComPtr<StandInDeferral>::adopt(new StandInDeferral());
  deferral_->AddRef();
  *deferral = deferral_.get();
  return S_OK;
}

StandInResponse* StandInRequestArgs::response() const { return static_cast<StandInResponse*>(response_.get()); }

// --- frames ---

StandInFrame::StandInFrame()
    : StandIn({IID_ICoreWebView2Frame, IID_ICoreWebView2Frame2, IID_ICoreWebView2Frame3, IID_ICoreWebView2Frame4,
               IID_ICoreWebView2Frame5, IID_ICoreWebView2Frame6, IID_ICoreWebView2Frame7}) {}


HRESULT StandInFrame::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  executed_scripts.push_back(text_of(script));
  auto held = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
  later([held] {
    if (held) held->Invoke(S_OK, L"null");
  });
  return S_OK;
}

bool StandInFrame::navigate(const std::string& url, bool user_initiated) {
  const std::uint64_t id = next_navigation_id();
  auto args = ComPtr<StandInNavigationArgs>::adopt(new StandInNavigationArgs(url, user_initiated, id));
  navigation_starting.fire(static_cast<ICoreWebView2Frame*>(this),
                            static_cast<ICoreWebView2NavigationStartingEventArgs*>(args.get()));
  if (args->cancelled) return false;
  auto loading = make_held<ICoreWebView2ContentLoadingEventArgs>(new StandInContentLoadingArgs(false, id));
  content_loading.fire(static_cast<ICoreWebView2Frame*>(this), loading.get());
  return true;
}


ComPtr<StandInFrame> StandInFrame::add_child() {
  auto frame = ComPtr<StandInFrame>::adopt(new StandInFrame());
  auto args = make_held<ICoreWebView2FrameCreatedEventArgs>(
      new StandInFrameCreatedArgs(static_cast<ICoreWebView2Frame*>(frame.get())));
  frame_created.fire(static_cast<ICoreWebView2Frame*>(this), args.get());
  return frame;
}

// --- downloads ---

StandInDownloadArgs::StandInDownloadArgs() : StandIn({IID_ICoreWebView2DownloadStartingEventArgs}) {}

HRESULT StandInDownloadArgs::get_Cancel(BOOL* value) {
  *value = cancelled ? TRUE : FALSE;
  return S_OK;
}
HRESULT StandInDownloadArgs::put_Cancel(BOOL value) {
  cancelled = value != FALSE;
  return S_OK;
}
HRESULT StandInDownloadArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral_) deferral_ = ComPtr<StandInDeferral>::adopt(new StandInDeferral());
  deferral_->AddRef();
  *out = deferral_.get();
  return S_OK;
}

void StandInFrame::post(const std::string& text, const std::string& source) {
  auto args = make_held<ICoreWebView2WebMessageReceivedEventArgs>(new StandInMessageArgs(text, source));
  web_message_received.fire(static_cast<ICoreWebView2Frame*>(this), args.get());
}

void StandInFrame::destroy() {
  destroyed.fire(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(nullptr));
}

// --- the web view ---

StandInWebview::StandInWebview()
    : StandIn({IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3, IID_ICoreWebView2_4, IID_ICoreWebView2_5,
               IID_ICoreWebView2_6, IID_ICoreWebView2_7, IID_ICoreWebView2_8, IID_ICoreWebView2_9,
               IID_ICoreWebView2_10, IID_ICoreWebView2_11, IID_ICoreWebView2_12, IID_ICoreWebView2_13,
               IID_ICoreWebView2_14, IID_ICoreWebView2_15, IID_ICoreWebView2_16, IID_ICoreWebView2_17,
               IID_ICoreWebView2_18, IID_ICoreWebView2_19, IID_ICoreWebView2_20, IID_ICoreWebView2_21,
               IID_ICoreWebView2_22}),
      profile(ComPtr<StandInProfile>::adopt(new StandInProfile())),
      settings(ComPtr<StandInSettings>::adopt(new StandInSettings())) {}

HRESULT StandInWebview::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  filters.push_back({text_of(uri), context, std::nullopt});
  return S_OK;
}

HRESULT StandInWebview::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  filters.push_back({text_of(uri), context, kinds});
  return S_OK;
}


// Confirmed later, from the message loop, as the engine does.
HRESULT StandInWebview::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  auto held = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
  std::string text = text_of(script);
  later([this, held, text] {
    if (refused_script && text == *refused_script) {
      held->Invoke(E_INVALIDARG, nullptr);
      return;
    }
    scripts.push_back(text);
    held->Invoke(S_OK, L"script-id");
  });
  return S_OK;
}


HRESULT StandInWebview::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  executed_scripts.push_back(text_of(script));
  auto held = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
  later([held] {
    if (held) held->Invoke(S_OK, L"null");
  });
  return S_OK;
}

HRESULT StandInWebview::Navigate(LPCWSTR uri) {
  navigations.push_back(text_of(uri));
  return S_OK;
}

HRESULT StandInWebview::get_Source(LPWSTR* uri) { return copy_text(source_, uri); }

HRESULT StandInWebview::get_BrowserProcessId(UINT32* process) {
  *process = GetCurrentProcessId();
  return S_OK;
}

HRESULT StandInWebview::get_Profile(ICoreWebView2Profile** out) {
  profile->AddRef();
  *out = profile.get();
  return S_OK;
}

HRESULT StandInWebview::get_Settings(ICoreWebView2Settings** out) {
  settings->AddRef();
  *out = settings.get();
  return S_OK;
}

HRESULT StandInWebview::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND) {
  ++print_dialogs;
  return S_OK;
}


ComPtr<StandInNewWindowArgs> StandInWebview::open_window(const std::string& uri,
                                                         std::optional<std::pair<UINT32, UINT32>> size) {
  auto args = ComPtr<StandInNewWindowArgs>::adopt(new StandInNewWindowArgs(uri, size));
  new_window_requested.fire(static_cast<ICoreWebView2*>(this),
                            static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args.get()));
  return args;
}

void StandInWebview::retitle(const std::string& title) {
  title_ = title;
  document_title_changed.fire(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

void StandInWebview::close_window() {
  window_close_requested.fire(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

HRESULT StandInWebview::get_DocumentTitle(LPWSTR* title) { return copy_text(title_, title); }

// --- new windows ---

StandInNewWindowArgs::StandInNewWindowArgs(std::string uri, std::optional<std::pair<UINT32, UINT32>> size)
    : StandIn({IID_ICoreWebView2NewWindowRequestedEventArgs}),
      uri_(std::move(uri)),
      features_(ComPtr<ICoreWebView2WindowFeatures>::adopt(new StandInWindowFeatures(size))) {}

HRESULT StandInNewWindowArgs::get_Uri(LPWSTR* uri) { return copy_text(uri_, uri); }

HRESULT StandInNewWindowArgs::get_WindowFeatures(ICoreWebView2WindowFeatures** features) {
  features_->AddRef();
  *features = features_.get();
  return S_OK;
}

HRESULT StandInNewWindowArgs::put_Handled(BOOL value) {
  handled = value != FALSE;
  return S_OK;
}

HRESULT StandInNewWindowArgs::get_Handled(BOOL* value) {
  *value = handled ? TRUE : FALSE;
  return S_OK;
}

HRESULT StandInNewWindowArgs::put_NewWindow(ICoreWebView2* webview) {
  if (FAILED(refuse_new_window)) return refuse_new_window;
  new_window = ComPtr<ICoreWebView2>::share(webview);
  return S_OK;
}

HRESULT StandInNewWindowArgs::get_NewWindow(ICoreWebView2** webview) {
  if (new_window) new_window->AddRef();
  *webview = new_window.get();
  return S_OK;
}

HRESULT StandInNewWindowArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (!deferral_) deferral_ = ComPtr<StandInDeferral>::adopt(new StandInDeferral());
  deferral_->AddRef();
  *out = deferral_.get();
  return S_OK;
}

void StandInWebview::commit(const std::string& url, bool error_page) {
  source_ = url;
  auto args = make_held<ICoreWebView2ContentLoadingEventArgs>(new StandInContentLoadingArgs(error_page, last_navigation));
  content_loading.fire(static_cast<ICoreWebView2*>(this), args.get());
}

bool StandInWebview::start_navigation(const std::string& url, bool user_initiated) {
  last_navigation = next_navigation_id();
  auto args = ComPtr<StandInNavigationArgs>::adopt(new StandInNavigationArgs(url, user_initiated, last_navigation));
  navigation_starting.fire(static_cast<ICoreWebView2*>(this),
                            static_cast<ICoreWebView2NavigationStartingEventArgs*>(args.get()));
  return !args->cancelled;
}

void StandInWebview::finish_navigation(const std::string& url, std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> status) {
  commit(url, status.has_value());
  auto args = make_held<ICoreWebView2NavigationCompletedEventArgs>(new StandInCompletedArgs(status, last_navigation));
  navigation_completed.fire(static_cast<ICoreWebView2*>(this), args.get());
}

bool StandInWebview::load(const std::string& url, bool user_initiated) {
  if (!start_navigation(url, user_initiated)) return false;
  finish_navigation(url);
  return true;
}

ComPtr<StandInDownloadArgs> StandInWebview::download() {
  auto args = ComPtr<StandInDownloadArgs>::adopt(new StandInDownloadArgs());
  download_starting.fire(static_cast<ICoreWebView2*>(this),
                          static_cast<ICoreWebView2DownloadStartingEventArgs*>(args.get()));
  return args;
}


void StandInWebview::post(const std::string& text, const std::string& source) {
  auto args = make_held<ICoreWebView2WebMessageReceivedEventArgs>(new StandInMessageArgs(text, source));
  web_message_received.fire(static_cast<ICoreWebView2*>(this), args.get());
}

void StandInWebview::post_non_text(const std::string& source) {
  auto args = make_held<ICoreWebView2WebMessageReceivedEventArgs>(new StandInMessageArgs(std::nullopt, source));
  web_message_received.fire(static_cast<ICoreWebView2*>(this), args.get());
}

ComPtr<StandInRequestArgs> StandInWebview::request(const std::string& uri, const std::string& method,
                                                   std::vector<std::pair<std::string, std::string>> headers,
                                                   std::string body) {
  auto args = ComPtr<StandInRequestArgs>::adopt(new StandInRequestArgs(uri, method, std::move(headers), std::move(body)));
  web_resource_requested.fire(static_cast<ICoreWebView2*>(this),
                           static_cast<ICoreWebView2WebResourceRequestedEventArgs*>(args.get()));
  return args;
}

ComPtr<StandInFrame> StandInWebview::add_frame(ComPtr<StandInFrame> frame) {
  if (!frame) frame = ComPtr<StandInFrame>::adopt(new StandInFrame());
  auto args = make_held<ICoreWebView2FrameCreatedEventArgs>(
      new StandInFrameCreatedArgs(static_cast<ICoreWebView2Frame*>(frame.get())));
  frame_created.fire(static_cast<ICoreWebView2*>(this), args.get());
  return frame;
}

// --- controller and environment ---

StandInController::StandInController(HWND parent_in)
    : StandIn({IID_ICoreWebView2Controller, IID_ICoreWebView2Controller2, IID_ICoreWebView2Controller3,
               IID_ICoreWebView2Controller4}),
      webview(ComPtr<StandInWebview>::adopt(new StandInWebview())),
      parent(parent_in),
      child(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent_in, nullptr,
                            GetModuleHandleW(nullptr), nullptr)) {}

StandInController::~StandInController() {
  if (child != nullptr && IsWindow(child)) DestroyWindow(child);
}

HRESULT StandInController::get_CoreWebView2(ICoreWebView2** out) {
  webview->AddRef();
  *out = webview.get();
  return S_OK;
}
HRESULT StandInController::put_Bounds(RECT value) {
  bounds = value;
  return S_OK;
}
HRESULT StandInController::get_Bounds(RECT* value) {
  *value = bounds.value_or(RECT{});
  return S_OK;
}
HRESULT StandInController::put_ZoomFactor(double factor) {
  zoom = factor;
  return S_OK;
}
HRESULT StandInController::put_IsVisible(BOOL value) {
  visible = value != FALSE;
  return S_OK;
}
HRESULT StandInController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) {
  ++focus_moves;
  return S_OK;
}
HRESULT StandInController::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  background = color;
  return S_OK;
}
HRESULT StandInController::put_AllowExternalDrop(BOOL allow) {
  allow_external_drop = allow != FALSE;
  return S_OK;
}
HRESULT StandInController::put_ParentWindow(HWND value) {
  parent = value;
  if (child != nullptr) SetParent(child, value);
  return S_OK;
}
HRESULT StandInController::Close() {
  closed = true;
  return S_OK;
}

StandInEnvironment::StandInEnvironment() : StandIn({IID_ICoreWebView2Environment}) {}

HRESULT StandInEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  auto controller = ComPtr<StandInController>::adopt(new StandInController(parent));
  controller->webview->refused_script = refused_script;
  if (adjust_webview) adjust_webview(*controller->webview.get());
  controllers.push_back(controller);
  auto held = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  auto answer = [held, controller] { held->Invoke(S_OK, static_cast<ICoreWebView2Controller*>(controller.get())); };
  if (hold_controllers) {
    held_.push_back(std::move(answer));
  } else {
    later(std::move(answer));
  }
  return S_OK;
}

void StandInEnvironment::release_controllers() {
  for (auto& answer : std::exchange(held_, {})) answer();
}

HRESULT StandInEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) {
  std::string body;
  if (content != nullptr) {
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0) body.append(buffer, got);
  }
  *response = new StandInResponse(status, text_of(reason), text_of(headers), std::move(body));
  return S_OK;
}

}  // namespace orvik::platform::win32::testing
