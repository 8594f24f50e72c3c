// Native menus in the real engine: the default menu as the window's menu bar, an item reached by
// its keyboard shortcut, items clicked in pop-ups (Copy and Paste acting on the web view, the
// About box); and a live-site page refused every command of the app, image, resources and menu families.

#include <chrono>
#include <thread>

#include "engine_fixture.hpp"
#include "x11_keyboard.hpp"

namespace orvik::engine_test {
namespace {

class MenuEngineTest : public EngineTest {
 protected:
  std::optional<WindowInfo> open_menu_page() {
    server_->serve(live_target(), {.body = "<script>location.href = 'orvik://localhost/menu-bar.html'</script>"});
    start_client(ORVIK_ENGINE_CLIENT_LOCAL);
    auto window = display_->wait_for_window(window_title, 30s);
    if (!window) return window;
    if (!client_->wait_for_output("MENU-READY", 30s)) return std::nullopt;
    return window;
  }
  // The first item of a pop-up shown at (400, 300) of the window: a click there delivers the
  // item's id to the page's channel (the page takes the next step when it hears it).
  void click_popup_item(const WindowInfo& window) {
    std::this_thread::sleep_for(500ms);  // mapped and grabbing
    keyboard_.click(window.id, 430, 314);
  }

  X11Keyboard keyboard_;
};

TEST_F(MenuEngineTest, TheDefaultMenuIsTheWindowsBarAndItsItemsReachThePage) {
  auto window = open_menu_page();
  ASSERT_TRUE(window) << client_->output() << client_->error_output();
  EXPECT_TRUE(client_->wait_for_output(R"(MENU-READY {"previous":null,"titles":["Test","File","Edit","Window","Help"]})", 1s))
      << client_->output();

  keyboard_.press(window->id, {"Control_L", "Shift_L", "p"});
  ASSERT_TRUE(client_->wait_for_output("MENU-ACTIVATED ping", 10s)) << client_->output() << client_->error_output();

  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(MenuEngineTest, CopyAndPasteItemsActOnTheWebView) {
  auto window = open_menu_page();
  ASSERT_TRUE(window) << client_->output() << client_->error_output();
  keyboard_.press(window->id, {"F2"});
  ASSERT_TRUE(client_->wait_for_output("MENU-POPUP copy", 10s)) << client_->output();
  click_popup_item(*window);
  ASSERT_TRUE(client_->wait_for_output("MENU-POPUP paste", 10s)) << client_->output();
  click_popup_item(*window);
  EXPECT_TRUE(client_->wait_for_output("MENU-PASTED copied through the menu", 10s)) << client_->output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(MenuEngineTest, TheAboutItemShowsTheAboutBox) {
  auto window = open_menu_page();
  ASSERT_TRUE(window) << client_->output() << client_->error_output();
  keyboard_.press(window->id, {"F3"});
  ASSERT_TRUE(client_->wait_for_output("MENU-POPUP about", 10s)) << client_->output();
  click_popup_item(*window);
  EXPECT_TRUE(display_->wait_for_window("About Menu Test", 10s));
  EXPECT_EQ(close_and_wait(*window), 0);
}

// Every command of the four families, from the live site: none passes the grants.
constexpr const char* remote_page = R"html(<!DOCTYPE html>
<script>
  const families = {
    app: ['version', 'name', 'orvik_version', 'identifier', 'bundle_type', 'register_listener', 'remove_listener',
          'supports_multiple_windows', 'app_hide', 'app_show', 'default_window_icon', 'exit',
          'fetch_data_store_identifiers', 'remove_data_store', 'set_app_theme', 'set_dock_visibility'],
    image: ['new', 'from_bytes', 'from_path', 'rgba', 'size'],
    resources: ['close'],
    menu: ['new', 'append', 'prepend', 'insert', 'remove', 'remove_at', 'items', 'get', 'popup', 'create_default',
           'set_as_app_menu', 'set_as_window_menu', 'text', 'set_text', 'is_enabled', 'set_enabled',
           'set_accelerator', 'set_as_windows_menu_for_nsapp', 'set_as_help_menu_for_nsapp', 'is_checked',
           'set_checked', 'set_icon'],
  };
  (async () => {
    let count = 0;
    const passed = [];
    for (const [family, commands] of Object.entries(families)) {
      for (const command of commands) {
        const cmd = 'plugin:' + family + '|' + command;
        count += 1;
        try {
          await window.__ORVIK_INTERNALS__.invoke(cmd, { code: 0, rid: 1, kind: 'Menu' });
          passed.push(cmd);
        } catch (error) {
          if (String(error) !== 'Command ' + cmd + ' not allowed by ACL') passed.push(cmd + ': ' + error);
        }
      }
    }
    console.log('MENU-FAMILIES-REMOTE ' + JSON.stringify({ count, passed }));
  })();
</script>
)html";

TEST_F(EngineTest, TheLiveSiteIsRefusedEveryAppImageResourcesAndMenuCommand) {
  server_->serve(live_target(), {.body = remote_page});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(R"(MENU-FAMILIES-REMOTE {"count":44,"passed":[]})", 30s))
      << client.output() << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
