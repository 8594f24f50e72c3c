#pragma once
// A native window: its attributes at creation, the events it reports, and its face.
//
// The backend owns every window (the window system may destroy one on its own); a Window stays
// valid until its delegate hears `Destroyed`. Every operation runs on the UI thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "web/document.hpp"
#include "web/geometry.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/ui_thread.hpp"
#include "platform/window_state.hpp"

namespace orvik::platform {

// What the window system is told about a new window; nothing here is about its content.
struct WindowSpec {
  std::string title;
  web::Size size{800, 600};
  // A missing minimum side is 0, a missing maximum side unbounded.
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<web::Position> position;  // none: the window system places it
  bool center = false;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focusable = true;
  bool visible = true;
  bool focus = true;  // takes the focus when shown
  bool maximized = false;
  bool fullscreen = false;
  std::optional<RgbaImage> icon;
  // Light or dark; none: the window follows the system.
  std::optional<Theme> theme;
  // An undecorated window with a shadow keeps only its top edge for resizing.
  bool shadow = true;
};

// The part of a spec that a later change can also set, as those changes in the order a backend
// applies them at creation, so that creating a window and changing it take one road. The rest is
// creation-only and each backend places it itself: the first size and centring (made before the
// window is mapped, where a change would act on a mapped window), visibility and focus on
// mapping, the theme (not reported as a change at creation) and the shadow.
std::vector<WindowChange> creation_changes(const WindowSpec& spec);

// What a window reports to its delegate, in the order the window system tells it.
namespace window_event {
struct Resized {  // the inner (client area) size
  web::Size inner_size;
};
struct Moved {  // the outer (frame) position
  web::Position outer_position;
};
struct Destroyed {};
struct Focused {};
struct Blurred {};
struct ScaleFactorChanged {
  double scale_factor = 1;
  web::Size inner_size;
};
struct ThemeChanged {
  Theme theme = Theme::light;
};
struct FileDragEntered {
  std::vector<std::filesystem::path> paths;
  web::Position position;
};
struct FileDragOver {
  web::Position position;
};
struct FileDropped {
  std::vector<std::filesystem::path> paths;
  web::Position position;
};
struct FileDragLeft {};
}  // namespace window_event

using WindowEvent =
    std::variant<window_event::Resized, window_event::Moved, window_event::Destroyed, window_event::Focused,
                 window_event::Blurred, window_event::ScaleFactorChanged, window_event::ThemeChanged,
                 window_event::FileDragEntered, window_event::FileDragOver, window_event::FileDropped,
                 window_event::FileDragLeft>;

enum class CloseAnswer { close, keep_open };

// Told on the UI thread.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // The user or the system asks the window to close; `keep_open` vetoes it. A window that
  // closes is destroyed at once, and `Destroyed` follows.
  virtual CloseAnswer close_requested(web::WindowId window) = 0;
  // `Destroyed` is the last event: the window and its web views are gone when it arrives.
  virtual void window_event(web::WindowId window, const WindowEvent& event) = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  web::WindowId id() const { return id_; }
  // The window's web views, in the order they were added.
  const std::vector<web::WebviewId>& webviews() const;
  web::Size inner_size() const;  // physical pixels, as the size events; the state's are logical
  double scale_factor() const;
  // Everything the window answers about itself, read at once; where it is only when asked for.
  WindowState state(Placement placement = Placement::read) const;
  // Changes one setting; a change the window system cannot make is left undone.
  void apply(const WindowChange& change);
  // Asks the window to close as the user's close button does: the delegate may veto it.
  // `this` may be gone after it.
  void close() { report_close_request(); }
  // Destroys the native window with its web views; the delegate hears `Destroyed` before this
  // returns, and the object is gone then.
  void destroy();

 protected:
  Window(const UiThread& ui_thread, web::WindowId id, WindowDelegate& delegate)
      : ui_thread_(ui_thread), id_(id), delegate_(&delegate) {}
  WindowDelegate& delegate() const { return *delegate_; }
  // Backends report here, on the UI thread.
  void report(const WindowEvent& event);
  // Asks the delegate, and destroys the window unless it vetoes. `this` may be gone after it.
  void report_close_request();
  void add_webview(web::WebviewId webview) { webviews_.push_back(webview); }
  void remove_webview(web::WebviewId webview);

 private:
  virtual web::Size do_inner_size() const = 0;
  virtual double do_scale_factor() const = 0;
  virtual WindowState do_state(Placement placement) const = 0;
  virtual void do_apply(const WindowChange& change) = 0;
  virtual void do_destroy() = 0;

  const UiThread& ui_thread_;
  web::WindowId id_;
  WindowDelegate* delegate_;
  std::vector<web::WebviewId> webviews_;
  // The client area size last reported, and what keeps auto-resizing web views in step with it.
  web::Size reported_size_;
  std::function<void(web::Size before, web::Size now)> follow_resize_;

  friend class Platform;  // adds a created web view to its window
};

}  // namespace orvik::platform
