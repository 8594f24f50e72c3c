// Invoke round trips, page -> native -> resolved promise, of a trivial command with a small JSON
// payload, against the raw engine floor (a page's posted message answered by evaluating a
// script), side by side in one run:
//   - scheme road: a remote page of the test server on 127.0.0.1 calls "plugin:bench|ping";
//   - posting road: a local page, whose policy does not admit the bridge scheme, does the same;
//   - floor: the minimal WebKitGTK program's page posts to its message handler.
// Each round starts the floor and the benchmark client (once per road; alternating, so all see the same
// machine load). Round trips are timed on the native side: the time between two calls in a row
// is one whole round trip, read with the steady clock (the page's clock ticks in 1 ms steps). The
// page also times its whole loop and divides by the count.
//
// Then, in the same rounds, a 16 MiB raw-bytes reply to `invoke` from a local page (the posting
// road: its policy does not admit the bridge scheme), against the same bytes fetched by the same
// page from the custom scheme of the channel benchmark's floor program; and the web process's
// resident memory after the page has loaded and after five such replies, against that floor's:
// right after the last reply (the page has just let go of it), and again a little later, when the
// engine has collected what the page let go of.
// The client opens the local page directly (a variant whose window `main` is local content), so
// its web process has held no other page.
//
// Targets: posting road median <= 0.9x the floor's; bytes reply >= 0.6x the floor's MB/s; web
// process RSS <= floor + 10 MiB after load and <= floor + 100 MiB after five replies.
//
//   orvik_bench_invoke [rounds] [calls per round] [warm-up calls] [bytes replies per round]
//
// With ORVIK_BENCH_BEFORE set to a folder that holds an earlier build's orvik-bench-client and
// orvik-bench-local-client, each round runs those too, so a change is measured against the client
// before it in the same rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_process.hpp"
#include "test_server.hpp"
#include "web_process.hpp"

using namespace std::chrono_literals;
using orvik::engine_test::ClientProcess;
using orvik::engine_test::TestServer;

namespace {

// The loop every benchmark page runs; CALL(message) sends one call and resolves with its reply.
constexpr const char* loop_script = R"js(
  const rounds = ROUNDS, warmup = WARMUP;
  (async () => {
    for (let i = 0; i < warmup; ++i) await ping(i);
    await report('warmup-LABEL');
    const start = performance.now();
    for (let i = 0; i < rounds; ++i) await ping(i);
    const total = performance.now() - start;
    await report('LABEL');
    console.log('BENCH-PAGE LABEL ' + rounds + ' ' + total);
    AFTER
  })().catch((error) => console.log('BENCH-FAILED ' + error));
)js";

// The client's remote page: the scheme road, then on to the local page for the posting road.
constexpr const char* remote_page = R"html(<!DOCTYPE html>
<title>invoke bench</title>
<script>
  const invoke = window.__ORVIK_INTERNALS__.invoke;
  const ping = (seq) => invoke('plugin:bench|ping', { seq });
  const report = (label) => invoke('plugin:bench|report', { label });
  LOOP
</script>
)html";

constexpr const char* floor_page = R"html(<!DOCTYPE html>
<title>floor</title>
<script>
  const handler = window.webkit.messageHandlers.floor;
  let pending = null;
  window.__floorReply = (value) => { const resolve = pending; pending = null; resolve(value); };
  const send = (message) => new Promise((resolve) => { pending = resolve; handler.postMessage(message); });
  const ping = (seq) => send(JSON.stringify({ cmd: 'ping', payload: { seq } }));
  const report = (label) => send('report ' + label);
  LOOP
</script>
)html";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string loop(const std::string& label, int rounds, int warmup, const std::string& after) {
  std::string text = replaced(loop_script, "ROUNDS", std::to_string(rounds));
  text = replaced(text, "WARMUP", std::to_string(warmup));
  text = replaced(text, "AFTER", after);
  return replaced(text, "LABEL", label);
}

// The numbers after "<tag> <label> " on the line that holds them, or nothing.
std::vector<double> numbers_after(const std::string& output, const std::string& prefix) {
  std::vector<double> values;
  const auto at = output.find(prefix);
  if (at == std::string::npos) return values;
  const auto end = output.find_first_of("\r\n", at);
  std::istringstream line(output.substr(at + prefix.size(), end - at - prefix.size()));
  for (double value = 0; line >> value;) values.push_back(value);
  return values;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

struct Series {
  std::vector<double> samples;       // microseconds, every round pooled
  std::vector<double> round_medians;  // microseconds
  std::vector<double> page_means;     // microseconds, the page's own loop time / count
};

// Reads one road's figures from a finished run; false when they are missing.
bool collect(const std::string& output, const std::string& label, int rounds, Series& series) {
  auto samples = numbers_after(output, "BENCH-SAMPLES " + label + " ");
  auto page = numbers_after(output, "BENCH-PAGE " + label + " ");
  if (samples.size() + 1 != static_cast<std::size_t>(rounds) || page.size() != 2) {
    std::fprintf(stderr, "%s: expected %d samples, got %zu, in:\n%s\n", label.c_str(), rounds - 1, samples.size(),
                 output.c_str());
    return false;
  }
  series.round_medians.push_back(percentile(samples, 0.5));
  series.samples.insert(series.samples.end(), samples.begin(), samples.end());
  series.page_means.push_back(page[1] * 1000.0 / page[0]);
  return true;
}

// Runs a program until its page says it is done and the native side has written the samples
// of `last_label` (page console and native output come on different streams); its whole output,
// or nothing.
std::optional<std::string> run(const std::vector<std::string>& command, const std::filesystem::path& data_home,
                               const std::string& last_label, const std::string& start_page = {}) {
  std::filesystem::remove_all(data_home);
  std::filesystem::create_directories(data_home);
  std::map<std::string, std::string> environment{{"XDG_DATA_HOME", data_home.string()},
                                                 {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                 {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
  if (!start_page.empty()) environment.emplace("ORVIK_TEST_START_PAGE", start_page);
  ClientProcess process(command, environment);
  const bool done = process.wait_for_output("BENCH-DONE", 120s) &&
                    process.wait_for_output("BENCH-REPORTED " + last_label, 10s);
  std::string output = process.output() + "\n" + process.error_output();
  if (!done || output.find("BENCH-FAILED") != std::string::npos) {
    std::fprintf(stderr, "%s did not finish:\n%s\n", command.front().c_str(), output.c_str());
    return std::nullopt;
  }
  return output;
}

void print(const char* name, const Series& series) {
  std::string medians;
  for (double value : series.round_medians) medians += " " + std::to_string(static_cast<int>(value + 0.5));
  std::printf("%-8s median %6.0f us  p99 %6.0f us  page-side mean %6.0f us  (round medians:%s)\n", name,
              percentile(series.samples, 0.5), percentile(series.samples, 0.99),
              percentile(series.page_means, 0.5), medians.c_str());
}

constexpr std::size_t bytes_size = 16 * 1024 * 1024;

// One run of the bytes case: the page's times per reply, and the web process's memory when the
// page had loaded and after the replies.
struct BytesRun {
  std::vector<double> ms;
  long loaded_kib = -1;
  long after_kib = -1;
  long settled_kib = -1;  // a while after `after_kib`, with the page still holding still
};

std::optional<BytesRun> run_bytes(const std::vector<std::string>& command, const std::filesystem::path& data_home,
                                  const std::string& query) {
  std::filesystem::remove_all(data_home);
  std::filesystem::create_directories(data_home);
  ClientProcess process(command, {{"XDG_DATA_HOME", data_home.string()},
                                  {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                  {"ORVIK_BENCH_QUERY", query},
                                  {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
  BytesRun run;
  // The page holds still for a while after each mark.
  if (process.wait_for_output("BENCH-MARK loaded", 60s)) run.loaded_kib = orvik::bench::web_process_rss_kib(process.pid());
  if (process.wait_for_output("BENCH-MARK after-replies", 180s)) {
    run.after_kib = orvik::bench::web_process_rss_kib(process.pid());
    std::this_thread::sleep_for(1200ms);
    run.settled_kib = orvik::bench::web_process_rss_kib(process.pid());
  }
  process.wait_for_output("BENCH-DONE", 10s);
  const std::string output = process.output() + "\n" + process.error_output();
  const auto times = numbers_after(output, "BENCH-BYTES-TIMES ");
  if (run.loaded_kib < 0 || run.after_kib < 0 || times.empty() || output.find("BENCH-FAILED") != std::string::npos) {
    std::fprintf(stderr, "%s (bytes) did not finish:\n%s\n", command.front().c_str(), output.c_str());
    return std::nullopt;
  }
  run.ms = times;
  return run;
}

double megabytes_per_second(double ms) { return static_cast<double>(bytes_size) / 1e6 / (ms / 1000.0); }

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BytesSeries {
  std::vector<double> ms;           // every reply, pooled
  std::vector<double> round_ms;     // each round's median
  std::vector<double> loaded_mib;   // each round
  std::vector<double> after_mib;    // each round
  std::vector<double> settled_mib;  // each round
  void add(const BytesRun& run) {
    ms.insert(ms.end(), run.ms.begin(), run.ms.end());
    round_ms.push_back(percentile(run.ms, 0.5));
    loaded_mib.push_back(static_cast<double>(run.loaded_kib) / 1024.0);
    after_mib.push_back(static_cast<double>(run.after_kib) / 1024.0);
    settled_mib.push_back(static_cast<double>(run.settled_kib) / 1024.0);
  }
};

std::string listed(const std::vector<double>& values, const char* format) {
  std::string text;
  for (double value : values) {
    char number[32];
    std::snprintf(number, sizeof number, format, value);
    text += number;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "the invoke benchmark needs a display (run it under xvfb-run)\n");
    return 1;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 400;
  const int warmup = argc > 3 ? std::atoi(argv[3]) : 50;
  const int replies = argc > 4 ? std::atoi(argv[4]) : 5;

  // A web page cannot send the window to local content: the posting road runs in a client of its
  // own that opens the local page first.
  const std::string posting_page = "invoke-bench.html?n=" + std::to_string(rounds) + "&w=" + std::to_string(warmup);
  TestServer server(ORVIK_ENGINE_TEST_PORT);
  server.serve("/?src=desktop",
               {.body = replaced(remote_page, "LOOP", loop("scheme", rounds, warmup, "console.log('BENCH-DONE');"))});
  server.serve("/floor", {.body = replaced(floor_page, "LOOP", loop("floor", rounds, warmup, "console.log('BENCH-DONE');"))});
  const std::string floor_url = "http://127.0.0.1:" + std::to_string(ORVIK_ENGINE_TEST_PORT) + "/floor";
  const auto data_home = std::filesystem::temp_directory_path() / "orvik-invoke-bench";
  // The floor opens the very page the client opens as local content.
  const std::string bytes_query = "mode=bytes&count=" + std::to_string(replies) + "&size=" + std::to_string(bytes_size);
  server.serve("/local-bench.html?" + bytes_query, {.body = file_text(ORVIK_BENCH_LOCAL_PAGE)});
  const std::string bytes_floor_url =
      "http://127.0.0.1:" + std::to_string(ORVIK_ENGINE_TEST_PORT) + "/local-bench.html?" + bytes_query;
  BytesSeries bytes_floor, bytes_client, bytes_before;
  const char* before_folder = std::getenv("ORVIK_BENCH_BEFORE");
  const bool with_before = before_folder != nullptr && *before_folder != 0;
  const std::string before_client = with_before ? (std::filesystem::path(before_folder) / "orvik-bench-client").string() : "";
  const std::string before_local_client =
      with_before ? (std::filesystem::path(before_folder) / "orvik-bench-local-client").string() : "";

  Series floor, scheme, posting, posting_before, scheme_before;
  for (int run_index = 0; run_index < runs; ++run_index) {
    auto floor_output = run({ORVIK_BENCH_FLOOR, floor_url, (data_home / "floor").string()}, data_home, "floor");
    auto posting_output = run({ORVIK_BENCH_CLIENT}, data_home, "posting", posting_page);
    auto before_output = with_before ? run({before_client}, data_home, "posting", posting_page) : std::nullopt;
    auto scheme_output = run({ORVIK_BENCH_CLIENT}, data_home, "scheme");
    auto before_scheme_output = with_before ? run({before_client}, data_home, "scheme") : std::nullopt;
    if (!floor_output || !posting_output || !scheme_output) return 1;
    if (!collect(*floor_output, "floor", rounds, floor) || !collect(*scheme_output, "scheme", rounds, scheme) ||
        !collect(*posting_output, "posting", rounds, posting)) {
      return 1;
    }
    if (with_before && (!before_output || !before_scheme_output ||
                        !collect(*before_scheme_output, "scheme", rounds, scheme_before) ||
                        !collect(*before_output, "posting", rounds, posting_before))) {
      return 1;
    }
    if (replies <= 0) continue;
    auto floor_bytes = run_bytes({ORVIK_BENCH_BYTES_FLOOR, bytes_floor_url, (data_home / "floor").string(),
                                  std::to_string(bytes_size)},
                                 data_home, bytes_query);
    auto client_bytes = run_bytes({ORVIK_BENCH_LOCAL_CLIENT}, data_home, bytes_query);
    if (!floor_bytes || !client_bytes) return 1;
    bytes_floor.add(*floor_bytes);
    bytes_client.add(*client_bytes);
    if (with_before) {
      auto before_bytes = run_bytes({before_local_client}, data_home, bytes_query);
      if (!before_bytes) return 1;
      bytes_before.add(*before_bytes);
    }
  }
  std::filesystem::remove_all(data_home);

  std::printf("invoke round trip, %d runs x %d calls (after %d warm-up calls), native-side times:\n", runs, rounds,
              warmup);
  print("floor", floor);
  print("posting", posting);
  print("scheme", scheme);
  if (with_before) {
    print("posting<", posting_before);
    print("scheme<", scheme_before);
  }
  const double floor_median = percentile(floor.samples, 0.5);
  std::printf("posting road median / floor median: %.2f (target <= 0.9); scheme road: %.2f\n",
              percentile(posting.samples, 0.5) / floor_median, percentile(scheme.samples, 0.5) / floor_median);
  if (with_before) {
    std::printf("before (<): posting road / floor: %.2f; scheme road: %.2f\n",
                percentile(posting_before.samples, 0.5) / floor_median,
                percentile(scheme_before.samples, 0.5) / floor_median);
  }
  // Each run's client beside the floor run just before it: the machine's load drifts between runs.
  std::vector<double> paired;
  for (std::size_t index = 0; index < posting.round_medians.size(); ++index) {
    paired.push_back(posting.round_medians[index] / floor.round_medians[index]);
  }
  std::printf("posting / floor, run by run:%s (median %.2f)\n", listed(paired, " %.2f").c_str(),
              percentile(paired, 0.5));
  if (replies <= 0) return 0;

  std::printf("\n16 MiB raw-bytes reply, %d runs x %d replies, page-side times:\n", runs, replies);
  std::printf("  floor (custom-scheme fetch) ms:%s\n", listed(bytes_floor.ms, " %.1f").c_str());
  std::printf("  invoke, local page ms:         %s\n", listed(bytes_client.ms, " %.1f").c_str());
  const double floor_rate = megabytes_per_second(percentile(bytes_floor.ms, 0.5));
  const double client_rate = megabytes_per_second(percentile(bytes_client.ms, 0.5));
  std::vector<double> rate_pairs;
  for (std::size_t index = 0; index < bytes_client.round_ms.size(); ++index) {
    rate_pairs.push_back(bytes_floor.round_ms[index] / bytes_client.round_ms[index]);
  }
  std::printf("  floor %.1f MB/s, invoke %.1f MB/s (medians): ratio %.3f (target >= 0.6); run by run:%s\n", floor_rate,
              client_rate, client_rate / floor_rate, listed(rate_pairs, " %.3f").c_str());
  if (with_before) {
    const double before_rate = megabytes_per_second(percentile(bytes_before.ms, 0.5));
    std::printf("  before: invoke ms:%s\n  before: invoke %.1f MB/s: ratio %.3f\n", listed(bytes_before.ms, " %.1f").c_str(),
                before_rate, before_rate / floor_rate);
  }

  const auto memory = [&](const char* what, const std::vector<double>& floor_mib, const std::vector<double>& client_mib,
                          double allowance) {
    const double floor_value = percentile(floor_mib, 0.5), client_value = percentile(client_mib, 0.5);
    std::printf("web-process RSS %s, median: floor %.1f MiB, client %.1f MiB, difference %+.1f MiB (target <= %+.0f)\n",
                what, floor_value, client_value, client_value - floor_value, allowance);
    std::printf("  floor run by run:%s\n  client run by run:%s\n", listed(floor_mib, " %.1f").c_str(),
                listed(client_mib, " %.1f").c_str());
  };
  memory("after load", bytes_floor.loaded_mib, bytes_client.loaded_mib, 10);
  const std::string after = "after " + std::to_string(replies) + " replies";
  memory(after.c_str(), bytes_floor.after_mib, bytes_client.after_mib, 100);
  const std::string settled = after + ", 1.2 s later";
  memory(settled.c_str(), bytes_floor.settled_mib, bytes_client.settled_mib, 100);
  if (with_before) {
    std::printf("before:\n");
    memory("after load", bytes_floor.loaded_mib, bytes_before.loaded_mib, 10);
    memory(after.c_str(), bytes_floor.after_mib, bytes_before.after_mib, 100);
    memory(settled.c_str(), bytes_floor.settled_mib, bytes_before.settled_mib, 100);
  }
  return 0;
}
