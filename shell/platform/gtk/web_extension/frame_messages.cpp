// Web-process extension: gives every frame a function that posts a message to the UI process
// together with the address of the frame's own document. The UI process's script messages only
// name the web view, so without this a frame inside a page would be taken for the page itself.

#include <webkit2/webkit-web-extension.h>

#include "platform/frame_message_protocol.hpp"

namespace {

struct FrameBinding {
  WebKitWebPage* page;
  WebKitFrame* frame;
};

void post_from_frame(const char* body, gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  const char* uri = webkit_frame_get_uri(binding->frame);
  GVariant* parameters = g_variant_new("(ssb)", body ? body : "", uri ? uri : "",
                                       webkit_frame_is_main_frame(binding->frame));
  WebKitUserMessage* message =
      webkit_user_message_new(orvik::platform::frame_message_name, parameters);
  webkit_web_page_send_message_to_view(binding->page, message, nullptr, nullptr, nullptr);
}

void release_binding(gpointer data) {
  auto* binding = static_cast<FrameBinding*>(data);
  g_object_unref(binding->frame);
  delete binding;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* binding = new FrameBinding{page, WEBKIT_FRAME(g_object_ref(frame))};
  JSCValue* function = jsc_value_new_function(context, orvik::platform::frame_post_function,
                                              G_CALLBACK(post_from_frame), binding, release_binding,
                                              G_TYPE_NONE, 1, G_TYPE_STRING);
  JSCValue* global = jsc_context_get_global_object(context);
  // Read-only and hidden, like the shell's other globals; page scripts cannot replace it.
  jsc_value_object_define_property_data(global, orvik::platform::frame_post_function,
                                        static_cast<JSCValuePropertyFlags>(0), function);
  g_object_unref(function);
  g_object_unref(global);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
