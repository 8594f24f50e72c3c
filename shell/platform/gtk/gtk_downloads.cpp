#include "platform/gtk/gtk_downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/browsing/download_names.hpp"
#include "platform/browsing/downloads_folder.hpp"
#include "platform/browsing/page_gestures.hpp"
#include "web/origin.hpp"
#include "platform/gtk/gtk_download_bar.hpp"
#include "platform/gtk/gtk_page_gestures.hpp"
#include "platform/gtk/gtk_permission_prompts.hpp"

namespace orvik::platform::gtk {

struct Downloads::Running {
  Downloads* owner = nullptr;
  WebKitDownload* download = nullptr;  // referenced
  WebKitWebView* view = nullptr;       // weak
  std::filesystem::path file;          // reserved by us; empty until decided
  GtkWidget* row = nullptr;            // weak
  bool failed = false;
  browsing::DownloadVerdict verdict = browsing::DownloadVerdict::go;
  // Set once the engine has asked for the destination of a download that waits for the user's
  // answer; the destination is given when the answer comes.
  std::optional<std::string> suggested;
};

// What the page shown in a view has downloaded without its user's say: one page is one site,
// until the view commits an address of another origin.
struct Downloads::PageState {
  std::string origin;
  browsing::AutomaticDownloads automatic;
  browsing::GestureUse gestures;
};

namespace {

constexpr const char* page_state_key = "orvik-page-downloads";

std::filesystem::path current_downloads_folder() {
  const char* home_variable = g_getenv("HOME");
  const std::filesystem::path home = home_variable && *home_variable ? home_variable : g_get_home_dir();
  const char* config_home = g_getenv("XDG_CONFIG_HOME");
  const auto file = browsing::user_dirs_file(config_home ? std::optional<std::string_view>(config_home) : std::nullopt, home);
  gchar* contents = nullptr;
  gsize length = 0;
  std::optional<std::string> text;
  if (g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    text.emplace(contents, length);
    g_free(contents);
  }
  return browsing::downloads_folder(text, home);
}

// Creates the file only when no file, folder or link of that name exists, so that a download
// never lands on anything that was there before.
bool reserve_new_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void remove_partial(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  // The engine may write beside the destination first.
  std::filesystem::remove(file.string() + ".wkdownload", ignored);
}

bool is_attachment(const char* disposition) {
  if (!disposition) return false;
  while (*disposition == ' ' || *disposition == '\t') ++disposition;
  return g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// Gives the download its file in the Downloads folder and its row in the view's bar.
void save_in_downloads_folder(WebKitDownload* download, const char* suggested, Downloads::Running* running) {
  const std::filesystem::path folder = current_downloads_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string name = browsing::clean_download_name(suggested ? suggested : "");
  auto file = error ? std::nullopt : browsing::reserve_download_path(folder, name, reserve_new_file);
  if (!file) {
    std::fprintf(stderr, "download failed: cannot create %s in %s\n", name.c_str(), folder.c_str());
    webkit_download_cancel(download);
    return;
  }
  running->file = *file;
  // The file at the destination is the empty one just reserved for this download.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, file->c_str());
  if (running->view) {
    running->row = download_bar::add_row(GTK_WIDGET(running->view), file->filename().string(),
                                         [download] { webkit_download_cancel(download); });
    g_object_add_weak_pointer(G_OBJECT(running->row), reinterpret_cast<gpointer*>(&running->row));
  }
}

// The user has refused the page more downloads: this one goes, with one line and no row.
void drop_download(WebKitDownload* download, const char* suggested) {
  std::fprintf(stderr, "download blocked: %s: the page may not download several files\n",
               browsing::clean_download_name(suggested ? suggested : "").c_str());
  webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  switch (running->verdict) {
    case browsing::DownloadVerdict::go: save_in_downloads_folder(download, suggested, running); break;
    // Waits, without a destination, for the user's answer (the engine holds the transfer).
    case browsing::DownloadVerdict::ask: running->suggested = suggested ? suggested : ""; break;
    case browsing::DownloadVerdict::drop: drop_download(download, suggested); break;
  }
  return TRUE;
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  if (running->row) download_bar::show_progress(running->row, webkit_download_get_estimated_progress(download));
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  running->failed = true;
  // A download the user refused has been told of already.
  if (running->verdict == browsing::DownloadVerdict::drop) return;
  remove_partial(running->file);
  const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  std::fprintf(stderr, "download %s: %s: %s\n", cancelled ? "cancelled" : "failed",
               running->file.filename().c_str(), error ? error->message : "");
  if (running->row) download_bar::show_failed(running->row, cancelled ? "cancelled" : "failed");
}

// The server announced more than arrived: the connection ended early, which the engine reports
// as a finished download.
bool arrived_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 announced = response ? webkit_uri_response_get_content_length(response) : 0;
  return announced > 0 && webkit_download_get_received_data_length(download) < announced;
}

}  // namespace

Downloads::~Downloads() {
  for (Running* running : std::vector(running_)) abandon(running);
}

void Downloads::attach_context(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

void Downloads::attach_webview(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), page_state_key, new PageState{},
                         +[](gpointer data) { delete static_cast<PageState*>(data); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

Downloads::PageState* Downloads::page_state(WebKitWebView* view) {
  return view ? static_cast<PageState*>(g_object_get_data(G_OBJECT(view), page_state_key)) : nullptr;
}

// Another site in the view is another page: its first automatic download goes ahead again.
void Downloads::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* state = page_state(view);
  if (!state) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::string origin = uri ? web::origin_of(uri).value_or(uri) : "";
  if (origin != state->origin) *state = PageState{std::move(origin), {}, {}};
}

// Whether the download goes ahead, waits for the user's answer, or goes nowhere.
browsing::DownloadVerdict Downloads::judge(WebKitWebView* view) {
  auto* state = page_state(view);
  if (!state) return browsing::DownloadVerdict::go;  // not started by a page of ours
  const bool gesture = state->gestures.take(last_user_input(view), browsing::Clock::now());
  return state->automatic.decide(gesture);
}

void Downloads::ask_several(WebKitWebView* view) {
  auto* state = page_state(view);
  if (!state || !state->automatic.should_ask()) return;
  if (const char* answer = g_getenv(permission_answer_variable); answer && *answer) {
    answered(view, g_strcmp0(answer, "allow") == 0);
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "This site is trying to download several files");
  gtk_window_set_title(GTK_WINDOW(dialog), "Downloads");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s wants to save several files in your Downloads folder.",
                                           state->origin.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  struct Question {
    Downloads* owner;
    WebKitWebView* view;  // referenced while the dialog is up
  };
  auto* question = new Question{this, WEBKIT_WEB_VIEW(g_object_ref(view))};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* asked, gint response, gpointer data) {
                     auto* answering = static_cast<Question*>(data);
                     // Closed without an answer counts as Block.
                     answering->owner->answered(answering->view, response == GTK_RESPONSE_ACCEPT);
                     g_object_unref(answering->view);
                     delete answering;
                     gtk_widget_destroy(GTK_WIDGET(asked));
                   }), question);
  gtk_widget_show(dialog);
}

// The user has answered for the page in `view`: what waited for the answer goes ahead or goes.
void Downloads::answered(WebKitWebView* view, bool allow) {
  if (auto* state = page_state(view)) state->automatic.answer(allow);
  for (Running* running : std::vector(running_)) {
    if (running->view != view || running->verdict != browsing::DownloadVerdict::ask) continue;
    running->verdict = allow ? browsing::DownloadVerdict::go : browsing::DownloadVerdict::drop;
    if (!running->suggested) continue;  // the engine has not asked for its destination yet
    if (allow) {
      save_in_downloads_folder(running->download, running->suggested->c_str(), running);
    } else {
      drop_download(running->download, running->suggested->c_str());
    }
  }
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  auto* running = new Running{self, WEBKIT_DOWNLOAD(g_object_ref(download)), webkit_download_get_web_view(download),
                              {}, nullptr, false, browsing::DownloadVerdict::go, std::nullopt};
  if (running->view) g_object_add_weak_pointer(G_OBJECT(running->view), reinterpret_cast<gpointer*>(&running->view));
  self->running_.push_back(running);
  running->verdict = self->judge(running->view);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), running);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), running);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), running);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* ended, gpointer running_data) {
                     auto* finished = static_cast<Running*>(running_data);
                     if (!finished->failed && arrived_short(ended)) {
                       finished->failed = true;
                       remove_partial(finished->file);
                       std::fprintf(stderr, "download failed: %s: the connection ended early\n",
                                    finished->file.filename().c_str());
                       if (finished->row) download_bar::show_failed(finished->row, "failed");
                     }
                     if (!finished->failed && finished->row) download_bar::show_finished(finished->row, finished->file);
                     finished->owner->forget(finished);
                   }), running);
  if (running->verdict == browsing::DownloadVerdict::ask) self->ask_several(running->view);
}

gboolean Downloads::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  const bool attachment = is_attachment(disposition);
  const bool unshowable = !webkit_response_policy_decision_is_mime_type_supported(response_decision) &&
                          webkit_response_policy_decision_is_main_frame_main_resource(response_decision);
  if (!attachment && !unshowable) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

void Downloads::on_view_destroyed(GtkWidget* view, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  for (Running* running : std::vector(self->running_)) {
    if (running->view == WEBKIT_WEB_VIEW(view)) self->abandon(running);
  }
}

// The download's page or the client is going: stop it and leave nothing half written.
void Downloads::abandon(Running* running) {
  g_signal_handlers_disconnect_by_data(running->download, running);
  webkit_download_cancel(running->download);
  remove_partial(running->file);
  forget(running);
}

void Downloads::forget(Running* running) {
  std::erase(running_, running);
  g_signal_handlers_disconnect_by_data(running->download, running);
  if (running->view) g_object_remove_weak_pointer(G_OBJECT(running->view), reinterpret_cast<gpointer*>(&running->view));
  if (running->row) g_object_remove_weak_pointer(G_OBJECT(running->row), reinterpret_cast<gpointer*>(&running->row));
  g_object_unref(running->download);
  delete running;
}

}  // namespace orvik::platform::gtk
