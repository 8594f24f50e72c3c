#pragma once
// One bridge call on the native side and its single reply.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/value.hpp>
#include <boost/url/url.hpp>

#include "web/http.hpp"

namespace orvik::bridge {

// Names a page-side callback function (drawn at random by the page).
using CallbackId = std::uint32_t;

// The payload of a call: a JSON value, or raw bytes on the scheme road.
struct RawBytes {
  std::string bytes;
};
using CallBody = std::variant<boost::json::value, RawBytes>;

// The JSON text a payload was read from. A JSON value keeps one member per key, so a command
// whose options must refuse a key given twice reads the text again (see
// `CommandArguments::first_duplicate_key`). Empty for a bytes payload.
struct PayloadText {
  std::shared_ptr<const std::string> text;
  // The payload is the value of this top-level member of `text`; empty: the whole text.
  std::string_view member;
};

struct CallRequest {
  std::string command;
  CallbackId callback = 0;
  CallbackId error = 0;
  boost::urls::url origin_url;
  CallBody body;
  PayloadText payload_text;
  web::HttpHeaders headers;
  std::string invoke_key;
};

// An ok reply carries JSON text (already serialised) or raw bytes.
struct JsonText {
  std::string text;
};
using ReplyBody = std::variant<JsonText, RawBytes>;

struct CallReply {
  struct Ok {
    ReplyBody body;
  };
  struct Error {
    boost::json::value value;  // as a rule a JSON string holding a message
  };
  std::variant<Ok, Error> outcome;

  static CallReply ok_json(std::string json_text) { return {Ok{JsonText{std::move(json_text)}}}; }
  static CallReply ok_bytes(std::string bytes) { return {Ok{RawBytes{std::move(bytes)}}}; }
  static CallReply error(std::string message) { return {Error{boost::json::value(message)}}; }
  bool is_ok() const { return std::holds_alternative<Ok>(outcome); }
};

// What a road does with the reply of one call.
using ReplyHandler = std::function<void(CallReply)>;

// The responder slot of one call: the first reply takes the handler out under the lock; later
// replies find the slot empty and do nothing. Callable from any thread.
class Responder {
 public:
  explicit Responder(ReplyHandler handler) : handler_(std::move(handler)) {}
  void reply(CallReply reply);
  // Releases the call without replying (a dropped call gets no answer of any kind).
  void drop();

 private:
  std::mutex mutex_;
  ReplyHandler handler_;
};

using ResponderPtr = std::shared_ptr<Responder>;

}  // namespace orvik::bridge
