// A granted window read from the local page: `inner_size`, whose answer comes from the UI thread
// through the task runtime, against a command on the same task runtime that does no UI-thread
// work (`unlisten` of nothing), timed in the page in alternating batches of calls in a row.
// Several client runs; each run's medians are paired.
// Target: median round trip of `inner_size` <= 1.2x the baseline's (the UI hop must be cheap).
//
//   orvik_bench_window_read [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client_process.hpp"
#include "page_times.hpp"

using namespace std::chrono_literals;
using orvik::bench::median;
using orvik::engine_test::ClientProcess;

namespace {

std::vector<double> times_of(const std::string& output, const std::string& name) {
  return orvik::bench::page_times(output, "BENCH-WINDOW-TIMES", name);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display (run under xvfb-run)\n");
    return 2;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-bench-window-read";
  std::vector<double> ratios;
  std::vector<double> reads;
  std::vector<double> baselines;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove_all(data_home);
    std::filesystem::create_directories(data_home);
    ClientProcess process({ORVIK_BENCH_LOCAL_CLIENT}, {{"XDG_DATA_HOME", data_home.string()},
                                                       {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                       {"ORVIK_BENCH_QUERY", "mode=window-reads"},
                                                       {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
    const bool done = process.wait_for_output("BENCH-DONE", 180s);
    // The engine writes page console messages to standard error.
    const std::string output = process.output() + process.error_output();
    const auto read = times_of(output, "inner_size");
    const auto baseline = times_of(output, "baseline");
    if (!done || read.empty() || baseline.empty()) {
      std::fprintf(stderr, "round %d did not finish:\n%s\n%s\n", round, output.c_str(), process.error_output().c_str());
      return 1;
    }
    const double read_median = median(read) * 1000.0;
    const double baseline_median = median(baseline) * 1000.0;
    reads.push_back(read_median);
    baselines.push_back(baseline_median);
    ratios.push_back(read_median / baseline_median);
    std::printf("round %d: inner_size median %7.1f us, baseline median %7.1f us, ratio %.3f\n", round, read_median,
                baseline_median, read_median / baseline_median);
  }
  const double ratio = median(ratios);
  std::printf("inner_size %7.1f us  baseline %7.1f us  ratio %.3f (target <= 1.2): %s\n", median(reads),
              median(baselines), ratio, ratio <= 1.2 ? "met" : "MISSED");
  std::filesystem::remove_all(data_home);
  return 0;
}
