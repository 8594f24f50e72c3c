#include "platform/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_browser_behaviour.hpp"
#include "platform/gtk/gtk_engine_environment.hpp"
#include "platform/gtk/gtk_file_drops.hpp"
#include "platform/gtk/gtk_frame_channels.hpp"
#include "platform/gtk/gtk_menu.hpp"
#include "platform/gtk/gtk_offline_recovery.hpp"
#include "platform/gtk/gtk_program_identity.hpp"
#include "platform/gtk/gtk_scheme_responder.hpp"
#include "platform/gtk/gtk_screen.hpp"
#include "platform/gtk/gtk_showing_page.hpp"
#include "platform/gtk/gtk_tray.hpp"
#include "platform/gtk/gtk_webview.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/web_extension/frame_message_protocol.hpp"
#include "platform/page_windows.hpp"
#include "platform/process.hpp"

namespace orvik::platform {
namespace {

using gtk::GtkWebviewObject;
using gtk::GtkWindowObject;

class GtkBackend final : public Platform {
 public:
  GtkBackend() : Platform(web::unix_flavour()) {}
  ~GtkBackend() override;

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override;
  void do_post_to_ui(std::function<void()> task) override;
  Result<Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) override;
  Result<WebView*> do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) override;
  void do_close_webview(WebView& webview, Window& window) override;
  void do_move_webview(WebView& webview, Window& from, Window& to) override;
  Result<std::unique_ptr<Menu>> do_create_menu(MenuSpec spec, MenuDelegate& delegate) override;
  Result<std::unique_ptr<Tray>> do_create_tray(const TraySpec& spec, TrayDelegate& delegate) override;
  void do_set_app_theme(std::optional<Theme> theme) override;
  std::vector<Monitor> do_monitors() const override { return gtk::display_monitors(); }
  Result<web::Position> do_cursor_position() const override { return gtk::pointer_position(); }
  void do_fill_random(std::span<std::uint8_t> bytes) const override;
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  WebKitWebContext* context_for(const std::filesystem::path& data_directory);
  void register_scheme(WebKitWebContext* context, const std::string& name);
  void attach_browser_behaviour(WebKitWebView* view, web::WebviewId id, const WebviewOptions& options);
  WebKitWebView* create_related_webview(web::WebviewId opener);
  void drain_ui_queue();

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);

  int exit_code_ = 0;
  // Web views that share a data folder share one engine context.
  std::map<std::filesystem::path, WebKitWebContext*> contexts_;
  std::map<WebKitWebContext*, std::vector<std::string>> context_schemes_;
  gtk::BrowserBehaviour browser_;
  PageWindows page_windows_;
  // The direct channels to the web processes of every context, made with the first context.
  std::unique_ptr<gtk::FrameChannels> frame_channels_;

  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;
  bool loop_ended_ = false;
};

GtkBackend::~GtkBackend() {
  for (auto& [path, context] : contexts_) g_object_unref(context);
}
Status GtkBackend::do_create_event_loop() {
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open the display"};
  gtk::keep_program_class();
  return {};
}

int GtkBackend::do_run(std::function<void()> on_ready) {
  post_to_ui(std::move(on_ready));
  gtk_main();
  // Tasks posted after the loop ended have nowhere to run; drop them here, on the UI thread, and
  // every later one as it comes, so that a task waiting for one hears at once that it will not run.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue_mutex_);
    dropped.swap(queue_);
    loop_ended_ = true;
  }
  return exit_code_;
}

void GtkBackend::do_exit(int code) {
  exit_code_ = code;
  gtk_main_quit();
}

// One wake-up source drains the queue, so a burst of posts costs one main-loop dispatch and
// tasks run in posting order. The source is always an idle dispatch, never a direct call: a task
// posted on the UI thread (even by a task that is running) waits its turn behind everything
// posted before it, and never runs under its poster's locks.
void GtkBackend::do_post_to_ui(std::function<void()> task) {
  bool schedule = false;
  {
    std::unique_lock lock(queue_mutex_);
    if (loop_ended_) {
      // Dropped unrun, outside the lock: what it holds may post again as it goes.
      lock.unlock();
      task = nullptr;
      return;
    }
    queue_.push_back(std::move(task));
    schedule = !drain_scheduled_;
    drain_scheduled_ = true;
  }
  if (schedule) {
    g_idle_add_full(G_PRIORITY_DEFAULT,
                    [](gpointer data) -> gboolean {
                      static_cast<GtkBackend*>(data)->drain_ui_queue();
                      return G_SOURCE_REMOVE;
                    },
                    this, nullptr);
  }
}

void GtkBackend::drain_ui_queue() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue_mutex_);
    batch.swap(queue_);
    drain_scheduled_ = false;
  }
  // Tasks posted while this batch runs schedule the next drain and run after it.
  for (auto& task : batch) task();
}

Result<Window*> GtkBackend::do_create_window(const WindowSpec& spec, WindowDelegate& delegate) {
  const auto id = next_handle<web::WindowKind>();
  return &adopt(std::make_unique<GtkWindowObject>(ui_thread(), id, spec, delegate,
                                                  [this](web::WindowId gone) { window_gone(gone); }));
}

WebKitWebContext* GtkBackend::context_for(const std::filesystem::path& data_directory) {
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
    const std::string extensions = (*folder / gtk::frame_wire::web_extensions_folder).string();
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
  }
  if (!frame_channels_) {
    frame_channels_ = std::make_unique<gtk::FrameChannels>(
        [](guint64 page, guint64 key, const char* name, GVariant* parameters) {
          if (auto* webview = GtkWebviewObject::with_page(page)) webview->on_channel_message(key, name, parameters);
        });
  }
  if (GVariant* channel_data = frame_channels_->extension_data()) {
    webkit_web_context_set_web_extensions_initialization_user_data(context, channel_data);
  }
  contexts_.emplace(data_directory, context);
  browser_.attach_context(context, data_directory);
  return context;
}

void GtkBackend::register_scheme(WebKitWebContext* context, const std::string& name) {
  auto& names = context_schemes_[context];
  if (std::ranges::find(names, name) != names.end()) return;
  names.push_back(name);
  webkit_web_context_register_uri_scheme(context, name.c_str(), on_scheme_request, this, nullptr);
  // Pages served over https (the live platform) may only reach secure schemes.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(context), name.c_str());
}

Result<WebView*> GtkBackend::do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) {
  auto& host = static_cast<GtkWindowObject&>(window);
  WebKitWebContext* context = context_for(options.data_directory);
  for (const auto& scheme : options.schemes) register_scheme(context, scheme.name);
  const EngineStartSettings start = engine_start_settings(options.engine_arguments);
  gtk::apply_engine_environment(context, start.proxy);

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
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (options.user_agent) webkit_settings_set_user_agent(settings, options.user_agent->c_str());
  gtk::apply_engine_view_settings(settings, start.autoplay_without_gesture);
  // Diagnostics: page console messages on standard output (the engine tests read them).
  if (const char* console = g_getenv("ORVIK_CONSOLE_TO_STDOUT"); console && g_strcmp0(console, "1") == 0) {
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }
  const auto id = next_handle<web::WebviewKind>();
  if (options.offline_page) gtk::attach_offline_recovery(view, *options.offline_page);
  attach_browser_behaviour(view, id, options);
  if (options.file_drops) {
    gtk::attach_file_drops(view, [this, id](const WindowEvent& event) { report_file_drag(id, event); });
  }
  const std::string start_url = options.start_url;
  const auto bounds = options.bounds;
  auto& created = adopt(std::make_unique<GtkWebviewObject>(
      ui_thread(), id, window.id(), view, std::move(options), delegate,
      [&host](GtkWidget* widget, const std::optional<web::Rect>& placed) { host.place(widget, placed); }));

  host.attach(GTK_WIDGET(view), bounds);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk::load_as_client(view, start_url);
  return &created;
}

void GtkBackend::do_close_webview(WebView& webview, Window&) {
  GtkWidget* widget = GTK_WIDGET(static_cast<GtkWebviewObject&>(webview).native());
  // The object holds its own reference: the view goes when the object does.
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
}

void GtkBackend::do_move_webview(WebView& webview, Window&, Window& to) {
  auto& moved = static_cast<GtkWebviewObject&>(webview);
  auto& host = static_cast<GtkWindowObject&>(to);
  GtkWidget* widget = GTK_WIDGET(moved.native());
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
  host.attach(widget, moved.options().bounds);
  moved.set_place([&host](GtkWidget* view, const std::optional<web::Rect>& placed) { host.place(view, placed); });
  gtk_widget_show(widget);
}

Result<std::unique_ptr<Menu>> GtkBackend::do_create_menu(MenuSpec spec, MenuDelegate& delegate) {
  gtk::MenuHooks hooks{
      .window = [this](web::WindowId id) { return static_cast<GtkWindowObject*>(window(id)); },
      .quit = [this] { exit(0); }};
  return std::unique_ptr<Menu>(std::make_unique<gtk::GtkMenuObject>(ui_thread(), next_handle<MenuKind>(),
                                                                    std::move(spec), delegate, std::move(hooks)));
}

Result<std::unique_ptr<Tray>> GtkBackend::do_create_tray(const TraySpec& spec, TrayDelegate& delegate) {
  return std::unique_ptr<Tray>(std::make_unique<gtk::GtkTrayObject>(ui_thread(), next_handle<TrayKind>(), spec, delegate));
}

// Every window without a theme of its own hears of it and evaluates its theme again.
void GtkBackend::do_set_app_theme(std::optional<Theme> theme) {
  gtk::DesktopThemeWatch::instance().set_app_theme(theme);
}

void GtkBackend::do_fill_random(std::span<std::uint8_t> bytes) const {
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

Result<std::filesystem::path> GtkBackend::do_user_data_dir() const {
  return std::filesystem::path(g_get_user_data_dir());
}

std::optional<RgbaImage> GtkBackend::do_default_window_icon() const {
  return gtk::load_application_icon();
}

void GtkBackend::attach_browser_behaviour(WebKitWebView* view, web::WebviewId id, const WebviewOptions& options) {
  std::vector<std::string> local_schemes;
  for (const auto& scheme : options.schemes) local_schemes.push_back(scheme.name);
  browser_.attach_webview(view, options.data_directory, std::move(local_schemes), options.popup_site_url,
                          [this, id](WebKitWebView*) { return create_related_webview(id); });
}

// A window opened by a page: a web view related to its opener (same web process, scripts and
// settings) with the options that the opener's delegate makes of the opener's (labels of its
// own); its schemes and messages go to that delegate. It waits in a window of the table, hidden
// until the browser behaviour shows it, so that it is reached by its handle like any other window
// and nothing done to the opener's window reaches it.
//
// The engine runs the opener's scripts in a page it opened whatever content manager the view is
// made with (the opener's page settles them), so the scripts of these options, which name the
// popup's labels, do not reach its pages on this engine.
WebKitWebView* GtkBackend::create_related_webview(web::WebviewId opener_id) {
  auto* opener = static_cast<GtkWebviewObject*>(webview(opener_id));
  if (!opener) return nullptr;
  auto& delegate = opener->delegate();
  WebviewOptions options = page_webview_options(opener_id, opener->options(), delegate);
  WindowSpec spec;
  spec.visible = false;
  auto window = create_window(spec, page_windows_);
  if (!window) return nullptr;
  auto& host = static_cast<GtkWindowObject&>(**window);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener->native()));
  webkit_web_view_set_settings(view, webkit_web_view_get_settings(opener->native()));
  const auto id = next_handle<web::WebviewKind>();
  attach_browser_behaviour(view, id, options);
  adopt(std::make_unique<GtkWebviewObject>(
            ui_thread(), id, host.id(), view, std::move(options), delegate,
            [&host](GtkWidget* widget, const std::optional<web::Rect>& placed) { host.place(widget, placed); }),
        host);
  host.attach(GTK_WIDGET(view), std::nullopt);
  page_windows_.add(host.id(), id, delegate);
  delegate.related_webview_opened(opener_id, id);
  return view;
}

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  auto responder = std::make_shared<gtk::GtkSchemeResponder>(
      request, [self](std::function<void()> task) { self->post_to_ui(std::move(task)); });
  auto* webview = GtkWebviewObject::of(webkit_uri_scheme_request_get_web_view(request));
  if (!webview) {
    responder->respond({404, {}, {}});
    return;
  }
  const std::string scheme = webkit_uri_scheme_request_get_scheme(request);
  for (const auto& custom : webview->options().schemes) {
    if (custom.name == scheme) {
      custom.handler(webview->id(), gtk::read_scheme_request(request, custom.reads_body), responder);
      return;
    }
  }
  responder->respond({404, {}, {}});
}

}  // namespace

std::unique_ptr<Platform> make_gtk_backend() {
  return std::make_unique<GtkBackend>();
}

}  // namespace orvik::platform
