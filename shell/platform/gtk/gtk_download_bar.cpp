/*
 * Builds and updates the download bar of a web view: a popover pointing near the view's
 * bottom-left corner that holds a column of rows, one per download. The view keeps the rows box as
 * object data, so later downloads reuse the same bar. Each row keeps a heap RowState as object
 * data, and that state is freed with the row. add_row creates a row; show_progress, show_finished
 * and show_failed then update it through its state. The action button cancels while a cancel
 * callback is set, and opens the file's folder after that.
 */
#include "platform/gtk/gtk_download_bar.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace orvik::platform::gtk::download_bar {

namespace {

constexpr const char* bar_key = "orvik-download-bar";
constexpr const char* row_key = "orvik-download-row";
// A bar of more rows would cover the page; the oldest give way, those that have ended first.
constexpr std::size_t most_rows = 5;

// The fields decide what the action button does. With cancel set, it cancels. With cancel cleared
// and folder set, it opens the folder. With neither, as after a failure, it does nothing and is
// hidden.
struct RowState {
  std::string name;
  std::function<void()> cancel;  // empty once the download has ended
  std::filesystem::path folder;  // set once the file is complete
  GtkWidget* status = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* action = nullptr;
};

RowState* state_of(GtkWidget* row) { return static_cast<RowState*>(g_object_get_data(G_OBJECT(row), row_key)); }

// Keeps the bar pointing at the bottom-left corner of the view as it resizes.
void point_at_bottom(GtkWidget* view, GtkWidget* bar) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(view, &allocation);
  // Example: a view 300 pixels high gives the point (16, 292). A view 8 pixels high or less gives
  // y 0, so the rectangle never goes above the view.
  GdkRectangle corner{16, allocation.height > 8 ? allocation.height - 8 : 0, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(bar), &corner);
}

// The bar of a view: a popover that leaves the keyboard to the page, holding a column of rows.
GtkWidget* rows_of(GtkWidget* view) {
  // The stored widget is the rows box, so the popover is reached as its parent. It is popped up
  // again because it may have closed when its last row went.
  if (auto* rows = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), bar_key))) {
    gtk_popover_popup(GTK_POPOVER(gtk_widget_get_parent(rows)));
    return rows;
  }
  GtkWidget* bar = gtk_popover_new(view);
  gtk_popover_set_modal(GTK_POPOVER(bar), FALSE);
  gtk_popover_set_position(GTK_POPOVER(bar), GTK_POS_TOP);
  point_at_bottom(view, bar);
  // Connected with the bar as the object, so the handler goes away with the bar even if the view
  // stays.
  g_signal_connect_object(view, "size-allocate", G_CALLBACK(+[](GtkWidget* widget, GdkRectangle*, gpointer data) {
                            point_at_bottom(widget, GTK_WIDGET(data));
                          }), bar, GConnectFlags{});
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(rows), 6);
  gtk_container_add(GTK_CONTAINER(bar), rows);
  g_object_set_data(G_OBJECT(view), bar_key, rows);
  // The last row hidden hides the bar.
  g_signal_connect(rows, "remove", G_CALLBACK(+[](GtkContainer* container, GtkWidget*, gpointer bar_data) {
                     GList* left = gtk_container_get_children(container);
                     if (!left) gtk_popover_popdown(GTK_POPOVER(bar_data));
                     g_list_free(left);
                   }), bar);
  gtk_widget_show_all(bar);
  gtk_popover_popup(GTK_POPOVER(bar));
  return rows;
}

void on_action(GtkButton*, gpointer data) {
  auto* state = static_cast<RowState*>(data);
  if (state->cancel) {
    // The callback is copied before it is called, so it stays alive even if the call clears
    // state->cancel, for example through show_failed.
    auto cancel = state->cancel;
    cancel();
    return;
  }
  if (state->folder.empty()) return;
  gchar* uri = g_filename_to_uri(state->folder.c_str(), nullptr, nullptr);
  GError* error = nullptr;
  // An error is printed only when the launch fails and reports why. If the path cannot become a
  // URI, the launch is skipped silently.
  if (uri && !g_app_info_launch_default_for_uri(uri, nullptr, &error) && error) {
    std::fprintf(stderr, "cannot open %s: %s\n", state->folder.c_str(), error->message);
    g_error_free(error);
  }
  g_free(uri);
}

// Makes room for one more row.
void drop_oldest_rows(GtkWidget* rows) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(rows));
  std::size_t count = g_list_length(children);
  // The first pass removes ended rows only, oldest first; the second removes any rows. Both stop
  // once fewer than five rows are left. Example: five rows, with the second and fourth ended: the
  // second goes, the count drops to 4, and the rest stay.
  for (const bool ended_only : {true, false}) {
    for (GList* child = children; child && count >= most_rows; child = child->next) {
      if (child->data == nullptr) continue;  // gone in the first pass
      auto* row = GTK_WIDGET(child->data);
      const RowState* state = state_of(row);
      if (ended_only && state && state->cancel) continue;
      gtk_widget_destroy(row);
      // Nulled so that the second pass skips a widget already destroyed.
      child->data = nullptr;
      --count;
    }
  }
  g_list_free(children);
}

}  // namespace

GtkWidget* add_row(GtkWidget* view, const std::string& name, std::function<void()> cancel) {
  GtkWidget* rows = rows_of(view);
  drop_oldest_rows(rows);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  auto* state = new RowState{name, std::move(cancel), {}, nullptr, nullptr, nullptr};
  g_object_set_data_full(G_OBJECT(row), row_key, state, +[](gpointer data) { delete static_cast<RowState*>(data); });

  state->status = gtk_label_new(("Downloading " + name).c_str());
  gtk_label_set_ellipsize(GTK_LABEL(state->status), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(state->status), 40);
  gtk_label_set_xalign(GTK_LABEL(state->status), 0);
  state->progress = gtk_progress_bar_new();
  gtk_widget_set_valign(state->progress, GTK_ALIGN_CENTER);
  state->action = gtk_button_new_with_label("Cancel");
  g_signal_connect(state->action, "clicked", G_CALLBACK(on_action), state);
  GtkWidget* dismiss = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(dismiss, "Hide");
  // Swapped so that gtk_widget_destroy gets the row instead of the button: Hide removes the whole
  // row.
  g_signal_connect_swapped(dismiss, "clicked", G_CALLBACK(gtk_widget_destroy), row);

  gtk_box_pack_start(GTK_BOX(row), state->status, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), state->progress, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), state->action, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), dismiss, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(rows), row, FALSE, FALSE, 0);
  gtk_widget_show_all(row);
  return row;
}

void show_progress(GtkWidget* row, double fraction) {
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(state_of(row)->progress), fraction);
}

void show_finished(GtkWidget* row, const std::filesystem::path& file) {
  RowState* state = state_of(row);
  // Clearing cancel makes the button open the folder, and lets drop_oldest_rows remove this row in
  // its first pass.
  state->cancel = nullptr;
  state->folder = file.parent_path();
  gtk_label_set_text(GTK_LABEL(state->status), ("Downloaded " + file.filename().string()).c_str());
  gtk_widget_set_tooltip_text(state->status, file.c_str());
  gtk_widget_hide(state->progress);
  gtk_button_set_label(GTK_BUTTON(state->action), "Show in folder");
}

void show_failed(GtkWidget* row, const std::string& reason) {
  RowState* state = state_of(row);
  state->cancel = nullptr;
  gtk_label_set_text(GTK_LABEL(state->status), (state->name + ": " + reason).c_str());
  gtk_widget_hide(state->progress);
  gtk_widget_hide(state->action);
}

}  // namespace orvik::platform::gtk::download_bar
