#pragma once
// Files dragged onto a web view, reported as the window's four file-drag events in place of the
// engine's own drop handling.

#include "platform/win32/win32_com.hpp"
#include <ole2.h>

#include <functional>
#include <vector>

#include "platform/window.hpp"

namespace orvik::platform::win32 {

using ReportWindowEvent = std::function<void(const WindowEvent&)>;

// A drop target for `window`: enter, over, drop and leave reach `report` with the dragged files'
// paths (empty for data that holds no files) and the point in `window`'s client area, in
// physical pixels. It accepts files as a copy.
[[nodiscard]] ComPtr<IDropTarget> make_file_drop_target(HWND window, ReportWindowEvent report);

// Puts a drop target of its own on each of `windows` (any target already there is revoked
// first); returns the windows that took one.
std::vector<HWND> install_file_drop_targets(const std::vector<HWND>& windows, const ReportWindowEvent& report);
void revoke_file_drop_targets(const std::vector<HWND>& windows);

// The windows of this process below `parent`, at any depth.
[[nodiscard]] std::vector<HWND> own_descendants(HWND parent);

}  // namespace orvik::platform::win32
