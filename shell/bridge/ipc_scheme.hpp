#pragma once
// The bridge scheme `ipc`: the scheme road of a call. Page script sends an HTTP POST whose path
// is the command name, whose headers carry the callback ids and the invoke key, and whose body
// is the payload; the reply to the call is the HTTP response.
//
// Everything here is outside input from any page: the request, its headers and its body. A
// malformed request is answered with a plain-text failure and never reaches a command.

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/call.hpp"
#include "web/http.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// The name the bridge scheme is registered under.

// Tells the page whether a reply is ok ("ok") or an error ("error").
inline constexpr std::string_view response_kind_header = "Orvik-Response";

// A request of the bridge scheme either ends at once with a response (a preflight, a method
// other than POST, a missing web view, a request that does not parse) or becomes a call.
using IpcSchemeOutcome = std::variant<web::HttpResponse, CallRequest>;

// `webview_exists`: whether the web view the handler was registered for still exists. A body
// longer than `web::call_message_limit` gets `oversized_request_response` without being read.
[[nodiscard]] IpcSchemeOutcome handle_ipc_request(const web::HttpRequest& request, bool webview_exists);

// A POST of the bridge scheme as a call, checked in this order: the command name (the address
// path without its first "/", percent-decoded), the content type, "Orvik-Invoke-Key", "Origin",
// "Orvik-Callback", "Orvik-Error", then the body by its content type. The first failure wins.
[[nodiscard]] Result<CallRequest> parse_ipc_request(const web::HttpRequest& request);

// The refusal of a body longer than `web::call_message_limit`: 413, and an error for the page.
[[nodiscard]] web::HttpResponse oversized_request_response();

// The HTTP response that carries a call's reply back to the page; the reply's body moves into it.
[[nodiscard]] web::HttpResponse ipc_reply_response(CallReply reply);

// A responder for a call of the scheme road: the reply becomes `ipc_reply_response` and goes to
// `send` (which hands it to the engine on the UI thread). Dropped, it sends nothing.
[[nodiscard]] ResponderPtr make_scheme_responder(std::function<void(web::HttpResponse)> send);

}  // namespace orvik::bridge
