// The floor for the invoke benchmark: the least a WebKitGTK program does to answer a page's
// message. The page posts through window.webkit.messageHandlers.floor; the native side reads the
// message and answers at once by evaluating a script that resolves the page's promise.
//
// Like the client's benchmark family, it notes when each message arrives; a message that starts
// with "report " writes the times between those arrivals (one whole round trip each) as
//   BENCH-SAMPLES <label> <microseconds> <microseconds> ...
//   BENCH-REPORTED <label>
// on standard output, and starts a new series.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "floor_window.hpp"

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
  WebKitWebContext* context = orvik::bench::floor_context(argv[2]);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  WebKitWebView* view = orvik::bench::show_floor_window(context, content);
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(on_message), view);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  return 0;
}
