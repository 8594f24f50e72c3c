// A page that posts 20 MB and then makes a small call, against the same small call alone: the
// time from the post to the small call's answer, timed in the local page in alternating batches.
// The large message is refused before it leaves the page's process, so it should cost the page
// next to nothing. For comparison, the same size sent as the payload of a call through the page
// API ("invoke", which the page serialises to JSON first).
// Several client runs; each run's medians are paired.
// Target: post then small call <= 1.5x the small call alone.
//
//   orvik_bench_oversized [rounds]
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
  return orvik::bench::page_times(output, "BENCH-OVERSIZED-TIMES", name);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display (run under xvfb-run)\n");
    return 2;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-bench-oversized";
  std::vector<double> alone, posted, invoked, ratios;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove_all(data_home);
    std::filesystem::create_directories(data_home);
    ClientProcess process({ORVIK_BENCH_LOCAL_CLIENT}, {{"XDG_DATA_HOME", data_home.string()},
                                                       {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                       {"ORVIK_BENCH_QUERY", "mode=oversized"},
                                                       {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
    const bool done = process.wait_for_output("BENCH-DONE", 300s);
    const std::string output = process.output() + process.error_output();
    const auto alone_times = times_of(output, "alone");
    const auto posted_times = times_of(output, "posted");
    const auto invoke_times = times_of(output, "invoke");
    if (!done || alone_times.empty() || posted_times.empty() || invoke_times.empty()) {
      std::fprintf(stderr, "round %d did not finish:\n%s\n", round, output.substr(0, 4000).c_str());
      return 1;
    }
    const double alone_us = median(alone_times) * 1000.0;
    const double posted_us = median(posted_times) * 1000.0;
    const double invoke_us = median(invoke_times) * 1000.0;
    alone.push_back(alone_us);
    posted.push_back(posted_us);
    invoked.push_back(invoke_us);
    ratios.push_back(posted_us / alone_us);
    std::printf("round %d: small call alone %7.1f us, after a 20 MB post %7.1f us (ratio %.3f), "
                "20 MB invoke then small call %9.1f us\n",
                round, alone_us, posted_us, posted_us / alone_us, invoke_us);
  }
  const double ratio = median(ratios);
  std::printf("small call alone %7.1f us  after a 20 MB post %7.1f us  ratio %.3f (target <= 1.5): %s\n",
              median(alone), median(posted), ratio, ratio <= 1.5 ? "met" : "MISSED");
  std::printf("20 MB through invoke (the page serialises it), then the small call: %.1f us (%.1fx)\n",
              median(invoked), median(invoked) / median(alone));
  std::filesystem::remove_all(data_home);
  return 0;
}
