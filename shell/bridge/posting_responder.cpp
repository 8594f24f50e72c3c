/*
 * Routes a finished call's reply back to the page that posted the call. deliver_posting_reply
 * picks one of three paths. The first is a response channel for structured JSON or bytes when one
 * may be used. The second is a data delivery to the callback or error id. The third, when JSON
 * text cannot be packed, is a script that hands the reason to the error id. make_posting_responder
 * wraps this routing in a responder that owns copies of the call fields and both delivery
 * functions.
 */
#include "bridge/posting_responder.hpp"
#include "web/protocol.hpp"

#include <utility>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "bridge/callback_script.hpp"

namespace orvik::bridge {

namespace {

// The value goes to the page as data: the backend hands it to the page's callback without a
// script for the engine to parse.
void deliver_json(const PostingCall& call, CallbackId target, std::string_view json_text, const DeliverToCaller& deliver) {
  auto value = callback_delivery(target, json_text);
  if (value) {
    deliver(std::move(value).value());
    return;
  }
  // If the text cannot become a delivery, the reason is quoted as a JSON string and sent to the
  // error id, even for a success reply.
  const std::string reason = boost::json::serialize(boost::json::string_view(value.error()));
  deliver(web::ScriptDelivery{plain_callback_script(call.error, reason)});
}

// Only the first byte counts: an object or array qualifies, while a number, a string or leading
// whitespace does not.
bool starts_structure(std::string_view text) { return text.starts_with('{') || text.starts_with('['); }

}  // namespace

void deliver_posting_reply(const PostingCall& call, CallReply reply, const DeliverToCaller& deliver,
                           const SendThroughChannel& through_channel) {
  // An empty through_channel, the channel fetch command itself, or a page that blocked the scheme
  // road each force direct delivery.
  const bool channel_may_carry =
      through_channel && call.command != web::channel_fetch_command && !call.custom_protocol_ipc_blocked;

  if (auto* failure = std::get_if<CallReply::Error>(&reply.outcome)) {
    // Error replies never travel through a channel.
    deliver_json(call, call.error, boost::json::serialize(failure->value), deliver);
    return;
  }
  auto& body = std::get<CallReply::Ok>(reply.outcome).body;
  if (auto* json = std::get_if<JsonText>(&body)) {
    if (channel_may_carry && starts_structure(json->text)) {
      through_channel(call.callback, std::move(body));
      return;
    }
    deliver_json(call, call.callback, json->text, deliver);
    return;
  }
  if (channel_may_carry) {
    through_channel(call.callback, std::move(body));
    return;
  }
  // The body is taken as RawBytes here; std::get throws bad_variant_access if it holds anything
  // else.
  deliver(web::BytesDelivery{bytes_as_array_callback_function(call.callback),
                                  std::move(std::get<RawBytes>(body).bytes)});
}

ResponderPtr make_posting_responder(PostingCall call, DeliverToCaller deliver, SendThroughChannel through_channel) {
  return std::make_shared<Responder>(
      [call = std::move(call), deliver = std::move(deliver),
       through_channel = std::move(through_channel)](CallReply reply) {
        deliver_posting_reply(call, std::move(reply), deliver, through_channel);
      });
}

}  // namespace orvik::bridge
