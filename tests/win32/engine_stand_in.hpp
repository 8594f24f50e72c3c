#pragma once
// A stand-in of the web engine's COM interfaces for the Win32 web view's tests: an environment
// that makes controllers, a web view with frames, and the event arguments the backend reads.
// Each object records what the backend asked of it; the test acts as the page through it
// (documents starting, messages posted, requests raised, frames made and destroyed). Answers
// that the engine gives later come through this thread's messages, as the engine's do.
// Methods the backend does not call answer E_NOTIMPL, and every event of the engine's interfaces
// is a StandInEvent member named after it (add_ContentLoading: content_loading) that the stand-in
// fires (engine_interface_stubs.hpp, generated from the SDK's header).

#include "platform/win32/win32_com.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_interface_stubs.hpp"

namespace orvik::platform::win32::testing {

// Runs `task` from this thread's message loop, later.
void later(std::function<void()> task);
// Runs what is queued for this thread until nothing is left.
void run_pending();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// IUnknown for a stand-in: the interface chain it answers, and its reference count.
template <class Stubs>
class StandIn : public Stubs {
 public:
  explicit StandIn(std::vector<IID> iids) : iids_(std::move(iids)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** out) override {
    if (out == nullptr) return E_POINTER;
    for (const IID& iid : iids_) {
      if (IsEqualIID(iid, wanted)) {
        *out = static_cast<Stubs*>(this);
        this->AddRef();
        return S_OK;
      }
    }
    if (IsEqualIID(wanted, IID_IUnknown)) {
      *out = static_cast<Stubs*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~StandIn() = default;

 private:
  std::vector<IID> iids_;
  std::atomic<ULONG> references_{1};
};

class StandInProfile final : public StandIn<ICoreWebView2Profile2Stubs> {
 public:
  StandInProfile();
  HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) override;
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override;
  HRESULT STDMETHODCALLTYPE ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override;

  std::optional<COREWEBVIEW2_PREFERRED_COLOR_SCHEME> color_scheme;
  int clearings = 0;
};

class StandInResponse final : public StandIn<ICoreWebView2WebResourceResponseStubs> {
 public:
  StandInResponse(int status, std::string reason, std::string headers, std::string body);
  int status;
  std::string reason;
  std::string headers;  // "name: value" lines as the engine takes them
  std::string body;
};

class StandInDeferral final : public StandIn<ICoreWebView2DeferralStubs> {
 public:
  StandInDeferral();
  HRESULT STDMETHODCALLTYPE Complete() override;
  int completions = 0;
};

// A raised resource request: what the backend put as the response, and whether it completed.
class StandInRequestArgs final : public StandIn<ICoreWebView2WebResourceRequestedEventArgsStubs> {
 public:
  StandInRequestArgs(std::string uri, std::string method, std::vector<std::pair<std::string, std::string>> headers,
                     std::string body);
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

  StandInResponse* response() const;
  bool completed() const { return deferral_ && deferral_->completions > 0; }
  int completions() const { return deferral_ ? deferral_->completions : 0; }

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  ComPtr<StandInDeferral> deferral_;
};

// A download the engine is starting: what the backend decided of it.
class StandInDownloadArgs final : public StandIn<ICoreWebView2DownloadStartingEventArgsStubs> {
 public:
  StandInDownloadArgs();
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

  bool cancelled = false;
  // Held by the backend until it completes the deferral.
  bool waiting() const { return deferral_ && deferral_->completions == 0; }

 private:
  ComPtr<StandInDeferral> deferral_;
};

// The features a page names in window.open: a size (width, height), or none.
class StandInWindowFeatures final : public StandIn<ICoreWebView2WindowFeaturesStubs> {
 public:
  explicit StandInWindowFeatures(std::optional<std::pair<UINT32, UINT32>> size)
      : StandIn({IID_ICoreWebView2WindowFeatures}), size_(size) {}
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override {
    *value = size_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override {
    *value = size_ ? size_->first : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override {
    *value = size_ ? size_->second : 0;
    return S_OK;
  }

 private:
  std::optional<std::pair<UINT32, UINT32>> size_;
};

// A window the page asks for: whether the backend handled it (nothing opens), the web view it
// handed over as the window, and whether it kept the engine waiting.
class StandInNewWindowArgs final : public StandIn<ICoreWebView2NewWindowRequestedEventArgsStubs> {
 public:
  StandInNewWindowArgs(std::string uri, std::optional<std::pair<UINT32, UINT32>> size);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* webview) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** webview) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

  // Taken and not yet completed.
  bool waiting() const { return deferral_ && deferral_->completions == 0; }
  int completions() const { return deferral_ ? deferral_->completions : 0; }

  bool handled = false;
  ComPtr<ICoreWebView2> new_window;
  // What put_NewWindow answers instead of taking the web view (the engine refusing it).
  HRESULT refuse_new_window = S_OK;

 private:
  std::string uri_;
  ComPtr<ICoreWebView2WindowFeatures> features_;
  ComPtr<StandInDeferral> deferral_;
};

class StandInFrame final : public StandIn<ICoreWebView2Frame7Stubs> {
 public:
  StandInFrame();
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;

  // --- acting as the frame's page ---
  // The navigation starts, then (unless it was refused: false) its document.
  bool navigate(const std::string& url, bool user_initiated = false);
  void post(const std::string& text, const std::string& source);
  void destroy();
  // A frame within this one.
  ComPtr<StandInFrame> add_child();

  std::vector<std::string> executed_scripts;
};

class StandInSettings final : public StandIn<ICoreWebView2Settings2Stubs> {
 public:
  StandInSettings();
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override;
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) override;
  bool devtools = true;
  bool error_page = true;
  std::optional<std::string> user_agent;
};

struct StandInFilter {
  std::string uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS> source_kinds;  // none: the older call
};

class StandInWebview final : public StandIn<ICoreWebView2_22Stubs> {
 public:
  StandInWebview();
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  // The engine's windows are this process's (the test's).
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process) override;
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** profile) override;
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind) override;

  // --- acting as the page ---
  // The main frame holds a new document (the engine's error page when `error_page`).
  void commit(const std::string& url, bool error_page = false);
  // A main-frame navigation starts; false when the backend refused it. Its id is `last_navigation`.
  bool start_navigation(const std::string& url, bool user_initiated = false);
  // The navigation `last_navigation` ends: its document came, or the engine's error page with `status`.
  void finish_navigation(const std::string& url, std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> status = std::nullopt);
  // The whole of a main-frame load that succeeds; false when the backend refused it.
  bool load(const std::string& url, bool user_initiated = false);
  // The engine starts a download.
  ComPtr<StandInDownloadArgs> download();
  void post(const std::string& text, const std::string& source);
  void post_non_text(const std::string& source);
  ComPtr<StandInRequestArgs> request(const std::string& uri, const std::string& method = "GET",
                                     std::vector<std::pair<std::string, std::string>> headers = {},
                                     std::string body = {});
  // A frame appears (`frame`, or a new one).
  ComPtr<StandInFrame> add_frame(ComPtr<StandInFrame> frame = {});
  // The page's title changes.
  void retitle(const std::string& title);
  // The page calls window.close().
  void close_window();
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  // The page asks for a new window, of a size (width, height) or of none.
  ComPtr<StandInNewWindowArgs> open_window(const std::string& uri,
                                           std::optional<std::pair<UINT32, UINT32>> size = std::nullopt);

  std::vector<StandInFilter> filters;
  std::vector<std::string> scripts;  // in the order they were confirmed
  std::vector<std::string> navigations;
  std::vector<std::string> executed_scripts;
  int print_dialogs = 0;
  // A script the engine refuses (its registration fails with E_INVALIDARG).
  std::optional<std::string> refused_script;
  ComPtr<StandInProfile> profile;
  ComPtr<StandInSettings> settings;
  std::uint64_t last_navigation = 0;

 private:
  std::string source_;
  std::string title_;
};

class StandInController final : public StandIn<ICoreWebView2Controller4Stubs> {
 public:
  // Like the engine, puts a child window of its own into `parent`.
  explicit StandInController(HWND parent);
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
  HRESULT STDMETHODCALLTYPE Close() override;

  ComPtr<StandInWebview> webview;
  HWND parent = nullptr;
  HWND child = nullptr;  // the engine's own window
  std::optional<RECT> bounds;
  double zoom = 1;
  bool visible = true;
  int focus_moves = 0;
  std::optional<COREWEBVIEW2_COLOR> background;
  bool allow_external_drop = true;
  bool closed = false;

 protected:
  ~StandInController() override;
};

class StandInEnvironment final : public StandIn<ICoreWebView2EnvironmentStubs> {
 public:
  StandInEnvironment();
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;

  // The engine's answers with the controllers it made; held back while `hold_controllers`, until
  // `release_controllers`.
  void release_controllers();

  std::vector<ComPtr<StandInController>> controllers;
  // Given to the web view of every controller made from now on.
  std::optional<std::string> refused_script;
  // Done to the web view of every controller made from now on, before the backend has it.
  std::function<void(StandInWebview&)> adjust_webview;
  bool hold_controllers = false;

 private:
  std::vector<std::function<void()>> held_;
};

#pragma GCC diagnostic pop

}  // namespace orvik::platform::win32::testing
