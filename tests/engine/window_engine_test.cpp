// The window and web view families against the real toolkit: the granted reads from a local
// page in `main` agree with the X server's own geometry, the live site is refused every command,
// and a variant that grants the others changes real windows.

#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.hpp"
#include "services/webview/webview_family.hpp"
#include "services/window/window_family.hpp"

namespace orvik::engine_test {
namespace {

std::string read_line(const std::string& command, const std::string& result) {
  return "WINDOW-READ " + command + " " + result;
}

// Opens the local page and waits for its end marker before reading the output. Without the marker
// the searches below could run on partial output. Each logged read is then compared with what the
// X server reports for the same window.
TEST_F(EngineTest, LocalPageReadsAgreeWithTheXServer) {
  auto window = open_local_page("window-reads.html");
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output("WINDOW-READS-DONE", 30s)) << client.output() << client.error_output();

  // The expected position comes from the server, not the page. It is wherever the window manager
  // placed the window, in root coordinates.
  const auto geometry = display_->geometry(window->id);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 840);
  const std::string size = R"({"width":1280,"height":840})";
  // A window at root (12, 34) gives {"x":12,"y":34}, the JSON shape the page prints.
  const std::string position = R"({"x":)" + std::to_string(geometry->x) + R"(,"y":)" + std::to_string(geometry->y) + "}";
  // The virtual display's size is not fixed by this test, so it is read back from the server for
  // the monitor record check.
  const auto [screen_width, screen_height] = display_->screen_size();
  const std::string screen = R"({"width":)" + std::to_string(screen_width) + R"(,"height":)" +
                             std::to_string(screen_height) + "}";
  // Unprovided commands must answer "not found" rather than "not allowed".
  // internal_toggle_maximize must succeed with null, and monitor_from_point at a point outside
  // every screen gives null.
  const std::vector<std::string> expected = {
      read_line("plugin:window|title", R"(ok "Korvanta Rivo Solutions")"),
      read_line("plugin:window|scale_factor", "ok 1"),
      read_line("plugin:window|inner_size", "ok " + size),
      read_line("plugin:window|inner_position", "ok " + position),
      read_line("plugin:window|is_visible", "ok true"),
      read_line("plugin:window|is_resizable", "ok true"),
      read_line("plugin:window|get_all_windows", R"(ok ["main"])"),
      read_line("plugin:window|activity_name", "error Command activity_name not found"),
      read_line("plugin:window|scene_identifier", "error Command scene_identifier not found"),
      read_line("plugin:window|internal_toggle_maximize", "ok null"),
      read_line("plugin:webview|get_all_webviews", R"(ok [{"windowLabel":"main","label":"main"}])"),
      read_line("plugin:webview|webview_position", R"(ok {"x":0,"y":0})"),
      read_line("plugin:webview|webview_size", "ok " + size),
      read_line("plugin:webview|internal_toggle_devtools", "error Command internal_toggle_devtools not found"),
      read_line("monitor_from_point outside", "ok null"),
  };
  // Standard and error output are searched together, so a line counts wherever the client printed
  // it. Order among the lines is not checked.
  const std::string output = client.output() + client.error_output();
  for (const auto& line : expected) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  // The one screen of the virtual display, at scale 1, whole and as the work area.
  EXPECT_NE(output.find(R"(,"size":)" + screen + R"(,"position":{"x":0,"y":0},"workArea":{"position":{"x":0,"y":0},"size":)" +
                        screen + R"(},"scaleFactor":1})"),
            std::string::npos)
      << output;
  // The pointer is read after the page has run. Any movement in between would make the expected
  // cursor_position line miss.
  const auto pointer = display_->pointer();
  ASSERT_TRUE(pointer);
  EXPECT_NE(output.find(read_line("plugin:window|cursor_position", "ok {\"x\":" + std::to_string(pointer->first) +
                                                                   ",\"y\":" + std::to_string(pointer->second) + "}")),
            std::string::npos)
      << output;
  EXPECT_EQ(close_and_wait(*window), 0);
}

// Every command of both families, as the live site's page calls it.
std::string all_commands_json() {
  std::string json = "[";
  // Builds a JavaScript array literal of single-quoted `plugin:<family>|<command>` strings. The
  // size check puts a comma before every entry but the first, since the bare "[" has size 1.
  const auto add = [&json](std::string_view family, std::string_view command) {
    if (json.size() > 1) json += ",";
    json += "'plugin:" + std::string(family) + "|" + std::string(command) + "'";
  };
  for (const auto& row : services::window::commands()) add("window", row.name);
  for (const auto& row : services::webview::commands()) add("webview", row.name);
  // The unprovided names are added too, so refusal is also checked for commands the families don't
  // implement.
  for (const auto command : services::window::family().unprovided) add("window", command);
  for (const auto command : services::webview::family().unprovided) add("webview", command);
  return json + "]";
}

// The page calls each command with label "main" and value true, and counts only exact "not allowed
// by ACL" refusals. Any other outcome, including "not found", is logged as admitted and keeps the
// summary from matching.
TEST_F(EngineTest, TheLiveSiteIsRefusedEveryWindowAndWebviewCommand) {
  const std::string page = R"html(<!DOCTYPE html><script>
  const commands = )html" + all_commands_json() + R"html(;
  (async () => {
    let refused = 0;
    for (const command of commands) {
      const outcome = await window.__ORVIK_INTERNALS__.invoke(command, { label: 'main', value: true }).then(
          (value) => 'ok ' + JSON.stringify(value), (error) => String(error));
      if (outcome === 'Command ' + command + ' not allowed by ACL') {
        ++refused;
      } else {
        console.log('WINDOW-REMOTE-ADMITTED ' + command + ' ' + outcome);
      }
    }
    console.log('WINDOW-REMOTE ' + refused + ' of ' + commands.length + ' refused');
  })();
</script>)html";
  server_->serve(live_target(), {.body = page});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  // The page's commands.length also counts both unprovided lists, so the added 4 must equal their
  // combined size for the summary to match.
  const std::size_t count = services::window::commands().size() + services::webview::commands().size() + 4;
  const std::string summary = "WINDOW-REMOTE " + std::to_string(count) + " of " + std::to_string(count) + " refused";
  EXPECT_TRUE(client.wait_for_output(summary, 60s)) << client.output() << client.error_output();
  // Nothing changed: the window keeps its size and title.
  const auto geometry = display_->geometry(window->id);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_TRUE(display_->wait_for_window(window_title, 1s));
  EXPECT_EQ(close_and_wait(*window), 0);
}

// The windows variant runs its own scripted sequence and logs each step as "WINDOW-GRANTED <step>
// <outcome>". Each wait below looks for one step's line, and a failed ASSERT stops the test before
// the later steps.
TEST_F(EngineTest, AVariantGrantingTheOtherCommandsChangesRealWindows) {
  server_->serve(live_target(), {.body = "<p>live</p>"});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_WINDOWS);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("WINDOW-GRANTED create ok null", 30s)) << client.output() << client.error_output();
  // The created window is found through the X server by its title, not through the page.
  auto made = display_->wait_for_window("Made Window", 30s);
  ASSERT_TRUE(made) << client.output();
  EXPECT_EQ(made->width, 500);
  EXPECT_EQ(made->height, 400);
  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED create-again error a window with label `made` already exists", 10s))
      << client.output();

  // A key given twice in the entry, posted by the page as raw text, makes no window.
  EXPECT_TRUE(client.wait_for_output(
      "WINDOW-GRANTED create-twice error invalid args `options` for command `create`: duplicate field `title`", 10s))
      << client.output() << client.error_output();

  // The icon reaches the window manager as the window's icon property: width, height, then
  // ARGB pixels.
  ASSERT_TRUE(client.wait_for_output("WINDOW-GRANTED set_icon ok null", 10s)) << client.output();
  std::vector<unsigned long> icon;
  // The property may appear some time after set_icon reports ok. It is polled up to 50 times, 100
  // ms apart (about 5 s), until it holds width, height and two pixels.
  for (int tries = 0; tries < 50 && icon.size() < 4; ++tries) {
    icon = display_->cardinals(window->id, "_NET_WM_ICON");
    if (icon.size() < 4) std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(icon.size(), 4U);
  // Only the first four cardinals are compared: width 2 and height 1, then the two pixels of a
  // 2-by-1 icon.
  EXPECT_EQ(std::vector<unsigned long>(icon.begin(), icon.begin() + 4),
            (std::vector<unsigned long>{2, 1, 0xFFFF0000UL, 0x8000FF00UL}));

  ASSERT_TRUE(client.wait_for_output("WINDOW-GRANTED set_size ok null", 10s)) << client.output();
  // wait_for_size returns the last geometry even on timeout, so the checks below report the size
  // actually reached.
  const auto resized = display_->wait_for_size(window->id, 1000, 700, 10s);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->width, 1000);
  EXPECT_EQ(resized->height, 700);
  EXPECT_TRUE(client.wait_for_output(R"(WINDOW-GRANTED inner_size ok {"width":1000,"height":700})", 10s))
      << client.output();
  EXPECT_TRUE(client.wait_for_output(R"(WINDOW-GRANTED webview_size ok {"width":1000,"height":700})", 10s))
      << client.output();

  // The page's viewport, in CSS pixels, halves at zoom 2.
  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED zoom ok null", 10s)) << client.output();
  // After zoom 2 the page reports its inner width before and after: 1000 becomes 500 CSS pixels.
  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED inner-width 1000 500", 10s)) << client.output();

  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED reparent error cannot reparent when using a WebviewWindow", 10s))
      << client.output();
  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED reparent-nowhere ok null", 10s)) << client.output();

  // `close` takes the user's path: the window goes as its close button would make it go.
  EXPECT_TRUE(client.wait_for_output("WINDOW-GRANTED close ok null", 10s)) << client.output();
  EXPECT_TRUE(client.wait_for_output(R"(WINDOW-GRANTED windows ok ["main"])", 10s)) << client.output();
  // Passes if the made window is gone from the server, or is no longer viewable under its title
  // within 200 ms.
  EXPECT_FALSE(display_->window_exists(made->id) && display_->wait_for_window("Made Window", 200ms));
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
