// The floor for the invoke benchmark: the least a WebKitGTK program does to answer a page's
// message. The page posts through window.webkit.messageHandlers.floor; the native side reads the
// message and answers at once by evaluating a script that resolves the page's promise.
//
// Like the client's benchmark family, it notes when each message arrives; a message that starts
// with "report " writes the times between those arrivals (one whole round trip each) as
//   BENCH-SAMPLES <label> <microseconds> <microseconds> ...
//   BENCH-REPORTED <label>
// on standard output, and starts a new series.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
std::vector<Clock::time_point> arrivals;

void report(const std::string& label) {
  std::string line = "BENCH-SAMPLES " + label;
  for (std::size_t index = 1; index < arrivals.size(); ++index) {
    char number[32];
    std::snprintf(number, sizeof number, " %.1f",
                  std::chrono::duration<double, std::micro>(arrivals[index] - arrivals[index - 1]).count());
    line += number;
  }
  arrivals.clear();
  // The second line tells a reader that the first has arrived whole.
  std::printf("%s\nBENCH-REPORTED %s\n", line.c_str(), label.c_str());
  std::fflush(stdout);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  const Clock::time_point now = Clock::now();
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  const std::string message = text ? text : "";
  g_free(text);
  if (message.rfind("report ", 0) == 0) {
    report(message.substr(7));
  } else {
    arrivals.push_back(now);
  }
  static constexpr char reply[] = "window.__floorReply({\"pong\":1})";
  webkit_web_view_evaluate_javascript(view, reply, sizeof reply - 1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    g_printerr("usage: %s URL DATA_DIR\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", argv[2], "base-cache-directory", argv[2], nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), view);
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  return 0;
}
