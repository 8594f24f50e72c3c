#pragma once
// The shell: the shared state built from the application context, the family registry, the
// windows, and the event loop that runs them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "bridge/call_pipeline.hpp"
#include "app/window_events.hpp"
#include "bridge/channel_data_queue.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/family_registry.hpp"
#include "host/host_registry.hpp"
#include "platform/platform.hpp"
#include "services/family_services.hpp"
#include "support/task_runtime.hpp"

namespace orvik::app {

// The local page (a path under the app scheme) that the first window opens in place of its
// address, for tests.
inline constexpr const char* test_start_page_variable = "ORVIK_TEST_START_PAGE";

// The process's argument list: kept for the life of the shell; nothing reads it after startup,
// and no argument changes what the program does.
struct ProcessArguments {
  std::vector<std::string> args;
};

using FamilyList = std::vector<std::unique_ptr<bridge::CommandFamily>>;
// Makes families from the shell's services once these exist.
using FamilyMaker = std::function<Result<FamilyList>(const services::FamilyServices&)>;

struct ShellInputs {
  AppContext context;
  std::string invoke_key;
  std::string invocation_script;  // already filled with the key
  std::vector<std::string> args;
  FamilyList variant_families;  // a client variant's own, made beforehand; registered in this order
  FamilyList channel_families;  // registered after the process arguments are kept
  // The program's families (path, event, window, …), registered first, in the order made.
  FamilyMaker service_families = {};
};

// The shell is the delegate of every window and web view it makes.
class Shell final : private host::CloseObserver, private platform::WindowDelegate, private platform::WebviewDelegate {
 public:
  // Builds the shell state, creates the event loop, registers and initialises the families.
  // The error text is the diagnostic of the failed step.
  static Result<std::unique_ptr<Shell>> build(platform::Platform& platform, ShellInputs inputs);

  // Runs the event loop; the configured windows are created when it is ready. Returns the
  // process's exit status.
  int run();

  // Creates a window and its web view from a window entry (UI thread).
  Result<web::WindowId> create_window(const config::WindowEntry& entry);

  const AppContext& context() const { return context_; }
  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invocation_script() const { return invocation_script_; }
  const ProcessArguments& process_arguments() const { return process_arguments_; }
  const bridge::FamilyRegistry& families() const { return families_; }
  const bridge::CallPipeline& calls() const { return calls_; }
  // The live windows, web views and documents (any thread).
  host::HostRegistry& host() { return host_; }
  const host::HostRegistry& host() const { return host_; }
  // The channel payloads parked for documents (any thread).
  bridge::ChannelDataIpcQueue& channel_data() { return channel_data_; }
  platform::Platform& platform() { return platform_; }
  TaskRuntime& tasks() { return tasks_; }
  bool setup_done() const { return setup_done_; }
  // The application's event bus (any thread).
  bridge::EventBus& events() { return events_; }
  // The resource tables of web views, windows and the application (any thread).
  host::ResourceTables& resources() { return resources_; }

  Shell(platform::Platform& platform, ShellInputs&& inputs);
  ~Shell();

 private:
  Result<platform::WebviewOptions> webview_options(const config::WindowEntry& entry);
  // The scripts of a web view whose window and web view are both named `label`.
  std::vector<web::InitializationScript> initialization_scripts(const std::string& label, bool use_https_scheme) const;

  // platform::WindowDelegate: a close request goes unless a page vetoes it; the last window gone
  // ends the loop with status 0.
  platform::CloseAnswer close_requested(web::WindowId window) override;
  void window_event(web::WindowId window, const platform::WindowEvent& event) override;
  // platform::WebviewDelegate
  void message_posted(web::WebviewId webview, platform::PostedMessage message) override;
  void document_gone(web::WebviewId webview, web::DocumentId document) override;
  // A window a page opened gets labels of its own ("popup-1", …), never its opener's, so that its
  // calls are judged as its own and its pages read its own labels; it goes from the registry with
  // its window.
  platform::WebviewOptions related_webview_options(web::WebviewId opener, platform::WebviewOptions options) override;
  void related_webview_opened(web::WebviewId opener, web::WebviewId opened) override;
  void related_webview_closed(web::WebviewId closed) override;

  // host::CloseObserver: what the bridge keeps for a document or web view goes with it.
  void document_closed(const web::DocumentRef& document) override;
  void webview_closed(const host::WebviewEntry& webview) override;

  platform::Platform& platform_;
  AppContext context_;
  std::string invoke_key_;
  std::string invocation_script_;
  host::HostRegistry host_{platform_};
  bridge::ChannelDataIpcQueue channel_data_;
  bridge::EventBus events_{host_};
  services::AppFacts app_facts_;
  // Before the families: the objects pages hold outlive what the families keep of them.
  host::ResourceTables resources_{[this](std::span<std::uint8_t> bytes) { platform_.fill_random(bytes); }};
  WindowEvents window_events_{host_, events_};
  // After the registry and channel data: channel ends that families hold still deliver their end
  // notices while the families go.
  bridge::FamilyRegistry families_;
  bridge::CallPipeline calls_;
  ProcessArguments process_arguments_;
  platform::MessageHandler on_message_;
  TaskRuntime tasks_;  // last: its workers stop first, before what their tasks use
  bool setup_done_ = false;
  std::uint64_t popups_opened_ = 0;
  // Windows pages opened, with the web view each was opened with: their windows report to the
  // backend, which names that web view when one goes, even after the web view was closed alone.
  std::map<web::WindowId, web::WebviewId> popup_windows_;
  bool test_start_page_used_ = false;
};

}  // namespace orvik::app
