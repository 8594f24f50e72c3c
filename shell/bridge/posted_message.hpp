#pragma once
// The posting road of a call: page script posts one JSON text (a `Message`) through the web
// engine's message channel, and the native side turns it into a call.
//
// The text and the address of the posting document are outside input from any page.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/value.hpp>

#include "bridge/call.hpp"
#include "web/http.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// The member of a posted message that carries the invoke key.
inline constexpr std::string_view posted_invoke_key_member = "__ORVIK_INVOKE_KEY__";

// A parsed `Message`: what the call request needs, and whether the page has given up the scheme
// road (so that the reply must not travel through a channel fetched by that road).
struct PostedCall {
  std::string command;
  CallbackId callback = 0;
  CallbackId error = 0;
  boost::json::value payload;
  PayloadText payload_text;  // the whole message text, the payload as its member "payload"
  web::HttpHeaders headers;
  bool custom_protocol_ipc_blocked = false;
  std::string invoke_key;
};

// Reads `cmd` (text), `callback` and `error` (unsigned 32-bit), `payload` (any value, required),
// `options` (optional: `headers`, a map of text to text, each a valid HTTP header, and
// `customProtocolIpcBlocked`, a flag) and `__ORVIK_INVOKE_KEY__` (text). Members may come in any
// order; unknown members are ignored. Fails with the JSON reader's message ("missing field
// `cmd`", "invalid type: …"), or "invalid header `NAME` `VALUE`".
[[nodiscard]] Result<PostedCall> parse_posted_message(std::string_view text);

// The script that shows a parse failure in the page: console.error("…").
[[nodiscard]] std::string posted_message_failure_script(std::string_view message);

// The call request of a parsed message posted by the document at `document_url`, which becomes the
// call's origin URL. Nothing when that address is no absolute URL.
[[nodiscard]] std::optional<CallRequest> posted_call_request(PostedCall call, std::string_view document_url);

// What to do with a posted message:
struct PostedCallReady {  // run the call, answering with a posting responder
  CallRequest request;
  bool custom_protocol_ipc_blocked = false;
};
struct PostedMessageRejected {  // evaluate `script` in the web view that posted it
  std::string script;
};
struct PostedMessageIgnored {};  // the posting document's address is no URL
using PostedMessageOutcome = std::variant<PostedCallReady, PostedMessageRejected, PostedMessageIgnored>;

[[nodiscard]] PostedMessageOutcome receive_posted_message(std::string_view text, std::string_view document_url);

}  // namespace orvik::bridge
