#include "platform/gtk/gtk_file_drops.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/rules/file_drop_paths.hpp"

namespace orvik::platform::gtk {
namespace {

constexpr const char* uri_list_target = "text/uri-list";
constexpr const char* file_drops_key = "orvik-file-drops";

// One drag at a time: the toolkit's drag context names it.
//
// The toolkit tells a drop target "leave" also just before "drop", in the same dispatch. A leave
// is therefore reported from an idle callback, which a drop that follows at once cancels.
class FileDrops {
 public:
  FileDrops(GtkWidget* widget, FileDragReport report) : widget_(widget), report_(std::move(report)) {
    // The web view's own drop site is replaced: no default handling, only the file list wanted.
    GtkTargetEntry entry{const_cast<gchar*>(uri_list_target), 0, 0};
    gtk_drag_dest_set(widget_, static_cast<GtkDestDefaults>(0), &entry, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    // Connected before the engine's class handlers run: each handler here ends the emission, so
    // the engine never sees an external drag.
    g_signal_connect(widget_, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(widget_, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(widget_, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(widget_, "drag-data-received", G_CALLBACK(on_data_received), this);
  }
  ~FileDrops() {
    // The widget is being finalized: its handlers are gone with it.
    if (leave_source_) g_source_remove(leave_source_);
    forget();
  }
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

 private:
  enum class Phase { none, awaiting_paths, entered };

  web::Position physical(gint x, gint y) const {
    const double scale = gtk_widget_get_scale_factor(widget_);
    return {x * scale, y * scale};
  }

  static bool offers_file_list(GdkDragContext* context) {
    const GdkAtom wanted = gdk_atom_intern_static_string(uri_list_target);
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
      if (GDK_POINTER_TO_ATOM(target->data) == wanted) return true;
    }
    return false;
  }

  // A new drag arrived: its file list is asked for; without one, it has no paths.
  void begin(GdkDragContext* context, web::Position position, guint time) {
    forget();
    context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
    position_ = position;
    if (offers_file_list(context)) {
      phase_ = Phase::awaiting_paths;
      gtk_drag_get_data(widget_, context, gdk_atom_intern_static_string(uri_list_target), time);
    } else {
      enter({});
    }
  }

  void enter(std::vector<std::filesystem::path> paths) {
    phase_ = Phase::entered;
    paths_ = std::move(paths);
    report_(window_event::FileDragEntered{paths_, position_});
  }

  void finish_drop() {
    report_(window_event::FileDropped{paths_, position_});
    gtk_drag_finish(context_, TRUE, FALSE, drop_time_);
    forget();
  }

  void forget() {
    if (context_) g_object_unref(context_);
    context_ = nullptr;
    phase_ = Phase::none;
    paths_.clear();
    drop_pending_ = false;
  }

  // A leave still waiting for its idle callback happened before whatever comes now.
  void settle_pending_leave() {
    if (!leave_source_) return;
    g_source_remove(leave_source_);
    leave_source_ = 0;
    report_leave();
  }

  void report_leave() {
    const bool entered = phase_ == Phase::entered;
    forget();
    if (entered) report_(window_event::FileDragLeft{});
  }

  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto* self = static_cast<FileDrops*>(data);
    self->settle_pending_leave();
    const web::Position position = self->physical(x, y);
    if (context != self->context_) {
      self->begin(context, position, time);
    } else {
      self->position_ = position;
      if (self->phase_ == Phase::entered) self->report_(window_event::FileDragOver{position});
    }
    const GdkDragAction offered = gdk_drag_context_get_actions(context);
    gdk_drag_status(context, (offered & GDK_ACTION_COPY) ? GDK_ACTION_COPY : gdk_drag_context_get_suggested_action(context),
                    time);
    return TRUE;
  }

  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto* self = static_cast<FileDrops*>(data);
    g_signal_stop_emission_by_name(widget, "drag-leave");
    if (context != self->context_ || self->leave_source_) return;
    self->leave_source_ = g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer target) -> gboolean {
          auto* drops = static_cast<FileDrops*>(target);
          drops->leave_source_ = 0;
          drops->report_leave();
          return G_SOURCE_REMOVE;
        },
        self, nullptr);
  }

  static gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto* self = static_cast<FileDrops*>(data);
    if (self->leave_source_ && context == self->context_) {
      // The leave that comes before every drop: not a leave.
      g_source_remove(self->leave_source_);
      self->leave_source_ = 0;
    } else {
      self->settle_pending_leave();
    }
    const web::Position position = self->physical(x, y);
    if (context != self->context_) self->begin(context, position, time);
    self->position_ = position;
    self->drop_time_ = time;
    if (self->phase_ == Phase::entered) {
      self->finish_drop();
    } else {
      self->drop_pending_ = true;  // finished once the file list is here
    }
    return TRUE;
  }

  static void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                               guint, guint, gpointer data) {
    auto* self = static_cast<FileDrops*>(data);
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    if (context != self->context_ || self->phase_ != Phase::awaiting_paths) return;
    std::vector<std::filesystem::path> paths;
    const gint length = gtk_selection_data_get_length(selection);
    if (const guchar* bytes = gtk_selection_data_get_data(selection); bytes && length > 0) {
      const std::string_view list(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
      paths = local_paths_of_uri_list(list, g_get_host_name());
    }
    self->enter(std::move(paths));
    if (self->drop_pending_) self->finish_drop();
  }

  GtkWidget* widget_;
  FileDragReport report_;
  GdkDragContext* context_ = nullptr;
  Phase phase_ = Phase::none;
  std::vector<std::filesystem::path> paths_;
  web::Position position_;
  bool drop_pending_ = false;
  guint drop_time_ = 0;
  guint leave_source_ = 0;
};

}  // namespace

void attach_file_drops(WebKitWebView* view, FileDragReport report) {
  auto* drops = new FileDrops(GTK_WIDGET(view), std::move(report));
  g_object_set_data_full(G_OBJECT(view), file_drops_key, drops,
                         [](gpointer data) { delete static_cast<FileDrops*>(data); });
}

}  // namespace orvik::platform::gtk
