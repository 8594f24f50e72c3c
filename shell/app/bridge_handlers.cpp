#include "app/bridge_handlers.hpp"

#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <variant>

#include "app/shell.hpp"
#include "web/origin.hpp"
#include "web/protocol.hpp"
#include "bridge/channel.hpp"
#include "bridge/ipc_scheme.hpp"
#include "bridge/posted_message.hpp"
#include "bridge/posting_responder.hpp"
#include "support/overloaded.hpp"

namespace orvik::app {

namespace {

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
  if (!web::same_origin(main->url, origin.buffer())) return std::nullopt;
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

// A message or body up to this length is read on the UI thread as it comes, which costs it well
// under a millisecond; a longer one is read on the task runtime.
constexpr std::size_t read_at_once_limit = 64 * 1024;

// Reads the messages a web view posts in the order they came, and acts on each (runs its call or
// answers its failure) on the UI thread in that same order. A short message is read at once when
// nothing waits; a long one, and every message after it until those before are acted on, is read
// on the task runtime, so the UI thread never spends time that grows with a message.
class OrderedReading : public std::enable_shared_from_this<OrderedReading> {
 public:
  using Act = std::function<void()>;
  using Read = std::function<Act()>;

  explicit OrderedReading(Shell& shell) : shell_(shell) {}

  // On the UI thread.
  void submit(std::size_t size, Read read) {
    if (unsettled_ == 0 && size <= read_at_once_limit) {
      read()();
      return;
    }
    ++unsettled_;
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(read));
      start = !draining_;
      draining_ = true;
    }
    if (start) shell_.tasks().spawn([self = shared_from_this()] { self->drain(); });
  }

 private:
  // On the task runtime.
  void drain() {
    for (;;) {
      Read read;
      {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
          draining_ = false;
          return;
        }
        read = std::move(waiting_.front());
        waiting_.pop_front();
      }
      shell_.platform().post_to_ui([self = shared_from_this(), act = read()] {
        act();
        --self->unsettled_;
      });
    }
  }

  Shell& shell_;
  std::size_t unsettled_ = 0;  // messages read off the UI thread and not yet acted on; UI thread only
  std::mutex mutex_;
  std::deque<Read> waiting_;
  bool draining_ = false;
};

}  // namespace

platform::SchemeHandler bridge_scheme_handler(Shell& shell) {
  return [&shell](web::WebviewId id, web::HttpRequest request, std::shared_ptr<platform::SchemeResponder> answer) {
    const auto webview = shell.host().webview(id);
    if (request.body.size() > web::call_message_limit) {
      std::cerr << "refused a bridge-scheme request for " << (webview ? webview->label : std::string("a closed web view"))
                << ": its body is larger than " << web::call_message_limit << " bytes\n";
      answer->respond(bridge::oversized_request_response());
      return;
    }
    auto act = [&shell, answer, webview](bridge::IpcSchemeOutcome outcome) {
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
      shell.calls().enter(std::move(call), std::move(caller), std::move(responder), bridge::Road::scheme);
    };
    if (request.body.size() <= read_at_once_limit) {
      act(bridge::handle_ipc_request(request, webview.has_value()));
      return;
    }
    // A long body is parsed on the task runtime; the call enters on the UI thread as every call does.
    shell.tasks().spawn([&shell, act, request = std::move(request), exists = webview.has_value()] {
      shell.platform().post_to_ui(
          [act, outcome = bridge::handle_ipc_request(request, exists)]() mutable { act(std::move(outcome)); });
    });
  };
}

platform::MessageHandler posted_message_handler(Shell& shell) {
  auto reading = std::make_shared<OrderedReading>(shell);
  return [&shell, reading](web::WebviewId webview, platform::PostedMessage message) {
    const auto entry = shell.host().webview(webview);
    if (!entry) return;  // the web view is gone: the message is ignored
    // Refused unread: its call names no callback the page could be told through.
    if (message.body.size() > web::call_message_limit) {
      std::cerr << "refused a posted message for " << entry->label << " from " << message.document_url
                << ": larger than " << web::call_message_limit << " bytes\n";
      return;
    }
    const web::DocumentRef document{webview, message.document};
    shell.host().add_document(document);
    const bridge::DocumentSink sender(shell.host(), document);
    const std::size_t size = message.body.size();
    reading->submit(size, [&shell, entry = *entry, sender, message = std::move(message)]() mutable -> OrderedReading::Act {
      auto outcome = bridge::receive_posted_message(std::move(message.body), message.document_url);
      return [&shell, entry, sender, reply = std::move(message.reply), outcome = std::move(outcome)]() mutable {
        // Everything for this call goes to the document that posted it, and nowhere once it is
        // gone; its first script or bytes may answer the message that carried it.
        auto deliver = [&host = shell.host(), document = sender.document(), reply = std::move(reply)](
                           web::DocumentDelivery delivery) { (void)host.answer(document, std::move(delivery), reply); };
        std::visit(Overloaded{
                       [&](bridge::PostedCall& posted) {
                         auto& request = posted.request;
                         auto responder = bridge::make_posting_responder(
                             {request.command, request.callback, request.error, posted.custom_protocol_ipc_blocked},
                             std::move(deliver), response_channel(shell, sender));
                         bridge::Caller caller{entry.window_label, entry.label, sender, &shell.channel_data()};
                         shell.calls().enter(std::move(request), std::move(caller), std::move(responder),
                                             bridge::Road::posting);
                       },
                       [&](bridge::PostedMessageRejected& rejected) {
                         deliver(web::ScriptDelivery{std::move(rejected.script)});
                       },
                       [](bridge::PostedMessageIgnored&) {},
                   },
                   outcome);
      };
    });
  };
}

}  // namespace orvik::app
