#pragma once
// Completes a pending WebKitGTK custom-scheme request with an HttpResponse.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/platform.hpp"

namespace orvik::platform::gtk {

class GtkSchemeResponder final : public SchemeResponder {
 public:
  using PostToUi = std::function<void(std::function<void()>)>;

  // `post_to_ui` carries work to the UI thread: the engine is only ever told on that thread,
  // also when the last holder of an unanswered responder lets it go on a task thread.
  GtkSchemeResponder(WebKitURISchemeRequest* request, PostToUi post_to_ui);
  ~GtkSchemeResponder() override;
  GtkSchemeResponder(const GtkSchemeResponder&) = delete;
  GtkSchemeResponder& operator=(const GtkSchemeResponder&) = delete;

  void respond(web::HttpResponse response) override;

 private:
  WebKitURISchemeRequest* request_;  // owned reference; null once answered
  PostToUi post_to_ui_;
};

// The engine's request as an HttpRequest (method, address, headers; the body only with
// `read_body`, and of a body longer than `web::call_message_limit` only one byte more than that).
web::HttpRequest read_scheme_request(WebKitURISchemeRequest* request, bool read_body);

}  // namespace orvik::platform::gtk
