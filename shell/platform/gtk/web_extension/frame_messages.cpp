// Web-process extension: gives every frame a function that posts a message to the UI process
// together with the address of the frame's own document, and runs the replies meant for a child
// frame in that frame. The UI process's own script messages and script evaluation only know the
// web view's main frame, so without this a frame inside a page would be taken for the page
// itself and never see its answers.

#include <webkit2/webkit-web-extension.h>

#include <unordered_map>

#include "platform/frame_message_protocol.hpp"

namespace {

// The live frames of this web process by id, for the replies sent to them.
std::unordered_map<guint64, WebKitFrame*> frames_by_id;

struct FrameBinding {
  WebKitWebPage* page;
  WebKitFrame* frame;
};

void post_from_frame(const char* body, gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  const char* uri = webkit_frame_get_uri(binding->frame);
  GVariant* parameters =
      g_variant_new("(ssbt)", body ? body : "", uri ? uri : "", webkit_frame_is_main_frame(binding->frame),
                    static_cast<guint64>(webkit_frame_get_id(binding->frame)));
  WebKitUserMessage* message = webkit_user_message_new(orvik::platform::frame_message_name, parameters);
  webkit_web_page_send_message_to_view(binding->page, message, nullptr, nullptr, nullptr);
}

void release_binding(gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  g_object_unref(binding->frame);
  delete binding;
}

void forget_frame(gpointer id, GObject*) {
  frames_by_id.erase(static_cast<guint64>(reinterpret_cast<guintptr>(id)));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const guint64 id = webkit_frame_get_id(frame);
  if (frames_by_id.emplace(id, frame).second) {
    g_object_weak_ref(G_OBJECT(frame), forget_frame, reinterpret_cast<gpointer>(static_cast<guintptr>(id)));
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* binding = new FrameBinding{page, WEBKIT_FRAME(g_object_ref(frame))};
  JSCValue* function = jsc_value_new_function(context, orvik::platform::frame_post_function,
                                              G_CALLBACK(post_from_frame), binding, release_binding,
                                              G_TYPE_NONE, 1, G_TYPE_STRING);
  JSCValue* global = jsc_context_get_global_object(context);
  // Read-only, hidden and fixed, like the shell's other globals: page scripts cannot replace it.
  jsc_value_object_define_property_data(global, orvik::platform::frame_post_function,
                                        static_cast<JSCValuePropertyFlags>(0), function);
  g_object_unref(function);
  g_object_unref(global);
  g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), orvik::platform::frame_evaluate_name) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ts)"))) return TRUE;
  guint64 id = 0;
  const char* script = nullptr;
  g_variant_get(parameters, "(t&s)", &id, &script);
  auto found = frames_by_id.find(id);
  if (found == frames_by_id.end()) return TRUE;  // the frame is gone; so is the caller
  JSCContext* context = webkit_frame_get_js_context(found->second);
  JSCValue* result = jsc_context_evaluate(context, script, -1);
  g_object_unref(result);
  g_object_unref(context);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
