#pragma once
// Completes a pending WebKitGTK custom-scheme request with an HttpResponse.

#include <webkit2/webkit2.h>

#include "platform/platform.hpp"

namespace orvik::platform::gtk {

class GtkSchemeResponder final : public SchemeResponder {
 public:
  explicit GtkSchemeResponder(WebKitURISchemeRequest* request);
  ~GtkSchemeResponder() override;
  GtkSchemeResponder(const GtkSchemeResponder&) = delete;
  GtkSchemeResponder& operator=(const GtkSchemeResponder&) = delete;

  void respond(const HttpResponse& response) override;

 private:
  WebKitURISchemeRequest* request_;  // owned reference; null once answered
};

// The engine's request as an HttpRequest (method, address, headers, body).
HttpRequest read_scheme_request(WebKitURISchemeRequest* request);

}  // namespace orvik::platform::gtk
