#pragma once
// What the shell hands every family it makes: the services its commands work with. A family
// keeps what it needs from here at construction; nothing is looked up or attached later.

#include <functional>
#include <optional>
#include <string>

#include "bridge/event_bus.hpp"
#include "bridge/table_family.hpp"
#include "host/host_registry.hpp"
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
  // The native side: menus, the event loop, the application theme (UI thread unless it says).
  platform::Platform& platform;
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
