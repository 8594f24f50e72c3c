#include "app/bridge_handlers.hpp"

#include <variant>

#include "app/shell.hpp"
#include "web/absolute_url.hpp"
#include "bridge/channel.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/posted_message.hpp"
#include "bridge/posting_responder.hpp"

namespace orvik::app {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

bool same_origin(boost::urls::url_view a, boost::urls::url_view b) {
  return a.scheme() == b.scheme() && a.encoded_host() == b.encoded_host() &&
         web::effective_port(a) == web::effective_port(b);
}

// The scheme road names no document: the engine tells the requesting document's origin (the
// "Origin" header, which a page cannot set) and the web view, nothing more. Deliveries for such
// a call go to the main frame's current document when it has that origin; otherwise the call
// has no document, and commands that need one fail.
std::optional<bridge::DocumentSink> scheme_caller_document(Shell& shell, web::WebviewId webview,
                                                           const boost::urls::url& origin) {
  auto* view = shell.platform().webview(webview);
  if (!view) return std::nullopt;
  auto main = view->main_document();
  if (!main) return std::nullopt;
  auto address = web::parse_absolute_url(main->url);
  if (!address || !same_origin(*address, origin)) return std::nullopt;
  const web::DocumentRef document{webview, main->id};
  shell.host().add_document(document);
  return bridge::DocumentSink(shell.host(), document);
}

// Large and structured replies of a posted call travel through a response channel to the
// document that posted.
bridge::SendThroughChannel response_channel(Shell& shell, const bridge::DocumentSink& caller) {
  return [caller, &data = shell.channel_data()](bridge::CallbackId success, bridge::ReplyBody body) {
    // A reply that cannot be delivered has no one left to tell.
    (void)bridge::send_through_response_channel(caller, success, std::move(body), data);
  };
}

}  // namespace

platform::SchemeHandler bridge_scheme_handler(Shell& shell) {
  return [&shell](web::WebviewId id, web::HttpRequest request, std::shared_ptr<platform::SchemeResponder> answer) {
    const auto webview = shell.host().webview(id);
    auto outcome = bridge::handle_ipc_request(request, webview.has_value());
    if (auto* response = std::get_if<web::HttpResponse>(&outcome)) {
      answer->respond(std::move(*response));
      return;
    }
    auto& call = std::get<bridge::CallRequest>(outcome);
    bridge::Caller caller{webview->window_label, webview->label,
                          scheme_caller_document(shell, webview->id, call.origin_url), &shell.channel_data()};
    // The reply may come from any thread; the engine is answered on the UI thread.
    auto responder = bridge::make_scheme_responder([&shell, answer](web::HttpResponse response) {
      shell.platform().post_to_ui([answer, response = std::move(response)]() mutable {
        answer->respond(std::move(response));
      });
    });
    shell.calls().enter(std::move(call), std::move(caller), std::move(responder), Road::scheme);
  };
}

platform::MessageHandler posted_message_handler(Shell& shell) {
  return [&shell](web::WebviewId webview, platform::PostedMessage message) {
    const auto entry = shell.host().webview(webview);
    if (!entry) return;  // the web view is gone: the message is ignored
    const web::DocumentRef document{webview, message.document};
    shell.host().add_document(document);
    const bridge::DocumentSink sender(shell.host(), document);
    // Everything for this call goes to the document that posted it, and nowhere once it is gone.
    auto deliver = [sender](web::DocumentDelivery delivery) { (void)sender.deliver(std::move(delivery)); };
    auto outcome = bridge::receive_posted_message(message.body, message.document_url);
    std::visit(Overloaded{
                   [&](bridge::PostedCallReady& ready) {
                     auto responder = bridge::make_posting_responder(
                         {ready.request.command, ready.request.callback, ready.request.error,
                          ready.custom_protocol_ipc_blocked},
                         deliver, response_channel(shell, sender));
                     bridge::Caller caller{entry->window_label, entry->label, sender, &shell.channel_data()};
                     shell.calls().enter(std::move(ready.request), std::move(caller), std::move(responder),
                                         Road::posting);
                   },
                   [&](bridge::PostedMessageRejected& rejected) {
                     deliver(web::ScriptDelivery{std::move(rejected.script)});
                   },
                   [](bridge::PostedMessageIgnored&) {},
               },
               outcome);
  };
}

}  // namespace orvik::app
