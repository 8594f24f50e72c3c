// Start-up of the client against the floor program, side by side in one run: time from exec to
// the page's load message, and the UI process's resident memory once the page has loaded.
// Targets: median time <= 1.05x the floor's; RSS <= the floor's + 10 MiB.
//
//   orvik_bench_startup [runs]
//
// With ORVIK_BENCH_BEFORE set to a folder that holds an earlier build's orvik-engine-client-remote
// (and its web-extensions folder), each run starts that too, so a change is measured against the
// client before it in the same runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client_process.hpp"
#include "web_process.hpp"
#include "test_server.hpp"

using namespace std::chrono_literals;
using orvik::engine_test::ClientProcess;
using orvik::engine_test::TestServer;

namespace {

using orvik::bench::rss_kib;

struct Sample {
  double seconds = 0;
  long rss_kib = 0;
};


Sample run_once(const std::vector<std::string>& command, const std::filesystem::path& data_home) {
  std::filesystem::remove_all(data_home);
  std::filesystem::create_directories(data_home);
  const auto start = std::chrono::steady_clock::now();
  ClientProcess process(command, {{"XDG_DATA_HOME", data_home.string()},
                                  {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                  {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
  if (!process.wait_for_output("BENCH-LOADED", 30s)) {
    std::fprintf(stderr, "no load message from %s\n", command.front().c_str());
    return {-1, -1};
  }
  Sample sample{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
  std::this_thread::sleep_for(300ms);  // let the load settle before reading memory
  sample.rss_kib = rss_kib(process.pid());
  return sample;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
  TestServer server(ORVIK_ENGINE_TEST_PORT);
  server.serve("/?src=desktop", {.body = "<!DOCTYPE html><title>bench</title><p>platform</p>"
                                         "<script>addEventListener('load', () => console.log('BENCH-LOADED'))</script>"});
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-startup-bench";
  const std::string url = "http://127.0.0.1:" + std::to_string(ORVIK_ENGINE_TEST_PORT) + "/?src=desktop";
  const char* before_folder = std::getenv("ORVIK_BENCH_BEFORE");
  const bool with_before = before_folder != nullptr && *before_folder != 0;
  const std::string before_client =
      with_before ? (std::filesystem::path(before_folder) / "orvik-engine-client-remote").string() : "";
  std::vector<double> floor_times, client_times, floor_rss, client_rss, before_times, before_rss;
  for (int i = 0; i < runs; ++i) {
    // Alternate, so that all see the same machine load.
    auto floor = run_once({ORVIK_BENCH_FLOOR, url, (data_home / "floor").string()}, data_home);
    auto client = run_once({ORVIK_BENCH_CLIENT}, data_home);
    if (floor.seconds < 0 || client.seconds < 0) return 1;
    floor_times.push_back(floor.seconds);
    client_times.push_back(client.seconds);
    floor_rss.push_back(static_cast<double>(floor.rss_kib));
    client_rss.push_back(static_cast<double>(client.rss_kib));
    if (with_before) {
      auto before = run_once({before_client}, data_home);
      if (before.seconds < 0) return 1;
      before_times.push_back(before.seconds);
      before_rss.push_back(static_cast<double>(before.rss_kib));
    }
  }
  const double floor_median = median(floor_times), client_median = median(client_times);
  const double floor_memory = median(floor_rss), client_memory = median(client_rss);
  std::printf("start-up to page load, median of %d: floor %.3f s, client %.3f s, ratio %.3f (target <= 1.05)\n",
              runs, floor_median, client_median, client_median / floor_median);
  std::printf("UI-process RSS after load, median: floor %.1f MiB, client %.1f MiB, difference %.1f MiB (target <= 10)\n",
              floor_memory / 1024, client_memory / 1024, (client_memory - floor_memory) / 1024);
  if (with_before) {
    const double before_median = median(before_times), before_memory = median(before_rss);
    std::printf("before: start-up %.3f s, ratio %.3f; UI-process RSS %.1f MiB, difference %.1f MiB\n", before_median,
                before_median / floor_median, before_memory / 1024, (before_memory - floor_memory) / 1024);
  }
  std::filesystem::remove_all(data_home);
  return 0;
}
