/*
 * Turns an HTTP request of the bridge scheme into either an immediate response or a CallRequest,
 * and a CallReply back into an HTTP response. handle_ipc_request screens the method, the web view
 * and the body size, then parse_ipc_request reads the headers and the body. Every response built
 * in the file goes through with_cors_headers.
 */
#include "bridge/ipc_scheme.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "web/absolute_url.hpp"
#include "web/protocol.hpp"
#include "support/json_reading.hpp"
#include "support/media_type.hpp"
#include "support/text.hpp"

namespace orvik::bridge {

namespace {

using web::HttpRequest;
using web::HttpResponse;

constexpr std::string_view plain_text = "text/plain";

web::HttpResponse plain_text_response(int status, std::string body) {
  web::HttpResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", plain_text);
  response.body = std::move(body);
  return response;
}

// Every answer of the handler, whatever its status, lets any page read it and the reply kind.
web::HttpResponse with_cors_headers(web::HttpResponse response) {
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  response.headers.emplace_back("Access-Control-Expose-Headers", response_kind_header);
  return response;
}

// The path of an address "scheme://authority/path?query#fragment" (empty when it has none). Both
// address forms of the bridge scheme ("ipc://localhost/…" and "http://ipc.localhost/…") have the
// same path, so no conversion is needed first.
std::string_view address_path(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || address.substr(colon, 3) != "://") return {};
  const std::string_view after_scheme = address.substr(colon + 3);
  const std::size_t path_start = after_scheme.find('/');
  if (path_start == std::string_view::npos) return {};
  return after_scheme.substr(path_start);
}

std::string command_name(std::string_view address) {
  std::string_view path = address_path(address);
  // Only the first slash is removed; later slashes stay in the command, and "/plugin%3Aping"
  // decodes to "plugin:ping".
  if (path.starts_with('/')) path.remove_prefix(1);
  return percent_decode_lossy(path);
}

// The header name with its own two failure texts, so each required header reports its own
// messages.
struct HeaderTexts {
  std::string_view name;
  std::string_view missing;
  std::string_view not_text;
};

Result<std::string_view> required_header(const web::HttpRequest& request, const HeaderTexts& texts) {
  const std::string* value = web::find_header(request.headers, texts.name);
  if (value == nullptr) return Failure{std::string(texts.missing)};
  if (!is_visible_ascii_or_tab(*value)) return Failure{std::string(texts.not_text)};
  return std::string_view(*value);
}

Result<CallbackId> callback_header(const web::HttpRequest& request, const HeaderTexts& texts,
                                   std::string_view not_numeric) {
  auto value = required_header(request, texts);
  if (!value) return Failure{std::move(value).error()};
  const auto id = parse_decimal_u32(*value);
  if (!id) return Failure{std::string(not_numeric)};
  return *id;
}

const MediaType& octet_stream_type() {
  static const MediaType type{"application", "octet-stream", {}};
  return type;
}

const MediaType& json_type() {
  static const MediaType type{"application", "json", {}};
  return type;
}

Result<MediaType> content_type(const web::HttpRequest& request) {
  const std::string* value = web::find_header(request.headers, "Content-Type");
  // A missing or non-text Content-Type is read as application/octet-stream rather than refused;
  // only a present value that MediaType::parse rejects fails.
  if (value == nullptr || !is_visible_ascii_or_tab(*value)) return octet_stream_type();
  auto parsed = MediaType::parse(*value);
  if (!parsed) return Failure{"unknown content type"};
  return std::move(parsed).value();
}

Result<CallBody> call_body(const MediaType& type, const std::string& body) {
  if (type == octet_stream_type()) return CallBody{RawBytes{body}};
  if (type == json_type()) {
    // An empty JSON body stands for an empty object, so a call without arguments need not send
    // "{}".
    if (body.empty()) return CallBody{boost::json::object()};
    auto value = json_reading::parse_input(body);
    if (!value) return Failure{std::move(value).error()};
    return CallBody{std::move(value).value()};
  }
  return Failure{"content type " + type.serialize() + " is not implemented"};
}

}  // namespace

Result<CallRequest> parse_ipc_request(const web::HttpRequest& request) {
  CallRequest call;
  // The command name is taken before any check and is not validated here; an address without a
  // path gives an empty name.
  call.command = command_name(request.uri);

  // The content type is resolved before the headers, so an unparsable Content-Type wins over a
  // missing invoke key; the body it selects is read last.
  auto type = content_type(request);
  if (!type) return Failure{std::move(type).error()};

  auto key = required_header(request, {"Orvik-Invoke-Key", "missing Orvik-Invoke-Key header",
                                       "Orvik invoke key header value must be a string"});
  if (!key) return Failure{std::move(key).error()};
  call.invoke_key = std::string(*key);

  auto origin = required_header(request, {"Origin", "missing Origin header", "Origin header value must be a string"});
  if (!origin) return Failure{std::move(origin).error()};
  auto origin_url = web::parse_absolute_url(*origin);
  if (!origin_url) return Failure{"Origin header is not a valid URL"};
  call.origin_url = std::move(*origin_url);

  auto callback = callback_header(request,
                                  {"Orvik-Callback", "missing Orvik-Callback header",
                                   "Orvik callback header value must be a string"},
                                  "Orvik callback header value must be a numeric string");
  if (!callback) return Failure{std::move(callback).error()};
  call.callback = *callback;

  // Orvik-Error goes through the same reader as Orvik-Callback, so both must pass the same decimal
  // check.
  auto error = callback_header(request,
                               {"Orvik-Error", "missing Orvik-Error header", "Orvik error header value must be a string"},
                               "Orvik error header value must be a numeric string");
  if (!error) return Failure{std::move(error).error()};
  call.error = *error;

  auto body = call_body(*type, request.body);
  if (!body) return Failure{std::move(body).error()};
  call.body = std::move(body).value();
  // Only a JSON body keeps its request text beside the parsed value; a raw body has no text copy.
  if (std::holds_alternative<boost::json::value>(call.body)) {
    call.payload_text.text = std::make_shared<const std::string>(request.body);
  }

  // Every request header is copied into the call, including those already consumed above.
  call.headers = request.headers;
  return call;
}

IpcSchemeOutcome handle_ipc_request(const web::HttpRequest& request, bool webview_exists) {
  // A preflight gets 200 with every header allowed before the method, web view or body is checked.
  if (request.method == "OPTIONS") {
    web::HttpResponse response;
    response.status = 200;
    response.headers.emplace_back("Access-Control-Allow-Headers", "*");
    return with_cors_headers(std::move(response));
  }
  if (request.method != "POST") {
    return with_cors_headers(plain_text_response(405, "only POST and OPTIONS are allowed"));
  }
  if (!webview_exists) {
    return with_cors_headers(plain_text_response(500, "failed to acquire webview reference"));
  }
  // The size check comes before parsing, and its 413 carries the error kind header, which the
  // other failures here lack.
  if (request.body.size() > web::call_message_limit) return oversized_request_response();
  auto call = parse_ipc_request(request);
  // A parse failure reaches the page as a 500 whose body is the first failure text, e.g. "missing
  // Origin header".
  if (!call) return with_cors_headers(plain_text_response(500, std::move(call).error()));
  return std::move(call).value();
}

web::HttpResponse oversized_request_response() {
  auto response = plain_text_response(
      413, "the request body is larger than " + std::to_string(web::call_message_limit) + " bytes");
  // An answer the page reads as the call's failure.
  response.headers.emplace_back(response_kind_header, "error");
  return with_cors_headers(std::move(response));
}

web::HttpResponse ipc_reply_response(CallReply reply) {
  web::HttpResponse response;
  response.status = 200;
  // An ok reply has status 200 whatever its body; the kind header and content type tell the page
  // how to read it.
  if (auto* ok = std::get_if<CallReply::Ok>(&reply.outcome)) {
    response.headers.emplace_back(response_kind_header, "ok");
    if (auto* json = std::get_if<JsonText>(&ok->body)) {
      response.headers.emplace_back("Content-Type", "application/json");
      response.body = std::move(json->text);
    } else {
      response.headers.emplace_back("Content-Type", "application/octet-stream");
      response.body = std::move(std::get<RawBytes>(ok->body).bytes);
    }
  } else {
    response.headers.emplace_back(response_kind_header, "error");
    response.headers.emplace_back("Content-Type", "application/json");
    // An error reply is also status 200; its value is serialised as JSON and the kind header marks
    // it as an error.
    response.body = boost::json::serialize(std::get<CallReply::Error>(reply.outcome).value);
  }
  return with_cors_headers(std::move(response));
}

ResponderPtr make_scheme_responder(std::function<void(web::HttpResponse)> send) {
  return std::make_shared<Responder>(
      [send = std::move(send)](CallReply reply) { send(ipc_reply_response(std::move(reply))); });
}

}  // namespace orvik::bridge
