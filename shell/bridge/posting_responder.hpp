#pragma once
// The reply of a call that came by the posting road goes back to the document that posted it: a
// JSON value (as data) for the success or the failure id, bytes as data for the success callback, or,
// for large JSON and for bytes, a response channel when one may carry it.

#include <functional>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "web/document.hpp"

namespace orvik::bridge {

// The command by which the page fetches channel data; its reply never travels through a channel.

// Hands a delivery to the document that posted the call (queued for the UI thread by the caller).
using DeliverToCaller = std::function<void(web::DocumentDelivery delivery)>;
// Sends an ok reply body through a response channel for the success id.
using SendThroughChannel = std::function<void(CallbackId success_id, ReplyBody body)>;

// What the posting road keeps of a call to answer it.
struct PostingCall {
  std::string command;
  CallbackId callback = 0;
  CallbackId error = 0;
  bool custom_protocol_ipc_blocked = false;
};

// Delivers `reply`:
// - an error: the error value as JSON, as a callback delivery (data) to the failure id;
// - ok JSON text: through a channel when it begins with "{" or "[" and a channel may carry it,
//   otherwise as a callback delivery to the success id;
// - ok bytes: through a channel when one may carry it, otherwise as data that the page turns into
//   an array of numbers for the success id (the value a callback script with the bytes as a JSON
//   array gives, without a script of numbers for the engine to parse).
// A channel may carry a reply unless the command is the channel fetch, the page has given up the
// scheme road, or `through_channel` is empty. When the reply's JSON text is not valid JSON, the
// reason goes to the failure id as a JSON string instead, by callback script.
void deliver_posting_reply(const PostingCall& call, CallReply reply, const DeliverToCaller& deliver,
                           const SendThroughChannel& through_channel);

// The responder of a posted call; answers at most once, from any thread.
[[nodiscard]] ResponderPtr make_posting_responder(PostingCall call, DeliverToCaller deliver,
                                                  SendThroughChannel through_channel = {});

}  // namespace orvik::bridge
