/*
 * Parses the JSON text that page script posts into a call request, then stamps it with the posting
 * document's URL. parse_posted_message reads the required members in a fixed order (cmd, callback,
 * error, payload, options, invoke key), so a message that lacks several of them reports the first
 * in that order. The payload value is moved out of the parsed document, while the original text
 * stays alive in a shared string for the request's payload_text. receive_posted_message turns a
 * parse failure into a console.error script for the page, and drops a message whose document
 * address is not an absolute URL.
 */
#include "bridge/posted_message.hpp"

#include <memory>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "web/absolute_url.hpp"
#include "support/json_reading.hpp"
#include "support/try.hpp"

namespace orvik::bridge {

namespace {

namespace json = boost::json;
namespace reading = json_reading;

// A header name is a token.
bool is_header_name(std::string_view name) {
  // An empty name is refused; otherwise every byte must be an ASCII letter, digit or listed mark,
  // so a space or colon anywhere rejects the name.
  if (name.empty()) return false;
  for (const char c : name) {
    const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// A header value holds tabs, visible ASCII, spaces and bytes of non-ASCII text; no other controls.
bool is_header_value(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, so UTF-8 text is kept; a value with a carriage return or line
    // feed fails at that byte.
    if (byte != '\t' && (byte < 0x20 || byte == 0x7f)) return false;
  }
  return true;
}

Status read_required_text(const json::object& message, std::string_view name, std::string& out) {
  const json::value* value = message.if_contains(name);
  // Only absence gives the missing-field error; a member that is present but of the wrong type
  // fails in the decoder instead.
  if (value == nullptr) return reading::missing_field(name);
  out = ORVIK_TRY(reading::decode_string(*value));
  return {};
}

Status read_required_id(const json::object& message, std::string_view name, CallbackId& out) {
  const json::value* value = message.if_contains(name);
  if (value == nullptr) return reading::missing_field(name);
  out = ORVIK_TRY(reading::decode_u32(*value));
  return {};
}

Status read_headers(const json::value& value, web::HttpHeaders& out) {
  if (!value.is_object()) return reading::invalid_type(value, "a map");
  for (const auto& entry : value.get_object()) {
    // The value is decoded before the name is checked, so a value that is not text fails with the
    // decoder's error even when the name is also bad.
    std::string header_value = ORVIK_TRY(reading::decode_string(entry.value()));
    const std::string_view name = entry.key();
    if (!is_header_name(name) || !is_header_value(header_value)) {
      return Failure{"invalid header `" + std::string(name) + "` `" + header_value + "`"};
    }
    // Headers are appended in the object's order after any already in out; repeated names are not
    // merged.
    out.emplace_back(std::string(name), std::move(header_value));
  }
  return {};
}

// `options` is optional and so is each of its members; null counts as absent.
Status read_options(const json::object& message, PostedCall& call) {
  CallRequest& request = call.request;
  const json::value* options = message.if_contains("options");
  // With options absent or null, the headers stay empty and the blocked flag stays false.
  if (options == nullptr || options->is_null()) return {};
  if (!options->is_object()) return reading::invalid_type(*options, "struct Options");
  const json::object& members = options->get_object();
  // Unlike options itself, a null headers member is not treated as absent: it fails the map check
  // in read_headers.
  if (const json::value* headers = members.if_contains("headers")) {
    ORVIK_TRY(read_headers(*headers, request.headers));
  }
  if (const json::value* blocked = members.if_contains("customProtocolIpcBlocked")) {
    call.custom_protocol_ipc_blocked = ORVIK_TRY(reading::decode_bool(*blocked));
  }
  return {};
}

}  // namespace

Result<PostedCall> parse_posted_message(std::string text) {
  // The text is moved into a shared string before parsing, so the request can refer to it after
  // this returns without a copy.
  auto kept = std::make_shared<const std::string>(std::move(text));
  json::value document = ORVIK_TRY(reading::parse_input(*kept));
  if (!document.is_object()) return reading::invalid_type(document, "struct Message");
  // The reference is non-const so that the payload can be moved out below.
  json::object& message = document.get_object();

  PostedCall call;
  CallRequest& request = call.request;
  ORVIK_TRY(read_required_text(message, "cmd", request.command));
  ORVIK_TRY(read_required_id(message, "callback", request.callback));
  ORVIK_TRY(read_required_id(message, "error", request.error));
  json::value* payload = message.if_contains("payload");
  if (payload == nullptr) return reading::missing_field("payload");
  // Moving leaves a null behind in the document, which is not read again.
  request.body = std::move(*payload);
  // Pairs the kept text with the name of the member the payload came from.
  request.payload_text = PayloadText{std::move(kept), "payload"};
  ORVIK_TRY(read_options(message, call));
  ORVIK_TRY(read_required_text(message, posted_invoke_key_member, request.invoke_key));
  return call;
}

std::string posted_message_failure_script(std::string_view message) {
  // Serializing the message as a JSON string quotes and escapes it, so quotes or line breaks in
  // the error text cannot end the call's argument early.
  return "console.error(" + json::serialize(json::string_view(message.data(), message.size())) + ")";
}

PostedMessageOutcome receive_posted_message(std::string text, std::string_view document_url) {
  auto call = parse_posted_message(std::move(text));
  if (!call) return PostedMessageRejected{posted_message_failure_script(call.error())};
  auto origin_url = web::parse_absolute_url(document_url);
  // Parsing comes first, so a malformed message from a document without a valid address still gets
  // the failure script.
  if (!origin_url) return PostedMessageIgnored{};
  call->request.origin_url = std::move(*origin_url);
  return std::move(call).value();
}

}  // namespace orvik::bridge
