// Web-process extension: gives every document a posting function bound to that document, tells
// the UI process when documents come and go, and runs what the UI process hands to a document in
// that document only, from script the document itself runs (so its promise reactions follow at
// once): a script, a JSON value for the page API's callback function, or bytes for a function.
//
// The UI process's own script messages and script evaluation know neither frames nor documents:
// a reply would run in whatever document the main frame holds when it arrives, and a function
// kept by another page from an earlier document would still post. Here each document gets a
// token when its script context is made; a call through a function whose token is no longer its
// frame's is refused before anything leaves this process.

#include <malloc.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/gtk/web_extension/frame_channel.hpp"
#include "platform/gtk/web_extension/frame_message_protocol.hpp"
#include "web/origin.hpp"
#include "web/protocol.hpp"

namespace {

namespace protocol = orvik::web;
namespace wire = orvik::platform::gtk::frame_wire;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using ValueRef = std::unique_ptr<JSCValue, GObjectUnref>;
using ContextRef = std::unique_ptr<JSCContext, GObjectUnref>;
using BytesRef = std::unique_ptr<GBytes, GBytesUnref>;

// One delivery for a document: a script, a JSON text for a callback, or a function script and the
// bytes to call it with.
struct Delivery {
  enum class Kind { script, json, bytes };
  guint64 token = 0;
  Kind kind = Kind::script;
  guint32 callback = 0;  // of a JSON delivery
  std::string text;      // the script, the JSON text or the function script
  BytesRef bytes;
};

struct FrameRecord {
  WebKitFrame* frame = nullptr;  // not owned: the record goes when the frame goes
  guint64 page = 0;
  guint64 token = 0;
  std::string origin;   // of the document's address when the token was drawn
  std::string address;  // the last address of the frame seen to have that origin
  // Runs the waiting deliveries from an event listener of the document; made on the first
  // delivery. Deliveries wait only while one runs (a script that spins a nested loop).
  ValueRef wake;
  // The document's script context and the page API's callback function in it, found on the first
  // delivery that needs them: a JSON value is handed to that function, with no script to parse.
  ContextRef context;
  ValueRef run_callback;
  std::deque<Delivery> waiting;
};

WebKitWebExtension* the_extension = nullptr;
// The live frames of this web process by id, with the token of the document each holds.
std::unordered_map<guint64, FrameRecord> frames_by_id;
// The direct channel to the UI process; without it (it could not be opened, or it broke) every
// message goes through the engine. Never both: one road keeps one order.
std::unique_ptr<orvik::platform::gtk::FrameChannel> the_channel;
bool channel_broken = false;
// The key of each page of this process, told to the page's view through the engine: the UI
// process takes a frame for a view only with a key the view was told.
std::unordered_map<guint64, guint64> page_keys;

bool on_channel() { return the_channel && !channel_broken; }

void send_on_channel(guint64 page_id, const char* name, GVariant* parameters) {
  const auto key = page_keys.find(page_id);
  the_channel->send(page_id, key != page_keys.end() ? key->second : 0, name, parameters);
}

void send_to_view(guint64 page_id, const char* name, GVariant* parameters) {
  if (on_channel()) {
    send_on_channel(page_id, name, parameters);
    return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, page_id);
  if (page == nullptr) {
    g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

// The origin of an address ("orvik://localhost"); an address without a host ("about:blank",
// "file:///…") stands for itself up to its path.
std::string origin_of(std::string_view address) {
  if (auto origin = orvik::web::origin_of(address)) return std::move(*origin);
  address = address.substr(0, address.find_first_of("?#"));
  const auto separator = address.find("://");
  if (separator == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, separator + 3));
}

// The record of `frame` when it still holds the document `token` was drawn for. A document that
// runs no script of its own (a sandboxed frame) gets no script context and so no token of its
// own: its frame keeps the token of the document before it, and only its address tells them
// apart. A document's origin never changes, so an address of another origin is another document;
// the first time that shows, the document with the token is reported gone.
// Asked on every call and delivery, so the origin is computed again only when the address has
// changed since it was last seen.
FrameRecord* current_record(guint64 frame, guint64 token) {
  auto found = frames_by_id.find(frame);
  if (found == frames_by_id.end() || found->second.token != token || token == 0) return nullptr;
  FrameRecord& record = found->second;
  const char* uri = webkit_frame_get_uri(record.frame);
  const std::string_view address = uri ? uri : "";
  if (address == record.address) return &record;
  if (origin_of(address) != record.origin) {
    send_to_view(record.page, wire::document_gone_message, g_variant_new("(tt)", frame, token));
    record.token = 0;
    record.wake.reset();
    record.context.reset();
    record.run_callback.reset();
    record.waiting.clear();
    return nullptr;
  }
  record.address = address;
  return &record;
}

guint64 draw_token() {
  guint64 token = 0;
  while (token == 0) {
    if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) token = g_random_int();
  }
  return token;
}

// What one posting function is bound to: a document, never a frame.
struct DocumentBinding {
  guint64 frame;
  guint64 token;
};

// The length of a script string in UTF-16 units, read without copying the text out of the script
// engine; -1 for any other value. A UTF-8 text is never shorter than that count.
double string_length(JSCValue* value) {
  if (!jsc_value_is_string(value)) return -1;
  ValueRef length(jsc_value_object_get_property(value, "length"));
  return jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
}

// An oversized call is refused here, before its text is copied out of the script engine or
// crosses to the UI process: the page's call fails with an exception it can catch.
void refuse_oversized(JSCContext* context, const FrameRecord& record) {
  const char* uri = webkit_frame_get_uri(record.frame);
  std::fprintf(stderr, "refused a posted message from %s: larger than %zu bytes\n", origin_of(uri ? uri : "").c_str(),
               protocol::call_message_limit);
  char text[96];
  std::snprintf(text, sizeof text, "the message is larger than %zu bytes", protocol::call_message_limit);
  jsc_context_throw(context, text);
}

void on_message_answered(GObject* page, GAsyncResult* result, gpointer);

void post_from_document(JSCValue* body, gpointer data) {
  const auto* binding = static_cast<const DocumentBinding*>(data);
  // The frame now holds another document (or none): whoever kept this function is not that
  // document, and its call goes nowhere.
  const FrameRecord* record = current_record(binding->frame, binding->token);
  if (record == nullptr) return;
  JSCContext* context = jsc_value_get_context(body);
  if (string_length(body) > static_cast<double>(protocol::call_message_limit)) {
    refuse_oversized(context, *record);
    return;
  }
  // Anything else is the text the value converts to, as a string parameter would be.
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(body), g_free);
  if (!text) return;  // its conversion threw, which the page sees
  if (std::strlen(text.get()) > protocol::call_message_limit) {
    refuse_oversized(context, *record);
    return;
  }
  // The conversion ran page script (a toString), which may have replaced the frame's document.
  record = current_record(binding->frame, binding->token);
  if (record == nullptr) return;
  const char* uri = webkit_frame_get_uri(record->frame);
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, record->page);
  if (page == nullptr) return;
  GVariant* parameters = g_variant_new("(ssbtt)", text.get(), uri ? uri : "", webkit_frame_is_main_frame(record->frame),
                                       binding->frame, binding->token);
  if (on_channel()) {
    // Its answer comes as a message to the page, in one order with the engine's other work for it.
    send_on_channel(record->page, wire::message_from_document, parameters);
    return;
  }
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(wire::message_from_document, parameters),
                                       nullptr, on_message_answered, nullptr);
}

void release_binding(gpointer data) { delete static_cast<DocumentBinding*>(data); }

void forget_frame(gpointer id_pointer, GObject*) {
  const auto id = static_cast<guint64>(reinterpret_cast<guintptr>(id_pointer));
  auto found = frames_by_id.find(id);
  if (found == frames_by_id.end()) return;
  const guint64 page = found->second.page;
  const guint64 token = found->second.token;
  frames_by_id.erase(found);
  if (token != 0) send_to_view(page, wire::document_gone_message, g_variant_new("(tt)", id, token));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const guint64 id = webkit_frame_get_id(frame);
  const guint64 page_id = webkit_web_page_get_id(page);
  const guint64 token = draw_token();
  auto [record, fresh] = frames_by_id.try_emplace(id);
  if (fresh) {
    g_object_weak_ref(G_OBJECT(frame), forget_frame, reinterpret_cast<gpointer>(static_cast<guintptr>(id)));
  } else if (record->second.token != 0) {
    send_to_view(record->second.page, wire::document_gone_message, g_variant_new("(tt)", id, record->second.token));
  }
  // A new document: what waited for the old one, and the old one's wake-up, go.
  const char* uri = webkit_frame_get_uri(frame);
  record->second = FrameRecord{frame, page_id, token, origin_of(uri ? uri : ""), uri ? uri : "", nullptr, nullptr, nullptr, {}};
  send_to_view(page_id, wire::document_created_message,
               g_variant_new("(tbts)", id, webkit_frame_is_main_frame(frame), token, uri ? uri : ""));

  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, protocol::frame_post_function, G_CALLBACK(post_from_document),
                                              new DocumentBinding{id, token}, release_binding, G_TYPE_NONE, 1,
                                              JSC_TYPE_VALUE);
  JSCValue* global = jsc_context_get_global_object(context);
  // Read-only, hidden and fixed, like the shell's other globals: page scripts cannot replace it.
  jsc_value_object_define_property_data(global, protocol::frame_post_function, static_cast<JSCValuePropertyFlags>(0),
                                        function);
  g_object_unref(function);
  g_object_unref(global);
  g_object_unref(context);
}

// The world in which the extension keeps its own script objects: page scripts share the DOM with
// it but none of its globals or prototypes, so they can neither see nor replace what is there.
WebKitScriptWorld* delivery_world() {
  static WebKitScriptWorld* world = webkit_script_world_new();
  return world;
}

void run_script(JSCContext* context, const std::string& script) {
  JSCValue* result = jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  g_object_unref(result);
  jsc_context_clear_exception(context);
}

// The page API's callback function of the record's document, looked up until it is there. The
// page API defines it, read-only, before any page script runs.
JSCValue* run_callback_of(FrameRecord& record, JSCContext* context) {
  if (!record.run_callback) {
    const auto name = protocol::run_callback_function;
    ValueRef function(jsc_context_evaluate(context, name.data(), static_cast<gssize>(name.size())));
    jsc_context_clear_exception(context);
    if (function && jsc_value_is_function(function.get())) record.run_callback = std::move(function);
  }
  return record.run_callback.get();
}

// A JSON value is made by the engine's JSON reader in the document's own context, as the page's
// JSON.parse would make it, and handed to the callback function as runCallback(id, value) would.
void call_with_json(FrameRecord& record, JSCContext* context, guint32 callback, const std::string& json) {
  if (JSCValue* function = run_callback_of(record, context)) {
    // Held by value: the callback may replace the frame's record (a script that navigates).
    ValueRef held(JSC_VALUE(g_object_ref(function)));
    ValueRef value(jsc_value_new_from_json(context, json.c_str()));
    if (value) {
      ValueRef id(jsc_value_new_number(context, callback));
      ValueRef result(jsc_value_function_call(held.get(), JSC_TYPE_VALUE, id.get(), JSC_TYPE_VALUE, value.get(),
                                              G_TYPE_NONE));
    }
  }
  jsc_context_clear_exception(context);
}

// Bytes travel as data: the function gets them as a Uint8Array, copied once into memory of the
// script engine (which keeps array buffers in memory of its own), with no script text for the
// engine to parse.
void call_with_bytes(JSCContext* context, const std::string& function_script, const BytesRef& bytes) {
  ValueRef function(
      jsc_context_evaluate(context, function_script.c_str(), static_cast<gssize>(function_script.size())));
  if (jsc_value_is_function(function.get())) {
    gsize size = 0;
    gconstpointer data = g_bytes_get_data(bytes.get(), &size);
    ValueRef view(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
    gsize length = 0;
    if (gpointer target = jsc_value_typed_array_get_data(view.get(), &length); target != nullptr && length == size) {
      std::memcpy(target, data, size);
      ValueRef result(jsc_value_function_call(function.get(), JSC_TYPE_VALUE, view.get(), G_TYPE_NONE));
    }
  }
  jsc_context_clear_exception(context);
}

// Runs everything waiting for the frame's document, from inside an event listener of the document
// (see make_wake): the promise reactions a delivery sets off run when the listener returns, as
// they do after any script the engine runs for an event.
void run_waiting(gpointer frame_id) {
  const auto frame = static_cast<guint64>(reinterpret_cast<guintptr>(frame_id));
  auto found = frames_by_id.find(frame);
  if (found == frames_by_id.end()) return;
  std::deque<Delivery> batch;
  batch.swap(found->second.waiting);
  if (!found->second.context) found->second.context.reset(webkit_frame_get_js_context(found->second.frame));
  // Held by value: a delivery may replace the frame's record (a script that navigates).
  const ContextRef context(JSC_CONTEXT(g_object_ref(found->second.context.get())));
  for (auto& delivery : batch) {
    // Deliveries are dropped with their document, also one that left while they waited.
    FrameRecord* record = current_record(frame, delivery.token);
    if (record == nullptr) continue;
    switch (delivery.kind) {
      case Delivery::Kind::script: run_script(context.get(), delivery.text); break;
      case Delivery::Kind::json: call_with_json(*record, context.get(), delivery.callback, delivery.text); break;
      case Delivery::Kind::bytes: call_with_bytes(context.get(), delivery.text, delivery.bytes); break;
    }
  }
}

// A function that dispatches an event, in the document, to a listener that runs `run_waiting`.
// Script run straight through the script engine's own interface leaves the document's microtask
// queue alone, so a reply's promise would settle only at the document's next task; an event
// listener is script the document runs, and its microtasks run as it returns. The dispatch is
// synchronous: no hop through the event loop, let alone another process.
ValueRef make_wake(WebKitFrame* frame, guint64 frame_id) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, delivery_world());
  ValueRef handler(jsc_value_new_function(context, nullptr, G_CALLBACK(run_waiting),
                                          reinterpret_cast<gpointer>(static_cast<guintptr>(frame_id)), nullptr,
                                          G_TYPE_NONE, 0));
  ValueRef maker(jsc_context_evaluate(
      context,
      "(run) => { const target = new EventTarget(); target.addEventListener('deliver', () => run());"
      " return () => target.dispatchEvent(new Event('deliver')) }",
      -1));
  ValueRef wake(jsc_value_function_call(maker.get(), JSC_TYPE_VALUE, handler.get(), G_TYPE_NONE));
  jsc_context_clear_exception(context);
  g_object_unref(context);
  if (!jsc_value_is_function(wake.get())) return nullptr;
  return wake;
}

// Runs a delivery for the document `token` of `frame` (after any still running); dropped when the
// frame holds another document.
void queue_delivery(guint64 frame, Delivery delivery) {
  FrameRecord* current = current_record(frame, delivery.token);
  if (current == nullptr) return;
  FrameRecord& record = *current;
  if (!record.wake) record.wake = make_wake(record.frame, frame);
  if (!record.wake) return;
  record.waiting.push_back(std::move(delivery));
  // Held by value: the delivery may replace the frame's record (a script that navigates).
  ValueRef wake(JSC_VALUE(g_object_ref(record.wake.get())));
  ValueRef result(jsc_value_function_call(wake.get(), G_TYPE_NONE));
}

// The C library keeps a large block it has freed for the next one once it has returned such a
// block to the system, and then keeps it resident: the copy the engine makes of each large
// delivery would stay with the process until it ends. Deliveries in a row reuse that block; once
// they stop for a while, what is free goes back to the system.
constexpr gsize large_delivery = 1024 * 1024;
constexpr guint return_free_memory_after_ms = 500;
guint return_free_memory_source = 0;

gboolean return_free_memory(gpointer) {
  return_free_memory_source = 0;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  return G_SOURCE_REMOVE;
}

// Runs a delivery message of the UI process; false for a message of another name.
bool receive_delivery(const char* name, GVariant* parameters) {
  if (g_strcmp0(name, wire::deliver_script_message) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tts)"))) return true;
    guint64 frame = 0;
    guint64 token = 0;
    const char* script = nullptr;
    g_variant_get(parameters, "(tt&s)", &frame, &token, &script);
    queue_delivery(frame, Delivery{token, Delivery::Kind::script, 0, script, nullptr});
    return true;
  }
  if (g_strcmp0(name, wire::deliver_json_message) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ttus)"))) return true;
    guint64 frame = 0;
    guint64 token = 0;
    guint32 callback = 0;
    const char* json = nullptr;
    g_variant_get(parameters, "(ttu&s)", &frame, &token, &callback, &json);
    queue_delivery(frame, Delivery{token, Delivery::Kind::json, callback, json, nullptr});
    return true;
  }
  if (g_strcmp0(name, wire::deliver_bytes_message) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ttsay)"))) return true;
    guint64 frame = 0;
    guint64 token = 0;
    const char* function = nullptr;
    GVariant* bytes = nullptr;
    g_variant_get(parameters, "(tt&s@ay)", &frame, &token, &function, &bytes);
    const gsize size = g_variant_get_size(bytes);
    queue_delivery(frame, Delivery{token, Delivery::Kind::bytes, 0, function, BytesRef(g_variant_get_data_as_bytes(bytes))});
    g_variant_unref(bytes);
    if (size >= large_delivery) {
      if (return_free_memory_source != 0) g_source_remove(return_free_memory_source);
      return_free_memory_source =
          g_timeout_add_full(G_PRIORITY_LOW, return_free_memory_after_ms, return_free_memory, nullptr, nullptr);
    }
    return true;
  }
  return false;
}

bool receive_delivery(WebKitUserMessage* message) {
  return receive_delivery(webkit_user_message_get_name(message), webkit_user_message_get_parameters(message));
}

gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  return receive_delivery(message) ? TRUE : FALSE;
}

// The UI process may answer a call through the reply to the message that carried it: a delivery
// like any other, which arrives in one order with them. A message it let go unanswered gets an
// empty reply (or an error), which is nothing to run.
void on_message_answered(GObject* page, GAsyncResult* result, gpointer) {
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
  if (answer == nullptr) return;
  receive_delivery(answer);
  g_object_unref(answer);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
  if (!on_channel()) return;
  const guint64 key = draw_token();
  page_keys[webkit_web_page_get_id(page)] = key;
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(wire::channel_page_message, g_variant_new("(t)", key)), nullptr, nullptr, nullptr);
}

// Opens the direct channel the UI process listens for: `data` names its socket and the secret this
// process proves itself with. No channel when there is none or it cannot be reached.
void open_channel(GVariant* data) {
  if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE("(ss)"))) return;
  const char* name = nullptr;
  const char* secret = nullptr;
  g_variant_get(data, "(&s&s)", &name, &secret);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(name);
  if (length + 1 > sizeof address.sun_path) return;
  // An abstract socket: its name starts with a zero byte and leaves nothing in the file system.
  std::memcpy(address.sun_path + 1, name, length);
  // Never waits: a listener whose queue is full (or none at all) leaves this process on the
  // engine's messages.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    close(fd);
    return;
  }
  the_channel = std::make_unique<orvik::platform::gtk::FrameChannel>(
      fd, wire::channel_frame_limit,
      // The UI process sends nothing on it: deliveries come as the engine's messages.
      [](guint64, guint64, const char*, GVariant*) {},
      [] {
        // The UI process went: what is left to say goes nowhere.
        channel_broken = true;
      });
  the_channel->send(0, 0, wire::channel_hello_message, g_variant_new_string(secret));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               GVariant* user_data) {
  the_extension = extension;
  open_channel(user_data);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
