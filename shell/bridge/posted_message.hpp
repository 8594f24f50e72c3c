#pragma once
// The posting road of a call: page script posts one JSON text (a `Message`) through the web
// engine's message channel, and the native side turns it into a call.
//
// The text and the address of the posting document are outside input from any page.

#include <string>
#include <string_view>
#include <variant>

#include "bridge/call.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// The member of a posted message that carries the invoke key.
inline constexpr std::string_view posted_invoke_key_member = "__ORVIK_INVOKE_KEY__";

// A parsed `Message`: the call request, read straight into the shape the call pipeline takes, and
// whether the page has given up the scheme road (so that the reply must not travel through a
// channel fetched by that road). The request's origin URL is the posting document's address,
// set by `receive_posted_message`.
struct PostedCall {
  CallRequest request;
  bool custom_protocol_ipc_blocked = false;
};

// Reads `cmd` (text), `callback` and `error` (unsigned 32-bit), `payload` (any value, required),
// `options` (optional: `headers`, a map of text to text, each a valid HTTP header, and
// `customProtocolIpcBlocked`, a flag) and `__ORVIK_INVOKE_KEY__` (text). Members may come in any
// order; unknown members are ignored. Fails with the JSON reader's message ("missing field
// `cmd`", "invalid type: …"), or "invalid header `NAME` `VALUE`". The text is kept (the request's
// `payload_text`), not copied.
[[nodiscard]] Result<PostedCall> parse_posted_message(std::string text);

// The script that shows a parse failure in the page: console.error("…").
[[nodiscard]] std::string posted_message_failure_script(std::string_view message);

// What to do with a posted message:
//   PostedCall: run the call, answering with a posting responder;
struct PostedMessageRejected {  // evaluate `script` in the web view that posted it
  std::string script;
};
struct PostedMessageIgnored {};  // the posting document's address is no URL
using PostedMessageOutcome = std::variant<PostedCall, PostedMessageRejected, PostedMessageIgnored>;

// Parses the message posted by the document at `document_url`, which becomes the call's origin URL.
[[nodiscard]] PostedMessageOutcome receive_posted_message(std::string text, std::string_view document_url);

}  // namespace orvik::bridge
