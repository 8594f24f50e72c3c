// The page API's wrappers end to end against the real families in the real engine: a local page
// in `main`, with the product's grants, reads its window, monitors and web view (compared with
// what the X server and its window manager report), the app's facts, joins paths, round-trips an
// image, reads the default menu, hears its own events and a menu item's action through a
// channel. With every window command granted, a second window is made and ended through its
// class, and the close-requested helper keeps or lets go of the window.

#include <cstdio>
#include <memory>
#include <string>

#include "engine_fixture.hpp"
#include "x11_keyboard.hpp"
#include "x11_window_manager.hpp"

namespace orvik::engine_test {
namespace {

class PageApiFamiliesEngineTest : public WindowManagerEngineTest {
 protected:
  bool logged(const std::string& line) const { return all_output().find(line) != std::string::npos; }
};

// A dpi object as the page prints it: physical("size", 1, 2) is {"Physical":{"width":1,"height":2}}.
std::string physical(const char* kind, int a, int b) {
  const bool size = std::string(kind) == "size";
  return std::string(R"({"Physical":{")") + (size ? "width" : "x") + R"(":)" + std::to_string(a) + R"(,")" +
         (size ? "height" : "y") + R"(":)" + std::to_string(b) + "}}";
}

TEST_F(PageApiFamiliesEngineTest, EachNamespaceReachesItsFamilyWithTheProductsGrants) {
  auto window = open_local_page("page-api-families.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("PAGE-FAMILIES ready", 30s)) << all_output();

  // Path arithmetic by this platform's rules, and the family's failure text as it stands.
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES path {"sep":"/","join":"a/b","normalize":"a/c/","basename":"file",)"
                     R"("extname":"gz","noExtension":"error path does not have an extension",)"
                     R"("absolute":[true,false]})"))
      << all_output();
  // The app's facts; its local data folder is where the engine keeps its profile.
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES app {"name":"Korvanta Rivo","version":"1.0.0","shell":"2.12.5",)"
                     R"("identifier":"tz.co.korvantarivo.desktop","multipleWindows":true,"dataDir":")" +
                     (data_home_ / "tz.co.korvantarivo.desktop").string() + R"("})"))
      << all_output();
  // A family that does not run and a listener this platform lacks: the bridge's own texts, and
  // the channels made for them are released.
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES refused {"tray":"error plugin tray not found",)"
                     R"("backButton":"error Command register_listener not found","callbacksKept":0})"))
      << all_output();
  // The virtual display's one screen, as dpi objects; a point off every screen has no monitor.
  const auto [screen_width, screen_height] = display_->screen_size();
  const std::string screen = physical("size", screen_width, screen_height);
  EXPECT_TRUE(logged(R"(,"size":)" + screen + R"(,"position":{"Physical":{"x":0,"y":0}},"workArea":{"position":)"
                     R"({"Physical":{"x":0,"y":0}},"size":)" + screen + R"(},"scaleFactor":1},"isPhysical":true,)"
                     R"("primary":)" + screen + R"(,"all":1,"at":[{"Physical":{"x":0,"y":0}},null]})"))
      << all_output();
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES lists {"windows":["main"],"byLabel":"main","webviews":[["main","main"]],)"
                     R"("webviewWindows":["main"]})"))
      << all_output();
  // Pixels come back as they went in; a closed image is gone, the other one stays.
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES image {"rgba":[255,0,0,255,0,255,0,128,0,0,255,0,1,2,3,4],"isBytes":true,)"
                     R"("size":{"width":2,"height":2},"other":[9,8,7,6],)"
                     R"("closed":"error The resource id <rid> is invalid.",)"
                     R"("otherAfterClose":{"width":1,"height":1},"badByte":"error invalid args `rgba` for command `new`: )"))
      << all_output();
  // Four submenus in their order, as objects of the submenu class; two fixed ids.
  const auto at = all_output().find("PAGE-FAMILIES menu ");
  ASSERT_NE(at, std::string::npos) << all_output();
  const std::string menu = all_output().substr(at, all_output().find('\n', at) - at);
  EXPECT_NE(menu.find(R"({"kinds":["Submenu","Submenu","Submenu","Submenu"],"texts":["File","Edit","Window","Help"],)"
                      R"("ids":[")"),
            std::string::npos)
      << menu;
  EXPECT_NE(menu.find(R"(","__orvik_window_menu__","__orvik_help_menu__"],)"
                      R"("windowItems":["Predefined","Predefined","Predefined"]})"),
            std::string::npos)
      << menu;
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES event {"heard":[["page-families",{"n":1}],["page-families",{"n":2}]],)"
                     R"("onceHeard":[{"n":1}]})"))
      << all_output();
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES previous-menu null)")) << all_output();

  // Before the menu bar, the window's reads are the X server's client area and the frame the
  // window manager put around it, and the web view fills that client area.
  const auto client = manager_->client_rect(window->id);
  const auto frame = manager_->frame_rect(window->id);
  ASSERT_TRUE(client && frame);
  EXPECT_EQ(client->width, 1280);
  EXPECT_EQ(client->height, 840);
  EXPECT_TRUE(logged("PAGE-FAMILIES window-before-menu {\"innerSize\":" + physical("size", 1280, 840) +
                     R"(,"innerPosition":)" + physical("position", client->x, client->y) + R"(,"outerPosition":)" +
                     physical("position", frame->x, frame->y) +
                     R"(,"scaleFactor":1,"title":"Korvanta Rivo Solutions"})"))
      << all_output();
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES webview-before-menu {"size":)" + physical("size", 1280, 840) +
                     R"(,"position":{"Physical":{"x":0,"y":0}},"viewport":[1280,840]})"))
      << all_output();

  // The window reads against the X server, once the window manager has put a frame around it
  // and the window sits where the test moved it. The menu bar is not part of the window's inner
  // area (as a system menu bar is not): the inner size and position leave out its strip at the
  // top of the X window, and the web view fills what remains.
  manager_->move(window->id, 137, 91);
  ASSERT_TRUE(client_->wait_for_output(R"("outerPosition":)" + physical("position", 137, 91), 10s)) << all_output();
  const auto moved = manager_->client_rect(window->id);
  ASSERT_TRUE(moved);
  EXPECT_GT(moved->y, 91) << "the manager draws a title bar above the client area";
  const std::string output = all_output();
  const auto line = output.rfind("PAGE-FAMILIES window ");
  ASSERT_NE(line, std::string::npos) << output;
  int inner_width = 0, inner_height = 0, inner_x = 0, inner_y = 0;
  char tail[200] = {};
  ASSERT_EQ(std::sscanf(output.c_str() + line,
                        R"(PAGE-FAMILIES window {"innerSize":{"Physical":{"width":%d,"height":%d}},)"
                        R"("innerPosition":{"Physical":{"x":%d,"y":%d}},%199[^)"
                        "\n]",
                        &inner_width, &inner_height, &inner_x, &inner_y, tail),
            5)
      << output.substr(line, 300);
  EXPECT_EQ(std::string(tail), R"("outerPosition":)" + physical("position", 137, 91) +
                                   R"(,"scaleFactor":1,"title":"Korvanta Rivo Solutions"})");
  const int menu_bar = moved->height - inner_height;
  EXPECT_GT(menu_bar, 0);
  EXPECT_LT(menu_bar, 100);
  EXPECT_EQ(inner_width, moved->width);
  EXPECT_EQ(inner_x, moved->x);
  EXPECT_EQ(inner_y, moved->y + menu_bar);
  EXPECT_TRUE(logged(R"(PAGE-FAMILIES webview-with-menu {"size":)" + physical("size", inner_width, inner_height) +
                     R"(,"position":{"Physical":{"x":0,"y":0}},"viewport":[)" + std::to_string(inner_width) + "," +
                     std::to_string(inner_height) + "]}"))
      << output;

  // The item's action, carried by a channel, hears the shortcut the user presses.
  X11Keyboard keyboard;
  keyboard.press(window->id, {"Control_L", "Shift_L", "k"});
  EXPECT_TRUE(client_->wait_for_output(R"(PAGE-FAMILIES action "families-ping")", 10s)) << all_output();

  EXPECT_EQ(close_and_wait(*window), 0);
}

// Making and destroying windows is not granted to local content in the product, and the close
// helper destroys the window when the page lets a close through: this variant grants every
// window and web view command.
TEST_F(PageApiFamiliesEngineTest, ACloseRequestKeepsTheWindowOnlyWhenThePagePreventsIt) {
  auto window = open_local_page("page-api-close.html", ORVIK_ENGINE_CLIENT_GRANTED);
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("PAGE-CLOSE ready", 30s)) << all_output();
  EXPECT_TRUE(logged(R"(PAGE-CLOSE second {"size":)" + physical("size", 400, 300) + R"(,"windows":["main","second"]})"))
      << all_output();
  EXPECT_TRUE(logged(R"(PAGE-CLOSE second destroyed ["main"])")) << all_output();
  EXPECT_FALSE(display_->wait_for_window("Second Window", 200ms));

  display_->request_close(window->id);
  ASSERT_TRUE(client_->wait_for_output("PAGE-CLOSE prevented orvik://close-requested true", 10s)) << all_output();
  EXPECT_EQ(client_->wait_exit(1s), std::nullopt) << all_output();
  EXPECT_TRUE(display_->window_exists(window->id));

  // Not prevented: the window goes once the handler is done, and with the last window the process.
  display_->request_close(window->id);
  EXPECT_EQ(client_->wait_exit(20s), 0) << all_output();
  EXPECT_TRUE(logged("PAGE-CLOSE let through false")) << all_output();
  EXPECT_FALSE(display_->window_exists(window->id));
}

}  // namespace
}  // namespace orvik::engine_test
