// What the client does for its user around the page, in the real engine: downloads, permission
// prompts (answered by the test hook in place of the dialog), windows opened by pages, the
// keyboard shortcuts that a page can keep for itself, and spell checking.

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine_fixture.hpp"
#include "x11_keyboard.hpp"

namespace orvik::engine_test {
namespace {

// Polls a condition of the file system until it holds or the time is up; the client tells of
// these changes by no other event.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}


std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

class BrowserBehaviourTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    keyboard_ = std::make_unique<X11Keyboard>();
    home_ = data_home_ / "home";
    downloads_ = home_ / "Vipakuliwa";
    std::filesystem::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Vipakuliwa\"\n";
  }

  ClientProcess& start(std::map<std::string, std::string> environment = {}) {
    environment.merge(std::map<std::string, std::string>{{"XDG_DATA_HOME", data_home_.string()},
                                                         {"HOME", home_.string()},
                                                         {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                                                         {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                         {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
    client_.reset();
    client_ = std::make_unique<ClientProcess>(std::vector<std::string>{ORVIK_ENGINE_CLIENT_REMOTE}, environment);
    return *client_;
  }

  WindowInfo main_window() {
    auto window = display_->wait_for_window(window_title, 30s);
    if (!window) throw std::runtime_error("no window: " + client_->error_output());
    return *window;
  }

  std::filesystem::path client_data() const { return data_home_ / "tz.co.korvantarivo.desktop"; }

  std::unique_ptr<X11Keyboard> keyboard_;
  std::filesystem::path home_;
  std::filesystem::path downloads_;
};

// --- downloads ---

TEST_F(BrowserBehaviourTest, DownloadsWithHostileNamesLandInTheDownloadsFolderUnderCleanedUniqueNames) {
  std::filesystem::create_directories(downloads_);
  std::ofstream(downloads_ / "report.txt") << "the user's own file";
  server_->serve("/attachment", {.content_type = "application/octet-stream",
                                 .body = "bytes of the attachment\n",
                                 .extra_headers = "Content-Disposition: attachment; filename=\"../../.report.txt\"\r\n"});
  server_->serve("/linked", {.content_type = "text/plain", .body = "bytes of the linked file\n"});
  // One download through an attachment answer, one through a link with a `download` name that
  // points outside the folder.
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title>
      <a id="link" href="/linked" download="/tmp/../../report.txt">save</a>
      <script>
        document.getElementById('link').click();
        const frame = document.createElement('iframe');
        frame.src = '/attachment';
        document.body.appendChild(frame);
        console.log('DOWNLOADS-STARTED');
      </script>)"});
  // Two downloads without a click: the second needs the user's leave.
  start({{"ORVIK_TEST_PERMISSION_ANSWER", "allow"}});
  main_window();

  const std::set<std::string> expected = {"report.txt", "report (1).txt", "report (2).txt"};
  const std::set<std::string> bodies = {"bytes of the attachment\n", "bytes of the linked file\n"};
  const bool complete = wait_until([&] {
    if (names_in(downloads_) != expected) return false;
    return bodies == std::set<std::string>{read_file(downloads_ / "report (1).txt"), read_file(downloads_ / "report (2).txt")};
  }, 30s);
  EXPECT_TRUE(complete) << "files: " << ::testing::PrintToString(names_in(downloads_)) << "\n" << client_->error_output();
  EXPECT_EQ(read_file(downloads_ / "report.txt"), "the user's own file");
  EXPECT_FALSE(std::filesystem::exists("/tmp/report.txt") && read_file("/tmp/report.txt") == "bytes of the linked file\n");
  std::set<std::string> visible;
  for (const auto& name : names_in(home_)) {
    if (!name.starts_with('.')) visible.insert(name);
  }
  EXPECT_EQ(visible, std::set<std::string>{"Vipakuliwa"}) << "nothing is written beside the Downloads folder";
}

// A page that downloads by itself gets its first file; the rest wait for the user's one answer
// for the page (the test hook gives it). A download the user clicks for goes either way.
TEST_F(BrowserBehaviourTest, APageDownloadingWithoutAGestureGetsOneFileUnlessTheUserAllowsMore) {
  constexpr int frames = 12;
  for (int i = 1; i <= frames; ++i) {
    server_->serve("/attachment?" + std::to_string(i),
                   {.content_type = "application/octet-stream", .body = "attachment " + std::to_string(i) + "\n",
                    .extra_headers = "Content-Disposition: attachment; filename=\"report.txt\"\r\n"});
  }
  server_->serve("/witness", {.content_type = "text/plain", .body = "clicked\n"});
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title>
      <a href="/witness" download="witness.txt"
         style="position: fixed; inset: 0; display: block">the whole page is a link</a>
      <script>
        for (let i = 1; i <= )" + std::to_string(frames) + R"(; i += 1) {
          const frame = document.createElement('iframe');
          frame.style.display = 'none';
          frame.src = '/attachment?' + i;
          document.body.appendChild(frame);
        }
      </script>)"});
  const auto reports = [&] {
    std::size_t count = 0;
    for (const auto& name : names_in(downloads_)) count += name.starts_with("report") ? 1 : 0;
    return count;
  };
  for (const std::string answer : {"block", "allow"}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove_all(downloads_);
    auto& client = start({{"ORVIK_TEST_PERMISSION_ANSWER", answer}});
    const auto window = main_window();
    ASSERT_TRUE(server_->wait_for_request("GET /attachment?" + std::to_string(frames) + " HTTP/1.1", 30s));
    if (answer == "allow") {
      EXPECT_TRUE(wait_until([&] { return reports() == frames; }, 30s))
          << ::testing::PrintToString(names_in(downloads_)) << client.error_output();
    } else {
      // All but the first are refused; then the user's click downloads as ever.
      EXPECT_TRUE(wait_until([&] {
        const std::string output = client.error_output();
        std::size_t blocked = 0;
        for (auto at = output.find("download blocked: report.txt"); at != std::string::npos;
             at = output.find("download blocked: report.txt", at + 1)) {
          ++blocked;
        }
        return blocked == frames - 1;
      }, 30s)) << client.error_output();
      keyboard_->click(window.id, 200, 200);
      EXPECT_TRUE(wait_until([&] { return read_file(downloads_ / "witness.txt") == "clicked\n"; }, 30s))
          << ::testing::PrintToString(names_in(downloads_)) << client.error_output();
      EXPECT_TRUE(wait_until([&] { return std::filesystem::file_size(downloads_ / "report.txt") > 0; }, 30s));
      EXPECT_EQ(names_in(downloads_), (std::set<std::string>{"report.txt", "witness.txt"}));
    }
    EXPECT_EQ(close_and_wait(window), 0);
  }
}

TEST_F(BrowserBehaviourTest, ADownloadThatIsCutOffOrCancelledLeavesNoFileBehind) {
  const std::string part(64 * 1024, 'x');
  server_->serve("/cut", {.content_type = "application/octet-stream", .body = part,
                          .extra_headers = "Content-Disposition: attachment; filename=\"cut.bin\"\r\n",
                          .content_length = 10 * part.size()});
  server_->serve("/hanging", {.content_type = "application/octet-stream", .body = part,
                              .extra_headers = "Content-Disposition: attachment; filename=\"hanging.bin\"\r\n",
                              .content_length = 10 * part.size(), .hold_open = true});
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title><script>
        for (const path of ['/cut', '/hanging']) {
          const frame = document.createElement('iframe');
          frame.src = path;
          document.documentElement.appendChild(frame);
        }
      </script>)"});
  auto& client = start({{"ORVIK_TEST_PERMISSION_ANSWER", "allow"}});
  const auto window = main_window();

  // The connection that dropped fails the download and its file goes.
  EXPECT_TRUE(client.wait_for_output("download failed: cut.bin", 30s)) << client.error_output();
  EXPECT_FALSE(std::filesystem::exists(downloads_ / "cut.bin"));
  // The hanging one runs until the user closes the window, which cancels it.
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(downloads_ / "hanging.bin"); }, 30s))
      << ::testing::PrintToString(names_in(downloads_)) << client.error_output();
  EXPECT_EQ(close_and_wait(window), 0) << client.error_output();
  EXPECT_EQ(names_in(downloads_), std::set<std::string>{}) << client.error_output();
}

// --- permission requests ---

TEST_F(BrowserBehaviourTest, ANotificationAnswerIsAskedOnceAndRememberedAfterRestart) {
  // The engine lets a page ask only in answer to the user (here a key press).
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title><script>
        console.log('BEFORE ' + Notification.permission);
        addEventListener('keydown', () => {
          Notification.requestPermission().then((answer) => console.log('ANSWER ' + answer));
        });
      </script>)"});
  struct Case {
    const char* first_answer;
    const char* hook_after_restart;  // would answer the other way if the client asked again
    const char* page_sees;
  };
  for (const auto& [first, later, seen] : {Case{"allow", "block", "granted"}, Case{"block", "allow", "denied"}}) {
    SCOPED_TRACE(first);
    std::filesystem::remove_all(client_data());
    auto& client = start({{"ORVIK_TEST_PERMISSION_ANSWER", first}});
    auto window = main_window();
    ASSERT_TRUE(client.wait_for_output("BEFORE default", 30s)) << client.error_output();
    keyboard_->press(window.id, {"a"});
    ASSERT_TRUE(client.wait_for_output(std::string("ANSWER ") + seen, 30s)) << client.output() << client.error_output();
    const std::string answers = read_file(client_data() / "permissions.json");
    EXPECT_NE(answers.find("\"" + live_origin + "\":{\"notifications\":\"" + std::string(first) + "\"}"),
              std::string::npos) << answers;
    ASSERT_EQ(close_and_wait(window), 0);

    auto& restarted = start({{"ORVIK_TEST_PERMISSION_ANSWER", later}});
    window = main_window();
    // An allowed origin reads "granted" before it asks (the engine shows a blocked one as "default").
    const std::string before = std::string("BEFORE ") + (std::string(first) == "allow" ? "granted" : "default");
    EXPECT_TRUE(restarted.wait_for_output(before, 30s)) << restarted.error_output();
    keyboard_->press(window.id, {"a"});
    EXPECT_TRUE(restarted.wait_for_output(std::string("ANSWER ") + seen, 30s)) << restarted.error_output();
    ASSERT_EQ(close_and_wait(window), 0);
  }
}

// --- windows opened by pages ---

TEST_F(BrowserBehaviourTest, WindowOpenToTheLiveOriginMakesARelatedWindowAndElsewhereGoesToTheDefaultBrowser) {
  const auto opened = data_home_ / "opened.txt";
  const auto opener = data_home_ / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // A key press is a user gesture, which the engine wants before a page opens a window.
  // Another origin: the same server under another host name.
  const std::string elsewhere = "http://localhost:" + test_port + "/elsewhere";
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title><script>
        addEventListener('keydown', (event) => {
          if (event.key === 'o') window.open('/popup', 'signin', 'width=500,height=400');
          if (event.key === 'e') window.open(')" + elsewhere + R"(');
        });
        console.log('OPENER-READY');
      </script>)"});
  server_->serve("/popup", {.body = R"(<!DOCTYPE html><title>Sign in</title><script>
        console.log('POPUP opener=' + (window.opener !== null) + ' same=' + (window.opener.location.origin === location.origin));
        addEventListener('keydown', () => window.close());
      </script>)"});
  auto& client = start({{"ORVIK_EXTERNAL_OPENER", opener.string()}});
  const auto window = main_window();
  ASSERT_TRUE(client.wait_for_output("OPENER-READY", 30s)) << client.output();

  keyboard_->press(window.id, {"o"});
  auto popup = display_->wait_for_window("Sign in", 30s);
  ASSERT_TRUE(popup) << client.output() << client.error_output();
  EXPECT_TRUE(client.wait_for_output("POPUP opener=true same=true", 30s)) << client.output();
  // At the size the page asked for.
  const auto popup_size = display_->wait_for_size(popup->id, 500, 400, 30s);
  ASSERT_TRUE(popup_size);
  EXPECT_EQ(std::pair(popup_size->width, popup_size->height), std::pair(500, 400));
  // The page closes its own window.
  keyboard_->press(popup->id, {"x"});
  EXPECT_TRUE(wait_until([&] { return !display_->window_exists(popup->id); }, 30s));

  keyboard_->press(window.id, {"e"});
  EXPECT_TRUE(wait_until([&] { return read_file(opened) == elsewhere + "\n"; }, 30s))
      << read_file(opened) << client.error_output();
  const auto requests = server_->request_lines();
  EXPECT_EQ(std::ranges::count(requests, std::string("GET /elsewhere HTTP/1.1")), 0) << "nothing opened in the client";
  EXPECT_TRUE(display_->window_exists(window.id));
  EXPECT_EQ(close_and_wait(window), 0);
}

// --- keyboard ---

// The page reports its width in CSS pixels: zooming in makes it narrower.
// Zoomed in one step (110 %), the 1280 pixels wide view is 1163 CSS pixels wide.
const std::string zoomed_width = "WIDTH " + std::to_string(static_cast<int>(1280 / 1.1));

constexpr const char* width_reporter = R"(<script>
    let width = 0;
    setInterval(() => { if (innerWidth !== width) { width = innerWidth; console.log('WIDTH ' + width); } }, 20);
  </script>)";

TEST_F(BrowserBehaviourTest, CtrlZeroAfterCtrlEqualsRestoresTheZoom) {
  server_->serve(live_target(), {.body = std::string("<!DOCTYPE html><title>live</title>") + width_reporter});
  auto& client = start();
  const auto window = main_window();
  ASSERT_TRUE(client.wait_for_output("WIDTH 1280", 30s)) << client.output();

  keyboard_->press(window.id, {"Control_L", "equal"});
  ASSERT_TRUE(client.wait_for_output(zoomed_width, 30s)) << client.output() << client.error_output();
  EXPECT_NE(read_file(client_data() / "zoom.json").find("\"" + live_origin + "\":1.1"), std::string::npos)
      << read_file(client_data() / "zoom.json");
  keyboard_->press(window.id, {"Control_L", "0"});
  EXPECT_TRUE(wait_until([&] {
    const auto console = client.error_output();
    return console.rfind("WIDTH 1280") > console.rfind(zoomed_width);
  }, 30s)) << client.error_output();
  EXPECT_EQ(close_and_wait(window), 0);
}

TEST_F(BrowserBehaviourTest, APageThatPreventsCtrlPKeepsThePrintDialogClosed) {
  for (const bool prevent : {true, false}) {
    SCOPED_TRACE(prevent ? "page prevents" : "page leaves the key");
    std::filesystem::remove_all(client_data());  // forget the zoom of the run before
    server_->serve(live_target(), {.body = std::string("<!DOCTYPE html><title>live</title><script>"
                                                       "addEventListener('keydown', (event) => {"
                                                       "  if (event.ctrlKey && event.key === 'p') {") +
                                               (prevent ? "event.preventDefault();" : "") +
                                               "    console.log('PAGE-SAW-CTRL-P');"
                                               "  }"
                                               "});</script>" + width_reporter});
    auto& client = start();
    const auto window = main_window();
    ASSERT_TRUE(client.wait_for_output("WIDTH 1280", 30s)) << client.output();

    keyboard_->press(window.id, {"Control_L", "p"});
    ASSERT_TRUE(client.wait_for_output("PAGE-SAW-CTRL-P", 30s)) << client.output();
    if (prevent) {
      // A later key is handled only once the earlier one is: when the zoom has changed, Ctrl+P
      // has been dealt with, and a modal print dialog would have kept the zoom key out.
      keyboard_->press(window.id, {"Control_L", "equal"});
      ASSERT_TRUE(client.wait_for_output(zoomed_width, 30s)) << client.output();
      EXPECT_FALSE(display_->wait_for_window("Print", 0ms));
      EXPECT_EQ(close_and_wait(window), 0);
    } else {
      auto dialog = display_->wait_for_window("Print", 30s);
      ASSERT_TRUE(dialog) << client.error_output();
      display_->request_close(dialog->id);
      ASSERT_TRUE(wait_until([&] { return !display_->window_exists(dialog->id); }, 30s));
      EXPECT_EQ(close_and_wait(window), 0);
    }
  }
}

// A page that calls print() over and over opens no dialog; a click in the page lets one through,
// once; Ctrl+P, the user's own request, prints whatever the page does.
TEST_F(BrowserBehaviourTest, APagePrintsOnlyAfterAClickAndOncePerClick) {
  // print() waits while a dialog is up, so each line shows that the call before it came back.
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title><script>
        let asked = 0;
        setInterval(() => { window.print(); asked += 1; console.log('PRINT-ASKED ' + asked); }, 100);
      </script>)"});
  auto& client = start();
  const auto window = main_window();
  const auto asked = [&] {
    const std::string output = client.output() + client.error_output();
    std::size_t count = 0;
    for (auto at = output.find("PRINT-ASKED"); at != std::string::npos; at = output.find("PRINT-ASKED", at + 1)) ++count;
    return count;
  };
  const auto closes = [&](const WindowInfo& dialog) {
    display_->request_close(dialog.id);
    return wait_until([&] { return !display_->window_exists(dialog.id); }, 30s);
  };
  ASSERT_TRUE(client.wait_for_output("PRINT-ASKED 20", 30s)) << client.output() << client.error_output();
  EXPECT_FALSE(display_->wait_for_window("Print", 0ms));

  keyboard_->click(window.id, 200, 200);
  auto dialog = display_->wait_for_window("Print", 30s);
  ASSERT_TRUE(dialog) << client.error_output();
  ASSERT_TRUE(closes(*dialog));
  // The click is used up: the page asks on and on, and no dialog comes back.
  const std::size_t before = asked();
  ASSERT_TRUE(wait_until([&] { return asked() >= before + 60; }, 30s)) << client.error_output();
  EXPECT_FALSE(display_->wait_for_window("Print", 0ms));

  keyboard_->press(window.id, {"Control_L", "p"});
  dialog = display_->wait_for_window("Print", 30s);
  ASSERT_TRUE(dialog) << client.error_output();
  ASSERT_TRUE(closes(*dialog));
  EXPECT_EQ(close_and_wait(window), 0);
}

// --- spell checking ---

// Whether the spelling checker has been given its dictionaries in the process `pid`: the engine
// then loads the checker's dictionary providers (hunspell-en-us is one of the build's dependencies).
bool spelling_dictionaries_loaded(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("enchant_hunspell") != std::string::npos;
}

// The dictionaries load when the user first gives the page input, by key or by button, and not
// before: a page that takes no text does without their memory.
TEST_F(BrowserBehaviourTest, SpellingDictionariesLoadAtTheUsersFirstInput) {
  server_->serve(live_target(), {.body = "<!DOCTYPE html><title>live</title><textarea autofocus></textarea>"
                                         "<script>addEventListener('load', () => console.log('LOADED'))</script>"});
  const std::vector<std::pair<const char*, std::function<void(const WindowInfo&)>>> inputs{
      {"a key", [&](const WindowInfo& window) { keyboard_->press(window.id, {"a"}); }},
      {"a click", [&](const WindowInfo& window) { keyboard_->click(window.id, 200, 200); }},
  };
  for (const auto& [name, give_input] : inputs) {
    SCOPED_TRACE(name);
    auto& client = start();
    const auto window = main_window();
    // Loaded at start, the dictionaries would be there before the page.
    ASSERT_TRUE(client.wait_for_output("LOADED", 30s)) << client.error_output();
    EXPECT_FALSE(spelling_dictionaries_loaded(client.pid()));
    give_input(window);
    EXPECT_TRUE(wait_until([&] { return spelling_dictionaries_loaded(client.pid()); }, 30s));
    EXPECT_EQ(close_and_wait(window), 0);
  }
}

}  // namespace
}  // namespace orvik::engine_test
