// Window events and the close sequence in the real engine, under a real window manager: the
// payloads against the X server's own geometry, focus and blur, the close veto and the exit; the
// theme the page sees, and the resize edges of a window without decorations.

#include "engine_fixture.hpp"
#include "fake_desktop_portal.hpp"
#include "x11_pointer.hpp"
#include "x11_window_manager.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace orvik::engine_test {
namespace {

class WindowBehaviourEngineTest : public WindowManagerEngineTest {
 protected:
  std::size_t count(const std::string& text) const {
    const std::string output = all_output();
    std::size_t found = 0;
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++found;
    return found;
  }
  // Waits until `text` shows more often than `before` times.
  bool wait_for_more(const std::string& text, std::size_t before, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (count(text) <= before) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // The page's listener vetoes the first close request and then stops listening: closes past it.
  std::optional<int> close_past_veto(const WindowInfo& window) {
    display_->request_close(window.id);
    if (!client_->wait_for_output("WINDOW-EVENT veto dropped", 10s)) return std::nullopt;
    return close_and_wait(window);
  }
  // Waits until the window manager's frame of the window stops changing.
  std::optional<ScreenRect> settled_frame(unsigned long window) {
    std::optional<ScreenRect> last;
    for (int stable = 0, round = 0; stable < 5 && round < 200; ++round) {
      auto now = manager_->frame_rect(window);
      stable = now == last ? stable + 1 : 0;
      last = now;
      std::this_thread::sleep_for(20ms);
    }
    return last;
  }
};

TEST_F(WindowBehaviourEngineTest, ResizeAndMovePayloadsMatchTheServersGeometry) {
  auto window = open_local_page("window-events.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("WINDOW-EVENT ready", 30s)) << all_output();

  // The inner size: the client window's own size on the server.
  manager_->resize(window->id, 1111, 777);
  ASSERT_TRUE(client_->wait_for_output(R"(WINDOW-EVENT orvik://resize {"width":1111,"height":777})", 10s))
      << all_output();
  const auto client = manager_->client_rect(window->id);
  ASSERT_TRUE(client);
  EXPECT_EQ(client->width, 1111);
  EXPECT_EQ(client->height, 777);

  // The outer position: the top-left corner of the frame the window manager drew.
  manager_->move(window->id, 137, 91);
  auto frame = settled_frame(window->id);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->x, 137);
  ASSERT_EQ(frame->y, 91);
  const auto client_after = manager_->client_rect(window->id);
  ASSERT_TRUE(client_after);
  EXPECT_GT(client_after->y, frame->y) << "the manager draws a title bar above the client area";
  EXPECT_TRUE(client_->wait_for_output(R"(WINDOW-EVENT orvik://move {"x":137,"y":91})", 10s)) << all_output();

  EXPECT_EQ(close_past_veto(*window), 0);
}

TEST_F(WindowBehaviourEngineTest, FocusAndBlurFollowTheActiveWindow) {
  auto window = open_local_page("window-events.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("WINDOW-EVENT ready", 30s)) << all_output();
  manager_->activate(window->id);
  std::this_thread::sleep_for(300ms);

  const auto blurs = count("WINDOW-EVENT orvik://blur null");
  const auto other = manager_->create_other_window();
  std::this_thread::sleep_for(200ms);
  manager_->activate(other);
  EXPECT_TRUE(wait_for_more("WINDOW-EVENT orvik://blur null", blurs, 10s)) << all_output();

  const auto focuses = count("WINDOW-EVENT orvik://focus null");
  manager_->activate(window->id);
  EXPECT_TRUE(wait_for_more("WINDOW-EVENT orvik://focus null", focuses, 10s)) << all_output();

  EXPECT_EQ(close_past_veto(*window), 0);
}

TEST_F(WindowBehaviourEngineTest, AWindowListenerVetoesTheCloseUntilItStopsListening) {
  auto window = open_local_page("window-events.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("WINDOW-EVENT ready", 30s)) << all_output();

  display_->request_close(window->id);
  ASSERT_TRUE(client_->wait_for_output("WINDOW-EVENT vetoed null", 10s)) << all_output();
  ASSERT_TRUE(client_->wait_for_output("WINDOW-EVENT veto dropped", 10s)) << all_output();
  EXPECT_EQ(client_->wait_exit(1s), std::nullopt);
  EXPECT_TRUE(display_->window_exists(window->id));

  // The listener is gone: nothing vetoes now, and the last window takes the process with it.
  EXPECT_EQ(close_and_wait(*window), 0);
  EXPECT_EQ(count("WINDOW-EVENT vetoed"), 1u);
}

TEST_F(WindowBehaviourEngineTest, ClosingBeforeThePageLoadedExitsWithZero) {
  // The platform's answer never ends: the page is still loading when the window closes.
  server_->serve(live_target(), {.body = "<!DOCTYPE html><title>never done", .content_length = 100000, .hold_open = true});
  start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(server_->wait_for_request("GET /?src=desktop HTTP/1.1", 10s));
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(WindowBehaviourEngineTest, ThePagesColourSchemeFollowsTheDesktopsPreference) {
  FakeDesktopPortal portal(2);  // the desktop prefers light
  auto window =
      open_local_page("window-theme.html", ORVIK_ENGINE_CLIENT_LOCAL, {{"DBUS_SESSION_BUS_ADDRESS", portal.address()}});
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("WINDOW-THEME ready media dark false", 30s)) << all_output();

  portal.set_colour_scheme(1);
  EXPECT_TRUE(client_->wait_for_output(R"(WINDOW-THEME changed "dark")", 10s)) << all_output();
  EXPECT_TRUE(client_->wait_for_output("WINDOW-THEME media dark true", 10s)) << all_output();

  // No preference: the toolkit's own (light) settings decide again.
  portal.set_colour_scheme(0);
  EXPECT_TRUE(client_->wait_for_output(R"(WINDOW-THEME changed "light")", 10s)) << all_output();
  EXPECT_TRUE(client_->wait_for_output("WINDOW-THEME media dark false", 10s)) << all_output();
  EXPECT_EQ(count("WINDOW-THEME changed"), 2u);
  EXPECT_EQ(close_and_wait(*window), 0);
}

// The application-wide theme decides for a window without its own, before the desktop; without
// it the desktop decides again. The page's colour scheme follows both ways.
TEST_F(WindowBehaviourEngineTest, ThePagesColourSchemeFollowsTheApplicationsThemeBeforeTheDesktops) {
  FakeDesktopPortal portal(1);  // the desktop prefers dark
  auto window = open_local_page("window-app-theme.html", ORVIK_ENGINE_CLIENT_GRANTED,
                                {{"DBUS_SESSION_BUS_ADDRESS", portal.address()}});
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("APP-THEME done", 30s)) << all_output();
  EXPECT_NE(all_output().find("APP-THEME desktop dark true"), std::string::npos) << all_output();
  EXPECT_NE(all_output().find("APP-THEME app light: media light true"), std::string::npos) << all_output();
  EXPECT_NE(all_output().find("APP-THEME app none: media dark true"), std::string::npos) << all_output();
  // (The window may have heard the desktop's dark arrive before all this.)
  const auto light = all_output().find(R"(APP-THEME changed "light")");
  ASSERT_NE(light, std::string::npos) << all_output();
  EXPECT_NE(all_output().find(R"(APP-THEME changed "dark")", light), std::string::npos) << all_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// A resizable window made without decorations (and without the shadow, which would leave only
// its top edge): its right and bottom edges show the resize cursor, and pressing there and
// dragging resizes it as the X server sees it; maximized, its edges are gone.
TEST_F(WindowBehaviourEngineTest, AnUndecoratedWindowResizesFromItsEdgesUnlessMaximized) {
  auto main_window = open_local_page("resize-borders.html", ORVIK_ENGINE_CLIENT_GRANTED);
  ASSERT_TRUE(main_window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("BORDERS create ok", 30s)) << all_output();
  auto bare = display_->wait_for_window("Bare Window", 30s);
  ASSERT_TRUE(bare) << all_output();
  ASSERT_TRUE(client_->wait_for_output("BORDERS bare ready", 30s)) << all_output();
  manager_->activate(bare->id);
  auto frame = settled_frame(bare->id);
  const auto start = manager_->client_rect(bare->id);
  ASSERT_TRUE(frame && start);
  EXPECT_EQ(*frame, *start) << "no frame around a window without decorations";
  ASSERT_EQ(start->width, 400);
  ASSERT_EQ(start->height, 300);

  X11Pointer pointer;
  const auto cursor_at = [&](int x, int y) {
    pointer.move_to(start->x + x, start->y + y);
    std::this_thread::sleep_for(300ms);
    return pointer.cursor_name();
  };
  EXPECT_EQ(cursor_at(397, 150), "e-resize");
  EXPECT_EQ(cursor_at(200, 297), "s-resize");
  EXPECT_EQ(cursor_at(397, 297), "se-resize");
  EXPECT_NE(cursor_at(200, 150), "e-resize") << "the page keeps its own cursor away from the edges";

  pointer.drag(start->x + 397, start->y + 150, start->x + 517, start->y + 150);
  auto widened = display_->wait_for_size(bare->id, 520, 300, 10s);
  ASSERT_TRUE(widened);
  EXPECT_EQ(widened->width, 520);
  EXPECT_EQ(widened->height, 300);

  pointer.drag(start->x + 260, start->y + 297, start->x + 260, start->y + 377);
  auto taller = display_->wait_for_size(bare->id, 520, 380, 10s);
  ASSERT_TRUE(taller);
  EXPECT_EQ(taller->width, 520);
  EXPECT_EQ(taller->height, 380);

  manager_->set_maximized(bare->id, true);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!manager_->is_maximized(bare->id) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(manager_->is_maximized(bare->id));
  const auto maximized = settled_frame(bare->id);
  ASSERT_TRUE(maximized);
  ASSERT_GT(maximized->width, 520);
  // The right edge of the maximized window: no resize cursor, and a drag changes nothing.
  const int edge_x = maximized->x + maximized->width - 3;
  const int middle_y = maximized->y + maximized->height / 2;
  pointer.move_to(edge_x, middle_y);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(pointer.cursor_name(), "e-resize");
  pointer.drag(edge_x, middle_y, edge_x - 200, middle_y);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(manager_->frame_rect(bare->id), maximized);
  EXPECT_TRUE(manager_->is_maximized(bare->id));

  display_->request_close(bare->id);
  EXPECT_EQ(close_and_wait(*main_window), 0);
}

// With the shadow on, an undecorated window keeps only its top edge for resizing; turning the
// shadow off and on again from the page reshapes the edges each time.
TEST_F(WindowBehaviourEngineTest, TheShadowDecidesWhetherOnlyTheTopEdgeOfAnUndecoratedWindowResizes) {
  auto main_window = open_local_page("resize-shadow.html", ORVIK_ENGINE_CLIENT_GRANTED);
  ASSERT_TRUE(main_window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("SHADOW create ok", 30s)) << all_output();
  auto shadowed = display_->wait_for_window("Shadowed Window", 30s);
  ASSERT_TRUE(shadowed) << all_output();
  ASSERT_TRUE(client_->wait_for_output("SHADOW shadowed ready", 30s)) << all_output();
  manager_->activate(shadowed->id);
  (void)settled_frame(shadowed->id);
  const auto start = manager_->client_rect(shadowed->id);
  ASSERT_TRUE(start);

  X11Pointer pointer;
  const auto cursor_at = [&](int x, int y) {
    pointer.move_to(start->x + x, start->y + y);
    std::this_thread::sleep_for(300ms);
    return pointer.cursor_name();
  };
  const auto toggle = [&](const std::string& expected) {
    manager_->click(start->x + 200, start->y + 150, 1);
    return client_->wait_for_output("SHADOW shadow " + expected + " ok", 10s);
  };

  EXPECT_EQ(cursor_at(200, 3), "n-resize");
  EXPECT_EQ(cursor_at(3, 3), "n-resize") << "the whole top strip is the top edge";
  EXPECT_NE(cursor_at(397, 150), "e-resize");
  EXPECT_NE(cursor_at(200, 297), "s-resize");

  ASSERT_TRUE(toggle("false")) << all_output();
  EXPECT_EQ(cursor_at(397, 150), "e-resize");
  EXPECT_EQ(cursor_at(200, 297), "s-resize");
  EXPECT_EQ(cursor_at(3, 3), "nw-resize");

  ASSERT_TRUE(toggle("true")) << all_output();
  EXPECT_NE(cursor_at(397, 150), "e-resize");
  EXPECT_EQ(cursor_at(3, 3), "n-resize");

  display_->request_close(shadowed->id);
  EXPECT_EQ(close_and_wait(*main_window), 0);
}

// At an integer scale the toolkit lays out in logical pixels while the X server and the page
// count device pixels: every size and position the page reads of a window is the server's, a
// web view's bounds are logical in the toolkit and physical to the page, and bounds that follow
// the window keep their share of it when the window first appears and when it is resized.
TEST_F(WindowBehaviourEngineTest, AtScaleTwoThePageReadsDevicePixelsAndBoundsKeepTheirShare) {
  auto main_window = open_local_page("window-scale.html", ORVIK_ENGINE_CLIENT_GRANTED, {{"GDK_SCALE", "2"}});
  ASSERT_TRUE(main_window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("SCALE show ok null", 30s)) << all_output();
  EXPECT_NE(all_output().find("SCALE bounds ok null ok null ok null"), std::string::npos) << all_output();
  auto scaled = display_->wait_for_window("Scaled Window", 30s);
  ASSERT_TRUE(scaled) << all_output();

  // Waits until the page's latest answer to `command` ({"x":…,"y":…} or {"width":…,"height":…})
  // is `expected`, each number within `slack`.
  const auto answers = [&](const std::string& command, std::pair<int, int> expected, int slack = 0) {
    const std::string prefix = "SCALE read " + command + " ok {";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::string output = all_output();
      const auto at = output.rfind(prefix);
      int first = 0;
      int second = 0;
      if (at != std::string::npos &&
          std::sscanf(output.c_str() + at + prefix.size(), "\"%*[a-z]\":%d,\"%*[a-z]\":%d", &first, &second) == 2 &&
          std::abs(first - expected.first) <= slack && std::abs(second - expected.second) <= slack) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << command << " is not " << expected.first << ", " << expected.second << "\n" << output;
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
  };
  // What the page reads of the window agrees with the server's client area and frame. The toolkit
  // keeps positions and the frame in whole logical pixels, so an odd device coordinate (the
  // manager's 1-pixel border, its title bar) comes back as one of its neighbours.
  const auto window_agrees = [&](int width, int height) {
    const auto frame = settled_frame(scaled->id);
    const auto client = manager_->client_rect(scaled->id);
    if (!frame || !client) return false;
    EXPECT_EQ(client->width, width);
    EXPECT_EQ(client->height, height);
    return answers("window|inner_size", {width, height}) &&
           answers("window|inner_position", {client->x, client->y}, 1) &&
           answers("window|outer_size", {frame->width, frame->height}, 1) &&
           answers("window|outer_position", {frame->x, frame->y}, 1);
  };

  // Shown at last at its 300 × 200 logical pixels, with its web view at (30, 20) and 150 × 100.
  ASSERT_TRUE(window_agrees(600, 400));
  EXPECT_TRUE(client_->wait_for_output("SCALE read window|scale_factor ok 2", 10s)) << all_output();
  const auto [screen_width, screen_height] = display_->screen_size();
  const std::string screen = R"({"width":)" + std::to_string(screen_width) + R"(,"height":)" +
                             std::to_string(screen_height) + "}";
  EXPECT_NE(all_output().find(R"(current_monitor ok {"name":"screen","size":)" + screen +
                              R"(,"position":{"x":0,"y":0},"workArea":{"position":{"x":0,"y":0},"size":)" + screen +
                              R"(},"scaleFactor":2})"),
            std::string::npos)
      << all_output();
  EXPECT_TRUE(answers("webview|webview_size", {300, 200}));
  EXPECT_TRUE(answers("webview|webview_position", {60, 40}));
  EXPECT_TRUE(client_->wait_for_output("SCALE viewport 150x100 ratio 2", 10s)) << all_output();

  // Half as large again: the event and the reads in device pixels, the web view's bounds grown
  // with the window.
  manager_->resize(scaled->id, 900, 600);
  EXPECT_TRUE(client_->wait_for_output(R"(SCALE resized {"width":900,"height":600})", 10s)) << all_output();
  EXPECT_TRUE(window_agrees(900, 600));
  EXPECT_TRUE(answers("webview|webview_size", {450, 300}));
  EXPECT_TRUE(answers("webview|webview_position", {90, 60}));
  EXPECT_TRUE(client_->wait_for_output("SCALE viewport 225x150 ratio 2", 10s)) << all_output();

  // Moved: the event and the reads where the manager put the frame.
  manager_->move(scaled->id, 300, 160);
  EXPECT_TRUE(client_->wait_for_output(R"(SCALE moved {"x":300,"y":160})", 10s)) << all_output();
  EXPECT_TRUE(answers("window|outer_position", {300, 160}));
  EXPECT_TRUE(window_agrees(900, 600));

  display_->request_close(scaled->id);
  EXPECT_EQ(close_and_wait(*main_window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
