// The test-only family "menu_probe" of the menu engine tests' client variant (never compiled into
// the product): it reads the GTK widgets of the menus, so that a test finds an item where the
// toolkit laid it out, clicks it with real pointer events, and sees the image an item draws.
//
// "bar" answers the items of the menu bar of the window that has one:
//   [{ label, x, y, width, height, type, icon }] with x and y in pixels of that window.
// "submenu" { label } answers the items of that bar item's menu, shown or not, in the same form.
// "bars" answers, for every visible window by title, the labels of its menu bar's items (null
// for a window without a bar).
// "watch" replies null and from then on writes a line "MENU-PROBE-OPEN <items>" to standard
// output whenever a menu opens, with the items of the menu opened last, placed in the same
// window's pixels (a pop-up menu is a window of its own).
//
// `icon` is null or { width, height, rgb } of the GtkImage beside the label, rgb the colour of its
// middle pixel ("ff0000"); `type` is the item widget's type name.

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/command_arguments.hpp"
#include "variant_extras.hpp"
#include "variant_grants.hpp"

namespace orvik {

namespace {

template <class Visit>
void for_each_child(GtkWidget* widget, Visit visit) {
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) visit(GTK_WIDGET(child->data));
  g_list_free(children);
}

// The first widget of `type` at or below `widget`, depth first.
GtkWidget* find_widget(GtkWidget* widget, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  GtkWidget* found = nullptr;
  for_each_child(widget, [&](GtkWidget* child) {
    if (!found) found = find_widget(child, type);
  });
  return found;
}

// The visible top-level window that holds a menu bar, and the bar.
std::pair<GtkWidget*, GtkWidget*> window_with_bar() {
  GList* toplevels = gtk_window_list_toplevels();
  std::pair<GtkWidget*, GtkWidget*> found{nullptr, nullptr};
  for (GList* entry = toplevels; entry && !found.first; entry = entry->next) {
    GtkWidget* window = GTK_WIDGET(entry->data);
    if (!gtk_widget_get_visible(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL) {
      continue;
    }
    if (GtkWidget* bar = find_widget(window, GTK_TYPE_MENU_BAR)) found = {window, bar};
  }
  g_list_free(toplevels);
  return found;
}

boost::json::value icon_of(GtkWidget* item) {
  GtkWidget* image = find_widget(item, GTK_TYPE_IMAGE);
  if (!image || gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_PIXBUF) return nullptr;
  GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const guchar* pixel = gdk_pixbuf_get_pixels(pixbuf) + (height / 2) * gdk_pixbuf_get_rowstride(pixbuf) +
                        (width / 2) * gdk_pixbuf_get_n_channels(pixbuf);
  char rgb[7];
  std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
  return boost::json::object{{"width", width}, {"height", height}, {"rgb", rgb}};
}

// The items of a menu shell; positions in pixels of `window` when both are on screen.
boost::json::array items_of(GtkWidget* shell, GtkWidget* window) {
  int window_x = 0, window_y = 0;
  if (GdkWindow* surface = gtk_widget_get_window(window)) gdk_window_get_origin(surface, &window_x, &window_y);
  boost::json::array items;
  for_each_child(shell, [&](GtkWidget* item) {
    if (!gtk_widget_get_visible(item)) return;
    GtkWidget* label = find_widget(item, GTK_TYPE_LABEL);
    GtkAllocation allocation;
    gtk_widget_get_allocation(item, &allocation);
    // Where the item is on the screen: its own top-level's origin plus its place in it.
    GtkWidget* toplevel = gtk_widget_get_toplevel(item);
    int x = 0, y = 0, origin_x = 0, origin_y = 0;
    gtk_widget_translate_coordinates(item, toplevel, 0, 0, &x, &y);
    if (GdkWindow* surface = gtk_widget_get_window(toplevel)) gdk_window_get_origin(surface, &origin_x, &origin_y);
    items.push_back(boost::json::object{
        {"label", label ? gtk_label_get_text(GTK_LABEL(label)) : ""},
        {"x", origin_x + x - window_x},
        {"y", origin_y + y - window_y},
        {"width", allocation.width},
        {"height", allocation.height},
        {"type", G_OBJECT_TYPE_NAME(item)},
        {"icon", icon_of(item)},
    });
  });
  return items;
}

// The menus open now, the one opened last at the end.
std::vector<GtkWidget*> open_menus() {
  std::vector<GtkWidget*> menus;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* entry = toplevels; entry; entry = entry->next) {
    GtkWidget* popup = GTK_WIDGET(entry->data);
    if (!gtk_widget_get_mapped(popup)) continue;
    GtkWidget* menu = gtk_bin_get_child(GTK_BIN(popup));
    if (menu && GTK_IS_MENU(menu) && gtk_widget_get_mapped(menu)) menus.push_back(menu);
  }
  g_list_free(toplevels);
  return menus;
}

boost::json::object bars() {
  boost::json::object found;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* entry = toplevels; entry; entry = entry->next) {
    GtkWidget* window = GTK_WIDGET(entry->data);
    if (!gtk_widget_get_visible(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL) {
      continue;
    }
    const char* title = gtk_window_get_title(GTK_WINDOW(window));
    GtkWidget* bar = find_widget(window, GTK_TYPE_MENU_BAR);
    if (!bar) {
      found[title ? title : ""] = nullptr;
      continue;
    }
    boost::json::array labels;
    for (const auto& item : items_of(bar, window)) labels.push_back(item.at("label"));
    found[title ? title : ""] = std::move(labels);
  }
  g_list_free(toplevels);
  return found;
}

struct Watch {
  std::string last;
};

gboolean watch_tick(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  const auto menus = open_menus();
  std::string now;
  if (!menus.empty()) {
    GtkWidget* window = window_with_bar().first;
    // Laid out: every item has its size.
    auto items = items_of(menus.back(), window ? window : menus.back());
    bool laid_out = !items.empty();
    for (const auto& item : items) laid_out = laid_out && item.as_object().at("height").as_int64() > 1;
    if (laid_out) now = boost::json::serialize(items);
  }
  if (!now.empty() && now != watch->last) {
    std::printf("MENU-PROBE-OPEN %s\n", now.c_str());
    std::fflush(stdout);
  }
  if (!now.empty() || menus.empty()) watch->last = now;
  return G_SOURCE_CONTINUE;
}

class MenuProbeFamily final : public bridge::CommandFamily {
 public:
  std::string_view name() const override { return "menu_probe"; }

  bool dispatch(bridge::FamilyCall& call) override {
    if (call.command != "bar" && call.command != "bars" && call.command != "submenu" && call.command != "watch") {
      return false;
    }
    // Widgets belong to the UI thread: the call is answered from there.
    auto* moved = new bridge::FamilyCall(std::move(call));
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          std::unique_ptr<bridge::FamilyCall> held(static_cast<bridge::FamilyCall*>(data));
          answer(*held);
          return G_SOURCE_REMOVE;
        },
        moved);
    return true;
  }

 private:
  static void answer(const bridge::FamilyCall& call) {
    if (call.command == "watch") {
      static Watch watch;
      static const guint source = g_timeout_add(50, watch_tick, &watch);
      (void)source;
      call.reply(bridge::CallReply::ok_json("null"));
      return;
    }
    if (call.command == "bars") {
      call.reply(bridge::CallReply::ok_json(boost::json::serialize(bars())));
      return;
    }
    auto [window, bar] = window_with_bar();
    if (!bar) {
      call.reject("no window has a menu bar");
      return;
    }
    if (call.command == "bar") {
      call.reply(bridge::CallReply::ok_json(boost::json::serialize(items_of(bar, window))));
      return;
    }
    const auto arguments = call.arguments();
    auto wanted = arguments.required("label", json_reading::decode_string);
    if (!wanted) {
      call.reject(wanted.error());
      return;
    }
    GtkWidget* submenu = nullptr;
    for_each_child(bar, [&](GtkWidget* item) {
      GtkWidget* label = find_widget(item, GTK_TYPE_LABEL);
      if (!submenu && label && *wanted == gtk_label_get_text(GTK_LABEL(label))) {
        submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
      }
    });
    if (!submenu) {
      call.reject("no submenu " + *wanted);
      return;
    }
    call.reply(bridge::CallReply::ok_json(boost::json::serialize(items_of(submenu, window))));
  }
};

constexpr std::string_view main_window[] = {"main"};

constexpr bridge::GrantRecord menu_probe_grants[] = {
    {.command = "plugin:menu_probe|bar", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:menu_probe|submenu", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:menu_probe|watch", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:menu_probe|bars", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    // A window opened after the application menu was set.
    {.command = "plugin:window|create", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
};

}  // namespace

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) {
  std::vector<std::unique_ptr<bridge::CommandFamily>> families;
  families.push_back(std::make_unique<MenuProbeFamily>());
  return families;
}

void add_variant_grants(bridge::PermissionData& permissions) {
  test_support::merge_variant_grants(permissions, menu_probe_grants);
}

}  // namespace orvik
