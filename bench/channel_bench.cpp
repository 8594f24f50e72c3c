// Channel throughput against its floor, side by side in one run: 16 MiB of bytes sent from a
// native command to the page through an argument channel (parked, then fetched by the page over
// the bridge scheme), against the same bytes fetched by a page from the custom-scheme handler of
// a minimal WebKitGTK program. Both pages are served by the same local test server and time, in
// the page, from asking for the bytes to holding them in an ArrayBuffer.
// Target: throughput (from the median times) >= 0.9x the floor's.
//
//   orvik_bench_channels [rounds] [iterations per round]
//
// With ORVIK_BENCH_BEFORE set to a folder that holds an earlier build's orvik-bench-channel-client
// (and its web-extensions folder), each round runs that too, so a change is measured against the
// client before it in the same rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "client_process.hpp"
#include "test_server.hpp"

using namespace std::chrono_literals;
using orvik::engine_test::ClientProcess;
using orvik::engine_test::TestServer;

namespace {

constexpr std::size_t payload_size = 16 * 1024 * 1024;

// The client's page (it has the global page API) asks its command; the floor's page fetches.
constexpr const char* page_template = R"html(<!DOCTYPE html>
<title>channel bench</title>
<script>
  const size = SIZE
  const iterations = ITERATIONS
  const orvik = window.__ORVIK__
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
  // The command makes its bytes before it is timed, as a command that already holds its data.
  const prepare = () => (orvik ? orvik.core.invoke('plugin:channel_bench|prepare', { size }) : Promise.resolve())
  function viaChannel() {
    return new Promise((resolve, reject) => {
      const started = performance.now()
      const channel = new orvik.core.Channel((message) => resolve({ ms: performance.now() - started, message }))
      orvik.core.invoke('plugin:channel_bench|send', { channel }).catch(reject)
    })
  }
  async function viaFloor() {
    const started = performance.now()
    const response = await fetch('floor://localhost/data', { method: 'POST', body: 'null' })
    const message = await response.arrayBuffer()
    return { ms: performance.now() - started, message }
  }
  (async () => {
    const once = orvik ? viaChannel : viaFloor
    const times = []
    await pause(500)
    for (let i = 0; i < iterations; i += 1) {
      await prepare()
      await pause(200)
      const { ms, message } = await once()
      const bytes = new Uint8Array(message)
      if (!(message instanceof ArrayBuffer) || bytes.length !== size || bytes[size - 1] !== (size - 1) % 251) {
        console.log('BENCH-CHANNEL-BAD ' + bytes.length)
        return
      }
      times.push(ms.toFixed(3))
    }
    console.log('BENCH-CHANNEL-TIMES ' + times.join(' '))
  })().catch((error) => console.log('BENCH-CHANNEL-BAD ' + error))
</script>
)html";

std::string replaced(std::string text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) text.replace(at, marker.size(), value);
  return text;
}

std::vector<double> run_once(const std::vector<std::string>& command, const std::filesystem::path& data_home) {
  std::filesystem::remove_all(data_home);
  std::filesystem::create_directories(data_home);
  ClientProcess process(command, {{"XDG_DATA_HOME", data_home.string()},
                                  {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                  {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
  if (!process.wait_for_output("BENCH-CHANNEL-TIMES", 180s)) {
    std::fprintf(stderr, "no times from %s:\n%s\n%s\n", command.front().c_str(), process.output().c_str(),
                 process.error_output().c_str());
    return {};
  }
  // The engine writes the page's console messages to standard error, the floor to standard output.
  const std::string output = process.output() + process.error_output();
  const auto line = output.find("BENCH-CHANNEL-TIMES");
  std::istringstream numbers(output.substr(line + 19, output.find('\n', line) - line - 19));
  std::vector<double> times;
  for (double ms = 0; numbers >> ms;) times.push_back(ms);
  return times;
}

double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double megabytes_per_second(double ms) { return static_cast<double>(payload_size) / 1e6 / (ms / 1000.0); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int iterations = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::string page =
      replaced(replaced(page_template, "ITERATIONS", std::to_string(iterations)), "SIZE", std::to_string(payload_size));
  TestServer server(ORVIK_CHANNEL_BENCH_PORT);
  server.serve("/?src=desktop", {.body = page});
  server.serve("/floor", {.body = page});
  const std::string origin = "http://127.0.0.1:" + std::to_string(ORVIK_CHANNEL_BENCH_PORT);
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-channel-bench";

  const char* before_folder = std::getenv("ORVIK_BENCH_BEFORE");
  const bool with_before = before_folder != nullptr && *before_folder != 0;
  const std::string before_client =
      with_before ? (std::filesystem::path(before_folder) / "orvik-bench-channel-client").string() : "";
  std::vector<double> floor_times, channel_times, before_times;
  for (int round = 0; round < rounds; ++round) {
    // Alternate, so that both see the same machine load.
    auto floor = run_once({ORVIK_BENCH_CHANNEL_FLOOR, origin + "/floor", (data_home / "floor").string(),
                           std::to_string(payload_size)},
                          data_home);
    auto channel = run_once({ORVIK_BENCH_CHANNEL_CLIENT}, data_home);
    if (floor.empty() || channel.empty()) return 1;
    floor_times.insert(floor_times.end(), floor.begin(), floor.end());
    channel_times.insert(channel_times.end(), channel.begin(), channel.end());
    if (with_before) {
      auto before = run_once({before_client}, data_home);
      if (before.empty()) return 1;
      before_times.insert(before_times.end(), before.begin(), before.end());
    }
  }
  std::filesystem::remove_all(data_home);

  const auto samples = [](const char* label, const std::vector<double>& times) {
    std::printf("  %s samples (ms):", label);
    for (double ms : times) std::printf(" %.1f", ms);
    std::printf("\n");
  };
  samples("floor", floor_times);
  samples("channel", channel_times);
  const double floor_ms = median(floor_times), channel_ms = median(channel_times);
  std::printf("16 MiB native -> page, %zu samples each (median)\n", floor_times.size());
  std::printf("  floor (custom-scheme fetch): %8.2f ms  %8.1f MB/s\n", floor_ms, megabytes_per_second(floor_ms));
  std::printf("  argument channel (fetched):  %8.2f ms  %8.1f MB/s\n", channel_ms, megabytes_per_second(channel_ms));
  std::printf("  throughput ratio %.3f (target >= 0.9): %s\n", floor_ms / channel_ms,
              floor_ms >= 0.9 * channel_ms ? "met" : "NOT met");
  // On a shared machine the slow samples are the other programs' doing; the lower quartile shows
  // the transfer itself.
  std::printf("  lower-quartile ratio %.3f\n", quantile(floor_times, 0.25) / quantile(channel_times, 0.25));
  if (with_before) {
    samples("before", before_times);
    const double before_ms = median(before_times);
    std::printf("  before: %8.2f ms  %8.1f MB/s, throughput ratio %.3f, lower-quartile ratio %.3f\n", before_ms,
                megabytes_per_second(before_ms), floor_ms / before_ms,
                quantile(floor_times, 0.25) / quantile(before_times, 0.25));
  }
  return 0;
}
