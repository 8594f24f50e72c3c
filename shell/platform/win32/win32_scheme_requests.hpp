#pragma once
// Custom schemes on an engine that intercepts only web schemes: a scheme NAME travels as
// "http://NAME.localhost/…" (https with `use_https_scheme`), the engine raises a request event
// for each such address, and the scheme's handler answers it later through a deferral.

#include <functional>
#include <memory>
#include <vector>

#include "platform/webview.hpp"
#include "platform/win32/win32_com.hpp"
#include "support/result.hpp"

#include <WebView2.h>

namespace orvik::platform::win32 {

using PostToUi = std::function<void(std::function<void()>)>;

class SchemeRequests {
 public:
  // Asks the engine for one filter per scheme, in the list's order, for every resource context
  // and (where the engine can tell them apart) every kind of request source, and listens for the
  // requests. Fails when the engine refuses a filter or the listener.
  static Result<std::unique_ptr<SchemeRequests>> attach(ICoreWebView2* webview, ICoreWebView2Environment* environment,
                                                        web::WebviewId id, std::vector<CustomScheme> schemes,
                                                        bool use_https_scheme, PostToUi post_to_ui);
  ~SchemeRequests();
  SchemeRequests(const SchemeRequests&) = delete;
  SchemeRequests& operator=(const SchemeRequests&) = delete;

 private:
  SchemeRequests() = default;
  HRESULT on_request(ICoreWebView2WebResourceRequestedEventArgs* args);

  ComPtr<ICoreWebView2> webview_;
  ComPtr<ICoreWebView2Environment> environment_;
  web::WebviewId id_;
  std::vector<CustomScheme> schemes_;
  std::string transport_;
  PostToUi post_to_ui_;
  EventRegistrationToken token_{};
};

}  // namespace orvik::platform::win32
