// The startup sequence on the headless backend: the window it opens, the families it registers,
// and every fatal failure it reports.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/startup.hpp"
#include "bridge/channel_family.hpp"
#include "config/program_config.hpp"
#include "content/initialization_scripts.hpp"
#include "headless_shell.hpp"
#include "platform/ui_read.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program_context.hpp"

namespace orvik {
namespace {

using platform::HeadlessPlatform;

// A family that counts its setups through a counter the caller owns, which must outlive it, and
// fails setup with the given text when one is set.
class RecordingFamily final : public bridge::CommandFamily {
 public:
  RecordingFamily(std::string name, int* setups, std::string setup_error = {})
      : name_(std::move(name)), setups_(setups), setup_error_(std::move(setup_error)) {}
  std::string_view name() const override { return name_; }

 private:
  // Counts before deciding, so a failing setup still counts as run.
  Status setup(const boost::json::value& setting) override {
    ++*setups_;
    last_setting_ = setting;
    if (!setup_error_.empty()) return Failure{setup_error_};
    return {};
  }
  std::string name_;
  int* setups_;
  std::string setup_error_;
  boost::json::value last_setting_;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins gtest's random seed and the test's name, so each test has its own data
    // home; it is cleared first in case an earlier run left one.
    data_home_ = std::filesystem::temp_directory_path() /
                 ("orvik-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data_home_);
    settings_.user_data_dir = data_home_;
    settings_.idle_timeout = std::chrono::milliseconds(5000);
  }
  // Removes the data home together with the engine data startup created under it.
  void TearDown() override { std::filesystem::remove_all(data_home_); }

  // The context is built from `platform`, captured by reference, so the platform must outlive
  // every use of the returned Program; both family lists are left empty.
  app::Program program_for(HeadlessPlatform& platform) {
    return {.build_context = [&platform] { return build_program_context(platform); },
            .variant_families = {},
            .channel_families = {}};
  }

  // Runs the program; `while_running` is called once the window is up, then the window `main`
  // is closed the way the user would close it.
  int run_and_close(HeadlessPlatform& platform, const app::Program& program, std::vector<std::string> args,
                    const std::function<void()>& while_running = {}) {
    // Posted before the loop starts, so it runs first and queues the check behind the ready step.
    platform.post_to_ui([&] {
      platform.post_to_ui([&] {
        if (while_running) while_running();
        // Closing main is what lets run_program return; an ASSERT failing inside while_running
        // only leaves that callback, so the close still happens.
        if (const auto* main = platform.window_by_label("main")) platform.request_close(main->id());
      });
    });
    // Returns the program's exit status: 0 after a normal close, 101 after the fatal failures
    // below.
    return app::run_program(platform, program, std::move(args));
  }

  std::filesystem::path data_home_;
  HeadlessPlatform::Settings settings_;
};

TEST_F(StartupTest, OpensWindowMainOnTheLiveAddressAndExitsWithZeroWhenItCloses) {
  HeadlessPlatform platform(settings_);
  bool checked = false;
  const int status = run_and_close(platform, program_for(platform), {"korvanta-tech-desktop"}, [&] {
    const auto* main = platform.window_by_label("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->spec().title, "Korvanta Rivo Solutions");
    EXPECT_EQ(main->spec().size.width, 1280);
    EXPECT_EQ(main->spec().size.height, 840);
    EXPECT_EQ(main->spec().min_width, 960);
    EXPECT_EQ(main->spec().min_height, 640);
    ASSERT_EQ(main->webviews().size(), 1u);
    const auto* view = platform.webview(main->webviews().front());
    EXPECT_EQ(view->options.label, "main");
    EXPECT_EQ(view->options.start_url, config::program_config().windows.front().url.text);
    // While the platform cannot be reached, the window shows the front end's offline page.
    EXPECT_EQ(view->options.offline_page, test_support::local_origin + std::string("/offline.html"));
    // The engine's data folder is the platform's user data folder joined with the program
    // identifier, and it already exists by the time the window is up.
    EXPECT_EQ(view->options.data_directory, data_home_ / "tz.co.korvantarivo.desktop");
    EXPECT_TRUE(std::filesystem::is_directory(view->options.data_directory));
    checked = true;
  });
  // `checked` proves the callback ran to its end; an ASSERT failing inside it leaves it false.
  EXPECT_TRUE(checked);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(platform.window_ids().empty());
}

// Listens in on a web view's delegate for related web views, and passes everything on.
// It outlives the run: web views keep reporting to it until they go.
struct RelatedWebviewRecorder final : platform::WebviewDelegate {
  // Each override passes the call on unchanged, so the program's own delegate still sees
  // everything; `next` must be set before use_delegate swaps this recorder in.
  void message_posted(web::WebviewId webview, platform::PostedMessage message) override {
    next->message_posted(webview, std::move(message));
  }
  void document_gone(web::WebviewId webview, web::DocumentId document) override {
    next->document_gone(webview, document);
  }
  platform::WebviewOptions related_webview_options(web::WebviewId opener, platform::WebviewOptions options) override {
    return next->related_webview_options(opener, std::move(options));
  }
  // Records the opener and opened pair before passing the call on.
  void related_webview_opened(web::WebviewId opener, web::WebviewId opened) override {
    related.emplace_back(opener, opened);
    next->related_webview_opened(opener, opened);
  }

  platform::WebviewDelegate* next = nullptr;
  std::vector<std::pair<web::WebviewId, web::WebviewId>> related;
};

// Windows opened by the live platform's pages: its own origin gets a related web view that
// answers like its opener; other sites go to the default browser; the rest opens nowhere.
TEST_F(StartupTest, APageOfTheLiveOriginOpensARelatedWebViewAndOtherSitesGoToTheDefaultBrowser) {
  // Declared before the platform so it is destroyed after it, while web views may still report to
  // it.
  RelatedWebviewRecorder recorder;
  HeadlessPlatform platform(settings_);
  const std::string live = config::live_url;
  bool checked = false;
  const int status = run_and_close(platform, program_for(platform), {"korvanta-tech-desktop"}, [&] {
    const auto main_view = platform.window_by_label("main")->webviews().front();
    // Keeps the program's delegate before replacing it, so forwarding reaches the original.
    recorder.next = &platform.webview(main_view)->delegate();
    platform.webview(main_view)->use_delegate(recorder);
    // A page URL on the live origin, with an extra query part, opens a related web view inside the
    // program and returns its id.
    const auto popup = platform.open_window_from_page(main_view, live, live + "&signin=1");
    ASSERT_TRUE(popup);
    EXPECT_EQ(recorder.related, (std::vector<std::pair<web::WebviewId, web::WebviewId>>{{main_view, *popup}}));
    const auto& opener_options = platform.webview(main_view)->options;
    const auto& popup_options = platform.webview(*popup)->options;
    EXPECT_TRUE(popup_options.start_url.empty()) << "the engine loads the page the opener asked for";
    EXPECT_EQ(popup_options.initialization_scripts.size(), opener_options.initialization_scripts.size());
    EXPECT_EQ(popup_options.schemes.size(), opener_options.schemes.size());

    // Neither URL gives a web view: the https page is handed to the default browser, while the
    // file URL is not handed on at all, since external_opens holds only the https one.
    EXPECT_FALSE(platform.open_window_from_page(main_view, live, "https://accounts.example/signin"));
    EXPECT_FALSE(platform.open_window_from_page(main_view, live, "file:///usr/bin/xterm"));
    EXPECT_EQ(platform.external_opens(), std::vector<std::string>{"https://accounts.example/signin"});
    checked = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(checked);
}

// A window a page opened has labels of its own: its pages read them, its calls are judged as its
// own, refused like any web page's even were it ever to show a local page, it is addressed by its
// label like any listed window, and it leaves the registry with its window without keeping the
// program alive.
TEST_F(StartupTest, AWindowOpenedByAPageHasLabelsOfItsOwnAndNoneOfTheOpenersGrants) {
  // The harness starts with the test's settings and opens main, whose web view is the opener
  // below.
  test_support::HeadlessShell harness({.data_folder = "orvik-startup-popup-test", .settings = settings_});
  ASSERT_EQ(harness.setup_error(), "");
  auto& platform = harness.platform();
  const std::string live = config::live_url;
  const auto popup = platform.open_window_from_page(harness.webview(), live, live + "&signin=1");
  ASSERT_TRUE(popup);
  const auto entry = harness.shell().host().webview(*popup);
  ASSERT_TRUE(entry);
  // The first page-opened window is popup-1 for both its web view and its window; after it closes
  // the next one is popup-2, so numbers are not reused.
  EXPECT_EQ(entry->label, "popup-1");
  EXPECT_EQ(entry->window_label, "popup-1");
  EXPECT_NE(entry->window, platform.window_by_label("main")->id());
  const auto has_script = [&](const std::string& source) {
    return std::ranges::any_of(platform.webview(*popup)->options.initialization_scripts,
                               [&](const web::InitializationScript& script) { return script.source == source; });
  };
  // Its initialization scripts carry metadata with its own labels, and not main's.
  EXPECT_TRUE(has_script(content::metadata_script("popup-1", "popup-1"))) << "its pages read its own labels";
  EXPECT_FALSE(has_script(content::metadata_script("main", "main")));

  // get_all_windows lists the popup by its label after main, and a window command can address it
  // by that label.
  EXPECT_EQ(harness.call("plugin:window|get_all_windows"), (test_support::CallReply{true, R"(["main","popup-1"])"}));
  EXPECT_TRUE(harness.call("plugin:window|inner_size", R"({"label":"popup-1"})").ok);

  const test_support::CallReply refused{false, R"("Command plugin:window|title not allowed by ACL")"};
  // Called from the popup's own web view, title is refused by the ACL whether its page is on the
  // live origin or a local page, while the same call from main succeeds.
  EXPECT_EQ(harness.call("plugin:window|title", "{}", live, *popup), refused);
  EXPECT_EQ(harness.call("plugin:window|title", "{}", test_support::local_page, *popup), refused);
  EXPECT_TRUE(harness.call("plugin:window|title").ok) << "the opener keeps its own grants";

  // Destroying the popup's window removes its web view from the host's registry.
  platform.window(entry->window)->destroy();
  EXPECT_FALSE(harness.shell().host().webview(*popup));
  EXPECT_FALSE(platform.exit_code()) << "the main window is still open";
  const auto second = platform.open_window_from_page(harness.webview(), live, live + "&signin=2");
  ASSERT_TRUE(second);
  EXPECT_EQ(harness.shell().host().webview(*second)->label, "popup-2");

  // The main window closed, the program ends though a page's window is open.
  platform.window_by_label("main")->destroy();
  // Destroying main sets exit code 0 even with popup-2 still open.
  EXPECT_EQ(platform.exit_code(), 0);
}

TEST_F(StartupTest, ArgumentsAreStoredAndChangeNothing) {
  HeadlessPlatform plain(settings_);
  std::string plain_title;
  ASSERT_EQ(run_and_close(plain, program_for(plain), {"client"},
                          [&] { plain_title = plain.window_by_label("main")->spec().title; }),
            0);

  HeadlessPlatform with_args(settings_);
  std::string title;
  ASSERT_EQ(run_and_close(with_args, program_for(with_args), {"client", "--flag", "value"},
                          [&] { title = with_args.window_by_label("main")->spec().title; }),
            0);
  // Extra arguments leave the window title as it is without them.
  EXPECT_EQ(title, plain_title);
}

TEST_F(StartupTest, TheShellKeepsTheProcessArguments) {
  const std::vector<std::string> args = {"korvanta-tech-desktop", "--flag", "value with spaces"};
  // open_main false builds the shell without opening main, which is enough to read back the stored
  // arguments, kept verbatim including the value with spaces.
  test_support::HeadlessShell harness(
      {.service_families = nullptr, .settings = settings_, .args = args, .open_main = false});
  ASSERT_EQ(harness.setup_error(), "");
  EXPECT_EQ(harness.shell().process_arguments().args, args);
}

TEST_F(StartupTest, RegisteringANameTwiceKeepsTheNewerFamilyAndSetsEachUpOnce) {
  HeadlessPlatform platform(settings_);
  int first_setups = 0, second_setups = 0, other_setups = 0;
  auto program = program_for(platform);
  // Two families named path with event between them; the later path replaces the earlier, yet each
  // of the three was set up once.
  program.variant_families = [&] {
    app::FamilyList families;
    families.push_back(std::make_unique<RecordingFamily>("path", &first_setups));
    families.push_back(std::make_unique<RecordingFamily>("event", &other_setups));
    families.push_back(std::make_unique<RecordingFamily>("path", &second_setups));
    return families;
  };
  EXPECT_EQ(run_and_close(platform, program, {}), 0);
  // Setup runs on registration; the whole-registry pass that follows does not run it again.
  EXPECT_EQ(first_setups, 1);
  EXPECT_EQ(second_setups, 1);
  EXPECT_EQ(other_setups, 1);
}

TEST_F(StartupTest, RegistryOrderIsRegistrationOrderWithReplacementAppended) {
  bridge::FamilyRegistry registry;
  int setups = 0;
  for (const char* name : {"path", "event", "window", "path"}) {
    ASSERT_TRUE(registry.register_family(std::make_unique<RecordingFamily>(name, &setups), {}));
  }
  // The replaced name leaves its first slot and is appended after window, giving event, window,
  // path.
  EXPECT_EQ(registry.names(), (std::vector<std::string>{"event", "window", "path"}));
  ASSERT_TRUE(registry.initialize_all({}));
  // Four setups for four registrations, the replaced family's included.
  EXPECT_EQ(setups, 4);
}

TEST(StartupOrderTest, TheProgramsFamiliesAreRegisteredInTheirOrderAndTheChannelFamilyLast) {
  test_support::HeadlessShell harness(
      {.data_folder = "orvik-startup-order-test", .channel_families = [] { return bridge::channel_families(); }});
  ASSERT_EQ(harness.setup_error(), "");
  EXPECT_EQ(harness.shell().families().names(),
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image", "menu",
                                      "__ORVIK_CHANNEL__"}));
}

// A window's own browser arguments reach the engine as they stand; without them the shell builds
// its own, with the window's proxy.
TEST(EngineStartTest, GivenBrowserArgumentsReachTheEngineAloneAndOtherwiseTheyAreBuilt) {
  // The flags the shell builds itself; the window's proxy is appended to them as --proxy-server.
  const std::string built =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";
  // With no browser arguments the built flags plus the proxy reach the engine; with "--lang=fr"
  // that text alone does, without built flags or proxy.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, built + " --proxy-server=http://proxy.local:3128"},
      {"--lang=fr", "--lang=fr"},
  };
  for (const auto& [given, expected] : cases) {
    // Each case gets a fresh shell; adjust_context edits the first configured window before
    // startup opens it.
    test_support::HeadlessShell harness({.data_folder = "orvik-engine-start-test",
                                         .adjust_context = [given](app::AppContext& context) {
                                           auto& entry = context.config.windows.front();
                                           entry.proxy_url = "http://proxy.local:3128";
                                           entry.additional_browser_args = given;
                                         }});
    ASSERT_EQ(harness.setup_error(), "");
    EXPECT_EQ(harness.platform().webview(harness.webview())->options.engine_arguments, expected);
  }
}

// One fatal startup case: provoke changes the settings or the program, and stderr must begin with
// expected_line_start.
struct FatalCase {
  const char* name;
  std::function<void(HeadlessPlatform::Settings&, app::Program&)> provoke;
  const char* expected_line_start;
};

TEST_F(StartupTest, FatalFailuresWriteTheirLineAndExitWith101) {
  const std::vector<FatalCase> cases = {
      {"context build fails",
       [](auto&, app::Program& program) {
         // A throwing context build is reported as a panic during Context creation.
         program.build_context = []() -> app::AppContext { throw std::runtime_error("boom"); };
       },
       "the generated Orvik `Context` panicked during creation\n"},
      {"event loop cannot be created",
       [](HeadlessPlatform::Settings& settings, auto&) { settings.event_loop_failure = "no display"; },
       "the Korvanta Rivo desktop window failed to start: no display\n"},
      {"family setup fails",
       [](auto&, app::Program& program) {
         program.variant_families = [] {
           // A static counter outlives the families this callback returns; the failure text comes
           // out prefixed with the family's name, "window: setup refused".
           static int setups = 0;
           app::FamilyList families;
           families.push_back(std::make_unique<RecordingFamily>("window", &setups, "setup refused"));
           return families;
         };
       },
       "the Korvanta Rivo desktop window failed to start: window: setup refused\n"},
      {"data folder cannot be created",
       [this](HeadlessPlatform::Settings& settings, auto&) {
         // A file where the folder's parent should be.
         std::filesystem::create_directories(data_home_);
         std::ofstream(data_home_ / "blocker") << "x";
         // A regular file as the data folder makes creating folders under it fail; only the
         // message's start is compared because the rest comes from the system.
         settings.user_data_dir = data_home_ / "blocker";
       },
       "Failed to setup app: "},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    auto settings = settings_;
    app::Program program;
    HeadlessPlatform* current = nullptr;
    // Captures `current` by reference and reads it only when run_program calls build_context, by
    // which time it points at the platform made below.
    program.build_context = [&current] { return build_program_context(*current); };
    // Settings are fixed when the platform is made, so provoke before making it.
    test_case.provoke(settings, program);
    HeadlessPlatform platform(settings);
    current = &platform;
    ::testing::internal::CaptureStderr();
    const int status = app::run_program(platform, program, {});
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 101);
    // rfind from position 0 can only match at the start, so this checks that stderr begins with
    // the expected line.
    EXPECT_EQ(stderr_text.rfind(test_case.expected_line_start, 0), 0u) << stderr_text;
  }
}

TEST_F(StartupTest, ContextIsBuiltOnItsOwnThreadWithTheConfiguredName) {
  HeadlessPlatform platform(settings_);
  std::string thread_name;
  auto program = program_for(platform);
  program.build_context = [&] {
#ifdef _WIN32
    // Looked up by name: the MinGW-w64 headers of Debian 12 do not declare it.
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looks the function up at run time; if the lookup or the call fails, thread_name stays empty
    // and the expectation below does not match.
    const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR name = nullptr;
    if (describe != nullptr && SUCCEEDED(describe(::GetCurrentThread(), &name)) && name != nullptr) {
      // Narrows each wide character by a cast, which keeps the expected plain ASCII name intact.
      for (const wchar_t* c = name; *c != L'\0'; ++c) thread_name.push_back(static_cast<char>(*c));
      ::LocalFree(name);
    }
#else
    // Linux thread names hold at most 16 bytes with the terminator, so 32 bytes fit any of them.
    char name[32] = {};
    // Reads the calling thread's name, showing which thread startup runs build_context on.
    pthread_getname_np(pthread_self(), name, sizeof name);
    thread_name = name;
#endif
    return build_program_context(platform);
  };
  EXPECT_EQ(run_and_close(platform, program, {}), 0);
#ifdef _WIN32
  // Windows keeps the whole name.
  EXPECT_EQ(thread_name, "generated orvik context creation");
#else
  // Linux keeps 15 characters of the name.
  EXPECT_EQ(thread_name, "generated orvik");
#endif
}

}  // namespace
}  // namespace orvik

namespace orvik {
namespace {

TEST(UiRead, TaskReadsUiStateThroughAOneShotFuture) {
  platform::HeadlessPlatform platform;
  TaskRuntime tasks;
  int ui_value = 41;
  // Stays empty until the task sets it; the Result inside holds either the value or an error text.
  std::optional<Result<int>> read;
  // read_on_ui hands the lambda to the UI thread and waits for its one-shot result; pump_until
  // then runs the UI loop until the increment is seen, and wait_idle lets the task store the
  // result.
  tasks.spawn([&] { read.emplace(platform::read_on_ui(platform, [&] { return ++ui_value; })); });
  ASSERT_TRUE(platform.pump_until([&] { return ui_value == 42; }));
  tasks.wait_idle();
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, 42);
}

TEST(UiRead, ReadDroppedWithTheEventLoopFailsInsteadOfHanging) {
  TaskRuntime tasks;
  std::optional<Result<int>> read;
  {
    platform::HeadlessPlatform platform;
    // The loop below waits until the read is queued, so the platform is destroyed with it still
    // pending.
    tasks.spawn([&] { read.emplace(platform::read_on_ui(platform, [] { return 1; })); });
    while (platform.queued_tasks() == 0) std::this_thread::yield();
    // The platform goes with the read still queued, never run.
  }
  tasks.wait_idle();
  ASSERT_TRUE(read);
  EXPECT_FALSE(*read);
  // The pending read ends with this error once the platform is gone, rather than waiting forever.
  EXPECT_EQ(read->error(), "the event loop has ended");
}

}  // namespace
}  // namespace orvik
