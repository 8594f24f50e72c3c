#include "platform/gtk/gtk_page_gestures.hpp"

namespace orvik::platform::gtk {

namespace {

constexpr const char* gestures_key = "orvik-page-gestures";

struct Gestures {
  std::optional<browsing::Clock::time_point> last_input;
  browsing::PagePrinting printing;
  bool dialog_open = false;
};

Gestures* gestures_of(WebKitWebView* view) {
  return static_cast<Gestures*>(g_object_get_data(G_OBJECT(view), gestures_key));
}

// Presses only: a release ends a gesture, it starts none. Modifier keys, Escape and chords with
// Ctrl, Alt or Super (the client's shortcuts among them: Ctrl+P prints by itself) are no request
// to the page.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const auto chord = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
  if (event->is_modifier || event->keyval == GDK_KEY_Escape || (event->state & chord) != 0) return FALSE;
  if (auto* gestures = gestures_of(WEBKIT_WEB_VIEW(widget))) gestures->last_input = browsing::Clock::now();
  return FALSE;
}

gboolean on_button_press(GtkWidget* widget, GdkEventButton*, gpointer) {
  if (auto* gestures = gestures_of(WEBKIT_WEB_VIEW(widget))) gestures->last_input = browsing::Clock::now();
  return FALSE;
}

// The page asked to print. Runs the dialog here when allowed (it returns once the dialog has
// closed, which starts the pause), and drops the request otherwise.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  auto* gestures = gestures_of(view);
  if (!gestures || gestures->dialog_open) return TRUE;
  if (!gestures->printing.admit(gestures->last_input, browsing::Clock::now())) return TRUE;
  gestures->dialog_open = true;
  // Held while the dialog is up: the window may close meanwhile.
  g_object_ref(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  gestures->dialog_open = false;
  gestures->printing.closed(browsing::Clock::now());
  g_object_unref(view);
  return TRUE;
}

}  // namespace

void attach_page_gestures(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), gestures_key, new Gestures{},
                         +[](gpointer data) { delete static_cast<Gestures*>(data); });
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
}

std::optional<browsing::Clock::time_point> last_user_input(WebKitWebView* view) {
  const auto* gestures = gestures_of(view);
  return gestures ? gestures->last_input : std::nullopt;
}

}  // namespace orvik::platform::gtk
