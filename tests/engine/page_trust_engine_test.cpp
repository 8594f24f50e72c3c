// What a hostile web page gets in the real engine: a permission request is the showing page's
// and nobody's while the view is on its way elsewhere; local content is the client's to open;
// a window a page opens has labels of its own, is refused like any web page, and is addressed by
// its label like any other window.

#include <cctype>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine_fixture.hpp"
#include "x11_keyboard.hpp"

namespace orvik::engine_test {
namespace {

// Another origin: the same server under another host name.
const std::string third_origin = "http://localhost:" + test_port;

std::string encoded(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      constexpr const char* digits = "0123456789ABCDEF";
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// Asks for the location and logs "<tag> denied" when refused, "<tag> not-denied" otherwise (no
// location service runs here, so an allowed request ends in an error of another kind).
std::string ask_location(const std::string& tag) {
  return "navigator.geolocation.getCurrentPosition(() => console.log('" + tag + " not-denied'), (e) => console.log('" +
         tag + " ' + (e.code === 1 ? 'denied' : 'not-denied')), {timeout: 3000});";
}

// The lines of `expected` that `output` lacks.
std::vector<std::string> missing_lines(const std::string& output, const std::vector<std::string>& expected) {
  std::vector<std::string> missing;
  for (const auto& line : expected) {
    if (output.find(line) == std::string::npos) missing.push_back(line);
  }
  return missing;
}

TEST_F(EngineTest, AThirdPartyRedirectingItselfToThePlatformGetsNeitherItsAnswerNorAFreshOneStoredForIt) {
  const auto answers_file = data_home_ / "tz.co.korvantarivo.desktop" / "permissions.json";
  // The platform's remembered answer for the location, or none (a fresh answer would then be
  // stored under the platform's origin were the request credited to it).
  for (const bool stored_allow : {true, false}) {
    SCOPED_TRACE(stored_allow ? "allow stored for the platform" : "nothing stored for the platform");
    std::filesystem::remove_all(data_home_);
    std::filesystem::create_directories(answers_file.parent_path());
    if (stored_allow) std::ofstream(answers_file) << R"({")" << live_origin << R"(":{"geolocation":"allow"}})";
    // The platform sends the window to a third party; the third party asks as itself first
    // (answered "allow" by the hook: it is a page the engine lets ask), then, from a new document
    // (the engine remembers an answer for the document that got it), sends the window back to
    // the platform by a redirect whose target is slow to answer, and asks again while that load
    // is pending.
    server_->serve(live_target(), {.body = "<script>location.href = '" + third_origin + "/third-own'</script>"});
    server_->serve("/third-own", {.body = "<!DOCTYPE html><script>" + ask_location("OWN") + R"(
          setTimeout(() => { location.href = '/third' }, 4000);
        </script>)"});
    server_->serve("/third", {.body = R"(<!DOCTYPE html><script>
          setTimeout(() => {
            location.href = '/redirect';
            setTimeout(() => { )" + ask_location("ATTACK") + R"( }, 1000);
          }, 1000);
        </script>)"});
    server_->serve("/redirect", {.status = 302, .extra_headers = "Location: " + live_origin + "/slow\r\n"});
    server_->serve("/slow", {.body = "<!DOCTYPE html><script>console.log('PLATFORM-BACK')</script>",
                             .delay = std::chrono::milliseconds(8000)});
    auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE, {{"ORVIK_TEST_PERMISSION_ANSWER", "allow"}});
    auto window = display_->wait_for_window(window_title, 30s);
    ASSERT_TRUE(window) << client.error_output();
    ASSERT_TRUE(client.wait_for_output("OWN not-denied", 30s)) << client.output() << client.error_output();
    EXPECT_TRUE(client.wait_for_output("ATTACK denied", 30s)) << client.output() << client.error_output();
    ASSERT_TRUE(client.wait_for_output("PLATFORM-BACK", 30s)) << client.output();
    const std::string answers = read_file(answers_file);
    EXPECT_NE(answers.find(R"(")" + third_origin + R"(":{"geolocation":"allow"})"), std::string::npos) << answers;
    const std::string platform_entry = R"(")" + live_origin + R"(")";
    if (stored_allow) {
      EXPECT_NE(answers.find(platform_entry + R"(:{"geolocation":"allow"})"), std::string::npos) << answers;
    } else {
      EXPECT_EQ(answers.find(platform_entry), std::string::npos) << answers;
    }
    EXPECT_EQ(close_and_wait(*window), 0);
  }
}

TEST_F(EngineTest, AWebPageCanNeitherFrameLocalPagesNorSendTheWindowToThem) {
  constexpr const char* forged = "FORGED-BY-THE-PAGE";
  const std::string offline = std::string("orvik://localhost/offline.html#url=http%3A%2F%2F127.0.0.1%3A1%2F&error=") +
                              forged + "&retry=60";
  // In turn: a frame's first address, a frame sent on by script, the window by script, the window
  // by a redirect. Each time the page reports where it still is.
  server_->serve(live_target(), {.body = R"(<!DOCTYPE html><title>live</title>
        <iframe id="first" src="orvik://localhost/frame-local.html"></iframe>
        <iframe id="sent"></iframe>
        <script>
          const where = (id) => { try { return document.getElementById(id).contentWindow.location.href } catch (e) { return 'elsewhere' } };
          const step = (ms, action) => new Promise((resolve) => setTimeout(() => { action(); resolve() }, ms));
          (async () => {
            await step(1500, () => { document.getElementById('sent').src = 'orvik://localhost/frame-local.html' });
            await step(2000, () => console.log('FRAMES ' + where('first') + ' ' + where('sent')));
            await step(0, () => { location.href = ')" + offline + R"(' });
            await step(2000, () => console.log('STILL ' + location.origin));
            await step(0, () => { location.href = '/to-local' });
            await step(2000, () => console.log('STILL-AFTER-REDIRECT ' + location.origin));
          })();
        </script>)"});
  server_->serve("/to-local", {.status = 302, .extra_headers = "Location: " + offline + "\r\n"});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output("FRAMES about:blank about:blank", 30s)) << client.output();
  EXPECT_TRUE(client.wait_for_output("STILL " + live_origin, 30s)) << client.output();
  // A refused redirect ends that load; whatever shows then, it is never the local page.
  ASSERT_TRUE(server_->wait_for_request("GET /to-local HTTP/1.1", 30s)) << client.output();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(all_output().find("LOCAL-FRAME"), std::string::npos) << all_output();
  EXPECT_EQ(all_output().find(forged), std::string::npos) << all_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// The live platform's page that the local opener page (popup-opener.html) opens: it calls as
// itself and tells its opener, which then addresses it by its label. Its policy keeps it from the
// bridge scheme, so that its second call goes by posting.
const TestServer::Page popup_page = {.body = R"(<!DOCTYPE html><title>Pop-up</title><script>
      const invoke = window.__ORVIK_INTERNALS__.invoke;
      const outcome = (call) => call.then((v) => 'ok ' + JSON.stringify(v), (e) => 'error ' + e);
      (async () => {
        console.log('POPUP-CALL ' + await outcome(invoke('plugin:window|title')));
        console.log('POPUP-CALL ' + await outcome(invoke('plugin:webview|get_all_webviews')));
        window.opener.postMessage('popup-called', '*');
        location.href = 'orvik://localhost/index.html';
        setTimeout(() => console.log('POPUP-STILL ' + location.origin), 2000);
      })();
    </script>)",
                                     .extra_headers = "Content-Security-Policy: connect-src 'self'\r\n"};

TEST_F(EngineTest, AWindowOpenedByAPageHasLabelsOfItsOwnAndIsRefusedByTheGrantsOnBothRoads) {
  server_->serve("/popup", popup_page);
  auto window = open_local_page("popup-opener.html#" + encoded(live_origin + "/popup"));
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("OPENER-READY", 30s)) << all_output();
  X11Keyboard keyboard;
  keyboard.press(window->id, {"o"});
  EXPECT_TRUE(client_->wait_for_output("POPUP-CALL error Command plugin:window|title not allowed by ACL", 30s))
      << all_output();
  EXPECT_TRUE(client_->wait_for_output("POPUP-CALL error Command plugin:webview|get_all_webviews not allowed by ACL", 30s))
      << all_output();
  EXPECT_TRUE(client_->wait_for_output(
      R"(WEBVIEWS [{"windowLabel":"main","label":"main"},{"windowLabel":"popup-1","label":"popup-1"}])", 30s))
      << all_output();
  // The opener reaches the window it lists, by its label, with the reads its grants allow and
  // nothing more.
  ASSERT_TRUE(client_->wait_for_output("POPUP-TITLE-NOW", 30s)) << all_output();
  keyboard.press(window->id, {"c"});
  ASSERT_TRUE(client_->wait_for_output("POPUP-WINDOWS-NOW", 30s)) << all_output();
  EXPECT_EQ(missing_lines(all_output(), {R"(POPUP-WINDOWS ok ["main","popup-1"])", R"(POPUP-TITLE ok "Pop-up")",
                                          R"(POPUP-SIZE ok {"width":500,"height":400})",
                                          "POPUP-SET-TITLE error Command plugin:window|set_title not allowed by ACL",
                                          R"(POPUP-TITLE-NOW ok "Pop-up")",
                                          "POPUP-CLOSE error Command plugin:window|close not allowed by ACL",
                                          R"(POPUP-WINDOWS-NOW ok ["main","popup-1"])"}),
            std::vector<std::string>{})
      << all_output();
  EXPECT_TRUE(client_->wait_for_output("POPUP-STILL " + live_origin, 30s)) << all_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// Where the grants allow changes, the opener changes and closes the window a page opened as it
// would any other, on the X server too.
TEST_F(EngineTest, AWindowOpenedByAPageIsChangedAndClosedByItsLabelWhereTheGrantsAllow) {
  server_->serve("/popup", popup_page);
  auto window = open_local_page("popup-opener.html#" + encoded(live_origin + "/popup"), ORVIK_ENGINE_CLIENT_WINDOWS);
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("OPENER-READY", 30s)) << all_output();
  X11Keyboard keyboard;
  keyboard.press(window->id, {"o"});
  ASSERT_TRUE(client_->wait_for_output("POPUP-TITLE-NOW", 30s)) << all_output();
  auto popup = display_->wait_for_window("Renamed", 30s);
  ASSERT_TRUE(popup) << all_output();
  keyboard.press(window->id, {"c"});
  ASSERT_TRUE(client_->wait_for_output("POPUP-WINDOWS-NOW", 30s)) << all_output();
  EXPECT_EQ(missing_lines(all_output(), {R"(POPUP-TITLE ok "Pop-up")", "POPUP-SET-TITLE ok null",
                                          R"(POPUP-TITLE-NOW ok "Renamed")", "POPUP-CLOSE ok null",
                                          R"(POPUP-WINDOWS-NOW ok ["main"])"}),
            std::vector<std::string>{})
      << all_output();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (display_->window_exists(popup->id) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(display_->window_exists(popup->id));
  EXPECT_TRUE(display_->window_exists(window->id));
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
