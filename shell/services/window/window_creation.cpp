#include "services/window/window_creation.hpp"

#include "services/window/ui_hop.hpp"

namespace orvik::services::window {

bridge::CommandResult create_window_from_entry(const FamilyServices& services, const config::WindowEntry& entry) {
  // Checked and created in one UI task: windows are only made on the UI thread, so no other
  // creation can take the label in between.
  // The shell's creation announces the window and its web view to every listener.
  return on_ui(services, [&services, &entry]() -> bridge::CommandResult {
    if (find_window(services.host, entry.label)) {
      return refused("a window with label `" + entry.label + "` already exists");
    }
    if (services.host.webview_by_label(entry.label)) {
      return refused("a webview with label `" + entry.label + "` already exists");
    }
    auto window = services.create_window(entry);
    if (!window) return bridge::runtime_failure(std::move(window).error());
    return bridge::json_result("null");
  });
}

}  // namespace orvik::services::window
