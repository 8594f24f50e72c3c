/*
 * Implements Platform on GTK and WebKitGTK. It creates top-level windows and web views, keeps
 * tables from numeric ids to both, and routes engine events back to the options each web view was
 * created with. Ids come from one counter and are also stored on the widgets as object data, so
 * signal handlers can map a widget back to its table entry. Web views share an engine context per
 * data directory, and each context registers a custom scheme at most once. Messages from the
 * web-process extension report documents created and gone and carry posted messages, and
 * deliveries go back through it. Work from other threads reaches the UI thread through a locked
 * queue that one idle callback drains.
 */
#include "platform/gtk/gtk_platform.hpp"

#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <variant>

#include "platform/frame_message_protocol.hpp"
#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_offline_recovery.hpp"
#include "platform/gtk/gtk_program_identity.hpp"
#include "platform/gtk/gtk_browser_behaviour.hpp"
#include "platform/gtk/gtk_scheme_responder.hpp"
#include "platform/process.hpp"
#include "platform/toolkit_number.hpp"

namespace orvik::platform {
namespace {

struct GtkWebview;

// The top-level widget and the ids of the web views created in it; on_destroy erases those web
// views along with the window. Web views that pages open are never listed here.
struct GtkWindowRecord {
  GtkWidget* widget = nullptr;
  std::vector<WebviewId> webviews;
};

// One entry per web view, keyed by the id also stored on its widget. main_document is the main
// frame's document as last reported by the extension, and it is reset when that document is
// reported gone.
struct GtkWebview {
  WebviewId id;
  WindowId window;
  WebKitWebView* view = nullptr;
  WebviewOptions options;
  std::optional<DocumentInfo> main_document;
};

// The id is stored in the object-data pointer itself rather than pointed to, so an object without
// the key reads as id zero. The counter starts at one, so zero matches no entry.
template <class Id>
Id id_of(gpointer object, const char* key) {
  return Id{static_cast<std::uint64_t>(reinterpret_cast<guintptr>(g_object_get_data(G_OBJECT(object), key)))};
}

template <class Id>
void set_id(gpointer object, const char* key, Id id) {
  g_object_set_data(G_OBJECT(object), key, reinterpret_cast<gpointer>(static_cast<guintptr>(id.value)));
}

constexpr const char* window_id_key = "orvik-window-id";
constexpr const char* webview_id_key = "orvik-webview-id";

class GtkPlatform final : public Platform {
 public:
  GtkPlatform() : Platform(unix_flavour()) {}
  ~GtkPlatform() override;

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override;
  void do_post_to_ui(std::function<void()> task) override;
  Result<WindowId> do_create_window(const config::WindowEntry& entry,
                                    const std::optional<RgbaImage>& icon) override;
  Result<WebviewId> do_create_webview(WindowId window, WebviewOptions options) override;
  void do_destroy_window(WindowId window) override;
  void do_deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document(WebviewId webview) const override;
  void do_fill_random(std::span<std::uint8_t> bytes) const override;
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  WebKitWebContext* context_for(const std::filesystem::path& data_directory);
  void register_scheme(WebKitWebContext* context, const std::string& name);
  GtkWebview* webview_of(WebKitWebView* view);
  void attach_browser_behaviour(WebKitWebView* view, WebviewId id, const WebviewOptions& options);
  WebKitWebView* create_related_webview(WebviewId opener);
  void drain_ui_queue();

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget* widget, gpointer data);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data);
  void on_document_message(GtkWebview& webview, GVariant* parameters);
  void on_document_created(GtkWebview& webview, GVariant* parameters);
  void on_document_gone(GtkWebview& webview, GVariant* parameters);

  // next_id_ is shared by windows and web views, related ones included, so no id appears in both
  // tables.
  int exit_code_ = 0;
  std::uint64_t next_id_ = 1;
  std::map<WindowId, GtkWindowRecord> windows_;
  std::map<WebviewId, GtkWebview> webviews_;
  // Web views that share a data folder share one engine context.
  std::map<std::filesystem::path, WebKitWebContext*> contexts_;
  // Schemes already registered on each context, checked before registering again with the engine.
  std::map<WebKitWebContext*, std::vector<std::string>> context_schemes_;
  gtk::BrowserBehaviour browser_;

  // queue_mutex_ guards queue_ and drain_scheduled_, which do_post_to_ui may touch from any
  // thread.
  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;
};

// Drops the reference each context got when it was created.
GtkPlatform::~GtkPlatform() {
  for (auto& [path, context] : contexts_) g_object_unref(context);
}

Status GtkPlatform::do_create_event_loop() {
  // gtk_init_check reports failure instead of ending the process, so a missing display comes back
  // as a Failure.
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open the display"};
  gtk::keep_program_class();
  return {};
}

int GtkPlatform::do_run(std::function<void()> on_ready) {
  // on_ready goes through the queue, so it first runs once gtk_main is dispatching.
  post_to_ui(std::move(on_ready));
  gtk_main();
  // Tasks posted after the loop ended have nowhere to run; drop them here, on the UI thread.
  std::lock_guard lock(queue_mutex_);
  queue_.clear();
  return exit_code_;
}

// gtk_main_quit makes the running gtk_main return, and do_run then returns the stored code.
void GtkPlatform::do_exit(int code) {
  exit_code_ = code;
  gtk_main_quit();
}

// One wake-up source drains the queue, so a burst of posts costs one main-loop dispatch and
// tasks run in posting order. The source is always an idle dispatch, never a direct call: a task
// posted on the UI thread (even by a task that is running) waits its turn behind everything
// posted before it, and never runs under its poster's locks.
void GtkPlatform::do_post_to_ui(std::function<void()> task) {
  // Only a post that finds no drain pending schedules one; later posts just append. Three posts
  // made before the idle callback runs add three tasks and one idle source.
  bool schedule = false;
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
    schedule = !drain_scheduled_;
    drain_scheduled_ = true;
  }
  if (schedule) {
    // The source is added outside the lock at default priority, so the drain takes its turn among
    // ordinary events.
    g_idle_add_full(G_PRIORITY_DEFAULT,
                    [](gpointer data) -> gboolean {
                      static_cast<GtkPlatform*>(data)->drain_ui_queue();
                      return G_SOURCE_REMOVE;
                    },
                    this, nullptr);
  }
}

void GtkPlatform::drain_ui_queue() {
  // Swapping the queue and clearing the flag under one lock means a post made during the batch
  // either lands in this batch or schedules a new drain. Tasks run outside the lock, so a task may
  // post again without deadlock.
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue_mutex_);
    batch.swap(queue_);
    drain_scheduled_ = false;
  }
  // Tasks posted while this batch runs schedule the next drain and run after it.
  for (auto& task : batch) task();
}

Result<WindowId> GtkPlatform::do_create_window(const config::WindowEntry& entry,
                                               const std::optional<RgbaImage>& icon) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, entry.title.c_str());
  // Sizes and positions may come from pages: a number the toolkit cannot hold leaves its
  // setting at the toolkit's default rather than being cast.
  const auto width = checked_toolkit_size(entry.width);
  const auto height = checked_toolkit_size(entry.height);
  if (width && height) gtk_window_set_default_size(window, *width, *height);
  GdkGeometry hints{};
  int mask = 0;
  // Minimum hints are set when either bound is given, and a missing or unrepresentable one becomes
  // zero. Maximum hints fill a missing bound with G_MAXSHORT: max_width 800 alone gives 800 by
  // G_MAXSHORT.
  if (entry.min_width || entry.min_height) {
    hints.min_width = checked_toolkit_size(entry.min_width.value_or(0)).value_or(0);
    hints.min_height = checked_toolkit_size(entry.min_height.value_or(0)).value_or(0);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (entry.max_width || entry.max_height) {
    hints.max_width = checked_toolkit_size(entry.max_width.value_or(G_MAXSHORT)).value_or(G_MAXSHORT);
    hints.max_height = checked_toolkit_size(entry.max_height.value_or(G_MAXSHORT)).value_or(G_MAXSHORT);
    mask |= GDK_HINT_MAX_SIZE;
  }
  // With no bound given, no geometry hints are set at all.
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(window, entry.resizable);
  gtk_window_set_decorated(window, entry.decorations);
  gtk_window_set_keep_above(window, entry.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, entry.skip_taskbar);
  gtk_window_set_accept_focus(window, entry.focusable);
  if (entry.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // The position is applied only when both coordinates are given and both fit the toolkit's int;
  // otherwise the window manager places the window.
  if (entry.x && entry.y) {
    const auto x = checked_toolkit_int(*entry.x);
    const auto y = checked_toolkit_int(*entry.y);
    if (x && y) gtk_window_move(window, *x, *y);
  }
  if (entry.maximized) gtk_window_maximize(window);
  if (entry.fullscreen) gtk_window_fullscreen(window);
  if (icon) {
    if (GdkPixbuf* pixbuf = gtk::pixbuf_from_rgba(*icon)) {
      gtk_window_set_icon(window, pixbuf);
      g_object_unref(pixbuf);
    }
  }
  // The id goes into the table and onto the widget before the signals are connected, so
  // delete-event and destroy can always find it.
  const WindowId id{next_id_++};
  windows_[id].widget = widget;
  set_id(widget, window_id_key, id);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
  // A window that should not take focus still shows, with focus-on-map turned off first. A window
  // that is not visible is created but not shown.
  if (entry.visible) {
    if (entry.focus) {
      gtk_widget_show_all(widget);
    } else {
      gtk_window_set_focus_on_map(window, FALSE);
      gtk_widget_show_all(widget);
    }
  }
  return id;
}

// Returns the context for a data directory and creates it on first use: website data goes under
// the directory and the cache under its cache subfolder. The table holds the one reference, which
// the destructor drops.
WebKitWebContext* GtkPlatform::context_for(const std::filesystem::path& data_directory) {
  if (auto found = contexts_.find(data_directory); found != contexts_.end()) return found->second;
  const std::string data = data_directory.string();
  const std::string cache = (data_directory / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // The web-process extension that tells which frame posted a message lives beside the
  // executable.
  if (auto folder = executable_dir()) {
    const std::string extensions = (*folder / web_extensions_folder).string();
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
  }
  contexts_.emplace(data_directory, context);
  // The browser behaviour is attached once per context, when the context is created.
  browser_.attach_context(context, data_directory);
  return context;
}

// A scheme is registered at most once per context, with this platform as data. A later web view
// naming the same scheme reuses that registration, and on_scheme_request picks the handler from
// the requesting web view's own options.
void GtkPlatform::register_scheme(WebKitWebContext* context, const std::string& name) {
  auto& names = context_schemes_[context];
  if (std::ranges::find(names, name) != names.end()) return;
  names.push_back(name);
  webkit_web_context_register_uri_scheme(context, name.c_str(), on_scheme_request, this, nullptr);
  // Pages served over https (the live platform) may only reach secure schemes.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        name.c_str());
  // CORS-enabled lets the engine allow cross-origin requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(context), name.c_str());
}

// Fails only when the window is unknown. The context and schemes exist before the view, handlers
// and recovery are attached before the first load, and the entry is in the table before loading,
// so early messages and scheme requests find it.
Result<WebviewId> GtkPlatform::do_create_webview(WindowId window, WebviewOptions options) {
  auto host = windows_.find(window);
  if (host == windows_.end()) return Failure{"window not found"};
  WebKitWebContext* context = context_for(options.data_directory);
  for (const auto& scheme : options.schemes) register_scheme(context, scheme.name);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& script : options.initialization_scripts) {
    // Every frame: scripts marked for the main frame only still run in frames on this engine,
    // as they do on the Windows engine.
    WebKitUserScript* user_script = webkit_user_script_new(
        script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  // The view takes the context and content manager at construction. The local reference to the
  // content manager is dropped right after.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (options.user_agent) webkit_settings_set_user_agent(settings, options.user_agent->c_str());
  // Diagnostics: page console messages on standard output (the engine tests read them).
  if (const char* console = g_getenv("ORVIK_CONSOLE_TO_STDOUT"); console && g_strcmp0(console, "1") == 0) {
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }
  // The same id goes onto the widget so the message and scheme handlers can find this entry
  // through webview_of.
  const WebviewId id{next_id_++};
  set_id(view, webview_id_key, id);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
  if (options.offline_page) gtk::attach_offline_recovery(view, *options.offline_page);
  attach_browser_behaviour(view, id, options);
  // start_url is copied out because options is moved into the table before the load.
  const std::string start_url = options.start_url;
  webviews_.emplace(id, GtkWebview{id, window, view, std::move(options), std::nullopt});
  host->second.webviews.push_back(id);

  gtk_container_add(GTK_CONTAINER(host->second.widget), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, start_url.c_str());
  return id;
}

// This only asks GTK to destroy the widget; the table entries go in on_destroy, run by the
// widget's destroy signal.
void GtkPlatform::do_destroy_window(WindowId window) {
  auto found = windows_.find(window);
  if (found != windows_.end()) gtk_widget_destroy(found->second.widget);
}

// Frees the string that backs a GBytes once the last reference to the bytes is gone.
void free_string(gpointer text) { delete static_cast<std::string*>(text); }

// Only the web process knows which document a frame holds: its extension hands the delivery over
// when the document is still there, and drops it otherwise.
void GtkPlatform::do_deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery) {
  // A delivery for an unknown web view is dropped. A script goes as frame, token and source. Bytes
  // go as frame, token, function name and a byte string that wraps the moved string's buffer
  // without copying it.
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return;
  GVariant* parameters = nullptr;
  if (auto* script = std::get_if<ScriptDelivery>(&delivery)) {
    parameters = g_variant_new("(tts)", document.frame, document.token, script->script.c_str());
  } else {
    auto& bytes_delivery = std::get<BytesDelivery>(delivery);
    auto* owned = new std::string(std::move(bytes_delivery.bytes));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_string, owned);
    GVariant* array = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
    g_bytes_unref(bytes);
    parameters = g_variant_new("(tts@ay)", document.frame, document.token, bytes_delivery.function.c_str(), array);
  }
  // The message name tells the extension which tuple layout to read.
  const char* name = std::holds_alternative<ScriptDelivery>(delivery) ? deliver_script_message : deliver_bytes_message;
  webkit_web_view_send_message_to_page(found->second.view, webkit_user_message_new(name, parameters), nullptr,
                                       nullptr, nullptr);
}

std::optional<DocumentInfo> GtkPlatform::do_main_document(WebviewId webview) const {
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return std::nullopt;
  return found->second.main_document;
}

// Loops until every byte is filled, since getrandom may return fewer than asked, and an
// interrupted call is retried. With 64 bytes asked and 32 returned, the next call fills from
// offset 32.
void GtkPlatform::do_fill_random(std::span<std::uint8_t> bytes) const {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();  // the kernel's generator does not fail once the system is up
    }
    filled += static_cast<std::size_t>(got);
  }
}

Result<std::filesystem::path> GtkPlatform::do_user_data_dir() const {
  // The XDG user data directory as GLib reports it; this path never fails.
  return std::filesystem::path(g_get_user_data_dir());
}

std::optional<RgbaImage> GtkPlatform::do_default_window_icon() const {
  return gtk::load_application_icon();
}

// Maps an engine view back to its entry through the id stored on it. A view with no id, or whose
// entry was erased, gives null.
GtkWebview* GtkPlatform::webview_of(WebKitWebView* view) {
  auto found = webviews_.find(id_of<WebviewId>(view, webview_id_key));
  return found == webviews_.end() ? nullptr : &found->second;
}

// The callback captures the opener's id, not its entry, so a related view is built from the
// opener's current entry, and none is built once the opener is gone.
void GtkPlatform::attach_browser_behaviour(WebKitWebView* view, WebviewId id, const WebviewOptions& options) {
  browser_.attach_webview(view, options.data_directory, options.popup_site_url,
                          [this, id](WebKitWebView*) { return create_related_webview(id); });
}

// A window opened by a page: a web view related to its opener (same web process, scripts and
// settings) that answers schemes and messages as the opener does; it lives outside the window
// table, in a window of its own that the browser behaviour makes.
WebKitWebView* GtkPlatform::create_related_webview(WebviewId opener_id) {
  auto opener = webviews_.find(opener_id);
  if (opener == webviews_.end()) return nullptr;
  // The new view is made related to the opener and given the opener's settings object itself.
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener->second.view));
  webkit_web_view_set_settings(view, webkit_web_view_get_settings(opener->second.view));
  // Options are copied from the opener with the start address cleared; nothing here loads the new
  // view.
  WebviewOptions options = opener->second.options;
  options.start_url.clear();
  const WebviewId id{next_id_++};
  set_id(view, webview_id_key, id);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
  // Related views have no window record, so their own destroy signal removes their table entry.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     auto* self = static_cast<GtkPlatform*>(data);
                     self->webviews_.erase(id_of<WebviewId>(widget, webview_id_key));
                   }), this);
  attach_browser_behaviour(view, id, options);
  // on_related_webview is copied before options is moved into the table. It is then told the
  // opener's id and the new one.
  auto on_related = options.on_related_webview;
  webviews_.emplace(id, GtkWebview{id, opener->second.window, view, std::move(options), std::nullopt});
  if (on_related) on_related(opener_id, id);
  return view;
}

// The close button only reports close_requested. Returning TRUE keeps GTK from destroying the
// window itself.
gboolean GtkPlatform::on_delete_event(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  self->raise_window_event(id_of<WindowId>(widget, window_id_key), WindowEvent::close_requested);
  return TRUE;  // the shell decides whether the window goes
}

// A destroyed window removes the web views listed in its record, then the record itself, and only
// then reports destroyed. A widget not in the table is ignored.
void GtkPlatform::on_destroy(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  const auto id = id_of<WindowId>(widget, window_id_key);
  auto found = self->windows_.find(id);
  if (found == self->windows_.end()) return;
  for (WebviewId webview : found->second.webviews) self->webviews_.erase(webview);
  self->windows_.erase(found);
  self->raise_window_event(id, WindowEvent::destroyed);
}

// The responder is shared so a handler can keep it and answer later; its completion work is posted
// to the UI thread. A request from an unknown view, or for a scheme the view's own options do not
// list, gets a 404 with no headers or body.
void GtkPlatform::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  auto responder = std::make_shared<gtk::GtkSchemeResponder>(
      request, [self](std::function<void()> task) { self->post_to_ui(std::move(task)); });
  GtkWebview* webview = self->webview_of(webkit_uri_scheme_request_get_web_view(request));
  if (!webview) {
    responder->respond({404, {}, {}});
    return;
  }
  const std::string scheme = webkit_uri_scheme_request_get_scheme(request);
  for (const auto& custom : webview->options.schemes) {
    if (custom.name == scheme) {
      custom.handler(webview->id, gtk::read_scheme_request(request, custom.reads_body), responder);
      return;
    }
  }
  responder->respond({404, {}, {}});
}

// Returns TRUE only for the three message names handled here. Other names, unknown views and
// messages without parameters are left to other handlers.
gboolean GtkPlatform::on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  auto* self = static_cast<GtkPlatform*>(data);
  const char* name = webkit_user_message_get_name(message);
  GtkWebview* webview = self->webview_of(view);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!webview || !parameters) return FALSE;
  if (g_strcmp0(name, message_from_document) == 0) {
    self->on_document_message(*webview, parameters);
  } else if (g_strcmp0(name, document_created_message) == 0) {
    self->on_document_created(*webview, parameters);
  } else if (g_strcmp0(name, document_gone_message) == 0) {
    self->on_document_gone(*webview, parameters);
  } else {
    return FALSE;
  }
  return TRUE;
}

void GtkPlatform::on_document_message(GtkWebview& webview, GVariant* parameters) {
  // A message is dropped when the web view has no handler or when the parameters are not body,
  // URL, main-frame flag, frame and token. The strings are borrowed from the variant and valid
  // only during the call.
  if (!webview.options.on_message || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssbtt)"))) return;
  const char* body = nullptr;
  const char* url = nullptr;
  gboolean main_frame = FALSE;
  guint64 frame = 0;
  guint64 token = 0;
  g_variant_get(parameters, "(&s&sbtt)", &body, &url, &main_frame, &frame, &token);
  webview.options.on_message(webview.id, PostedMessage{body, url, DocumentId{frame, token}, main_frame != FALSE});
}

void GtkPlatform::on_document_created(GtkWebview& webview, GVariant* parameters) {
  // Only a main-frame document replaces main_document; reports for subframes change nothing here.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tbts)"))) return;
  guint64 frame = 0;
  gboolean main_frame = FALSE;
  guint64 token = 0;
  const char* url = nullptr;
  g_variant_get(parameters, "(tbt&s)", &frame, &main_frame, &token, &url);
  if (main_frame) webview.main_document = DocumentInfo{DocumentId{frame, token}, url};
}

void GtkPlatform::on_document_gone(GtkWebview& webview, GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)"))) return;
  guint64 frame = 0;
  guint64 token = 0;
  g_variant_get(parameters, "(tt)", &frame, &token);
  const DocumentId gone{frame, token};
  // The main document is cleared only when the gone document matches it by frame and token, so a
  // late report about an earlier document leaves a newer one in place. The web view's callback
  // hears about every gone document.
  if (webview.main_document && webview.main_document->id == gone) webview.main_document.reset();
  if (webview.options.on_document_gone) webview.options.on_document_gone(webview.id, gone);
}

}  // namespace

// Each call makes a new platform; GTK itself is set up only by do_create_event_loop.
std::unique_ptr<Platform> make_gtk_platform() {
  return std::make_unique<GtkPlatform>();
}

}  // namespace orvik::platform
