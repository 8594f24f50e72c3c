// Feeds arbitrary posted texts to the posting road: the message parser, the call request built
// from it, the posting responder and the callback script. Checks that a rejected message becomes
// one console.error call, that an accepted one answers exactly once, and that a callback script
// is only built from valid JSON and never holds a raw line break inside its wrapped form.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/json/serialize.hpp>

#include "web/absolute_url.hpp"
#include "bridge/callback_script.hpp"
#include "support/json_reading.hpp"
#include "bridge/posted_message.hpp"
#include "bridge/posting_responder.hpp"

namespace {

namespace bridge = orvik::bridge;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_callback_script(std::string_view text) {
  const auto script = bridge::callback_script(7, text);
  if (!script) return;
  require(script->starts_with("window.__ORVIK_INTERNALS__.runCallback(7, "));
  require(script->ends_with(")"));
  const std::string_view value(script->data() + 42, script->size() - 43);
  if (value.starts_with("JSON.parse('")) require(value.find_first_of("\n\r") == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The same bytes as a posting document's address, and as a reply's JSON text.
  (void)orvik::web::parse_absolute_url(text);
  check_callback_script(text);

  const auto outcome = bridge::receive_posted_message(std::string(text), "http://orvik.localhost/index.html");
  if (const auto* rejected = std::get_if<bridge::PostedMessageRejected>(&outcome)) {
    require(rejected->script.starts_with("console.error(\"") && rejected->script.ends_with("\")"));
    require(!bridge::parse_posted_message(std::string(text)));
    return 0;
  }
  const auto& ready = std::get<bridge::PostedCall>(outcome);
  require(ready.request.origin_url.buffer() == "http://orvik.localhost/index.html");

  std::vector<std::string> scripts;
  int channel_sends = 0;
  auto responder = bridge::make_posting_responder(
      bridge::PostingCall{ready.request.command, ready.request.callback, ready.request.error,
                          ready.custom_protocol_ipc_blocked},
      [&scripts](orvik::web::DocumentDelivery delivery) {
        // A JSON reply is always delivered as a JSON value, never as bytes.
        require(std::holds_alternative<orvik::web::CallbackDelivery>(delivery));
        const auto& value = std::get<orvik::web::CallbackDelivery>(delivery);
        scripts.push_back(orvik::web::callback_script(value.callback, value.json));
      },
      [&channel_sends](bridge::CallbackId, bridge::ReplyBody) { ++channel_sends; });
  const std::string payload = boost::json::serialize(std::get<boost::json::value>(ready.request.body));
  responder->reply(bridge::CallReply::ok_json(payload));
  responder->reply(bridge::CallReply::error(ready.request.command));
  require(scripts.size() + static_cast<std::size_t>(channel_sends) == 1);
  for (const auto& script : scripts) {
    // A reply made from a value that was read successfully always makes a script for the
    // success id, never the fallback rejection.
    require(script.starts_with("window.__ORVIK_INTERNALS__.runCallback(" + std::to_string(ready.request.callback) + ", "));
  }
  return 0;
}
