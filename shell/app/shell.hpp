#pragma once
// The shell: the shared state built from the application context, the family registry, the
// windows, and the event loop that runs them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "app/call_pipeline.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/family_registry.hpp"
#include "bridge/script_sink.hpp"
#include "platform/platform.hpp"
#include "support/task_runtime.hpp"

namespace orvik::app {

// The process's argument list. Stored, and read by nothing after startup.
struct Env {
  std::vector<std::string> args;
};

using FamilyList = std::vector<std::unique_ptr<bridge::CommandFamily>>;

// The labels a call is attributed to: its web view's and that web view's window's.
struct WebviewLabels {
  std::string window_label;
  std::string webview_label;
};

struct ShellInputs {
  AppContext context;
  std::string invoke_key;
  std::string invocation_script;  // already filled with the key
  std::vector<std::string> args;
  FamilyList builtin_families;  // registered in this order
  FamilyList channel_families;  // registered after `Env` is made
};

class Shell final : private bridge::EventHost {
 public:
  // Builds the shell state, creates the event loop, registers and initialises the families.
  // The error text is the diagnostic of the failed step.
  static Result<std::unique_ptr<Shell>> build(platform::Platform& platform, ShellInputs inputs);

  // Runs the event loop; the configured windows are created when it is ready. Returns the
  // process's exit status.
  int run();

  // Creates a window and its web view from a window entry (UI thread).
  Result<platform::WindowId> create_window(const config::WindowEntry& entry);

  const AppContext& context() const { return context_; }
  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invocation_script() const { return invocation_script_; }
  const Env& env() const { return env_; }
  const bridge::FamilyRegistry& families() const { return families_; }
  const CallPipeline& calls() const { return calls_; }
  // The labels of a live web view, found by its label or its id (UI thread).
  std::optional<WebviewLabels> labels_of_webview(std::string_view webview_label) const;
  std::optional<WebviewLabels> labels_of_webview(platform::WebviewId webview) const;
  // Where scripts for a live web view go, from any thread (found on the UI thread).
  bridge::ScriptSinkPtr script_sink(platform::WebviewId webview) const;
  platform::Platform& platform() { return platform_; }
  TaskRuntime& tasks() { return tasks_; }
  bool setup_done() const { return setup_done_; }
  // The application's event bus (any thread).
  bridge::EventBus& events() { return events_; }

  Shell(platform::Platform& platform, ShellInputs&& inputs);
  ~Shell();

 private:
  struct WebviewRecord {
    platform::WebviewId id = 0;
    std::string label;
    std::shared_ptr<bridge::ScriptSink> sink;  // known to the channel hub while the web view lives
  };
  struct WindowRecord {
    platform::WindowId id = 0;
    std::string label;
    std::vector<WebviewRecord> webviews;
  };

  void on_window_event(platform::WindowId window, platform::WindowEvent event);
  // The web views of the window are gone: their channels stop and their parked data is dropped.
  void forget_webviews(const WindowRecord& window);
  Result<platform::WebviewOptions> webview_options(const config::WindowEntry& entry);

  platform::Platform& platform_;
  AppContext context_;
  std::string invoke_key_;
  std::string invocation_script_;
  bridge::FamilyRegistry families_;
  CallPipeline calls_;
  Env env_;
  TaskRuntime tasks_;
  std::vector<WindowRecord> windows_;
  bool setup_done_ = false;

  // bridge::EventHost: the open web views, listed and reached from any thread. `hosted_` mirrors
  // the web views of `windows_` under a lock of its own, so that UI-thread code keeps reading
  // `windows_` without one.
  struct HostedRecord {
    platform::WindowId window = 0;
    platform::WebviewId webview = 0;
    bridge::HostedWebview labels;
  };
  std::vector<bridge::HostedWebview> hosted_webviews() const override;
  Status queue_script(std::string_view webview_label, std::string script) override;
  // The window is destroyed: its web views leave `hosted_` and their subscriptions are forgotten.
  void forget_hosted_webviews(platform::WindowId window);
  mutable std::mutex hosted_mutex_;
  std::vector<HostedRecord> hosted_;
  bridge::EventBus events_{*this};
};

}  // namespace orvik::app
