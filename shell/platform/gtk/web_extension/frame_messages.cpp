// Web-process extension: gives every document a posting function bound to that document, tells
// the UI process when documents come and go, and runs what the UI process hands to a document in
// that document only.
//
// The UI process's own script messages and script evaluation know neither frames nor documents:
// a reply would run in whatever document the main frame holds when it arrives, and a function
// kept by another page from an earlier document would still post. Here each document gets a
// token when its script context is made; a call through a function whose token is no longer its
// frame's is refused before anything leaves this process.

#include <sys/random.h>
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <unordered_map>

#include "platform/frame_message_protocol.hpp"

namespace {

namespace protocol = orvik::platform;

struct FrameRecord {
  WebKitFrame* frame = nullptr;  // not owned: the record goes when the frame goes
  guint64 page = 0;
  guint64 token = 0;
};

WebKitWebExtension* the_extension = nullptr;
// The live frames of this web process by id, with the token of the document each holds.
std::unordered_map<guint64, FrameRecord> frames_by_id;

guint64 draw_token() {
  guint64 token = 0;
  while (token == 0) {
    if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) token = g_random_int();
  }
  return token;
}

void send_to_view(guint64 page_id, const char* name, GVariant* parameters) {
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, page_id);
  if (page == nullptr) {
    g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

// What one posting function is bound to: a document, never a frame.
struct DocumentBinding {
  guint64 frame;
  guint64 token;
};

void post_from_document(const char* body, gpointer data) {
  const auto* binding = static_cast<const DocumentBinding*>(data);
  auto found = frames_by_id.find(binding->frame);
  // The frame now holds another document (or none): whoever kept this function is not that
  // document, and its call goes nowhere.
  if (found == frames_by_id.end() || found->second.token != binding->token) return;
  const char* uri = webkit_frame_get_uri(found->second.frame);
  send_to_view(found->second.page, protocol::message_from_document,
               g_variant_new("(ssbtt)", body ? body : "", uri ? uri : "",
                             webkit_frame_is_main_frame(found->second.frame), binding->frame, binding->token));
}

void release_binding(gpointer data) { delete static_cast<DocumentBinding*>(data); }

void forget_frame(gpointer id_pointer, GObject*) {
  const auto id = static_cast<guint64>(reinterpret_cast<guintptr>(id_pointer));
  auto found = frames_by_id.find(id);
  if (found == frames_by_id.end()) return;
  const FrameRecord record = found->second;
  frames_by_id.erase(found);
  send_to_view(record.page, protocol::document_gone_message, g_variant_new("(tt)", id, record.token));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const guint64 id = webkit_frame_get_id(frame);
  const guint64 page_id = webkit_web_page_get_id(page);
  const guint64 token = draw_token();
  auto [record, fresh] = frames_by_id.try_emplace(id, FrameRecord{frame, page_id, token});
  if (fresh) {
    g_object_weak_ref(G_OBJECT(frame), forget_frame, reinterpret_cast<gpointer>(static_cast<guintptr>(id)));
  } else {
    send_to_view(record->second.page, protocol::document_gone_message, g_variant_new("(tt)", id, record->second.token));
    record->second = FrameRecord{frame, page_id, token};
  }
  const char* uri = webkit_frame_get_uri(frame);
  send_to_view(page_id, protocol::document_created_message,
               g_variant_new("(tbts)", id, webkit_frame_is_main_frame(frame), token, uri ? uri : ""));

  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, protocol::frame_post_function, G_CALLBACK(post_from_document),
                                              new DocumentBinding{id, token}, release_binding, G_TYPE_NONE, 1,
                                              G_TYPE_STRING);
  JSCValue* global = jsc_context_get_global_object(context);
  // Read-only, hidden and fixed, like the shell's other globals: page scripts cannot replace it.
  jsc_value_object_define_property_data(global, protocol::frame_post_function, static_cast<JSCValuePropertyFlags>(0),
                                        function);
  g_object_unref(function);
  g_object_unref(global);
  g_object_unref(context);
}

// The frame of a delivery, when it still holds the document the delivery is meant for.
WebKitFrame* current_frame(guint64 frame, guint64 token) {
  auto found = frames_by_id.find(frame);
  if (found == frames_by_id.end() || found->second.token != token) return nullptr;
  return found->second.frame;
}

void run_script(WebKitFrame* frame, const char* script) {
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* result = jsc_context_evaluate(context, script, -1);
  g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(context);
}

void unref_bytes(gpointer bytes) { g_bytes_unref(static_cast<GBytes*>(bytes)); }

// Bytes travel as data: the page gets them as a Uint8Array over the message's own buffer, with no
// script text for the engine to parse.
void call_with_bytes(WebKitFrame* frame, const char* function_script, GVariant* bytes_variant) {
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* function = jsc_context_evaluate(context, function_script, -1);
  if (jsc_value_is_function(function)) {
    GBytes* bytes = g_variant_get_data_as_bytes(bytes_variant);
    gsize size = 0;
    gconstpointer data = g_bytes_get_data(bytes, &size);
    JSCValue* buffer =
        jsc_value_new_array_buffer(context, const_cast<gpointer>(data), size, unref_bytes, bytes);
    JSCValue* view = jsc_value_new_typed_array_with_buffer(buffer, JSC_TYPED_ARRAY_UINT8, 0, -1);
    JSCValue* result = jsc_value_function_call(function, JSC_TYPE_VALUE, view, G_TYPE_NONE);
    g_object_unref(result);
    g_object_unref(view);
    g_object_unref(buffer);
  }
  g_object_unref(function);
  jsc_context_clear_exception(context);
  g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, protocol::deliver_script_message) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tts)"))) return TRUE;
    guint64 frame = 0;
    guint64 token = 0;
    const char* script = nullptr;
    g_variant_get(parameters, "(tt&s)", &frame, &token, &script);
    if (WebKitFrame* target = current_frame(frame, token)) run_script(target, script);
    return TRUE;
  }
  if (g_strcmp0(name, protocol::deliver_bytes_message) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ttsay)"))) return TRUE;
    guint64 frame = 0;
    guint64 token = 0;
    const char* function = nullptr;
    GVariant* bytes = nullptr;
    g_variant_get(parameters, "(tt&s@ay)", &frame, &token, &function, &bytes);
    if (WebKitFrame* target = current_frame(frame, token)) call_with_bytes(target, function, bytes);
    g_variant_unref(bytes);
    return TRUE;
  }
  return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  the_extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
