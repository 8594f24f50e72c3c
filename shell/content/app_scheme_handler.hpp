#pragma once
// Answers a request of the app scheme `orvik` from the embedded asset table: the asset found for
// the request path, its content type, "Access-Control-Allow-Origin" with the window origin, the
// configured security headers and, for HTML pages while a policy is configured, a content
// security policy of its own. Pure: it runs on any thread and keeps nothing between requests;
// registering the scheme and completing the engine's pending answer on the UI thread belong to
// the platform layer.

#include <optional>
#include <string>
#include <string_view>

#include "config/config_record.hpp"
#include "content/asset_source.hpp"
#include "content/csp_assembly.hpp"
#include "web/flavour.hpp"
#include "web/http.hpp"
#include "support/random.hpp"

namespace orvik::content {

// What a web view's app-scheme handler knows, fixed when the web view is prepared.
struct AppSchemeContext {
  const web::Flavour& flavour;
  std::string window_origin;  // see window_origin.hpp
  bool use_https_scheme = false;
  const config::SecurityConfig& security;
  const AssetSource& assets;
  RandomFill random;  // the source of the policy nonces
  // The configured policy, split here once rather than for every page served.
  std::optional<SplitPolicy> policy = security.csp ? std::optional<SplitPolicy>(*security.csp) : std::nullopt;
};

// The response to one request: status 200 with the asset, or status 500 with "Content-Type"
// "text/plain", "Access-Control-Allow-Origin" and the failure text as the body when no asset
// answers ("asset not found: " and the path) or a header value holds a control character
// ("failed to parse header value").
[[nodiscard]] web::HttpResponse handle_app_request(const AppSchemeContext& context,
                                                        const web::HttpRequest& request);

// The value of a configured security header: a text as it is, a list joined with ", ", a map
// sorted by key with each entry written "key value" and the entries joined with "; ".
[[nodiscard]] std::string security_header_value(const config::HeaderValue& value);

// The configured security headers in the order in which they are sent; unset ones are left out.
[[nodiscard]] web::HttpHeaders security_headers(const config::SecurityHeaders& headers);

// True when a header value can be sent at all: no control character other than a tab.
[[nodiscard]] bool is_valid_header_value(std::string_view value);

// The response in the form the engine takes it: the status, its standard reason phrase, one text
// with a line "name: value\n" per header (names in lower case; a header whose value holds
// anything but tab and visible ASCII is left out), and a body stream only for a non-empty body.
struct EngineResponse {
  int status = 200;
  std::string_view reason_phrase;
  std::string header_text;
  std::optional<std::string> body;
};

[[nodiscard]] EngineResponse to_engine_response(web::HttpResponse response);

// Given to the engine instead when it refuses to create the response object: status 400,
// "Bad Request", no headers and no body.
[[nodiscard]] EngineResponse refused_engine_response();

}  // namespace orvik::content
