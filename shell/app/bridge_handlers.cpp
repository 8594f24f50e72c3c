#include "app/bridge_handlers.hpp"

#include <variant>

#include "app/shell.hpp"
#include "bridge/channel.hpp"
#include "bridge/channel_hub.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/posted_message.hpp"
#include "bridge/posting_responder.hpp"

namespace orvik::app {

namespace {
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Large and structured replies of a posted call travel through a response channel to the frame
// that posted; its scripts stop when the web view closes.
bridge::SendThroughChannel response_channel(const Shell& shell, platform::WebviewId webview,
                                            bridge::ScriptSink::Post to_frame) {
  const auto sink = shell.script_sink(webview);
  if (!sink) return {};
  return [frame = sink->redirected(std::move(to_frame))](bridge::CallbackId success, bridge::ReplyBody body) {
    // A reply that cannot be delivered has no one left to tell.
    (void)bridge::send_through_response_channel(*frame, success, std::move(body),
                                                bridge::ChannelHub::process().data());
  };
}

}  // namespace

platform::SchemeHandler bridge_scheme_handler(Shell& shell, std::string webview_label) {
  return [&shell, label = std::move(webview_label)](platform::WebviewId, platform::HttpRequest request,
                                                    std::shared_ptr<platform::SchemeResponder> answer) {
    const auto labels = shell.labels_of_webview(label);
    auto outcome = bridge::handle_ipc_request(request, labels.has_value());
    if (auto* response = std::get_if<platform::HttpResponse>(&outcome)) {
      answer->respond(*response);
      return;
    }
    // The reply may come from any thread; the engine is answered on the UI thread.
    auto responder = bridge::make_scheme_responder([&shell, answer](platform::HttpResponse response) {
      shell.platform().post_to_ui([answer, response = std::move(response)] { answer->respond(response); });
    });
    shell.calls().enter(std::move(std::get<bridge::CallRequest>(outcome)), labels->window_label,
                        labels->webview_label, std::move(responder));
  };
}

platform::MessageHandler posted_message_handler(Shell& shell) {
  return [&shell](platform::WebviewId webview, platform::PostedMessage message) {
    const auto labels = shell.labels_of_webview(webview);
    if (!labels) return;  // the web view is gone: the message is ignored
    // Replies are scripts run in the frame that posted, always posted to the UI thread in order.
    auto evaluate = [&shell, webview, sender = message](std::string script) {
      shell.platform().post_to_ui([&shell, webview, sender, script = std::move(script)]() mutable {
        shell.platform().evaluate_script_in_frame(webview, sender, std::move(script));
      });
    };
    auto outcome = bridge::receive_posted_message(message.body, message.frame_url);
    std::visit(Overloaded{
                   [&](bridge::PostedCallReady& ready) {
                     auto responder = bridge::make_posting_responder(
                         {ready.request.command, ready.request.callback, ready.request.error,
                          ready.custom_protocol_ipc_blocked},
                         evaluate, response_channel(shell, webview, evaluate));
                     shell.calls().enter(std::move(ready.request), labels->window_label, labels->webview_label,
                                         std::move(responder));
                   },
                   [&](bridge::PostedMessageRejected& rejected) { evaluate(std::move(rejected.script)); },
                   [](bridge::PostedMessageIgnored&) {},
               },
               outcome);
  };
}

}  // namespace orvik::app
