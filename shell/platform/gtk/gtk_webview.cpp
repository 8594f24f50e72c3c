#include "platform/gtk/gtk_webview.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gtk/web_extension/frame_message_protocol.hpp"
#include "support/overloaded.hpp"
#include "web/protocol.hpp"

namespace orvik::platform::gtk {
namespace {

constexpr const char* webview_object_key = "orvik-webview-object";

void free_string(gpointer text) { delete static_cast<std::string*>(text); }

// The user message that hands `delivery` to `document`; the extension reads it the same way
// whether it comes as a message to the page or as the answer to one the document posted.
WebKitUserMessage* delivery_message(web::DocumentId document, web::DocumentDelivery delivery) {
  if (auto* script = std::get_if<web::ScriptDelivery>(&delivery)) {
    return webkit_user_message_new(frame_wire::deliver_script_message,
                                   g_variant_new("(tts)", document.frame, document.token, script->script.c_str()));
  }
  if (auto* value = std::get_if<web::CallbackDelivery>(&delivery)) {
    return webkit_user_message_new(
        frame_wire::deliver_json_message,
        g_variant_new("(ttus)", document.frame, document.token, value->callback, value->json.c_str()));
  }
  auto& bytes_delivery = std::get<web::BytesDelivery>(delivery);
  auto* owned = new std::string(std::move(bytes_delivery.bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_string, owned);
  GVariant* array = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return webkit_user_message_new(
      frame_wire::deliver_bytes_message,
      g_variant_new("(tts@ay)", document.frame, document.token, bytes_delivery.function.c_str(), array));
}

// A web view keeps the keys of its last few web processes, and holds at most this many channel
// messages while their key is on the way.
constexpr std::size_t channel_key_limit = 8;
constexpr std::size_t pending_message_limit = 4096;

// The backend's web views, for the direct channels to find the one a page belongs to.
std::vector<GtkWebviewObject*>& live_webviews() {
  static std::vector<GtkWebviewObject*> webviews;
  return webviews;
}

// The longest message (with its terminator) whose call is answered through the message's reply.
constexpr gsize answered_message_limit = 64 * 1024;

gboolean release_message(gpointer message) {
  g_object_unref(message);
  return G_SOURCE_REMOVE;
}

// A message whose call went back another way still gets its reply, an empty one, so that the web
// process lets go of what waits for it.
gboolean answer_empty_and_release(gpointer message) {
  webkit_user_message_send_reply(WEBKIT_USER_MESSAGE(message), webkit_user_message_new(frame_wire::no_answer_message, nullptr));
  return release_message(message);
}

// Answers a posted message through the engine's reply to it. The engine sends the answer on the
// connection its messages to the page travel on, so it follows everything handed to the web
// view before it.
class GtkMessageReply final : public MessageReply {
 public:
  GtkMessageReply(WebKitUserMessage* message, web::DocumentId document)
      : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))), document_(document) {}
  ~GtkMessageReply() override {
    // Only the UI thread may answer the message or let it go.
    g_main_context_invoke(nullptr, sent_ ? release_message : answer_empty_and_release, message_);
  }
  GtkMessageReply(const GtkMessageReply&) = delete;
  GtkMessageReply& operator=(const GtkMessageReply&) = delete;

  bool send(web::DocumentDelivery& delivery) override {
    if (sent_) return false;
    sent_ = true;
    webkit_user_message_send_reply(message_, delivery_message(document_, std::move(delivery)));
    return true;
  }

 private:
  WebKitUserMessage* message_;
  web::DocumentId document_;
  bool sent_ = false;
};

}  // namespace

GtkWebviewObject::GtkWebviewObject(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, WebKitWebView* view,
                                   WebviewOptions options, WebviewDelegate& delegate, PlaceWidget place)
    : WebView(ui_thread, id, window, options.label, delegate),
      view_(view),
      options_(std::move(options)),
      place_(std::move(place)) {
  // Held until the object goes, so that its signals can be disconnected even once destroyed.
  g_object_ref_sink(view_);
  g_object_set_data(G_OBJECT(view_), webview_object_key, this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
  live_webviews().push_back(this);
}

GtkWebviewObject::~GtkWebviewObject() {
  std::erase(live_webviews(), this);
  for (auto& message : pending_messages_) g_variant_unref(message.parameters);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_set_data(G_OBJECT(view_), webview_object_key, nullptr);
  g_object_unref(view_);
}

GtkWebviewObject* GtkWebviewObject::of(WebKitWebView* view) {
  return view ? static_cast<GtkWebviewObject*>(g_object_get_data(G_OBJECT(view), webview_object_key)) : nullptr;
}

GtkWebviewObject* GtkWebviewObject::with_page(guint64 page) {
  for (GtkWebviewObject* webview : live_webviews()) {
    if (webkit_web_view_get_page_id(webview->view_) == page) return webview;
  }
  return nullptr;
}

// Only the web process knows which document a frame holds: its extension hands the delivery over
// when the document is still there, and drops it otherwise. Deliveries always take the engine's
// road: it keeps them in one order with everything else the web view is told (an editing command,
// a zoom, a navigation), so a page sees the effect of a command before its answer.
void GtkWebviewObject::do_deliver(web::DocumentId document, web::DocumentDelivery delivery) {
  webkit_web_view_send_message_to_page(view_, delivery_message(document, std::move(delivery)), nullptr, nullptr,
                                       nullptr);
}

void GtkWebviewObject::do_set_bounds(std::optional<web::Rect> bounds) {
  options_.bounds = bounds;
  if (place_) place_(GTK_WIDGET(view_), bounds);
}

void GtkWebviewObject::do_apply(const WebviewChange& change) {
  GtkWidget* widget = GTK_WIDGET(view_);
  std::visit(Overloaded{
                 [&](const webview_change::Visible& shown) { gtk_widget_set_visible(widget, shown.visible); },
                 [&](const webview_change::Focus&) { gtk_widget_grab_focus(widget); },
                 [&](const webview_change::Zoom& zoom) { webkit_web_view_set_zoom_level(view_, zoom.factor); },
                 [&](const webview_change::BackgroundColor& color) {
                   const Rgba rgba = color.color.value_or(Rgba{255, 255, 255, 255});
                   const GdkRGBA native{rgba.red / 255.0, rgba.green / 255.0, rgba.blue / 255.0, rgba.alpha / 255.0};
                   webkit_web_view_set_background_color(view_, &native);
                 },
                 [&](const webview_change::Print&) {
                   WebKitPrintOperation* operation = webkit_print_operation_new(view_);
                   GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
                   webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
                   g_object_unref(operation);
                 },
                 [&](const webview_change::ClearBrowsingData&) {
                   WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view_);
                   webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
                 },
             },
             change);
}

gboolean GtkWebviewObject::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* self = static_cast<GtkWebviewObject*>(data);
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters) return FALSE;
  if (g_strcmp0(name, frame_wire::channel_page_message) == 0) {
    self->channel_key_told(parameters);
    return TRUE;
  }
  return self->take_page_message(name, parameters, message) ? TRUE : FALSE;
}

void GtkWebviewObject::on_channel_message(guint64 key, const char* name, GVariant* parameters) {
  if (std::ranges::find(channel_keys_, key) != channel_keys_.end()) {
    take_page_message(name, parameters, nullptr);
    return;
  }
  // Its key may still be on the way through the engine; a stream of messages that never names a
  // key of this web view is not kept without end.
  if (pending_messages_.size() == pending_message_limit) {
    g_variant_unref(pending_messages_.front().parameters);
    pending_messages_.pop_front();
  }
  pending_messages_.push_back({key, name, g_variant_ref(parameters)});
}

void GtkWebviewObject::channel_key_told(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)"))) return;
  guint64 key = 0;
  g_variant_get(parameters, "(t)", &key);
  if (channel_keys_.size() == channel_key_limit) channel_keys_.erase(channel_keys_.begin());
  channel_keys_.push_back(key);
  std::deque<PendingMessage> pending;
  pending.swap(pending_messages_);
  for (auto& message : pending) {
    if (message.key == key) {
      take_page_message(message.name.c_str(), message.parameters, nullptr);
      g_variant_unref(message.parameters);
    } else {
      pending_messages_.push_back(message);
    }
  }
}

bool GtkWebviewObject::take_page_message(const char* name, GVariant* parameters, WebKitUserMessage* message) {
  if (g_strcmp0(name, frame_wire::message_from_document) == 0) {
    on_document_message(parameters, message);
  } else if (g_strcmp0(name, frame_wire::document_created_message) == 0) {
    on_document_created(parameters);
  } else if (g_strcmp0(name, frame_wire::document_gone_message) == 0) {
    on_document_gone(parameters);
  } else {
    return false;
  }
  return true;
}

void GtkWebviewObject::on_document_message(GVariant* parameters, WebKitUserMessage* message) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssbtt)"))) return;
  // The extension refuses oversized messages in the page; one that still comes is not copied.
  GVariant* text = g_variant_get_child_value(parameters, 0);
  const gsize size = g_variant_get_size(text);  // with its terminator
  g_variant_unref(text);
  if (size > web::call_message_limit + 1) {
    std::fprintf(stderr, "refused a posted message of %zu bytes: larger than %zu bytes\n", static_cast<std::size_t>(size - 1),
                 web::call_message_limit);
    return;
  }
  const char* body = nullptr;
  const char* url = nullptr;
  gboolean main_frame = FALSE;
  guint64 frame = 0;
  guint64 token = 0;
  g_variant_get(parameters, "(&s&sbtt)", &body, &url, &main_frame, &frame, &token);
  const web::DocumentId document{frame, token};
  // The answer keeps the message, text and all, until the call replies: a long message is let go
  // at once (its call takes long enough that the road back is no matter) and answered by delivery.
  std::shared_ptr<MessageReply> reply;
  if (message != nullptr && size <= answered_message_limit) reply = std::make_shared<GtkMessageReply>(message, document);
  delegate().message_posted(id(), PostedMessage{body, url, document, main_frame != FALSE, std::move(reply)});
}

void GtkWebviewObject::on_document_created(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tbts)"))) return;
  guint64 frame = 0;
  gboolean main_frame = FALSE;
  guint64 token = 0;
  const char* url = nullptr;
  g_variant_get(parameters, "(tbt&s)", &frame, &main_frame, &token, &url);
  if (main_frame) main_document_ = DocumentInfo{web::DocumentId{frame, token}, url};
}

void GtkWebviewObject::on_document_gone(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)"))) return;
  guint64 frame = 0;
  guint64 token = 0;
  g_variant_get(parameters, "(tt)", &frame, &token);
  const web::DocumentId gone{frame, token};
  if (main_document_ && main_document_->id == gone) main_document_.reset();
  delegate().document_gone(id(), gone);
}

}  // namespace orvik::platform::gtk
