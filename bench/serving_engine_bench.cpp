// Serving local content through the engine: the local page's requests for the front end's pages
// through the app scheme (lookup, decompression, policy, headers, the bridge to the engine), timed
// in the page from fetch() to the body read whole, against the same page asking for the same bytes
// from a minimal WebKitGTK program that serves them uncompressed from memory over its own custom
// scheme. Paired runs: each round starts the floor and then the client, and the client's median
// is set against the floor's of the same round.
// Target: median time per request <= 1.1x the floor's.
//
//   orvik_bench_serving_engine [rounds] [client]
//
// `client` runs another build of the local client in place of this one's (a build from before a
// change, say), against the same floor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client_process.hpp"

using namespace std::chrono_literals;
using orvik::engine_test::ClientProcess;

namespace {

const std::vector<std::string> paths = {"/index.html", "/offline.html"};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each path's times (ms) from one run, or nothing.
std::map<std::string, std::vector<double>> run_once(const std::vector<std::string>& command,
                                                    const std::filesystem::path& data_home) {
  std::filesystem::remove_all(data_home);
  std::filesystem::create_directories(data_home);
  ClientProcess process(command, {{"XDG_DATA_HOME", data_home.string()},
                                  {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                  {"ORVIK_BENCH_QUERY", "mode=serving"},
                                  {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
  const bool done = process.wait_for_output("BENCH-DONE", 120s);
  const std::string output = process.output() + "\n" + process.error_output();
  std::map<std::string, std::vector<double>> times;
  if (!done || output.find("BENCH-FAILED") != std::string::npos) {
    std::fprintf(stderr, "%s did not finish:\n%s\n", command.front().c_str(), output.c_str());
    return times;
  }
  for (const auto& path : paths) {
    const std::string prefix = "BENCH-SERVING-TIMES " + path + " ";
    const auto at = output.find(prefix);
    if (at == std::string::npos) return {};
    std::istringstream line(output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size()));
    for (double ms = 0; line >> ms;) times[path].push_back(ms);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "the serving benchmark needs a display (run it under xvfb-run)\n");
    return 1;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string client_program = argc > 2 ? argv[2] : ORVIK_BENCH_LOCAL_CLIENT;
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-serving-engine-bench";
  const std::filesystem::path frontend = ORVIK_BENCH_FRONTEND;
  std::vector<std::string> floor_command = {ORVIK_BENCH_SCHEME_FLOOR, "floor://localhost/local-bench.html?mode=serving",
                                            (data_home / "floor").string(),
                                            std::string("/local-bench.html=") + ORVIK_BENCH_LOCAL_PAGE};
  for (const auto& path : paths) floor_command.push_back(path + "=" + (frontend / path.substr(1)).string());

  std::map<std::string, std::vector<double>> floor_pooled, client_pooled, paired;
  for (int round = 0; round < rounds; ++round) {
    auto floor = run_once(floor_command, data_home);
    auto client = run_once({client_program}, data_home);
    if (floor.empty() || client.empty()) return 1;
    for (const auto& path : paths) {
      floor_pooled[path].insert(floor_pooled[path].end(), floor[path].begin(), floor[path].end());
      client_pooled[path].insert(client_pooled[path].end(), client[path].begin(), client[path].end());
      paired[path].push_back(median(client[path]) / median(floor[path]));
    }
  }
  std::filesystem::remove_all(data_home);

  std::printf("local content through the engine, %d paired runs, page-side time per request (fetch to body):\n",
              rounds);
  for (const auto& path : paths) {
    const double floor_ms = median(floor_pooled[path]), client_ms = median(client_pooled[path]);
    std::string pairs;
    for (double ratio : paired[path]) {
      char text[16];
      std::snprintf(text, sizeof text, " %.2f", ratio);
      pairs += text;
    }
    std::printf("  %-14s floor %.3f ms, app scheme %.3f ms (medians of %zu): ratio %.2f; run by run:%s (median %.2f)"
                " (target <= 1.1)\n",
                path.c_str(), floor_ms, client_ms, floor_pooled[path].size(), client_ms / floor_ms, pairs.c_str(),
                median(paired[path]));
  }
  return 0;
}
