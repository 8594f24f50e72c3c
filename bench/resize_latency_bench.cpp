// From a native size change to the page's "orvik://resize" handler: the harness resizes the
// client's window through the X server and the page logs, on the wall clock, when its listener
// runs. Reported: the median latency over the rounds, beside the time until the page's own
// viewport `resize` event (the engine's share: the web process lays the page out at the new size
// before either runs) and the handler's lag behind that event (this program's share).
// Target: median under one frame (16 ms).
//
// The engine draws as the product does, with compositing; `no-compositing` measures the mode the
// engine tests run in, where the toolkit's paint waits for the web process to draw each new size
// before this program's delivery leaves the UI queue (about one frame more).
//
//   orvik_bench_resize_latency [rounds] [no-compositing]
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_process.hpp"
#include "test_server.hpp"
#include "x11_window.hpp"

using namespace std::chrono_literals;
using orvik::engine_test::ClientProcess;

namespace {

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The time logged under `tag` for the size `size` ("WxH"), once it shows in the output.
std::optional<double> logged_at(const ClientProcess& client, const std::string& tag, const std::string& size,
                                std::chrono::milliseconds timeout = 5s) {
  const std::string prefix = tag + " " + size + " ";
  if (!client.wait_for_output(prefix, timeout)) return std::nullopt;
  const std::string output = client.output() + "\n" + client.error_output();
  const auto at = output.rfind(prefix);
  return std::strtod(output.c_str() + at + prefix.size(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const bool compositing = !(argc > 2 && std::string(argv[2]) == "no-compositing");
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display (run under xvfb-run)\n");
    return 2;
  }
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-bench-resize";
  std::filesystem::remove_all(data_home);
  orvik::engine_test::TestServer server(ORVIK_ENGINE_TEST_PORT);
  server.serve("/?src=desktop",
               {.body = "<script>location.href = 'orvik://localhost/window-resize-bench.html'</script>"});
  ClientProcess client({ORVIK_BENCH_CLIENT}, {{"XDG_DATA_HOME", data_home.string()},
                                              {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                              {"WEBKIT_DISABLE_COMPOSITING_MODE", compositing ? "0" : "1"}});
  orvik::engine_test::X11Display display;
  const auto window = display.wait_for_window("Korvanta Rivo Solutions", 30s);
  if (!window || !client.wait_for_output("BENCH-RESIZE-READY", 30s)) {
    std::fprintf(stderr, "the client did not come up:\n%s\n", client.error_output().c_str());
    return 1;
  }
  Display* x = XOpenDisplay(nullptr);
  std::vector<double> latencies;
  std::vector<double> viewport_latencies;
  std::vector<double> lags;
  for (int round = 0; round < rounds; ++round) {
    // Every round a size not seen before, above the window's minimum.
    const int width = 1000 + round;
    const int height = 700 + round;
    const double started = wall_ms();
    XResizeWindow(x, window->id, width, height);
    XFlush(x);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto handled = logged_at(client, "BENCH-RESIZE", size);
    if (!handled) {
      std::fprintf(stderr, "round %d: no resize event reached the page\n", round);
      return 1;
    }
    latencies.push_back(*handled - started);
    if (const auto viewport = logged_at(client, "BENCH-VIEWPORT", size, 1s)) {
      viewport_latencies.push_back(*viewport - started);
      lags.push_back(*handled - *viewport);
    }
    std::this_thread::sleep_for(50ms);
  }
  XCloseDisplay(x);
  const auto report = [rounds](const char* what, std::vector<double> values, const char* target) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    std::printf("%s over %d rounds: median %.2f ms, p10 %.2f ms, p90 %.2f ms%s\n", what, rounds,
                values[values.size() / 2], values[values.size() / 10], values[values.size() * 9 / 10], target);
  };
  std::printf("compositing %s\n", compositing ? "on (as the product runs)" : "off (as the engine tests run)");
  report("resize to page handler", latencies, " (target < 16 ms)");
  report("resize to the viewport's resize event", viewport_latencies, "");
  report("handler after the viewport's resize event", lags, "");
  return 0;
}
