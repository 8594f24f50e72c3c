// The menu family on the headless backend: menus built by posted calls, their structure as the
// page reads it back and as the native menu shows it, activations reaching the page's channel,
// and the failure texts of the menu layer.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <string>

#include "headless_shell.hpp"

namespace orvik {
namespace {

using test_support::CallReply;
using test_support::HeadlessShell;
using test_support::error;
using test_support::ok;

// The first native item labelled `text`, depth first.
const platform::MenuItem* native_item(const std::vector<platform::MenuItem>& items, std::string_view text) {
  // Each item is checked before its children, so a parent wins over a descendant with the same
  // text.
  for (const auto& item : items) {
    if (item.text == text) return &item;
    if (const auto* found = native_item(item.items, text)) return found;
  }
  // Null when no item anywhere in the tree has that text.
  return nullptr;
}

class MenuTest : public ::testing::Test {
 protected:
  // A shell that failed to start stops every test before it runs.
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  // Prefixes the command with the menu family, e.g. "new" becomes "plugin:menu|new".
  CallReply menu(const std::string& command, const std::string& payload = "{}") {
    return harness_.call("plugin:menu|" + command, payload);
  }
  // A new object of `kind`: its resource id as text.
  std::string make(const std::string& kind, const std::string& options, const std::string& extra = "") {
    // `extra` is appended inside the object after the options, so it must start with a comma.
    const CallReply made = menu("new", R"({"kind":")" + kind + R"(","options":)" + options + extra + "}");
    EXPECT_TRUE(made.ok) << made;
    // "0" lets the caller keep building payloads after a failure the test has already recorded.
    if (!made.ok) return "0";
    // The reply is an array whose first element is the resource id, e.g. [7, ...] gives "7".
    return std::to_string(boost::json::parse(made.value).as_array()[0].as_int64());
  }
  // Fields without braces, e.g. rid "7" and kind "Menu" give "rid":7,"kind":"Menu"; callers wrap
  // them.
  std::string target(const std::string& rid, const std::string& kind) {
    return R"("rid":)" + rid + R"(,"kind":")" + kind + R"(")";
  }
  // Dereferences the lookup, so a window labelled "main" must exist.
  web::WindowId main_window() { return harness_.platform().window_by_label("main")->id(); }

  HeadlessShell harness_{{.data_folder = "orvik-menu-test"}};
};

TEST_F(MenuTest, TheDefaultMenuHasFileEditWindowAndHelpAndShowsAsTheWindowsBar) {
  const CallReply made = menu("create_default");
  ASSERT_TRUE(made.ok) << made;
  // The handle is an array whose first element is the new menu's resource id.
  const auto handle = boost::json::parse(made.value).as_array();
  const std::string rid = std::to_string(handle[0].as_int64());
  const auto items = boost::json::parse(menu("items", "{" + target(rid, "Menu") + "}").value).as_array();
  ASSERT_EQ(items.size(), 4u);
  // Each listed entry is [rid, id, kind]; the window and help submenus carry fixed ids.
  EXPECT_EQ(items[2].as_array()[1], "__orvik_window_menu__");
  EXPECT_EQ(items[3].as_array()[1], "__orvik_help_menu__");
  for (const auto& item : items) EXPECT_EQ(item.as_array()[2], "Submenu");
  // Looking an item up by id answers the same triple the listing gives.
  const auto help = menu("get", "{" + target(rid, "Menu") + R"(,"id":"__orvik_help_menu__"})");
  EXPECT_EQ(help, ok(boost::json::serialize(items[3])));

  // With no window named, the menu goes to the main window, as the bar lookup below shows.
  EXPECT_EQ(menu("set_as_window_menu", R"({"rid":)" + rid + "}"), ok("null"));
  auto* bar = harness_.platform().menu_bar(main_window());
  ASSERT_NE(bar, nullptr);
  const auto& spec = bar->spec().items;
  ASSERT_EQ(spec.size(), 4u);
  EXPECT_EQ(spec[0].text, "File");
  EXPECT_EQ(spec[1].text, "Edit");
  ASSERT_EQ(spec[1].items.size(), 7u);
  // The fifth item of Edit is the predefined copy action.
  EXPECT_EQ(spec[1].items[4].predefined, platform::PredefinedAction::copy);
  EXPECT_EQ(spec[2].text, "Window");
  EXPECT_EQ(spec[3].text, "Help");

  // About, from the application context.
  const auto* about = native_item(spec, "About Korvanta Rivo");
  ASSERT_NE(about, nullptr);
  // Activating a predefined item records its action on the bar rather than sending anything to the
  // page.
  bar->activate(about->key, main_window());
  ASSERT_EQ(bar->performed().size(), 1u);
  const auto& box = bar->performed()[0].about;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "About Korvanta Rivo");
  // Cuts at the second newline, leaving the first two lines: "Name: …\nVersion: …\nAuthors: …"
  // keeps "Name: …\nVersion: …".
  EXPECT_EQ(box->text.substr(0, box->text.find('\n', box->text.find('\n') + 1)),
            "Name: Korvanta Rivo\nVersion: 1.0.0");
  EXPECT_NE(box->text.find("Authors: "), std::string::npos);
}

TEST_F(MenuTest, SetAsWindowMenuAnswersTheMenuItReplaces) {
  const std::string first = make("Menu", R"({"items":[{"text":"First"}]})");
  // A menu with no items, which shows as an empty spec.
  const std::string second = make("Menu", R"({"id":"second"})");
  EXPECT_EQ(menu("set_as_window_menu", R"({"rid":)" + first + R"(,"window":"main"})"), ok("null"));
  const CallReply replaced = menu("set_as_window_menu", R"({"rid":)" + second + "}");
  ASSERT_TRUE(replaced.ok);
  // The reply names the menu that was showing before, here `first`.
  EXPECT_EQ(boost::json::parse(replaced.value).as_array()[0].as_int64(), std::stoll(first));
  EXPECT_EQ(harness_.platform().menu_bar(main_window())->spec(), platform::MenuSpec{}) << "the second menu shows";
  // An unknown window label fails and leaves the bar as it is.
  EXPECT_EQ(menu("set_as_window_menu", R"({"rid":)" + second + R"(,"window":"nowhere"})"),
            error("runtime error: window not found"));
  // The application menu goes to windows without their own: main has one.
  EXPECT_EQ(menu("set_as_app_menu", R"({"rid":)" + first + "}"), ok("null"));
  // Main keeps the second menu as its bar after the application menu is set.
  EXPECT_EQ(harness_.platform().menu_bar(main_window())->spec(), platform::MenuSpec{});
}

TEST_F(MenuTest, ActivationSendsTheItemsIdToItsChannelAndChecksFollowTheUser) {
  const std::string save = make("MenuItem", R"({"id":"save","text":"Save","accelerator":"CmdOrCtrl+S"})",
                                R"(,"handler":"__CHANNEL__:41")");
  const std::string check = make("Check", R"({"id":"wrap","text":"Wrap","checked":false})", R"(,"handler":"__CHANNEL__:42")");
  // Items may be [rid, kind] pairs of existing objects or plain objects that create a new item in
  // place.
  const std::string root = make("Menu", R"({"items":[[)" + save + R"(,"MenuItem"],[)" + check + R"(,"Check"],
                                         {"text":"Plain"}]})");
  ASSERT_EQ(menu("set_as_window_menu", R"({"rid":)" + root + "}"), ok("null"));
  auto* bar = harness_.platform().menu_bar(main_window());
  ASSERT_NE(bar, nullptr);
  const auto* native_save = native_item(bar->spec().items, "Save");
  ASSERT_NE(native_save, nullptr);
  // "CmdOrCtrl+S" becomes control with key "KeyS" on this backend.
  EXPECT_EQ(native_save->accelerator, (platform::Accelerator{.control = true, .key = "KeyS"}));
  // Empties the delivered list so only the activations below are counted.
  harness_.delivered();

  bar->activate(native_save->key, main_window());
  bar->activate(native_item(bar->spec().items, "Plain")->key, main_window());  // no channel: nothing
  bar->activate(native_item(bar->spec().items, "Wrap")->key, main_window());
  // Deliveries are posted, so they reach the page only after the task queue runs.
  harness_.platform().run_until_idle();
  const auto scripts = harness_.delivered();
  // Two scripts for three activations: "Plain" has no channel.
  ASSERT_EQ(scripts.size(), 2u);
  // The first script goes to channel 41, the one given for "save".
  EXPECT_NE(scripts[0].find("41"), std::string::npos);
  EXPECT_NE(scripts[0].find("message: \"save\""), std::string::npos) << scripts[0];
  EXPECT_NE(scripts[1].find("message: \"wrap\""), std::string::npos) << scripts[1];
  // The user's activation flipped the check from false to true.
  EXPECT_EQ(menu("is_checked", R"({"rid":)" + check + "}"), ok("true"));

  // A disabled item reports nothing.
  ASSERT_EQ(menu("set_enabled", "{" + target(save, "MenuItem") + R"(,"enabled":false})"), ok("null"));
  bar->activate(native_item(bar->spec().items, "Save")->key, main_window());
  harness_.platform().run_until_idle();
  // The disabled item sent nothing, and the list was emptied by the earlier read.
  EXPECT_TRUE(harness_.delivered().empty());
}

TEST_F(MenuTest, ItemsAreAddedRemovedAndReadBackInMenuOrder) {
  const std::string root = make("Menu", "{}");
  const std::string a = make("MenuItem", R"({"id":"a","text":"A"})");
  const std::string b = make("MenuItem", R"({"id":"b","text":"B"})");
  const std::string sub = make("Submenu", R"({"id":"sub","text":"Sub","items":[{"id":"inner","text":"Inner"}]})");
  // Joins the id (second element) of each listed entry, each followed by a space.
  const auto ids = [&] {
    std::string listed;
    const CallReply listed_items = menu("items", "{" + target(root, "Menu") + "}");
    EXPECT_TRUE(listed_items.ok) << listed_items;
    if (!listed_items.ok) return listed;
    const boost::json::value parsed = boost::json::parse(listed_items.value);
    for (const auto& item : parsed.as_array()) {
      listed += std::string(item.as_array()[1].as_string()) + " ";
    }
    return listed;
  };
  // The order is traced as [a], then [b, a], then [b, sub, new, a] after inserting two at position
  // 1.
  ASSERT_EQ(menu("append", "{" + target(root, "Menu") + R"(,"items":[[)" + a + R"(,"MenuItem"]]})"), ok("null"));
  ASSERT_EQ(menu("prepend", "{" + target(root, "Menu") + R"(,"items":[[)" + b + R"(,"MenuItem"]]})"), ok("null"));
  ASSERT_EQ(menu("insert", "{" + target(root, "Menu") + R"(,"position":1,"items":[[)" + sub +
                               R"(,"Submenu"],{"id":"new","text":"New"}]})"),
            ok("null"));
  EXPECT_EQ(ids(), "b sub new a ");
  // `get` finds ids nested in submenus, here "inner" inside "sub".
  EXPECT_EQ(menu("get", "{" + target(root, "Menu") + R"(,"id":"inner"})").ok, true);
  // An unknown id answers null, not an error.
  EXPECT_EQ(menu("get", "{" + target(root, "Menu") + R"(,"id":"missing"})"), ok("null"));

  // Position 4 equals the length, one past the last item.
  EXPECT_EQ(menu("remove_at", "{" + target(root, "Menu") + R"(,"position":4})"), ok("null"));
  EXPECT_EQ(ids(), "b sub new a ") << "an index past the end changes nothing";
  // Removing by position answers the removed item's triple.
  EXPECT_EQ(menu("remove_at", "{" + target(root, "Menu") + R"(,"position":0})"), ok("[" + b + R"(,"b","MenuItem"])"));
  ASSERT_EQ(menu("remove", "{" + target(root, "Menu") + R"(,"item":[)" + a + R"(,"MenuItem"]})"), ok("null"));
  EXPECT_EQ(ids(), "sub new ");
  // A removed item stays in the table, usable.
  EXPECT_EQ(menu("text", "{" + target(a, "MenuItem") + "}"), ok("\"A\""));
  // Removing it again fails, since it is no longer a child.
  EXPECT_EQ(menu("remove", "{" + target(root, "Menu") + R"(,"item":[)" + a + R"(,"MenuItem"]})"),
            error("menu error: This menu item is not a child of this `Menu` or `Submenu`"));
}

TEST_F(MenuTest, ChangesShowInTheNativeMenu) {
  const std::string item = make("MenuItem", R"({"text":"Old"})");
  const std::string root = make("Menu", R"({"items":[[)" + item + R"(,"MenuItem"]]})");
  ASSERT_EQ(menu("set_as_window_menu", R"({"rid":)" + root + "}"), ok("null"));
  ASSERT_EQ(menu("set_text", "{" + target(item, "MenuItem") + R"(,"text":"New"})"), ok("null"));
  ASSERT_EQ(menu("set_accelerator", "{" + target(item, "MenuItem") + R"(,"accelerator":"Alt+F4"})"), ok("null"));
  const auto& shown = harness_.platform().menu_bar(main_window())->spec().items;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "New");
  EXPECT_EQ(shown[0].accelerator, (platform::Accelerator{.alt = true, .key = "F4"}));
  ASSERT_EQ(menu("set_accelerator", "{" + target(item, "MenuItem") + R"(,"accelerator":null})"), ok("null"));
  EXPECT_FALSE(harness_.platform().menu_bar(main_window())->spec().items[0].accelerator);
}

TEST_F(MenuTest, FailureTexts) {
  const std::string root = make("Menu", "{}");
  const std::string sub = make("Submenu", R"({"text":"S"})");
  const std::string inner = make("Submenu", R"({"text":"I"})");
  const std::string item = make("MenuItem", R"({"text":"X"})");
  // `sub` now holds `inner`, so putting `sub` under `inner` would make a loop.
  ASSERT_EQ(menu("append", "{" + target(sub, "Submenu") + R"(,"items":[[)" + inner + R"(,"Submenu"]]})"), ok("null"));
  const std::string cycle = "menu error: Adding this submenu would create a cycle; a submenu cannot contain itself";
  const std::string format_tail =
      ", an accelerator should have the modifiers first and only one main key, for example: \\\"Shift + Alt + K\\\"";
  // Each case is "command payload"; wrong kinds, a resource named with a kind it does not have, an
  // `is_checked` on a plain item, bad accelerators and bad variants each give their own text.
  const std::pair<std::string, std::string> cases[] = {
      {"append {" + target(sub, "Submenu") + R"(,"items":[[)" + sub + R"(,"Submenu"]]})", cycle},
      {"append {" + target(inner, "Submenu") + R"(,"items":[[)" + sub + R"(,"Submenu"]]})", cycle},
      {"append {" + target(root, "Menu") + R"(,"items":[[)" + root + R"(,"Menu"]]})", "Unexpected menu kind"},
      {"text {" + target(root, "Menu") + "}", "Unexpected menu kind"},
      {"items {" + target(item, "MenuItem") + "}", "Unexpected menu kind"},
      {"set_accelerator {" + target(sub, "Submenu") + R"(,"accelerator":"A"})", "Unexpected menu kind"},
      {"items {" + target(sub, "Menu") + "}", "The resource id " + sub + " is invalid."},
      {"text {" + target("12345", "MenuItem") + "}", "The resource id 12345 is invalid."},
      {"is_checked {\"rid\":" + item + "}", "The resource id " + item + " is invalid."},
      {R"(new {"kind":"Predefined","options":{"text":"x"}})", "the `item` option is required for a `Predefined` menu item"},
      {R"(new {"kind":"MenuItem","options":{"accelerator":"Ctrl++"}})",
       "menu error: Found empty token while parsing accelerator: Ctrl++"},
      {R"(new {"kind":"MenuItem","options":{"accelerator":"Q+Ctrl"}})",
       "menu error: Invalid accelerator format: \\\"Q+Ctrl\\\"" + format_tail},
      {"set_accelerator {" + target(item, "MenuItem") + R"(,"accelerator":"Ctrl+Nope"})",
       "menu error: Couldn't recognize \\\"Nope\\\" as a valid key for an accelerator"},
      {R"(new {"kind":"Tray","options":{}})",
       "invalid args `kind` for command `new`: unknown variant `Tray`, expected one of `Menu`, `MenuItem`, "
       "`Predefined`, `Submenu`, `Check`, `Icon`"},
      {R"(new {"kind":"Menu","options":{"items":[[1]]}})",
       "invalid args `options` for command `new`: invalid type: sequence, expected a tuple of size 2"},
  };
  for (const auto& [call, expected] : cases) {
    // Split at the first space: "text {…}" gives command "text" and payload "{…}".
    const auto space = call.find(' ');
    EXPECT_EQ(menu(call.substr(0, space), call.substr(space + 1)), error(expected)) << call;
  }
}

TEST_F(MenuTest, PopupShowsOverTheWindowAtThePosition) {
  const std::string root = make("Menu", R"({"items":[{"text":"One"}]})");
  // A null window falls back to the main window; a logical place is kept as given.
  ASSERT_EQ(menu("popup", "{" + target(root, "Menu") + R"(,"window":null,"at":{"Logical":{"x":10.5,"y":20}}})"),
            ok("null"));
  const auto& menus = harness_.platform().menus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0]->popups().size(), 1u);
  EXPECT_EQ(menus[0]->popups()[0].window, main_window());
  EXPECT_EQ(menus[0]->popups()[0].at, (web::Position{10.5, 20}));
}

// The place is read as a window position is: physical pixels through the window's scale factor,
// and a number outside the signed 32-bit range refused before anything is shown.
TEST_F(MenuTest, APopupPlaceIsCheckedAndScaledAsAWindowPositionIs) {
  const std::string root = make("Menu", R"({"items":[{"text":"One"}]})");
  auto& platform = harness_.platform();
  // A scale factor of 2; running the queue lets the shell take it in before the popup.
  platform.raise_window_event(main_window(), platform::window_event::ScaleFactorChanged{2, {2560, 1680}});
  platform.run_until_idle();
  // Physical pixels are divided by the scale: (30, -41) shows at (15, -20.5).
  ASSERT_EQ(menu("popup", "{" + target(root, "Menu") + R"(,"at":{"Physical":{"x":30,"y":-41}}})"), ok("null"));
  const auto& menus = platform.menus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0]->popups().size(), 1u);
  EXPECT_EQ(menus[0]->popups()[0].at, (web::Position{15, -20.5}));

  const std::string prefix = "invalid args `at` for command `popup`: ";
  // 2147483648 is one past the largest signed 32-bit integer; a physical place must be a whole
  // number; a place needs both fields.
  const std::pair<const char*, std::string> refused[] = {
      // A float is written out in full, as the configuration's reader writes it.
      {R"({"Logical":{"x":1e300,"y":0}})",
       "invalid value: floating point `1" + std::string(300, '0') + ".0`, expected a coordinate within the signed 32-bit range"},
      {R"({"Logical":{"x":0,"y":-3e9}})",
       "invalid value: floating point `-3000000000.0`, expected a coordinate within the signed 32-bit range"},
      {R"({"Physical":{"x":2147483648,"y":0}})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"Physical":{"x":1.5,"y":0}})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"Logical":{"x":0}})", "missing field `y`"},
  };
  for (const auto& [at, message] : refused) {
    EXPECT_EQ(menu("popup", "{" + target(root, "Menu") + R"(,"at":)" + at + "}"), error(prefix + message)) << at;
  }
  // Still the one popup from before: every refused place was stopped before showing.
  EXPECT_EQ(menus[0]->popups().size(), 1u) << "a refused place shows nothing";
}

TEST_F(MenuTest, TheAppMenuIsTheBarOfEveryWindowWithoutItsOwnIncludingLaterOnes) {
  const std::string app = make("Menu", R"({"items":[{"text":"App"}]})");
  const std::string own = make("Menu", R"({"items":[{"text":"Own"}]})");
  // The labels of the first item of every menu that is the bar of `window`: exactly one shows.
  const auto bars_of = [this](web::WindowId window) {
    std::string shown;
    for (const auto* native : harness_.platform().menus()) {
      // Each native menu lists the windows it is the bar of; `at(0)` expects at least one item.
      if (native->bars().contains(window)) shown += native->spec().items.at(0).text + " ";
    }
    return shown;
  };
  EXPECT_EQ(menu("set_as_app_menu", R"({"rid":)" + app + "}"), ok("null"));
  EXPECT_EQ(bars_of(main_window()), "App ");

  // `first` is the new window's id.
  const web::WindowId second = harness_.open_window("second").first;
  EXPECT_EQ(bars_of(second), "App ") << "a window opened after the call gets the app menu";
  ASSERT_EQ(menu("set_as_window_menu", R"({"rid":)" + own + R"(,"window":"second"})"), ok("null"));
  EXPECT_EQ(bars_of(second), "Own ") << "its own menu replaces the app menu there";
  const web::WindowId third = harness_.open_window("third").first;
  EXPECT_EQ(bars_of(third), "App ");
  EXPECT_EQ(bars_of(main_window()), "App ");

  // A new app menu replaces the old one on every window without its own, later ones included.
  const std::string next = make("Menu", R"({"id":"next","items":[{"text":"Next"}]})");
  const CallReply replaced = menu("set_as_app_menu", R"({"rid":)" + next + "}");
  ASSERT_TRUE(replaced.ok) << replaced;
  // The reply names the application menu being replaced.
  EXPECT_EQ(boost::json::parse(replaced.value).as_array()[0].as_int64(), std::stoll(app));
  EXPECT_EQ(bars_of(main_window()), "Next ");
  // A window with its own menu keeps it when the application menu changes.
  EXPECT_EQ(bars_of(second), "Own ");
  EXPECT_EQ(bars_of(third), "Next ");
  EXPECT_EQ(bars_of(harness_.open_window("fourth").first), "Next ");

  // The app menu's changes show on the later windows too.
  ASSERT_EQ(menu("append", "{" + target(next, "Menu") + R"(,"items":[{"text":"More"}]})"), ok("null"));
  // Every bar of the third window shows both "Next" and "More".
  for (const auto* native : harness_.platform().menus()) {
    if (native->bars().contains(third)) EXPECT_EQ(native->spec().items.size(), 2u);
  }
}

TEST_F(MenuTest, IconsReachTheNativeMenuAndFollowSetIcon) {
  // Makes an image resource and answers the reply's value, which is passed straight in as an
  // `icon` option.
  const auto image = [this](const std::string& rgba, int width, int height) {
    const CallReply made = harness_.call("plugin:image|new", R"({"rgba":[)" + rgba + R"(],"width":)" +
                                                                  std::to_string(width) + R"(,"height":)" +
                                                                  std::to_string(height) + "}");
    EXPECT_TRUE(made.ok) << made;
    return made.value;
  };
  // Two pixels of four bytes each, as width 2 and height 1 require.
  const std::string red = image("255,0,0,255,255,0,0,255", 2, 1);
  const std::string blue = image("0,0,255,255", 1, 1);
  const std::string icon = make("Icon", R"({"text":"Pic","icon":)" + red + "}");
  const std::string sub = make("Submenu", R"({"text":"Sub","icon":)" + blue + "}");
  const std::string root = make("Menu", R"({"items":[[)" + icon + R"(,"Icon"],[)" + sub + R"(,"Submenu"]]})");
  ASSERT_EQ(menu("set_as_window_menu", R"({"rid":)" + root + "}"), ok("null"));
  // The icon of the bar's item at `at`; empty when the item shows no image.
  const auto shown = [this](std::size_t at) { return harness_.platform().menu_bar(main_window())->spec().items.at(at).icon; };
  const platform::RgbaImage red_icon{{255, 0, 0, 255, 255, 0, 0, 255}, 2, 1};
  const platform::RgbaImage blue_icon{{0, 0, 255, 255}, 1, 1};
  EXPECT_EQ(shown(0), red_icon);
  EXPECT_EQ(shown(1), blue_icon);

  ASSERT_EQ(menu("set_icon", "{" + target(icon, "Icon") + R"(,"icon":)" + blue + "}"), ok("null"));
  EXPECT_EQ(shown(0), blue_icon);
  // A native icon name is drawn only by another desktop: here the item shows no image.
  ASSERT_EQ(menu("set_icon", "{" + target(sub, "Submenu") + R"(,"icon":"NSFolder"})"), ok("null"));
  EXPECT_FALSE(shown(1));
  // Null clears the icon.
  ASSERT_EQ(menu("set_icon", "{" + target(icon, "Icon") + R"(,"icon":null})"), ok("null"));
  EXPECT_FALSE(shown(0));
  // The icon item named with the wrong kind is refused.
  EXPECT_EQ(menu("set_icon", "{" + target(icon, "MenuItem") + R"(,"icon":null})"), error("Unexpected menu kind"));
}

// One submenu shared at every level of a chain: each level holds the one below twice.
class SharedSubmenuTest : public MenuTest {
 protected:
  // The top of a chain `depth` levels deep: it shows about 2^(depth + 1) native items.
  std::string chain(int depth) {
    // Depth 0 is the leaf alone; each level makes a submenu holding two references to the one
    // below.
    std::string below = make("Submenu", R"({"text":"Leaf","items":[{"text":"x"}]})");
    for (int level = 0; level < depth; ++level) {
      // The same `below` appears twice, so each level doubles what shows: depth 14 has 2^14 =
      // 16384 "x" leaves, past the limit of 10000.
      below = make("Submenu", R"({"text":"L","items":[[)" + below + R"(,"Submenu"],[)" + below + R"(,"Submenu"]]})");
    }
    return below;
  }
};

TEST_F(SharedSubmenuTest, AMenuTooLargeToShowIsRefusedNotCutShort) {
  const std::string too_large = "menu error: this menu would show more than 10000 items; a submenu placed in "
                                "several menus shows once in each";
  // 2^14 leaves, far past the limit even before the submenus themselves are counted.
  const std::string deep = chain(14);
  const std::string root = make("Menu", R"({"items":[[)" + deep + R"(,"Submenu"]]})");
  EXPECT_EQ(menu("set_as_window_menu", R"({"rid":)" + root + "}"), error(too_large));
  // The refused menu set no bar at all.
  EXPECT_EQ(harness_.platform().menu_bar(main_window()), nullptr);
  EXPECT_EQ(menu("set_as_app_menu", R"({"rid":)" + root + "}"), error(too_large));
  EXPECT_EQ(menu("popup", "{" + target(root, "Menu") + "}"), error(too_large));

  // A showing menu refuses the change that would take it past the limit, and stays as it was.
  const std::string small = chain(4);
  const std::string shown = make("Menu", R"({"items":[[)" + small + R"(,"Submenu"]]})");
  ASSERT_EQ(menu("set_as_window_menu", R"({"rid":)" + shown + "}"), ok("null"));
  // A copy, so the check below sees whether the refused change altered the bar.
  const auto before = harness_.platform().menu_bar(main_window())->spec();
  // The whole insert is refused, the small "a" included.
  EXPECT_EQ(menu("insert", "{" + target(shown, "Menu") + R"(,"position":0,"items":[{"text":"a"},[)" + deep +
                               R"(,"Submenu"]]})"),
            error(too_large));
  const CallReply items = menu("items", "{" + target(shown, "Menu") + "}");
  ASSERT_TRUE(items.ok) << items;
  EXPECT_EQ(boost::json::parse(items.value).as_array().size(), 1u) << "nothing was added: " << items;
  EXPECT_EQ(harness_.platform().menu_bar(main_window())->spec(), before);
  // `small` sits inside the showing menu, so growing it is counted against that menu.
  EXPECT_EQ(menu("append", "{" + target(small, "Submenu") + R"(,"items":[[)" + deep + R"(,"Submenu"]]})"),
            error(too_large))
      << "a change below a showing menu counts too";
}

// Only 61 submenus exist, but they can be reached by 2^60 paths.
TEST_F(SharedSubmenuTest, WalkingADeepSharedChainVisitsEachSubmenuOnce) {
  // 2^60 paths: the cycle check and `get` would never end if they walked each of them.
  const std::string deep = chain(60);
  const std::string root = make("Menu", R"({"items":[[)" + deep + R"(,"Submenu"]]})");
  EXPECT_EQ(menu("get", "{" + target(root, "Menu") + R"(,"id":"missing"})"), ok("null"));
  EXPECT_TRUE(menu("get", "{" + target(root, "Menu") + R"(,"id":"1"})").ok);
  const std::string other = make("Submenu", R"({"text":"Other"})");
  // Putting the deep chain under `other` makes no loop.
  EXPECT_EQ(menu("append", "{" + target(other, "Submenu") + R"(,"items":[[)" + deep + R"(,"Submenu"]]})"), ok("null"));
  // `other` now holds the chain, so placing it inside the chain would loop.
  EXPECT_EQ(menu("append", "{" + target(deep, "Submenu") + R"(,"items":[[)" + other + R"(,"Submenu"]]})"),
            error("menu error: Adding this submenu would create a cycle; a submenu cannot contain itself"));
}

TEST_F(MenuTest, TheTrayFamilyIsNotPartOfThisProgram) {
  // Calls to the tray family fail as an unknown plugin.
  EXPECT_EQ(harness_.call("plugin:tray|get_by_id", R"({"id":"x"})"), error("plugin tray not found"));
  EXPECT_EQ(harness_.call("plugin:tray|new", "{}"), error("plugin tray not found"));
}

}  // namespace
}  // namespace orvik
