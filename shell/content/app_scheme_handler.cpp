/*
 * Builds the app-scheme answer in two stages. handle_app_request turns the request URI into a
 * path, and build_response looks that path up in the asset table and assembles the body and
 * headers; any failure becomes a 500 response from failure_response. The HTML branch runs the page
 * through assemble_csp, which returns both the rewritten page and the policy text for the header.
 * security_headers and security_header_value format the configured headers, and to_engine_response
 * converts a finished response into the engine's form.
 */
#include "content/app_scheme_handler.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "content/content_sniffing.hpp"
#include "content/csp_assembly.hpp"
#include "content/request_path.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace orvik::content {

namespace {

constexpr std::string_view header_value_failure = "failed to parse header value";

struct FoundAsset {
  std::string key;
  std::string bytes;
};

// The first candidate key of the path that the table holds. Only keys of the table are ever
// served: a key with "../" in it simply matches nothing.
std::optional<FoundAsset> find_asset(const AssetSource& assets, std::string_view path) {
  // Candidates are tried in the order candidate_asset_keys gives them, and the first key the table
  // holds wins. The key is kept so the caller can test its extension and fetch its hashes. A
  // stored entry that fails to decompress counts as missing.
  for (std::string& key : candidate_asset_keys(path)) {
    if (auto bytes = assets.get(key)) return FoundAsset{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

bool is_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Result<web::HttpResponse> build_response(const AppSchemeContext& context, std::string_view path) {
  auto found = find_asset(context.assets, path);
  if (!found) return Failure{"asset not found: " + std::string(path)};

  web::HttpResponse response;
  std::optional<std::string> policy;
  // The HTML test looks at the key that matched, not at the request path.
  if (found->key.ends_with(".html")) {
    // Most pages are plain ASCII, which is valid UTF-8 as it stands: no second copy for them.
    std::string html = is_ascii(found->bytes) ? std::move(found->bytes) : utf8_lossy(found->bytes);
    if (context.policy) {
      // hashes_for returns the global hashes followed by this page's own.
      const std::vector<PolicyHash> hashes = context.assets.hashes_for(found->key);
      AssembledPage page = assemble_csp(std::move(html), hashes, *context.policy,
                                        context.security.dangerous_disable_asset_csp_modification, context.random);
      response.body = std::move(page.html);
      policy = std::move(page.policy);
    } else {
      response.body = std::move(html);
    }
  } else {
    response.body = std::move(found->bytes);
  }

  // The configured security headers are assigned first, so the origin, type and policy headers
  // always follow them.
  if (context.security.headers) response.headers = security_headers(*context.security.headers);
  response.headers.emplace_back("Access-Control-Allow-Origin", context.window_origin);
  // The type is chosen from the request path and the final body, which for HTML is the page after
  // any policy rewriting; see content_type_for.
  response.headers.emplace_back("Content-Type", std::string(content_type_for(path, response.body)));
  if (policy) response.headers.emplace_back("Content-Security-Policy", std::move(*policy));

  // Every header is checked after assembly, configured ones included, so one control character in
  // any value turns the whole answer into the 500 failure.
  for (const auto& [name, value] : response.headers) {
    if (!is_valid_header_value(value)) return Failure{std::string(header_value_failure)};
  }
  return response;
}

web::HttpResponse failure_response(const std::string& window_origin, std::string message) {
  web::HttpResponse response;
  response.status = 500;
  response.headers.emplace_back("Access-Control-Allow-Origin", window_origin);
  response.headers.emplace_back("Content-Type", "text/plain");
  response.body = std::move(message);
  return response;
}

}  // namespace

web::HttpResponse handle_app_request(const AppSchemeContext& context, const web::HttpRequest& request) {
  const std::string path = app_request_path(context.flavour, request.uri, context.use_https_scheme);
  auto built = build_response(context, path);
  // A failure is not passed on as an error: the engine always receives a response, in this case
  // status 500 with the failure text as its body.
  if (!built) return failure_response(context.window_origin, std::move(built).error());
  return std::move(built).value();
}

std::string security_header_value(const config::HeaderValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  std::string joined;
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    // Example: ["a", "b"] gives "a, b", a map {"b": "2", "a": "1"} gives "a 1; b 2", and an empty
    // list or map gives an empty text.
    for (std::size_t index = 0; index < list->size(); ++index) {
      if (index > 0) joined.append(", ");
      joined.append((*list)[index]);
    }
    return joined;
  }
  // std::map keeps its entries sorted by key.
  bool first = true;
  // Any alternative other than the text and the list is read as the map.
  for (const auto& [key, entry] : std::get<std::map<std::string, std::string>>(value)) {
    if (!first) joined.append("; ");
    joined.append(key).append(" ").append(entry);
    first = false;
  }
  return joined;
}

web::HttpHeaders security_headers(const config::SecurityHeaders& headers) {
  // The array fixes the order in which the headers are sent. An entry whose optional is empty is
  // skipped, so the result holds from zero to 13 headers.
  const std::array<std::pair<std::string_view, const std::optional<config::HeaderValue>*>, 13> ordered{{
      {"Access-Control-Allow-Credentials", &headers.access_control_allow_credentials},
      {"Access-Control-Allow-Headers", &headers.access_control_allow_headers},
      {"Access-Control-Allow-Methods", &headers.access_control_allow_methods},
      {"Access-Control-Expose-Headers", &headers.access_control_expose_headers},
      {"Access-Control-Max-Age", &headers.access_control_max_age},
      {"Cross-Origin-Embedder-Policy", &headers.cross_origin_embedder_policy},
      {"Cross-Origin-Opener-Policy", &headers.cross_origin_opener_policy},
      {"Cross-Origin-Resource-Policy", &headers.cross_origin_resource_policy},
      {"Permissions-Policy", &headers.permissions_policy},
      {"Service-Worker-Allowed", &headers.service_worker_allowed},
      {"Timing-Allow-Origin", &headers.timing_allow_origin},
      {"X-Content-Type-Options", &headers.x_content_type_options},
      {"Orvik-Custom-Header", &headers.orvik_custom_header},
  }};
  web::HttpHeaders result;
  for (const auto& [name, value] : ordered) {
    if (*value) result.emplace_back(std::string(name), security_header_value(**value));
  }
  return result;
}

bool is_valid_header_value(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 other than tab, and 0x7F, are refused. Bytes from 0x80 upward pass
    // here, although to_engine_response, as declared, later drops a header whose value holds
    // anything but tab and visible ASCII.
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

EngineResponse to_engine_response(web::HttpResponse response) {
  EngineResponse engine;
  engine.status = response.status;
  engine.reason_phrase = web::reason_phrase(response.status);
  for (const auto& [name, value] : response.headers) {
    // A header that fails this check is dropped without failing the response. Names are
    // lower-cased and values are kept as they are.
    if (!is_visible_ascii_or_tab(value)) continue;
    engine.header_text.append(ascii_lowercase(name)).append(": ").append(value).append("\n");
  }
  // An empty body leaves `body` empty, so the engine receives no body stream at all rather than an
  // empty one.
  if (!response.body.empty()) engine.body = std::move(response.body);
  return engine;
}

EngineResponse refused_engine_response() {
  EngineResponse engine;
  engine.status = 400;
  engine.reason_phrase = web::reason_phrase(400);
  return engine;
}

}  // namespace orvik::content
