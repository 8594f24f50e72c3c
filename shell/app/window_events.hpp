#pragma once
// What page script hears of a window's life: the event each window report becomes, who hears it,
// whether a close request is vetoed, and the close sequence that ends the process with the last
// window.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/event_bus.hpp"
#include "host/host_registry.hpp"
#include "platform/window.hpp"

namespace orvik::app {

// A window report as page script sees it: one of the names of web::page_event. Payloads are built from native values only.
struct PageWindowEvent {
  std::string_view name;
  boost::json::value payload;
  bool file_drag = false;  // one of the four drag events, which have their own audience
};
[[nodiscard]] PageWindowEvent page_window_event(const platform::WindowEvent& event);

// Who hears an event of the window labelled `window_label`. The window target: subscriptions of
// kind Window or WebviewWindow naming the label (and Any, AnyLabel by the bus's matching). File
// drags of a window whose web views all carry its own label (or that has none yet) go to every
// target naming the label.
[[nodiscard]] bridge::EmitTargets window_event_targets(std::string_view window_label, bool file_drag,
                                                       const std::vector<std::string>& webview_labels);

// Only a page subscription to "orvik://close-requested" whose target is of kind Window or
// WebviewWindow and names the window vetoes its close; Any and the other kinds do not.
[[nodiscard]] bool close_vetoed(const bridge::PageSubscriptions& pages, std::string_view window_label);

// Emits the window events of the shell's windows to page script.
class WindowEvents {
 public:
  WindowEvents(host::HostRegistry& host, bridge::EventBus& events) : host_(host), events_(events) {}

  // Decides a close request: looks for a veto first, then tells the window target.
  [[nodiscard]] platform::CloseAnswer close_requested(web::WindowId window);
  // Emits the page event of a report. `Destroyed` is emitted before the window leaves the host
  // registry, so that the pages of other windows hear it; the caller then drops the window.
  void report(web::WindowId window, const platform::WindowEvent& event);
  // The creation events, to every listener.
  void window_created(const std::string& label);
  void webview_created(const std::string& label);

 private:
  void emit(const bridge::EmitTargets& targets, std::string_view name, const boost::json::value& payload);

  host::HostRegistry& host_;
  bridge::EventBus& events_;
};

}  // namespace orvik::app
