// Feeds arbitrary bridge scheme requests to the handler. Input layout: the method on the first
// line, the address on the second, then one "Name:value" header per line; after the first empty
// line, the body. Checks that every immediate answer carries the CORS headers last, that a
// parsed call is consistent with the request, and that its reply can be built.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/serialize.hpp>

#include "bridge/callback_script.hpp"
#include "bridge/ipc_scheme.hpp"

namespace {

using orvik::web::HttpRequest;
using orvik::web::HttpResponse;

void require(bool condition) {
  if (!condition) std::abort();
}

HttpRequest request_from(std::string_view data) {
  HttpRequest request;
  const std::size_t head_end = data.find("\n\n");
  std::string_view head = data.substr(0, head_end);
  if (head_end != std::string_view::npos) request.body = std::string(data.substr(head_end + 2));

  auto next_line = [&head]() {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    return line;
  };
  request.method = std::string(next_line());
  request.uri = std::string(next_line());
  while (!head.empty()) {
    const std::string_view line = next_line();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      request.headers.emplace_back(std::string(line), std::string());
    } else {
      request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
    }
  }
  return request;
}

void check_cors_last(const HttpResponse& response) {
  const auto& headers = response.headers;
  require(headers.size() >= 2);
  require(headers[headers.size() - 2].first == "Access-Control-Allow-Origin");
  require(headers[headers.size() - 2].second == "*");
  require(headers[headers.size() - 1].first == "Access-Control-Expose-Headers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const HttpRequest request = request_from(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool is_post = request.method == "POST";

  const auto without_webview = orvik::bridge::handle_ipc_request(request, false);
  require(std::holds_alternative<HttpResponse>(without_webview));
  check_cors_last(std::get<HttpResponse>(without_webview));

  const auto outcome = orvik::bridge::handle_ipc_request(request, true);
  const auto parsed = orvik::bridge::parse_ipc_request(request);
  if (const auto* response = std::get_if<HttpResponse>(&outcome)) {
    check_cors_last(*response);
    if (is_post) {
      require(response->status == 500);
      require(!parsed && response->body == parsed.error());
    }
    return 0;
  }

  // A call: only a POST that parses becomes one, and it keeps every request header.
  const auto& call = std::get<orvik::bridge::CallRequest>(outcome);
  require(is_post && parsed);
  require(call.headers == request.headers);
  require(call.command == parsed->command && call.callback == parsed->callback && call.error == parsed->error);

  // The reply to it can always be built and delivered by script.
  const auto error_response = orvik::bridge::ipc_reply_response(orvik::bridge::CallReply::error(call.command));
  check_cors_last(error_response);
  if (const auto* json = std::get_if<boost::json::value>(&call.body)) {
    const std::string text = boost::json::serialize(*json);
    check_cors_last(orvik::bridge::ipc_reply_response(orvik::bridge::CallReply::ok_json(text)));
    require(orvik::bridge::callback_script(call.callback, text).has_value());
  } else {
    const auto& bytes = std::get<orvik::bridge::RawBytes>(call.body).bytes;
    require(bytes == request.body);
    require(orvik::bridge::ipc_reply_response(orvik::bridge::CallReply::ok_bytes(bytes)).body == bytes);
  }
  return 0;
}
