// Serving local content: "/index.html" through the app-scheme handler with the program's own
// context and asset table (lookup, decompression, policy assembly, sniffing, headers), against a
// baseline that builds the same response shape from the page's bytes held uncompressed in memory,
// with no policy. Both run side by side in one process; the ratio of their median times is
// printed at the end. Target: handler <= 1.5x the baseline.
//
// The parts of the handler are measured on their own too, so a miss shows where the time goes.
#include <sys/random.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/webview_setup.hpp"
#include "content/app_scheme_handler.hpp"
#include "content/content_sniffing.hpp"
#include "content/csp_assembly.hpp"
#include "content/request_path.hpp"
#include "content/window_origin.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program_context.hpp"
#include "support/text.hpp"

namespace {

using namespace orvik;

// The kernel's generator, as the GTK backend draws the policy nonces.
void fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

platform::HeadlessPlatform::Settings settings() {
  platform::HeadlessPlatform::Settings settings;
  settings.random = fill_random;
  return settings;
}

// The program's context and the app-scheme context of its window `main`, made once.
struct Fixture {
  platform::HeadlessPlatform platform{settings()};
  app::AppContext context = build_program_context(platform);
  const config::WindowEntry& entry = context.config.windows.front();
  content::AppSchemeContext scheme{
      .flavour = platform.flavour(),
      .window_origin = content::window_origin(platform.flavour(), app::start_address(entry, platform.flavour()),
                                              entry.use_https_scheme),
      .use_https_scheme = entry.use_https_scheme,
      .security = context.config.security,
      .assets = context.assets,
      .random = fill_random,
  };
  web::HttpRequest request{.method = "GET", .uri = "orvik://localhost/index.html", .headers = {}, .body = {}};
  std::string plain_page = context.assets.get("/index.html").value_or("");
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_Handler(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    web::HttpResponse response = content::handle_app_request(f.scheme, f.request);
    benchmark::DoNotOptimize(response);
  }
}

// The same response shape (status, "Access-Control-Allow-Origin", "Content-Type", the body)
// from a plain string: no lookup, no decompression, no policy, no sniffing.
void BM_Baseline(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    web::HttpResponse response;
    response.body = f.plain_page;
    response.headers.emplace_back("Access-Control-Allow-Origin", f.scheme.window_origin);
    response.headers.emplace_back("Content-Type", "text/html");
    benchmark::DoNotOptimize(response);
  }
}

// ---- the handler's parts, each on its own ----

void BM_Part_RequestPath(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::string path = content::app_request_path(f.scheme.flavour, f.request.uri, false);
    auto keys = content::candidate_asset_keys(path);
    benchmark::DoNotOptimize(keys);
  }
}

void BM_Part_LookupAndDecompress(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto bytes = f.context.assets.get("/index.html");
    benchmark::DoNotOptimize(bytes);
  }
}

// The page's bytes taken as text (invalid UTF-8 replaced), before the policy is assembled.
void BM_Part_Utf8Text(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto text = utf8_lossy(f.plain_page);
    benchmark::DoNotOptimize(text);
  }
}

void BM_Part_PolicyAssembly(benchmark::State& state) {
  Fixture& f = fixture();
  const auto hashes = f.context.assets.hashes_for("/index.html");
  for (auto _ : state) {
    auto page = content::assemble_csp(f.plain_page, hashes, *f.scheme.policy,
                                      f.context.config.security.dangerous_disable_asset_csp_modification,
                                      f.scheme.random);
    benchmark::DoNotOptimize(page);
  }
}

void BM_Part_RandomNonceBytes(benchmark::State& state) {
  std::uint8_t bytes[8];
  for (auto _ : state) {
    fill_random(bytes);
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_Part_Sniffing(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto type = content::content_type_for("/index.html", f.plain_page);
    benchmark::DoNotOptimize(type);
  }
}

BENCHMARK(BM_Handler);
BENCHMARK(BM_Baseline);
BENCHMARK(BM_Part_RequestPath);
BENCHMARK(BM_Part_LookupAndDecompress);
BENCHMARK(BM_Part_Utf8Text);
BENCHMARK(BM_Part_PolicyAssembly);
BENCHMARK(BM_Part_RandomNonceBytes);
BENCHMARK(BM_Part_Sniffing);

// Prints as usual and keeps each benchmark's time per iteration: the median aggregate when
// repetitions are asked for, the single run otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else {
        singles_[name].push_back(run.GetAdjustedRealTime());
      }
    }
  }

  double time_of(const std::string& name) const {
    if (auto found = medians_.find(name); found != medians_.end()) return found->second;
    if (auto found = singles_.find(name); found != singles_.end() && !found->second.empty()) {
      return found->second.front();
    }
    return 0;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> singles_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (fixture().plain_page.empty()) {
    std::fprintf(stderr, "the asset table has no /index.html\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double handler = reporter.time_of("BM_Handler");
  const double baseline = reporter.time_of("BM_Baseline");
  if (handler > 0 && baseline > 0) {
    std::printf("serving /index.html: handler %.0f ns, baseline %.0f ns, ratio %.2f (target <= 1.5)\n", handler,
                baseline, handler / baseline);
  }
  return 0;
}
