// Native menus in the real engine: the default menu as the window's menu bar, an item reached by
// its keyboard shortcut, a menu of the bar opened and an item clicked with the pointer where GTK
// laid them out, an item's image drawn and redrawn, items clicked in pop-ups (Copy and Paste
// acting on the web view, the About box); and a live-site page refused every command of the app,
// image, resources and menu families.

#include <chrono>
#include <string>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "engine_fixture.hpp"
#include "x11_keyboard.hpp"

namespace orvik::engine_test {
namespace {

class MenuEngineTest : public EngineTest {
 protected:
  std::optional<WindowInfo> open_menu_page() {
    auto window = open_local_page("menu-bar.html");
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

// The JSON after the last `marker` in the client's output, up to the end of its line.
boost::json::value last_value_after(const ClientProcess& client, const std::string& marker) {
  for (const std::string& output : {client.output(), client.error_output()}) {
    const auto at = output.rfind(marker);
    if (at == std::string::npos) continue;
    const auto start = at + marker.size();
    return boost::json::parse(output.substr(start, output.find('\n', start) - start));
  }
  return nullptr;
}

// The probe's item labelled `label` in a list of items.
const boost::json::object* item_labelled(const boost::json::value& items, std::string_view label) {
  if (!items.is_array()) return nullptr;
  for (const auto& item : items.get_array()) {
    if (item.at("label").as_string() == label) return &item.as_object();
  }
  return nullptr;
}

// Clicks the middle of an item the probe placed in the window's pixels.
void click_item(X11Keyboard& pointer, const WindowInfo& window, const boost::json::object& item) {
  pointer.click(window.id, static_cast<int>(item.at("x").as_int64() + item.at("width").as_int64() / 2),
                static_cast<int>(item.at("y").as_int64() + item.at("height").as_int64() / 2));
}

TEST_F(MenuEngineTest, AClickOpensAMenuOfTheBarAndAClickOnItsItemReachesThePage) {
  auto& client = start_client(ORVIK_ENGINE_CLIENT_MENUS);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output("MENU-BAR ", 30s)) << client.output() << client.error_output();
  const auto bar = last_value_after(client, "MENU-BAR ");
  std::string titles;
  for (const auto& item : bar.as_array()) titles += std::string(item.at("label").as_string()) + " ";
  EXPECT_EQ(titles, "File Edit Window Help Tools ") << "the default menu with the page's own submenu";
  const auto* tools = item_labelled(bar, "Tools");
  ASSERT_NE(tools, nullptr);

  click_item(keyboard_, *window, *tools);
  ASSERT_TRUE(client.wait_for_output("MENU-PROBE-OPEN ", 10s)) << client.output() << client.error_output();
  const auto open = last_value_after(client, "MENU-PROBE-OPEN ");
  const auto* alpha = item_labelled(open, "Alpha");
  const auto* picture = item_labelled(open, "Picture");
  ASSERT_NE(alpha, nullptr) << boost::json::serialize(open);
  ASSERT_NE(picture, nullptr) << boost::json::serialize(open);
  EXPECT_GT(alpha->at("y").as_int64(), tools->at("y").as_int64()) << "the menu opens below the bar";
  // The image beside the label, in a plain menu item (not the toolkit's deprecated image item).
  EXPECT_EQ(picture->at("type"), "GtkMenuItem");
  EXPECT_EQ(boost::json::serialize(picture->at("icon")), R"({"width":16,"height":16,"rgb":"ff0000"})");
  EXPECT_TRUE(alpha->at("icon").is_null());

  std::this_thread::sleep_for(300ms);  // the menu takes the pointer once it shows
  click_item(keyboard_, *window, *alpha);
  ASSERT_TRUE(client.wait_for_output("MENU-CLICKED alpha", 10s)) << client.output() << client.error_output();
  // The page changed Picture's image: the rebuilt item draws the new one.
  EXPECT_TRUE(client.wait_for_output(R"(MENU-ICON-CHANGED {"width":16,"height":16,"rgb":"0000ff"})", 10s))
      << client.output() << client.error_output();
  EXPECT_EQ(client.output().find("MENU-CLICKED beta"), std::string::npos);
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(MenuEngineTest, TheAppMenuIsTheBarOfAWindowOpenedLater) {
  auto& client = start_client(ORVIK_ENGINE_CLIENT_MENUS);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output("MENU-BAR ", 30s)) << client.output() << client.error_output();
  const auto bar = last_value_after(client, "MENU-BAR ");
  click_item(keyboard_, *window, *item_labelled(bar, "Tools"));
  ASSERT_TRUE(client.wait_for_output("MENU-PROBE-OPEN ", 10s)) << client.output() << client.error_output();
  const auto open = last_value_after(client, "MENU-PROBE-OPEN ");
  const auto* open_later = item_labelled(open, "Open Later");
  ASSERT_NE(open_later, nullptr) << boost::json::serialize(open);
  std::this_thread::sleep_for(300ms);
  click_item(keyboard_, *window, *open_later);
  auto later = display_->wait_for_window("Later Window", 20s);
  ASSERT_TRUE(later) << client.output() << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(MENU-APP {"Korvanta Rivo Solutions":["File","Edit","Window","Help","Tools"],"Later Window":["Shared"]})", 10s))
      << client.output() << client.error_output();
  display_->request_close(later->id);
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
constexpr const char* menu_remote_page = R"html(<!DOCTYPE html>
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
  server_->serve(live_target(), {.body = menu_remote_page});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(R"(MENU-FAMILIES-REMOTE {"count":44,"passed":[]})", 30s))
      << client.output() << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
