#pragma once
// The one way the window and web view families reach native objects: the label is resolved in
// the host registry (under its lock, for that lookup only), the work is posted to the UI thread,
// and the command waits for its result on a one-shot channel with no lock held.

#include <optional>
#include <string>
#include <utility>

#include "bridge/command_table.hpp"
#include "platform/ui_read.hpp"
#include "services/family_services.hpp"

namespace orvik::services::window {

inline constexpr const char* window_not_found_text = "window not found";
inline constexpr const char* webview_not_found_text = "webview not found";
// The UI thread went before it ran the work (shutdown).
inline constexpr const char* receive_failed_text = "failed to receive message from webview";

// A failure whose text the page gets as it stands ("window not found").
[[nodiscard]] inline bridge::CommandResult refused(std::string text) {
  return Failure{bridge::CommandFailure::refusal(std::move(text))};
}

// The label a command addresses: the given one, or the caller's when absent, null or empty.
[[nodiscard]] inline const std::string& addressed(const std::optional<std::string>& label, const std::string& caller) {
  return label && !label->empty() ? *label : caller;
}

[[nodiscard]] std::optional<web::WindowId> find_window(const host::HostRegistry& host, std::string_view label);

// Runs `work` on the UI thread and waits for what it returns (a CommandResult).
template <class Work>
[[nodiscard]] bridge::CommandResult on_ui(const FamilyServices& services, Work work) {
  auto done = platform::read_on_ui(services.platform, std::move(work));
  if (!done) return bridge::runtime_failure(receive_failed_text);
  return std::move(*done);
}

// Runs `work(platform::Window&)` on the UI thread with the window that `label` addresses.
template <class Work>
[[nodiscard]] bridge::CommandResult with_window(const FamilyServices& services, const bridge::FamilyCall& call,
                                                const std::optional<std::string>& label, Work work) {
  const auto id = find_window(services.host, addressed(label, call.caller.window_label));
  if (!id) return refused(window_not_found_text);
  return on_ui(services, [&services, id = *id, work = std::move(work)]() -> bridge::CommandResult {
    // The window may have gone between the lookup and now.
    platform::Window* window = services.platform.window(id);
    if (!window) return refused(window_not_found_text);
    return work(*window);
  });
}

// Runs `work(platform::WebView&)` on the UI thread with the web view that `label` addresses.
template <class Work>
[[nodiscard]] bridge::CommandResult with_webview(const FamilyServices& services, const bridge::FamilyCall& call,
                                                 const std::optional<std::string>& label, Work work) {
  const auto entry = services.host.webview_by_label(addressed(label, call.caller.webview_label));
  if (!entry) return refused(webview_not_found_text);
  return on_ui(services, [&services, id = entry->id, work = std::move(work)]() -> bridge::CommandResult {
    platform::WebView* webview = services.platform.webview(id);
    if (!webview) return refused(webview_not_found_text);
    return work(*webview);
  });
}

}  // namespace orvik::services::window
