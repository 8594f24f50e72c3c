#pragma once
// What the shell hands every family it makes: the services its commands work with. A family
// keeps what it needs from here at construction; nothing is looked up or attached later.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/event_bus.hpp"
#include "bridge/table_family.hpp"
#include "config/window_entry.hpp"
#include "host/host_registry.hpp"
#include "platform/folders/system_folders.hpp"
#include "host/resource_tables.hpp"
#include "platform/platform.hpp"
#include "web/flavour.hpp"
#include "support/task_runtime.hpp"

namespace orvik::services {

// What the application says about itself.
struct AppFacts {
  std::string product_name;
  std::string version;  // the package version
  std::string identifier;
  std::string authors;
  std::string description;
  std::optional<platform::RgbaImage> default_window_icon;
};

struct FamilyServices {
  const web::Flavour& flavour;
  // The live windows, web views and documents (any thread).
  host::HostRegistry& host;
  // The application's event bus (any thread).
  bridge::EventBus& events;
  TaskRuntime& tasks;
  // Runs a task on the UI thread later, never at once; one order across all threads.
  std::function<void(std::function<void()>)> post_to_ui;
  // The configuration's application identifier (reverse domain name).
  std::string_view identifier;
  // The folders the system names for the user and the program (any thread); `local_data` is the
  // folder that holds the web engine's data.
  std::function<platform::SystemFolders()> system_folders;
  // The process's current directory, or why it cannot be read (any thread).
  std::function<Result<std::string>()> current_dir;
  // The native windows and web views: reached on the UI thread only.
  platform::Platform& platform;
  // Creates a window and its web view from a window entry, as the configured windows are made
  // (UI thread).
  std::function<Result<web::WindowId>(const config::WindowEntry&)> create_window;
  // The native objects handed to pages, by resource id (any thread).
  host::ResourceTables& resources;
  const AppFacts& app;

  // Where the family base runs the rows of a table.
  [[nodiscard]] bridge::CommandRunners runners() const {
    return {.task_runtime = [tasks = &tasks](std::function<void()> task) { tasks->spawn(std::move(task)); },
            .ui_thread = post_to_ui};
  }
};

}  // namespace orvik::services
