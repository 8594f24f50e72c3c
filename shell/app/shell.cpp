/*
 * Builds and runs the desktop shell. build takes the startup inputs, points the engine at a fixed
 * runtime when configured, creates the event loop, and registers and initialises the command
 * families. run then creates each configured window once the loop is ready. The shell is the
 * delegate of every window and web view it makes and observes the host registry's closes, which
 * keeps the registry, event bus, channel data and popup bookkeeping in step. Windows opened by
 * pages get fresh labels and are tracked in popup_windows_, which decides when the last real
 * window is gone and the process exits.
 */
#include "app/shell.hpp"
#include "web/protocol.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/bridge_handlers.hpp"
#include "app/local_content.hpp"
#include "app/startup.hpp"
#include "app/webview_setup.hpp"
#include "app/window_attributes.hpp"
#include "bridge/ipc_scheme.hpp"
#include "content/initialization_scripts.hpp"
#include "platform/process.hpp"

namespace orvik::app {

// Member order in the header matters here: context_, invoke_key_ and families_ are all constructed
// before calls_. That lets calls_ copy the key, take the permissions out of context_ and bind to
// the still empty registry.
Shell::Shell(platform::Platform& platform, ShellInputs&& inputs)
    : platform_(platform),
      context_(std::move(inputs.context)),
      invoke_key_(std::move(inputs.invoke_key)),
      invocation_script_(std::move(inputs.invocation_script)),
      calls_(platform.flavour(), context_.config.frontend_dist, invoke_key_, std::move(context_.permissions),
             families_) {
  // Both the shell and the resource tables observe closes in host_; the shell uses this in
  // document_closed and webview_closed to drop event subscriptions and parked channel data.
  host_.observe(*this);
  host_.observe(resources_);
  const auto& package = context_.package_info;
  // The facts are filled here so that they are ready when build hands them to the service
  // families.
  app_facts_ = {.product_name = context_.config.product_name,
                .version = package.version.to_string(),
                .identifier = context_.config.identifier,
                .authors = package.authors,
                .description = package.description,
                .default_window_icon = context_.default_window_icon};
  // The posted-message handler is made once and stored; message_posted only forwards to it.
  on_message_ = posted_message_handler(*this);
}

Shell::~Shell() {
  // Work still queued may refer to the shell; let it finish first.
  tasks_.wait_idle();
}

Result<std::unique_ptr<Shell>> Shell::build(platform::Platform& platform, ShellInputs inputs) {
  // The family lists, the maker and the arguments are taken out of inputs first, because all of
  // inputs is moved into the new shell on the next line.
  auto families = std::move(inputs.variant_families);
  auto channel = std::move(inputs.channel_families);
  auto make_families = std::move(inputs.service_families);
  auto args = std::move(inputs.args);
  auto shell = std::make_unique<Shell>(platform, std::move(inputs));
  const auto& config = shell->context_.config;

  // A fixed engine runtime is found relative to the executable, before any web view exists.
  if (config.webview_install_mode.kind == config::WebviewInstallMode::Kind::fixed_runtime) {
    // The configured runtime path is joined to the executable's folder and exported as an
    // environment variable for the engine. A missing folder or a failed export ends the build.
    auto folder = platform::executable_dir();
    if (!folder) return Failure{folder.error()};
    auto status = platform::set_environment_variable(
        "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", (*folder / config.webview_install_mode.fixed_runtime_path).string());
    if (!status) return Failure{status.error()};
  }

  // A failure to create the event loop ends the build before any family is made or registered.
  if (auto status = platform.create_event_loop(); !status) return Failure{status.error()};

  // The program's families are made from the shell's services and registered first.
  if (make_families) {
    // These services refer to shell members and capture the platform and the raw shell pointer, so
    // families may use them only while the shell lives.
    const services::FamilyServices family_services{
        .flavour = platform.flavour(),
        .host = shell->host_,
        .events = shell->events_,
        .tasks = shell->tasks_,
        .post_to_ui = [&platform](std::function<void()> task) { platform.post_to_ui(std::move(task)); },
        .identifier = config.identifier,
        .system_folders =
            [&platform] {
              platform::SystemFolders folders = platform::read_system_folders();
              // The engine keeps its data where the backend says; the page is told the same folder.
              if (auto data = platform.user_data_dir()) folders.local_data = data->string();
              return folders;
            },
        .current_dir = [] { return platform::current_dir(); },
        .platform = platform,
        .create_window = [raw = shell.get()](const config::WindowEntry& entry) { return raw->create_window(entry); },
        .resources = shell->resources_,
        .app = shell->app_facts_};
    auto made = make_families(family_services);
    if (!made) return Failure{std::move(made).error()};
    // Made families go in front of the variant families, so the order is service families, then
    // variant families, then channel families. A failed maker ends the build with its error.
    families.insert(families.begin(), std::make_move_iterator(made->begin()), std::make_move_iterator(made->end()));
  }
  for (auto& family : families) {
    // Registration stops at the first failure, and that family's error is returned.
    if (auto status = shell->families_.register_family(std::move(family), config.plugins); !status) {
      return Failure{status.error()};
    }
  }
  shell->process_arguments_.args = std::move(args);
  for (auto& family : channel) {
    if (auto status = shell->families_.register_family(std::move(family), config.plugins); !status) {
      return Failure{status.error()};
    }
  }
  // Initialisation runs once, after every family is registered, with the plugin configuration.
  if (auto status = shell->families_.initialize_all(config.plugins); !status) return Failure{status.error()};
  return shell;
}

int Shell::run() {
  int fatal_status = 0;
  // The callback runs when the loop is ready. It marks setup as done, then creates each window
  // whose entry asks for creation, in configuration order. The first failure prints its error,
  // asks the loop to exit with fatal_exit_status and skips the remaining entries.
  const int status = platform_.run([this, &fatal_status] {
    setup_done_ = true;
    for (const auto& entry : context_.config.windows) {
      if (!entry.create) continue;
      if (auto created = create_window(entry); !created) {
        std::fprintf(stderr, "Failed to setup app: %s\n", created.error().c_str());
        fatal_status = fatal_exit_status;
        platform_.exit(fatal_status);
        return;
      }
    }
  });
  // The fatal status wins over the loop's own: after a failed window this returns 101 whatever
  // platform_.run gave back; otherwise the loop's status is returned.
  return fatal_status != 0 ? fatal_status : status;
}

Result<platform::WebviewOptions> Shell::webview_options(const config::WindowEntry& entry) {
  auto user_data = platform_.user_data_dir();
  if (!user_data) return Failure{user_data.error()};
  // The data folder is settled first, so a folder that cannot be created fails the window before
  // any native window exists.
  auto data_directory = settle_data_directory(entry, *user_data, context_.config.identifier);
  if (!data_directory) return Failure{data_directory.error()};

  platform::WebviewOptions options;
  options.label = entry.label;
  options.start_url = start_address(entry, platform_.flavour());
  // Tests open a local page in the first window this way: web pages cannot send a window to
  // local content. Only a page path under the app scheme is taken.
  if (const char* page = std::getenv(test_start_page_variable); page && !test_start_page_used_) {
    test_start_page_used_ = true;
    const std::string_view path = page;
    if (!path.empty() && path.front() != '/' && path.find(':') == std::string_view::npos &&
        path.find("..") == std::string_view::npos) {
      options.start_url = platform_.flavour().custom_scheme_base(web::app_scheme, entry.use_https_scheme) + page;
    }
  }
  options.data_directory = std::move(*data_directory);
  options.user_agent = entry.user_agent;
  options.incognito = entry.incognito;
  // Each web view gets its own app-scheme handler, built from its entry, plus a bridge handler
  // that routes to this shell.
  options.schemes.push_back({std::string(web::app_scheme), local_content_handler(*this, entry), false});
  options.schemes.push_back({std::string(web::ipc_scheme), bridge_scheme_handler(*this), true});
  options.offline_page = offline_page_address(entry, platform_.flavour(), context_.assets);
  options.popup_site_url = context_.live_url;
  options.engine_arguments = platform::engine_start_arguments(
      entry.additional_browser_args,
      entry.proxy_url ? platform::parse_engine_proxy(*entry.proxy_url) : std::nullopt);
  options.file_drops = entry.drag_drop_enabled;
  options.use_https_scheme = entry.use_https_scheme;

  options.initialization_scripts = initialization_scripts(entry.label, entry.use_https_scheme);
  return options;
}

std::vector<web::InitializationScript> Shell::initialization_scripts(const std::string& label,
                                                                     bool use_https_scheme) const {
  content::WebviewScriptInputs scripts;
  scripts.flavour = &platform_.flavour();
  scripts.invocation_script = invocation_script_;
  scripts.window_label = label;
  scripts.webview_label = label;
  scripts.use_https_scheme = use_https_scheme;
  scripts.freeze_prototype = context_.config.security.freeze_prototype;
  scripts.family_scripts = families_.initialization_scripts();
  // Family scripts are always included; the global API scripts only when the configuration asks
  // for the global object.
  if (context_.config.with_global_orvik) {
    scripts.global_api_scripts.assign(context_.global_api_scripts.begin(), context_.global_api_scripts.end());
  }
  return content::webview_initialization_scripts(scripts);
}

Result<web::WindowId> Shell::create_window(const config::WindowEntry& entry) {
  auto options = webview_options(entry);
  if (!options) return Failure{options.error()};
  auto window = platform_.create_window(window_spec(entry, context_.default_window_icon), *this);
  if (!window) return Failure{window.error()};
  const web::WindowId id = (*window)->id();
  // The window is registered and announced to pages before its web view exists, so its label is
  // known when the web view is added under it.
  host_.add_window(id, entry.label);
  window_events_.window_created(entry.label);
  auto webview = platform_.create_webview(id, std::move(*options), *this);
  // If the web view cannot be made, the native window made above is destroyed before the error is
  // returned.
  if (!webview) {
    (*window)->destroy();
    return Failure{webview.error()};
  }
  if (auto added = host_.add_webview((*webview)->id(), entry.label, id); !added) return Failure{added.error()};
  window_events_.webview_created(entry.label);
  return id;
}

// Called when host_ reports a closed document: that document's event subscriptions and parked
// channel payloads are dropped.
void Shell::document_closed(const web::DocumentRef& document) {
  events_.forget_document(document);
  channel_data_.forget(document);
}

void Shell::webview_closed(const host::WebviewEntry& webview) {
  events_.forget_webview(webview.id);
  channel_data_.forget_webview(webview.id);
}

platform::CloseAnswer Shell::close_requested(web::WindowId window) {
  return window_events_.close_requested(window);
}

void Shell::window_event(web::WindowId window, const platform::WindowEvent& event) {
  window_events_.report(window, event);
  // Every event reaches the pages first, and only a Destroyed event goes on. The report has to run
  // before close_window, because WindowEvents looks up the window's label in the registry and
  // would find nothing afterwards.
  if (!std::holds_alternative<platform::window_event::Destroyed>(event)) return;
  host_.close_window(window);
  // The last window gone (windows opened by pages do not count: they go with the process):
  // nothing vetoes the exit that follows.
  const auto windows = host_.windows();
  // all_of is true for an empty list, so the process also exits when no window is left at all.
  // With a main window and one popup left, closing the main window leaves only the popup, and the
  // process exits with 0.
  if (std::ranges::all_of(windows, [this](const host::WindowEntry& left) { return popup_windows_.contains(left.id); })) {
    platform_.exit(0);
  }
}

void Shell::message_posted(web::WebviewId webview, platform::PostedMessage message) {
  on_message_(webview, std::move(message));
}

void Shell::document_gone(web::WebviewId webview, web::DocumentId document) {
  host_.close_document({webview, document});
}

platform::WebviewOptions Shell::related_webview_options(web::WebviewId, platform::WebviewOptions options) {
  std::string label;
  // Numbers are never reused, because popups_opened_ only grows, and any number whose label a web
  // view or window already has is skipped. If a configured window is named 'popup-1', the first
  // popup gets 'popup-2'.
  do {
    label = "popup-" + std::to_string(++popups_opened_);
  } while (host_.webview_by_label(label) || std::ranges::any_of(host_.windows(), [&](const host::WindowEntry& window) {
             return window.label == label;
           }));
  options.label = label;
  // The scripts are rebuilt for the new label, replacing those in the options passed in.
  options.initialization_scripts = initialization_scripts(label, options.use_https_scheme);
  return options;
}

void Shell::related_webview_opened(web::WebviewId, web::WebviewId opened) {
  const auto* view = platform_.webview(opened);
  // A web view the platform no longer knows is not registered.
  if (!view) return;
  // Registered only under a label of its own: one whose backend kept its opener's would be
  // taken for the opener.
  const std::string& label = view->label();
  if (host_.webview_by_label(label)) {
    std::fprintf(stderr, "a page's window is not registered: its label \"%s\" is not its own\n", label.c_str());
    return;
  }
  // The window is recorded as a popup before it is registered, so the exit check in window_event
  // never counts it as a window that keeps the process alive.
  popup_windows_.insert_or_assign(view->window(), opened);
  host_.add_window(view->window(), label);
  if (auto added = host_.add_webview(opened, label, view->window()); !added) {
    std::fprintf(stderr, "a page's window is not registered: %s\n", added.error().c_str());
  }
}

// Found by the web view it was opened with rather than through the registry, which no longer
// holds that web view when it was closed on its own before its window.
void Shell::related_webview_closed(web::WebviewId closed) {
  // The search is linear over the popups; a web view that opened no popup window is ignored.
  auto found = std::ranges::find_if(popup_windows_, [closed](const auto& popup) { return popup.second == closed; });
  if (found == popup_windows_.end()) return;
  const web::WindowId window = found->first;
  popup_windows_.erase(found);
  host_.close_window(window);
}

}  // namespace orvik::app
