/*
 * Builds a find-in-page popover for a web view on first open, keeps it as object data so it is
 * freed with the view, and reuses it after that. Typing searches case-insensitively with
 * wrap-around. Enter and the down button go to the next match, while Shift+Enter and the up button
 * go to the previous one. Escape or the close button ends the search and gives focus back to the
 * view. The count label is filled from the find controller's signals.
 */
#include "platform/gtk/gtk_find_bar.hpp"

#include <string>

namespace orvik::platform::gtk {

namespace {

constexpr const char* bar_key = "orvik-find-bar";
// The same options are used for counting and for searching, so the count matches what gets
// highlighted.
constexpr guint find_options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

struct FindBar {
  WebKitWebView* view;
  GtkWidget* popover;
  GtkWidget* entry;
  GtkWidget* count;
};

void point_at_top_right(GtkWidget* view, GtkWidget* popover) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(view, &allocation);
  // The popover points at a 1x1 spot 200 pixels left of the view's right edge, e.g. x = 800 in a
  // 1000-pixel-wide view; narrower views use x = 0.
  GdkRectangle corner{allocation.width > 200 ? allocation.width - 200 : 0, 0, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover), &corner);
}

void search(FindBar* bar) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(bar->view);
  const char* text = gtk_entry_get_text(GTK_ENTRY(bar->entry));
  // An empty entry ends the search, which clears the highlights, and blanks the count.
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder);
    gtk_label_set_text(GTK_LABEL(bar->count), "");
    return;
  }
  // Counting makes the controller emit counted-matches, which fills the label; the search then
  // highlights the text and moves to a match.
  webkit_find_controller_count_matches(finder, text, find_options, G_MAXUINT);
  webkit_find_controller_search(finder, text, find_options, G_MAXUINT);
}

void next(FindBar* bar) { webkit_find_controller_search_next(webkit_web_view_get_find_controller(bar->view)); }
void previous(FindBar* bar) { webkit_find_controller_search_previous(webkit_web_view_get_find_controller(bar->view)); }

void close_bar(FindBar* bar) {
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(bar->view));
  gtk_popover_popdown(GTK_POPOVER(bar->popover));
  gtk_widget_grab_focus(GTK_WIDGET(bar->view));
}

GtkWidget* icon_button(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  return button;
}

FindBar* create_bar(WebKitWebView* view) {
  auto* bar = new FindBar{view, gtk_popover_new(GTK_WIDGET(view)), gtk_search_entry_new(), gtk_label_new("")};
  // The view's data destructor deletes the bar, and every handler below holds the same raw
  // pointer.
  g_object_set_data_full(G_OBJECT(view), bar_key, bar, +[](gpointer data) { delete static_cast<FindBar*>(data); });
  gtk_popover_set_position(GTK_POPOVER(bar->popover), GTK_POS_BOTTOM);
  // Non-modal, so the page stays usable while the bar is open.
  gtk_popover_set_modal(GTK_POPOVER(bar->popover), FALSE);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(row), 4);
  GtkWidget* up = icon_button("go-up-symbolic", "Previous match (Shift+Enter)");
  GtkWidget* down = icon_button("go-down-symbolic", "Next match (Enter)");
  GtkWidget* close = icon_button("window-close-symbolic", "Close (Escape)");
  gtk_box_pack_start(GTK_BOX(row), bar->entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), bar->count, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(row), up, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), down, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar->popover), row);
  gtk_widget_show_all(row);

  g_signal_connect_swapped(bar->entry, "search-changed", G_CALLBACK(search), bar);
  g_signal_connect_swapped(bar->entry, "activate", G_CALLBACK(next), bar);
  g_signal_connect_swapped(bar->entry, "stop-search", G_CALLBACK(close_bar), bar);
  // Plain Enter falls through to activate, which goes to the next match; Shift+Enter is stopped
  // here and goes to the previous match instead.
  g_signal_connect(bar->entry, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                     const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
                     if (!enter || !(event->state & GDK_SHIFT_MASK)) return FALSE;
                     previous(static_cast<FindBar*>(data));
                     return TRUE;
                   }), bar);
  g_signal_connect_swapped(up, "clicked", G_CALLBACK(previous), bar);
  g_signal_connect_swapped(down, "clicked", G_CALLBACK(next), bar);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(close_bar), bar);

  WebKitFindController* finder = webkit_web_view_get_find_controller(view);
  g_signal_connect(finder, "counted-matches", G_CALLBACK(+[](WebKitFindController*, guint matches, gpointer data) {
                     auto* found = static_cast<FindBar*>(data);
                     // Only exactly one match is singular, e.g. 0 gives "0 matches".
                     const std::string text = matches == 1 ? "1 match" : std::to_string(matches) + " matches";
                     gtk_label_set_text(GTK_LABEL(found->count), text.c_str());
                   }), bar);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer data) {
                     gtk_label_set_text(GTK_LABEL(static_cast<FindBar*>(data)->count), "No matches");
                   }), bar);
  return bar;
}

}  // namespace

void open_find_bar(WebKitWebView* view) {
  auto* bar = static_cast<FindBar*>(g_object_get_data(G_OBJECT(view), bar_key));
  // Later opens reuse the same bar, so the entry still holds the last search text.
  if (!bar) bar = create_bar(view);
  point_at_top_right(GTK_WIDGET(view), bar->popover);
  gtk_popover_popup(GTK_POPOVER(bar->popover));
  gtk_widget_grab_focus(bar->entry);
  // Selecting the whole text lets the user type over the previous search at once.
  gtk_editable_select_region(GTK_EDITABLE(bar->entry), 0, -1);
}

}  // namespace orvik::platform::gtk
