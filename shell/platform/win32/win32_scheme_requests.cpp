/*
 * Routes the engine's resource requests for custom-scheme addresses to each scheme's handler.
 * attach adds one filter per scheme and a single listener; on_request matches the address to a
 * scheme, copies method, URI, headers and optionally the body into an HttpRequest, takes a
 * deferral and hands the handler a DeferredResponder. The responder answers at most once through
 * PendingRequest, which builds the engine's response and completes the deferral; a responder
 * dropped unanswered posts a 500 to the UI thread. The listener captures a raw pointer to
 * SchemeRequests, so the destructor removes it.
 */
#include "platform/win32/win32_scheme_requests.hpp"

#include <shlwapi.h>

#include <string>

#include "content/app_scheme_handler.hpp"
#include "web/flavour.hpp"

namespace orvik::platform::win32 {
namespace {

using RequestedHandler =
    Handler<ICoreWebView2WebResourceRequestedEventHandler, IID_ICoreWebView2WebResourceRequestedEventHandler,
            ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;

// Reads 64 KiB at a time until the stream fails, returns S_FALSE or yields no bytes; a null stream
// gives an empty string.
std::string read_stream(IStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  char buffer[64 * 1024];
  for (;;) {
    ULONG got = 0;
    const HRESULT code = stream->Read(buffer, sizeof buffer, &got);
    // Appended before the result is checked, so the bytes of a final short read are kept.
    bytes.append(buffer, got);
    if (FAILED(code) || code == S_FALSE || got == 0) break;
  }
  return bytes;
}

// A missing collection or iterator gives an empty list; a header that cannot be read is skipped,
// and a failed MoveNext ends the walk with what was gathered.
web::HttpHeaders read_headers(ICoreWebView2WebResourceRequest* request) {
  web::HttpHeaders headers;
  ComPtr<ICoreWebView2HttpRequestHeaders> collection;
  if (FAILED(request->get_Headers(collection.put())) || !collection) return headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (FAILED(collection->GetIterator(iterator.put())) || !iterator) return headers;
  BOOL has = FALSE;
  while (SUCCEEDED(iterator->get_HasCurrentHeader(&has)) && has) {
    LPWSTR name = nullptr;
    LPWSTR value = nullptr;
    if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
      headers.emplace_back(take_engine_text(name), take_engine_text(value));
    }
    if (FAILED(iterator->MoveNext(&has))) break;
  }
  return headers;
}

// One request waiting for its answer. Everything here belongs to the UI thread, so a responder
// that ends elsewhere hands it back there.
struct PendingRequest {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;

  // The engine refuses a response with header values it cannot send; those are left out, and a
  // response it refuses all the same becomes a plain 400.
  void answer(web::HttpResponse response) {
    content::EngineResponse engine = content::to_engine_response(std::move(response));
    ComPtr<ICoreWebView2WebResourceResponse> engine_response;
    // If even the fallback cannot be created, engine_response stays null: no response is set, but
    // the deferral is still completed.
    if (FAILED(create(engine, engine_response))) create(content::refused_engine_response(), engine_response);
    if (engine_response) args->put_Response(engine_response.get());
    deferral->Complete();
  }

  HRESULT create(const content::EngineResponse& engine, ComPtr<ICoreWebView2WebResourceResponse>& out) {
    ComPtr<IStream> body;
    // Without a body the stream stays null and the response has no content.
    if (engine.body) {
      body = ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(engine.body->data()),
                                                      static_cast<UINT>(engine.body->size())));
    }
    return environment->CreateWebResourceResponse(body.get(), engine.status,
                                                  compat::wide(engine.reason_phrase).c_str(),
                                                  compat::wide(engine.header_text).c_str(), out.put());
  }
};

class DeferredResponder final : public SchemeResponder {
 public:
  DeferredResponder(std::unique_ptr<PendingRequest> pending, PostToUi post_to_ui)
      : pending_(std::move(pending)), post_to_ui_(std::move(post_to_ui)) {}

  // A request nobody answered still ends, with an error: left open, the engine would hold it for
  // the page's life, and completed without an answer it would go to the network (a .localhost
  // name reaches this machine's own servers).
  ~DeferredResponder() override {
    // After respond has run pending_ is null, so an answered request posts nothing here.
    if (!pending_) return;
    // The unique_ptr becomes a shared_ptr because the posted function must be copyable.
    post_to_ui_([pending = std::shared_ptr<PendingRequest>(std::move(pending_))] {
      pending->answer(web::HttpResponse{500, {{"Content-Type", "text/plain"}}, "no answer"});
    });
  }

  void respond(web::HttpResponse response) override {
    if (!pending_) return;
    // Moved out before answering, so a second respond and the destructor both find nothing to do.
    std::unique_ptr<PendingRequest> pending = std::move(pending_);
    pending->answer(std::move(response));
  }

 private:
  std::unique_ptr<PendingRequest> pending_;
  PostToUi post_to_ui_;
};

}  // namespace

Result<std::unique_ptr<SchemeRequests>> SchemeRequests::attach(ICoreWebView2* webview,
                                                               ICoreWebView2Environment* environment,
                                                               web::WebviewId id, std::vector<CustomScheme> schemes,
                                                               bool use_https_scheme, PostToUi post_to_ui) {
  // Made with new because the constructor is private to attach.
  std::unique_ptr<SchemeRequests> requests(new SchemeRequests());
  requests->webview_ = ComPtr<ICoreWebView2>::share(webview);
  requests->environment_ = ComPtr<ICoreWebView2Environment>::share(environment);
  requests->id_ = id;
  requests->schemes_ = std::move(schemes);
  requests->transport_ = std::string(web::Flavour::transport_scheme(use_https_scheme));
  requests->post_to_ui_ = std::move(post_to_ui);

  // Null on engines without this interface; each filter then falls back to the call without
  // request source kinds.
  const auto with_kinds = requests->webview_.query<ICoreWebView2_22>(IID_ICoreWebView2_22);
  for (const auto& scheme : requests->schemes_) {
    const std::wstring filter = compat::wide(requests->transport_ + "://" + scheme.name + ".*");
    const HRESULT code =
        with_kinds ? with_kinds->AddWebResourceRequestedFilterWithRequestSourceKinds(
                         filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                         COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
                   : webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // The first refused filter ends attach; schemes after it get no filter.
    if (FAILED(code)) return Failure{"the engine refused the request filter of scheme " + scheme.name + ": " +
                                     compat::error_text(static_cast<DWORD>(code))};
  }
  SchemeRequests* self = requests.get();
  // The raw self stays valid because the destructor removes this listener before the object goes.
  auto handler = RequestedHandler::make(
      [self](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return self->on_request(args); });
  if (const HRESULT code = webview->add_WebResourceRequested(handler.get(), &requests->token_); FAILED(code)) {
    return Failure{"the engine refused the request listener: " + compat::error_text(static_cast<DWORD>(code))};
  }
  return requests;
}

SchemeRequests::~SchemeRequests() {
  if (webview_) webview_->remove_WebResourceRequested(token_);
}

// Returning S_OK without taking a deferral lets the engine carry on with the request itself.
HRESULT SchemeRequests::on_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
  LPWSTR uri_text = nullptr;
  if (FAILED(request->get_Uri(&uri_text))) return S_OK;
  std::string uri = take_engine_text(uri_text);
  // The first scheme whose address form begins the address takes the request.
  const CustomScheme* scheme = nullptr;
  for (const auto& candidate : schemes_) {
    if (uri.starts_with(transport_ + "://" + candidate.name + ".")) {
      scheme = &candidate;
      break;
    }
  }
  if (scheme == nullptr || !scheme->handler) return S_OK;  // the engine fetches it itself

  web::HttpRequest http;
  LPWSTR method = nullptr;
  if (SUCCEEDED(request->get_Method(&method))) http.method = take_engine_text(method);
  http.uri = std::move(uri);
  http.headers = read_headers(request.get());
  // The body is copied only for schemes that ask for it.
  if (scheme->reads_body) {
    ComPtr<IStream> content;
    if (SUCCEEDED(request->get_Content(content.put()))) http.body = read_stream(content.get());
  }

  auto pending = std::make_unique<PendingRequest>();
  pending->environment = environment_;
  pending->args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args);
  // The deferral is taken last; when it cannot be had, the handler is never called and the engine
  // handles the request itself.
  if (FAILED(args->GetDeferral(pending->deferral.put())) || !pending->deferral) return S_OK;
  // The responder is shared so the handler may keep it past this call; the last owner dropping it
  // unanswered triggers the 500.
  scheme->handler(id_, std::move(http), std::make_shared<DeferredResponder>(std::move(pending), post_to_ui_));
  return S_OK;
}

}  // namespace orvik::platform::win32
