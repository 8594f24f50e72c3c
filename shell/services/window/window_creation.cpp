#include "services/window/window_creation.hpp"

#include <boost/json/object.hpp>

#include "services/window/ui_hop.hpp"

namespace orvik::services::window {

namespace {

void announce(bridge::EventBus& events, std::string_view name, const std::string& label) {
  auto event = bridge::EventName::parse(name);
  if (!event) return;
  // Nobody listening is no failure of the creation.
  (void)events.emit(*event, boost::json::object{{"label", label}});
}

}  // namespace

bridge::CommandResult create_window_from_entry(const FamilyServices& services, const config::WindowEntry& entry) {
  // Checked and created in one UI task: windows are only made on the UI thread, so no other
  // creation can take the label in between.
  auto created = on_ui(services, [&services, &entry]() -> bridge::CommandResult {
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
  if (!created) return created;
  announce(services.events, "orvik://window-created", entry.label);
  announce(services.events, "orvik://webview-created", entry.label);
  return created;
}

}  // namespace orvik::services::window
