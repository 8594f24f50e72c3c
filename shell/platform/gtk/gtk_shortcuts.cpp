/*
 * Gives a web view keyboard shortcuts and a zoom level remembered per origin. attach_shortcuts
 * stores a ZoomMemory on the view, where it lives and dies with the view, and connects a key
 * handler and a load handler. The key handler turns the event into a KeyPress, looks up its
 * Shortcut and carries it out; a zoom change is also stored for the origin that is showing. Each
 * committed load sets the zoom to the level remembered for the new origin, or to the default.
 */
#include "platform/gtk/gtk_shortcuts.hpp"

#include <cstdio>
#include <optional>

#include "platform/browsing/shortcuts.hpp"
#include "platform/browsing/zoom_memory.hpp"
#include "platform/gtk/gtk_find_bar.hpp"
#include "platform/gtk/gtk_showing_page.hpp"

namespace orvik::platform::gtk {

namespace {

using browsing::Shortcut;

// The object-data key under which attach_shortcuts stores the view's ZoomMemory.
constexpr const char* zoom_key = "orvik-zoom-memory";

browsing::ZoomMemory& zoom_of(WebKitWebView* view) {
  // Only for views passed to attach_shortcuts: the stored pointer is dereferenced as it is.
  return *static_cast<browsing::ZoomMemory*>(g_object_get_data(G_OBJECT(view), zoom_key));
}

// The zoom belongs to the document that shows (nothing is remembered while the view is on its
// way to another origin).
std::optional<std::string> page_origin(WebKitWebView* view) { return showing_origin(view); }

browsing::KeyPress describe(const GdkEventKey* event) {
  // Masking with the accelerator mask drops lock and button state, so for example Num Lock being
  // on does not stop Control+F from matching.
  const GdkModifierType modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  browsing::KeyPress key;
  key.control = (modifiers & GDK_CONTROL_MASK) != 0;
  key.shift = (modifiers & GDK_SHIFT_MASK) != 0;
  key.alt = (modifiers & GDK_MOD1_MASK) != 0;
  switch (event->keyval) {
    case GDK_KEY_F5: key.named = browsing::NamedKey::f5; break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: key.named = browsing::NamedKey::left; break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: key.named = browsing::NamedKey::right; break;
    case GDK_KEY_Escape: key.named = browsing::NamedKey::escape; break;
    // Lowercasing first makes Shift+R report the character r with shift set; a keyval without a
    // Unicode character gives 0.
    default: key.character = gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval)); break;
  }
  return key;
}

void set_zoom(WebKitWebView* view, double level) {
  // The new zoom shows even when storing it fails; the failure is only logged.
  webkit_web_view_set_zoom_level(view, level);
  if (auto origin = page_origin(view)) {
    // Without an origin the level is applied but not remembered.
    if (auto stored = zoom_of(view).remember(*origin, level); !stored) {
      std::fprintf(stderr, "cannot remember the zoom: %s\n", stored.error().c_str());
    }
  }
}

void print(WebKitWebView* view) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The print dialog is given a parent only when the view's toplevel is really a window.
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  g_object_unref(operation);
}

void act(WebKitWebView* view, Shortcut shortcut) {
  switch (shortcut) {
    case Shortcut::reload: webkit_web_view_reload(view); break;
    case Shortcut::reload_bypassing_cache: webkit_web_view_reload_bypass_cache(view); break;
    case Shortcut::zoom_in: set_zoom(view, browsing::zoom_in(webkit_web_view_get_zoom_level(view))); break;
    case Shortcut::zoom_out: set_zoom(view, browsing::zoom_out(webkit_web_view_get_zoom_level(view))); break;
    case Shortcut::zoom_reset: set_zoom(view, browsing::default_zoom); break;
    case Shortcut::print: print(view); break;
    case Shortcut::find: open_find_bar(view); break;
    case Shortcut::back: webkit_web_view_go_back(view); break;
    case Shortcut::forward: webkit_web_view_go_forward(view); break;
  }
}

// Connected after the view's own handler, which hands every key to the page first and sends
// back only the keys the page left alone: those reach this handler, the others never do.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const auto shortcut = browsing::shortcut_for(describe(event));
  // Keys that are no shortcut return FALSE and keep propagating.
  if (!shortcut) return FALSE;
  act(WEBKIT_WEB_VIEW(widget), *shortcut);
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Commit is the first point where the new document, and so its origin, is the one that shows.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const auto origin = page_origin(view);
  // A page without an origin, or an origin never zoomed, gets the default level or whatever level
  // the memory reports for it.
  webkit_web_view_set_zoom_level(view, origin ? zoom_of(view).level(*origin) : browsing::default_zoom);
}

}  // namespace

void attach_shortcuts(WebKitWebView* view, const std::filesystem::path& zoom_file) {
  // The view owns the memory: the destroy function deletes it when the view is finalized or the
  // data is replaced.
  g_object_set_data_full(G_OBJECT(view), zoom_key, new browsing::ZoomMemory(zoom_file),
                         +[](gpointer data) { delete static_cast<browsing::ZoomMemory*>(data); });
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace orvik::platform::gtk
