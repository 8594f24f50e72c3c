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
#include "platform/gtk/gtk_download_bar.hpp"

namespace orvik::platform::gtk {

struct Downloads::Running {
  Downloads* owner = nullptr;
  WebKitDownload* download = nullptr;  // referenced
  WebKitWebView* view = nullptr;       // weak
  std::filesystem::path file;          // reserved by us; empty until decided
  GtkWidget* row = nullptr;            // weak
  bool failed = false;
};

namespace {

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

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  const std::filesystem::path folder = current_downloads_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string name = browsing::clean_download_name(suggested ? suggested : "");
  auto file = error ? std::nullopt : browsing::reserve_download_path(folder, name, reserve_new_file);
  if (!file) {
    std::fprintf(stderr, "download failed: cannot create %s in %s\n", name.c_str(), folder.c_str());
    webkit_download_cancel(download);
    return TRUE;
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
  return TRUE;
}

void on_progress(WebKitDownload* download, GParamSpec*, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  if (running->row) download_bar::show_progress(running->row, webkit_download_get_estimated_progress(download));
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* running = static_cast<Downloads::Running*>(data);
  running->failed = true;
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
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  auto* running = new Running{self, WEBKIT_DOWNLOAD(g_object_ref(download)), webkit_download_get_web_view(download),
                              {}, nullptr, false};
  if (running->view) g_object_add_weak_pointer(G_OBJECT(running->view), reinterpret_cast<gpointer*>(&running->view));
  self->running_.push_back(running);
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
