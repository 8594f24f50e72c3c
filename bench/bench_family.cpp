// The benchmark client's own family "bench", compiled only into that client variant, with the
// grants that let the benchmark pages call it: local content and the test server's pages, in the
// window `main`.
//
// "ping" answers at once with a small JSON object and notes when it arrived; the time between
// two pings in a row is one whole round trip (reply to the page, promise resolved, next call
// back to the native side), measured on the native side with the steady clock. "report" writes
// those times for a label to standard output:
//   BENCH-SAMPLES <label> <microseconds> <microseconds> ...
//   BENCH-REPORTED <label>
// and starts a new series.
//
// "prepare_bytes" { size } makes the bytes of the next "bytes" reply off the measured path, as a
// command that already holds its data would have them; "bytes" replies with them as raw bytes.
// "query" answers with the text of ORVIK_BENCH_QUERY: a local page opened by the window `main`
// has no query of its own, and takes its benchmark and settings from there.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "bridge/command_arguments.hpp"
#include "patterned_bytes.hpp"
#include "variant_extras.hpp"
#include "variant_grants.hpp"

namespace orvik {

namespace {

using Clock = std::chrono::steady_clock;

class BenchFamily final : public bridge::CommandFamily {
 public:
  std::string_view name() const override { return "bench"; }

  bool dispatch(bridge::FamilyCall& call) override {
    if (call.command == "ping") {
      {
        std::lock_guard lock(mutex_);
        arrivals_.push_back(Clock::now());
      }
      auto sequence = call.arguments().required("seq", json_reading::decode_u32);
      if (!sequence) {
        call.reject(sequence.error());
        return true;
      }
      call.reply(bridge::CallReply::ok_json(R"({"pong":)" + std::to_string(*sequence) + "}"));
      return true;
    }
    if (call.command == "prepare_bytes") {
      auto size = call.arguments().required("size", json_reading::decode_u32);
      if (!size) {
        call.reject(size.error());
        return true;
      }
      ready_ = bench::patterned_bytes(*size);
      call.reply(bridge::CallReply::ok_json("null"));
      return true;
    }
    if (call.command == "bytes") {
      call.reply(bridge::CallReply::ok_bytes(std::exchange(ready_, {})));
      return true;
    }
    if (call.command == "query") {
      const char* query = std::getenv("ORVIK_BENCH_QUERY");
      call.reply(bridge::CallReply::ok_json(boost::json::serialize(boost::json::string_view(query ? query : ""))));
      return true;
    }
    if (call.command == "report") {
      auto label = call.arguments().required("label", json_reading::decode_string);
      if (!label) {
        call.reject(label.error());
        return true;
      }
      report(*label);
      call.reply(bridge::CallReply::ok_json("null"));
      return true;
    }
    return false;
  }

 private:
  void report(const std::string& label) {
    std::vector<Clock::time_point> arrivals;
    {
      std::lock_guard lock(mutex_);
      arrivals.swap(arrivals_);
    }
    std::string line = "BENCH-SAMPLES " + label;
    for (std::size_t index = 1; index < arrivals.size(); ++index) {
      const auto micros = std::chrono::duration<double, std::micro>(arrivals[index] - arrivals[index - 1]).count();
      char number[32];
      std::snprintf(number, sizeof number, " %.1f", micros);
      line += number;
    }
    // The second line tells a reader that the first has arrived whole.
    std::printf("%s\nBENCH-REPORTED %s\n", line.c_str(), label.c_str());
    std::fflush(stdout);
  }

  std::mutex mutex_;
  std::vector<Clock::time_point> arrivals_;
  std::string ready_;  // the next "bytes" reply
};

constexpr std::string_view main_window[] = {"main"};
// "http://127.0.0.1:PORT/*", the pages of the benchmark's test server.
constexpr std::string_view test_server_pages = ORVIK_BENCH_REMOTE_PATTERN;

constexpr bridge::GrantRecord bench_grants[] = {
    {.command = "plugin:bench|ping", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|ping", .remote = true, .url_pattern = test_server_pages, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|report", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|report", .remote = true, .url_pattern = test_server_pages, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|prepare_bytes", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|bytes", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:bench|query", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
};

}  // namespace

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) {
  std::vector<std::unique_ptr<bridge::CommandFamily>> families;
  families.push_back(std::make_unique<BenchFamily>());
  return families;
}

void add_variant_grants(bridge::PermissionData& permissions) {
  test_support::merge_variant_grants(permissions, bench_grants);
}

}  // namespace orvik
