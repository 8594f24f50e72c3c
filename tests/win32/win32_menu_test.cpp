// Menu bars as Windows shows them, and their shortcuts.

#include <array>

#include "platform/win32/win32_menu.hpp"
#include "win32_fixture.hpp"

namespace orvik::platform::win32::testing {
namespace {

// Keeps every activation's item key and window, in the order they arrived.
class RecordingMenuDelegate : public MenuDelegate {
 public:
  void item_activated(MenuId, std::uint64_t item, web::WindowId window) override {
    activated.push_back({item, window});
  }
  struct Activation {
    std::uint64_t item;
    web::WindowId window;
  };
  std::vector<Activation> activated;
};

MenuItem predefined(std::uint64_t key, PredefinedAction action) {
  return {.key = key, .kind = MenuItemKind::predefined, .predefined = action};
}

MenuItem submenu(std::uint64_t key, std::string text, std::vector<MenuItem> items) {
  return {.key = key, .kind = MenuItemKind::submenu, .text = std::move(text), .items = std::move(items)};
}

// The menu `create_default` describes: File, Edit, Window and Help.
MenuSpec default_menu() {
  using enum PredefinedAction;
  MenuItem about_item = predefined(40, PredefinedAction::about);
  about_item.about = AboutMetadata{.name = "Korvanta Rivo Solutions", .version = "1.0.0"};
  return {{submenu(1, "File", {predefined(10, close_window), predefined(11, quit)}),
           submenu(2, "Edit",
                   {predefined(20, undo), predefined(21, redo), predefined(22, separator), predefined(23, cut),
                    predefined(24, copy), predefined(25, paste), predefined(26, select_all)}),
           submenu(3, "Window", {predefined(30, minimize), predefined(31, maximize), predefined(32, close_window)}),
           submenu(4, "Help", {about_item})}};
}

// Reads up to 127 characters at `position`. A read that yields no text (a separator) gives an
// empty string.
std::string label_of(HMENU menu, int position) {
  std::array<wchar_t, 128> text{};
  const int length = GetMenuStringW(menu, static_cast<UINT>(position), text.data(), static_cast<int>(text.size()),
                                    MF_BYPOSITION);
  return compat::narrow({text.data(), static_cast<std::size_t>(std::max(length, 0))});
}

// A label without its access key marks and shortcut.
std::string plain(std::string label) {
  // For example, "&Undo\tCtrl+Z" becomes "Undo": the access-key marks are dropped, and everything
  // from the tab on is cut.
  std::erase(label, '&');
  return label.substr(0, label.find('\t'));
}

using MenuTest = Win32Test;

TEST_F(MenuTest, DefaultMenuBarHasItsSubmenusAndItems) {
  RecordingWindowDelegate window_delegate;
  Window& window = make_window({.title = "menu", .visible = false}, window_delegate);
  RecordingMenuDelegate delegate;
  auto menu = platform().create_menu(default_menu(), delegate);
  ASSERT_TRUE(menu) << menu.error();
  ASSERT_TRUE((*menu)->show_as_bar(window.id()));

  HMENU bar = GetMenu(native(window));
  ASSERT_NE(bar, nullptr);
  // One top-level entry per submenu of the spec, in spec order.
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  struct Expected {
    const char* text;
    std::vector<std::string> items;  // "" for a separator
  };
  const std::array<Expected, 4> expected{{
      {"File", {"Close Window", "Quit"}},
      {"Edit", {"Undo", "Redo", "", "Cut", "Copy", "Paste", "Select All"}},
      {"Window", {"Minimize", "Maximize", "Close Window"}},
      {"Help", {"About Korvanta Rivo Solutions"}},
  }};
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(label_of(bar, index), expected[index].text);
    HMENU sub = GetSubMenu(bar, index);
    ASSERT_NE(sub, nullptr) << expected[index].text;
    ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(expected[index].items.size())) << expected[index].text;
    for (int item = 0; item < GetMenuItemCount(sub); ++item) {
      EXPECT_EQ(plain(label_of(sub, item)), expected[index].items[static_cast<std::size_t>(item)]);
    }
  }

  // Removing the bar gives the window its whole client area back, and nothing is left attached.
  (*menu)->remove_bar(window.id());
  // After `remove_bar` the window holds no menu at all.
  EXPECT_EQ(GetMenu(native(window)), nullptr);
}

// Presses `key` with Ctrl held, as the thread's input state and queue would show it.
void press_with_control(HWND window, WORD key) {
  // Sets the high (pressed) bit for Ctrl in the thread's keyboard state, so a `GetKeyState` check
  // made while the posted key is handled sees Ctrl held. An lParam of 1 is a repeat count of one.
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  keys[VK_CONTROL] = 0x80;
  keys[VK_LCONTROL] = 0x80;
  SetKeyboardState(keys.data());
  PostMessageW(window, WM_KEYDOWN, key, 1);
}

// Clears what `press_with_control` set, so Ctrl does not stay down for later tests on this thread.
void release_control() {
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  keys[VK_CONTROL] = 0;
  keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys.data());
}

// Ctrl+J belongs to a disabled item and must activate nothing. Ctrl+K is posted after it, so by
// the time K's activation arrives, J has been handled: exactly one activation, of key 7, is
// expected.
TEST_F(MenuTest, AcceleratorDeliversItsItemAndChecksFlip) {
  RecordingWindowDelegate window_delegate;
  Window& window = make_window({.title = "shortcuts", .visible = false}, window_delegate);
  RecordingMenuDelegate delegate;
  MenuItem check{.key = 7, .kind = MenuItemKind::check, .text = "Keep", .accelerator = Accelerator{.control = true, .key = "KeyK"}};
  MenuItem disabled{.key = 8, .text = "Never", .enabled = false, .accelerator = Accelerator{.control = true, .key = "KeyJ"}};
  auto menu = platform().create_menu({{submenu(1, "Tools", {check, disabled})}}, delegate);
  ASSERT_TRUE(menu) << menu.error();
  ASSERT_TRUE((*menu)->show_as_bar(window.id()));
  // The shortcut is shown after a tab in the item's label.
  EXPECT_EQ(label_of(GetSubMenu(GetMenu(native(window)), 0), 0), "Keep\tCtrl+K");

  HWND handle = native(window);
  const bool heard = run_until(
      [handle] {
        press_with_control(handle, 'J');
        press_with_control(handle, 'K');
      },
      [&delegate] { return !delegate.activated.empty(); });
  // Released before the asserts, because a failing ASSERT returns early and would otherwise leave
  // Ctrl down.
  release_control();
  ASSERT_TRUE(heard);
  ASSERT_EQ(delegate.activated.size(), 1u);
  EXPECT_EQ(delegate.activated[0].item, 7u);
  EXPECT_EQ(delegate.activated[0].window, window.id());
  // Activating the check item turned its `checked` from false to true in the menu's own spec.
  EXPECT_TRUE((*menu)->spec().items[0].items[0].checked);
}

TEST_F(MenuTest, ReplacedTreeShowsInTheBarAndActivationReachesTheNewItems) {
  RecordingWindowDelegate window_delegate;
  Window& window = make_window({.title = "replace", .visible = false}, window_delegate);
  RecordingMenuDelegate delegate;
  // The bar is shown with the old tree, so `replace` must update a bar that is already attached.
  auto menu = platform().create_menu({{submenu(1, "Old", {MenuItem{.key = 2, .text = "Gone"}})}}, delegate);
  ASSERT_TRUE(menu) << menu.error();
  ASSERT_TRUE((*menu)->show_as_bar(window.id()));
  (*menu)->replace({{submenu(1, "New", {MenuItem{.key = 3, .text = "Here"}, MenuItem{.key = 4, .text = "Also"}})}});

  HMENU bar = GetMenu(native(window));
  EXPECT_EQ(label_of(bar, 0), "New");
  HMENU sub = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  // Choosing the second item, as the menu's own loop does.
  SendMessageW(native(window), WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, 1), 0), 0);
  ASSERT_EQ(delegate.activated.size(), 1u);
  EXPECT_EQ(delegate.activated[0].item, 4u);
}

TEST(AcceleratorKeys, KeyCodesMapToVirtualKeysAndLabels) {
  struct Case {
    const char* code;
    std::optional<WORD> key;
  };
  // The rejected cases are F25 (past F24), the lowercase "Keya" and the unknown "Hyper".
  for (const Case& entry : {Case{"KeyA", 'A'}, Case{"KeyZ", 'Z'}, Case{"Digit0", '0'}, Case{"F1", VK_F1},
                            Case{"F24", VK_F24}, Case{"F25", std::nullopt}, Case{"ArrowUp", VK_UP},
                            Case{"Numpad7", VK_NUMPAD7}, Case{"Comma", VK_OEM_COMMA}, Case{"Keya", std::nullopt},
                            Case{"Hyper", std::nullopt}}) {
    EXPECT_EQ(virtual_key_of(entry.code), entry.key) << entry.code;
  }
  // Modifiers are labelled in the order Ctrl, Alt, Shift, whatever order they are set in.
  EXPECT_EQ(accelerator_label({.control = true, .shift = true, .alt = true, .key = "KeyK"}), "Ctrl+Alt+Shift+K");
  // `super` shows as "Win", and "ArrowLeft" shows as "Left".
  EXPECT_EQ(accelerator_label({.super = true, .key = "ArrowLeft"}), "Win+Left");
}

}  // namespace
}  // namespace orvik::platform::win32::testing
