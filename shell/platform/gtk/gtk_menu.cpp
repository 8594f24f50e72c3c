/*
 * Turns a menu tree into GTK3 widgets and carries out the toolkit side of the predefined items.
 * fill walks the items recursively, making separators, check items and labelled items. It tags
 * each actionable widget with the item key and window id, which on_activate reads back to report
 * the activation. Bars are kept per window in bars_, each with its own accelerator group added to
 * that window; do_replace rebuilds every bar in place. A pop-up is rebuilt on each do_popup with
 * shortcuts shown but not bound. Bars are released by do_remove_bar or, when their window destroys
 * them, by on_bar_destroyed.
 */
#include "platform/gtk/gtk_menu.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_compat.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/rules/toolkit_number.hpp"

namespace orvik::platform::gtk {
namespace {

// Object-data keys: item_key holds a heap copy of the item key and window_key the window id as a
// pointer-sized integer; on_activate reads both, and on_bar_destroyed reads window_key.
constexpr const char* item_key = "orvik-menu-item-key";
constexpr const char* window_key = "orvik-menu-window";

// The toolkit's key for a physical key code of an accelerator; 0 for none.
guint keyval_of(std::string_view code) {
  // Letters map to lower-case keyvals by offset, which relies on consecutive keyvals: "KeyC" gives
  // GDK_KEY_a + 2, that is GDK_KEY_c. Digits and numpad digits work the same way from GDK_KEY_0
  // and GDK_KEY_KP_0.
  if (code.size() == 4 && code.starts_with("Key")) return GDK_KEY_a + static_cast<guint>(code[3] - 'A');
  if (code.size() == 6 && code.starts_with("Digit")) return GDK_KEY_0 + static_cast<guint>(code[5] - '0');
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return GDK_KEY_KP_0 + static_cast<guint>(code[6] - '0');
  }
  // Function keys count up from F1: "F5" parses as 5 and gives GDK_KEY_F1 + 4.
  if (code.size() >= 2 && code[0] == 'F' && code.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
    return GDK_KEY_F1 + static_cast<guint>(std::stoi(std::string(code.substr(1))) - 1);
  }
  static constexpr std::array<std::pair<std::string_view, guint>, 33> named{{
      {"Enter", GDK_KEY_Return}, {"Space", GDK_KEY_space}, {"Tab", GDK_KEY_Tab},
      {"Backspace", GDK_KEY_BackSpace}, {"Delete", GDK_KEY_Delete}, {"Escape", GDK_KEY_Escape},
      {"Home", GDK_KEY_Home}, {"End", GDK_KEY_End}, {"PageUp", GDK_KEY_Page_Up},
      {"PageDown", GDK_KEY_Page_Down}, {"Insert", GDK_KEY_Insert}, {"ArrowUp", GDK_KEY_Up},
      {"ArrowDown", GDK_KEY_Down}, {"ArrowLeft", GDK_KEY_Left}, {"ArrowRight", GDK_KEY_Right},
      {"Minus", GDK_KEY_minus}, {"Equal", GDK_KEY_equal}, {"Comma", GDK_KEY_comma},
      {"Period", GDK_KEY_period}, {"Slash", GDK_KEY_slash}, {"Backslash", GDK_KEY_backslash},
      {"Semicolon", GDK_KEY_semicolon}, {"Quote", GDK_KEY_apostrophe}, {"BracketLeft", GDK_KEY_bracketleft},
      {"BracketRight", GDK_KEY_bracketright}, {"Backquote", GDK_KEY_grave}, {"NumpadAdd", GDK_KEY_KP_Add},
      {"NumpadSubtract", GDK_KEY_KP_Subtract}, {"NumpadMultiply", GDK_KEY_KP_Multiply},
      {"NumpadDivide", GDK_KEY_KP_Divide}, {"NumpadDecimal", GDK_KEY_KP_Decimal},
      {"NumpadEnter", GDK_KEY_KP_Enter}, {"PrintScreen", GDK_KEY_Print},
  }};
  // Anything else is looked up by exact name; no match gives 0, and fill then binds no shortcut.
  for (const auto& [name, keyval] : named) {
    if (name == code) return keyval;
  }
  return 0;
}

GdkModifierType modifiers_of(const Accelerator& accelerator) {
  unsigned mods = 0;
  if (accelerator.control) mods |= GDK_CONTROL_MASK;
  if (accelerator.shift) mods |= GDK_SHIFT_MASK;
  // Alt is the toolkit's first modifier mask.
  if (accelerator.alt) mods |= GDK_MOD1_MASK;
  if (accelerator.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

// Items with no meaning on this desktop are not shown.
bool shown(const MenuItem& item) {
  // Only the four predefined actions listed are hidden; every other item, predefined or not, is
  // shown.
  if (item.kind != MenuItemKind::predefined) return true;
  switch (item.predefined) {
    case PredefinedAction::hide_others:
    case PredefinedAction::show_all:
    case PredefinedAction::services:
    case PredefinedAction::bring_all_to_front:
      return false;
    default:
      return true;
  }
}

// Searches depth-first in container order and returns the first web view found; only the child
// list is freed, not the widgets.
WebKitWebView* find_webview(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) found = find_webview(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// The web view the editing items act on: the focused one, else the window's first.
WebKitWebView* editing_target(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  if (focus && WEBKIT_IS_WEB_VIEW(focus)) return WEBKIT_WEB_VIEW(focus);
  return find_webview(GTK_WIDGET(window));
}

// Actions that are not editing commands give nullptr, which sends do_perform on to the window
// actions.
const char* editing_command(PredefinedAction action) {
  switch (action) {
    case PredefinedAction::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case PredefinedAction::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case PredefinedAction::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case PredefinedAction::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case PredefinedAction::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case PredefinedAction::redo: return WEBKIT_EDITING_COMMAND_REDO;
    default: return nullptr;
  }
}

// The size menus draw images at, in logical pixels.
constexpr int menu_icon_size = 16;

// The icon as the toolkit draws it: scaled down to the menu's size when larger, keeping its shape.
GdkPixbuf* pixbuf_of(const RgbaImage& icon) {
  GdkPixbuf* full = pixbuf_from_rgba(icon);
  if (!full) return nullptr;
  // A 64×32 icon has 64 as its longest side and becomes 16×8; a side that would round to 0, such
  // as 1 out of 1000, is kept at 1.
  const auto longest = std::max(icon.width, icon.height);
  // Icons that already fit are returned at full size and never scaled up.
  if (longest <= menu_icon_size) return full;
  const auto scaled = [longest](std::uint32_t side) {
    return std::max(1, static_cast<int>(side * menu_icon_size / longest));
  };
  GdkPixbuf* small = gdk_pixbuf_scale_simple(full, scaled(icon.width), scaled(icon.height), GDK_INTERP_BILINEAR);
  g_object_unref(full);
  return small;
}

// A labelled item; with an icon, the image sits before the label in a box of its own. The label
// shows the item's shortcut either way.
GtkWidget* labelled_item(const MenuItem& item) {
  GdkPixbuf* pixbuf = item.icon ? pixbuf_of(*item.icon) : nullptr;
  // With no icon, or one that fails to convert, a plain labelled item is made, whose child is an
  // accelerator label.
  if (!pixbuf) return gtk_menu_item_new_with_label(item.text.c_str());
  GtkWidget* widget = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  // The image holds its own reference to the pixbuf, so ours is released here.
  g_object_unref(pixbuf);
  GtkWidget* label = gtk_accel_label_new(item.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  // Binding the label to the item lets it show the accelerators that fill adds to the item later.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget), box);
  gtk_widget_show_all(box);
  return widget;
}

// The accelerator label of an item, directly inside it or beside its image.
GtkAccelLabel* accel_label_of(GtkWidget* item) {
  // In the plain layout the accelerator label is the bin's child; in the icon layout it sits
  // inside the box.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (child && GTK_IS_ACCEL_LABEL(child)) return GTK_ACCEL_LABEL(child);
  if (!child || !GTK_IS_BOX(child)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(child));
  GtkAccelLabel* found = nullptr;
  for (GList* entry = children; entry && !found; entry = entry->next) {
    if (GTK_IS_ACCEL_LABEL(entry->data)) found = GTK_ACCEL_LABEL(entry->data);
  }
  g_list_free(children);
  return found;
}

void show_about(GtkWindow* parent, const AboutMetadata& metadata) {
  const AboutBox box = about_box(metadata);
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", box.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
  // The dialog destroys itself on any response, whether OK or the window being closed.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace

GtkMenuObject::GtkMenuObject(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate,
                             MenuHooks hooks)
    : Menu(ui_thread, id, std::move(spec), delegate), hooks_(std::move(hooks)) {}

GtkMenuObject::~GtkMenuObject() {
  while (!bars_.empty()) do_remove_bar(bars_.begin()->first);
  drop_popup();
}

void GtkMenuObject::fill(GtkWidget* shell, const std::vector<MenuItem>& items, web::WindowId window,
                         GtkAccelGroup* accelerators) {
  for (const MenuItem& item : items) {
    if (!shown(item)) continue;
    GtkWidget* widget = nullptr;
    if (item.kind == MenuItemKind::predefined && item.predefined == PredefinedAction::separator) {
      widget = gtk_separator_menu_item_new();
    } else if (item.kind == MenuItemKind::check) {
      widget = gtk_check_menu_item_new_with_label(item.text.c_str());
      // Set before the handler is connected: setting it activates the item.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
    } else {
      widget = labelled_item(item);
    }
    // Sensitivity is set on every kind, separators included.
    gtk_widget_set_sensitive(widget, item.enabled);
    if (item.kind == MenuItemKind::submenu) {
      GtkWidget* submenu = gtk_menu_new();
      // Submenus of a bar share its accelerator group, so their shortcuts bind on the window too;
      // a pop-up passes nullptr.
      if (accelerators) gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
      fill(submenu, item.items, window, accelerators);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else if (!GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      // The key is copied to the heap and freed with g_free when the widget is finalized;
      // separators and submenu parents get no key and no handler.
      auto* key = g_new(std::uint64_t, 1);
      *key = item.key;
      g_object_set_data_full(G_OBJECT(widget), item_key, key, g_free);
      g_object_set_data(G_OBJECT(widget), window_key, GSIZE_TO_POINTER(static_cast<gsize>(window.value)));
      g_signal_connect(widget, "activate", G_CALLBACK(on_activate), this);
      if (item.accelerator) {
        const guint keyval = keyval_of(item.accelerator->key);
        if (keyval != 0) {
          // In a bar the shortcut is bound to the item's activate signal through the window's
          // group; a pop-up has no group, so its label only shows the shortcut's text.
          if (accelerators) {
            gtk_widget_add_accelerator(widget, "activate", accelerators, keyval, modifiers_of(*item.accelerator),
                                       GTK_ACCEL_VISIBLE);
          } else if (GtkAccelLabel* label = accel_label_of(widget)) {
            gtk_accel_label_set_accel(label, keyval, modifiers_of(*item.accelerator));
          }
        }
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
    gtk_widget_show(widget);
  }
}

void GtkMenuObject::build_bar(web::WindowId window, Bar& bar) {
  fill(bar.widget, spec().items, window, bar.accelerators);
}

void GtkMenuObject::do_replace() {
  for (auto& [window, bar] : bars_) {
    GtkWindowObject* host = hooks_.window(window);
    // A fresh accelerator group: the old items' shortcuts go with them.
    if (host) gtk_window_remove_accel_group(host->native(), bar.accelerators);
    g_object_unref(bar.accelerators);
    bar.accelerators = gtk_accel_group_new();
    if (host) gtk_window_add_accel_group(host->native(), bar.accelerators);
    GList* children = gtk_container_get_children(GTK_CONTAINER(bar.widget));
    // Destroying the old items also drops their object data and activate handlers before the
    // rebuild.
    for (GList* child = children; child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(children);
    build_bar(window, bar);
  }
}

Status GtkMenuObject::do_show_as_bar(web::WindowId window) {
  GtkWindowObject* host = hooks_.window(window);
  if (!host) return Failure{"window not found"};
  // A second request for the same window succeeds without change.
  if (bars_.contains(window)) return {};
  Bar bar{gtk_menu_bar_new(), gtk_accel_group_new()};
  // The bar is sunk and held by this object, so it outlives its removal from the window until
  // release_bar or on_bar_destroyed unreferences it.
  g_object_ref_sink(bar.widget);
  build_bar(window, bar);
  gtk_window_add_accel_group(host->native(), bar.accelerators);
  host->set_menu_bar(bar.widget);
  gtk_widget_show(bar.widget);
  g_object_set_data(G_OBJECT(bar.widget), window_key, GSIZE_TO_POINTER(static_cast<gsize>(window.value)));
  // If the window destroys the bar first, on_bar_destroyed drops the entry; it finds the entry
  // through the window id stored just above.
  g_signal_connect(bar.widget, "destroy", G_CALLBACK(on_bar_destroyed), this);
  bars_.emplace(window, bar);
  return {};
}

void GtkMenuObject::do_remove_bar(web::WindowId window) {
  auto found = bars_.find(window);
  if (found == bars_.end()) return;
  // Copied and erased before the release, so bars_ no longer holds the entry while its widgets are
  // destroyed.
  Bar bar = found->second;
  bars_.erase(found);
  release_bar(window, bar);
}

void GtkMenuObject::release_bar(web::WindowId window, Bar& bar) {
  // Disconnecting first keeps the destroy below from reaching on_bar_destroyed, which would
  // unreference the bar a second time.
  g_signal_handlers_disconnect_by_data(bar.widget, this);
  if (GtkWindowObject* host = hooks_.window(window)) {
    gtk_window_remove_accel_group(host->native(), bar.accelerators);
    host->set_menu_bar(nullptr);
  }
  gtk_widget_destroy(bar.widget);
  g_object_unref(bar.widget);
  g_object_unref(bar.accelerators);
}

Status GtkMenuObject::do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) {
  GtkWindowObject* host = window ? hooks_.window(*window) : nullptr;
  // A named window that no longer exists fails; with no window, the menu pops up unattached at the
  // pointer.
  if (window && !host) return Failure{"window not found"};
  // Only one pop-up exists at a time: the previous one is destroyed first.
  drop_popup();
  popup_ = gtk_menu_new();
  g_object_ref_sink(popup_);
  // Without a window the items carry the default WindowId, and no accelerator group is given, so
  // shortcuts are shown but not bound.
  fill(popup_, spec().items, window.value_or(web::WindowId{}), nullptr);
  if (host) gtk_menu_attach_to_widget(GTK_MENU(popup_), GTK_WIDGET(host->native()), nullptr);
  GdkWindow* surface = host ? gtk_widget_get_window(GTK_WIDGET(host->native())) : nullptr;
  // A place outside the toolkit's coordinates is no place: the menu shows at the pointer.
  const auto x = at ? checked_toolkit_int(at->x) : std::nullopt;
  const auto y = at ? checked_toolkit_int(at->y) : std::nullopt;
  // An unrealized window has no surface, and the menu then also falls back to the pointer.
  if (x && y && surface) {
    // A 1×1 rectangle at the point, with north-west gravity on both sides, puts the menu's
    // top-left corner at the point.
    const GdkRectangle rect{*x, *y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup_), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup_), nullptr);
  }
  return {};
}

void GtkMenuObject::drop_popup() {
  if (!popup_) return;
  // The member is cleared before the widget is destroyed, and the sunk reference is dropped after.
  GtkWidget* old = std::exchange(popup_, nullptr);
  gtk_widget_destroy(old);
  g_object_unref(old);
}

void GtkMenuObject::do_perform(const MenuItem& item, web::WindowId window) {
  // Quit needs no window and runs even when the window id is stale.
  if (item.predefined == PredefinedAction::quit) {
    hooks_.quit();
    return;
  }
  GtkWindowObject* host = hooks_.window(window);
  if (!host) return;
  GtkWindow* native = host->native();
  if (const char* command = editing_command(item.predefined)) {
    // Editing items end here whether or not a web view was found.
    if (WebKitWebView* view = editing_target(native)) webkit_web_view_execute_editing_command(view, command);
    return;
  }
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(native));
  // Without a surface the state is empty, so Fullscreen then asks for fullscreen.
  const auto state = surface ? gdk_window_get_state(surface) : GdkWindowState{};
  switch (item.predefined) {
    case PredefinedAction::minimize:
      gtk_window_iconify(native);
      break;
    case PredefinedAction::maximize:
      if (gtk_window_is_maximized(native)) {
        gtk_window_unmaximize(native);
      } else {
        gtk_window_maximize(native);
      }
      break;
    case PredefinedAction::fullscreen:
      if ((state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        gtk_window_unfullscreen(native);
      } else {
        gtk_window_fullscreen(native);
      }
      break;
    case PredefinedAction::hide:
      gtk_widget_hide(GTK_WIDGET(native));
      break;
    case PredefinedAction::close_window:
      // As the title bar's button: the window's delegate decides.
      gtk_window_close(native);
      break;
    case PredefinedAction::about:
      // When the item has no metadata, the about box is built from a default AboutMetadata.
      show_about(native, item.about.value_or(AboutMetadata{}));
      break;
    default:
      break;
  }
}

void GtkMenuObject::on_activate(GtkMenuItem* item, gpointer data) {
  const auto* key = static_cast<const std::uint64_t*>(g_object_get_data(G_OBJECT(item), item_key));
  // Only widgets tagged by fill carry a key; any other widget is ignored.
  if (!key) return;
  // The window id comes back from the pointer-sized integer that fill stored; for a window-less
  // pop-up it is the default id.
  const web::WindowId window{static_cast<std::uint64_t>(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), window_key)))};
  static_cast<GtkMenuObject*>(data)->report_activation(*key, window);
}

void GtkMenuObject::on_bar_destroyed(GtkWidget* widget, gpointer data) {
  // The window went with its bar.
  auto* self = static_cast<GtkMenuObject*>(data);
  const web::WindowId window{static_cast<std::uint64_t>(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), window_key)))};
  auto found = self->bars_.find(window);
  // The widget is already being destroyed, so only the entry and the references this object took
  // are dropped here, without destroying it again.
  if (found == self->bars_.end()) return;
  Bar bar = found->second;
  self->bars_.erase(found);
  g_signal_handlers_disconnect_by_data(bar.widget, self);
  g_object_unref(bar.widget);
  g_object_unref(bar.accelerators);
}

}  // namespace orvik::platform::gtk
