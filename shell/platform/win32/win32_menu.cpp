/*
 * Builds native Windows menus from a MenuSpec and turns the user's choices back into activations.
 * build() makes a bar or a pop-up through fill(), which recurses into submenus. fill() numbers
 * each command item from 1, records each number's item key in Build::commands, collects keyboard
 * shortcuts and attaches scaled icons; only bars turn the shortcuts into an accelerator table.
 * bars_ holds one Build per window. attach hands a bar to its window with a callback into
 * chosen(), which maps the number back to the item. do_popup builds and frees a menu on each call,
 * and do_perform carries out predefined actions.
 */
#include "platform/win32/win32_menu.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/rules/toolkit_number.hpp"
#include "platform/win32/win32_window.hpp"

namespace orvik::platform::win32 {
namespace {

// The size menus draw images at, in pixels at 96 dots per inch.
constexpr std::uint32_t menu_icon_size = 16;

// Covers the key codes that are not letters, digits, numpad digits or F-keys. "Equal" maps to
// VK_OEM_PLUS, the key that carries both signs, and NumpadEnter shares VK_RETURN with Enter.
constexpr std::array<std::pair<std::string_view, WORD>, 34> named_keys{{
    {"Enter", VK_RETURN}, {"Space", VK_SPACE}, {"Tab", VK_TAB}, {"Backspace", VK_BACK},
    {"Delete", VK_DELETE}, {"Escape", VK_ESCAPE}, {"Home", VK_HOME}, {"End", VK_END},
    {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Insert", VK_INSERT}, {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN}, {"ArrowLeft", VK_LEFT}, {"ArrowRight", VK_RIGHT}, {"Minus", VK_OEM_MINUS},
    {"Equal", VK_OEM_PLUS}, {"Comma", VK_OEM_COMMA}, {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2},
    {"Backslash", VK_OEM_5}, {"Semicolon", VK_OEM_1}, {"Quote", VK_OEM_7}, {"BracketLeft", VK_OEM_4},
    {"BracketRight", VK_OEM_6}, {"Backquote", VK_OEM_3}, {"NumpadAdd", VK_ADD},
    {"NumpadSubtract", VK_SUBTRACT}, {"NumpadMultiply", VK_MULTIPLY}, {"NumpadDivide", VK_DIVIDE},
    {"NumpadDecimal", VK_DECIMAL}, {"NumpadEnter", VK_RETURN}, {"PrintScreen", VK_SNAPSHOT},
    {"Pause", VK_PAUSE},
}};

// How a key shows in a shortcut's label.
std::string key_label(std::string_view code) {
  // For example, "KeyA" becomes "A", "Digit5" becomes "5", "ArrowUp" becomes "Up" and "Numpad7"
  // becomes "Num 7". Longer numpad names such as "NumpadAdd" fall through and show as themselves.
  if (code.starts_with("Key") && code.size() == 4) return std::string(code.substr(3));
  if (code.starts_with("Digit") && code.size() == 6) return std::string(code.substr(5));
  if (code.starts_with("Arrow")) return std::string(code.substr(5));
  if (code.starts_with("Numpad") && code.size() == 7) return "Num " + std::string(code.substr(6));
  if (code == "PageUp") return "PgUp";
  if (code == "PageDown") return "PgDn";
  if (code == "Escape") return "Esc";
  if (code == "Delete") return "Del";
  if (code == "Insert") return "Ins";
  return std::string(code);
}

// Labels of predefined items that were given no text.
std::string predefined_label(const MenuItem& item) {
  // Text given with the item always wins. In the defaults the tab splits off the shortcut column,
  // and & marks the mnemonic letter.
  if (!item.text.empty()) return item.text;
  switch (item.predefined) {
    case PredefinedAction::copy: return "&Copy\tCtrl+C";
    case PredefinedAction::cut: return "Cu&t\tCtrl+X";
    case PredefinedAction::paste: return "&Paste\tCtrl+V";
    case PredefinedAction::select_all: return "Select &All\tCtrl+A";
    case PredefinedAction::undo: return "&Undo\tCtrl+Z";
    case PredefinedAction::redo: return "&Redo\tCtrl+Y";
    case PredefinedAction::minimize: return "&Minimize";
    case PredefinedAction::maximize: return "Ma&ximize";
    case PredefinedAction::fullscreen: return "Toggle &Full Screen";
    case PredefinedAction::hide: return "&Hide";
    case PredefinedAction::close_window: return "C&lose Window\tAlt+F4";
    case PredefinedAction::quit: return "&Quit";
    case PredefinedAction::about:
      // An about item with a name such as "Notes" shows "&About Notes"; without one it shows
      // "&About".
      return "&About" + (item.about && item.about->name ? " " + *item.about->name : std::string());
    default: return {};
  }
}

// Items with no meaning on this system are not shown.
bool shown(const MenuItem& item) {
  if (item.kind != MenuItemKind::predefined) return true;
  switch (item.predefined) {
    case PredefinedAction::hide_others:
    case PredefinedAction::show_all:
    case PredefinedAction::services:
    // fill skips these items entirely, so any shortcuts they carry are not registered.
    case PredefinedAction::bring_all_to_front: return false;
    default: return true;
  }
}

// A premultiplied 32-bit bitmap of the icon, scaled down (nearest pixel) to the menu's size.
HBITMAP menu_image(const RgbaImage& icon, UINT dpi) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  // At 144 dpi the target is 16 * 144 / 96 = 24 pixels. A 48 × 32 icon becomes 24 × 16, and an
  // icon whose longer side is already 24 or less keeps its size.
  const std::uint32_t target = menu_icon_size * dpi / USER_DEFAULT_SCREEN_DPI;
  const std::uint32_t longest = std::max(icon.width, icon.height);
  // The max with 1 keeps a thin icon from shrinking to nothing: a 100 × 1 icon with a target of 16
  // keeps a height of max(1, 0) = 1.
  const std::uint32_t width = longest <= target ? icon.width : std::max<std::uint32_t>(1, icon.width * target / longest);
  const std::uint32_t height =
      longest <= target ? icon.height : std::max<std::uint32_t>(1, icon.height * target / longest);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Nearest-pixel sampling: output row y reads source row y * icon.height / height, and
      // columns are scaled the same way.
      const std::size_t from = (std::size_t{y * icon.height / height} * icon.width + x * icon.width / width) * 4;
      const std::size_t to = (std::size_t{y} * width + x) * 4;
      const unsigned alpha = icon.rgba[from + 3];
      // Colours are premultiplied and stored in blue, green, red order. Red 200 at alpha 128
      // becomes 200 * 128 / 255 = 100 in the third byte.
      out[to + 0] = static_cast<std::uint8_t>(icon.rgba[from + 2] * alpha / 255);
      out[to + 1] = static_cast<std::uint8_t>(icon.rgba[from + 1] * alpha / 255);
      out[to + 2] = static_cast<std::uint8_t>(icon.rgba[from + 0] * alpha / 255);
      out[to + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return bitmap;
}

// The window that owns pop-up menus shown over no window of the program.
HWND popup_owner() {
  // Created once, on first use, and kept for the life of the process. It is never shown, and as a
  // tool window it takes no taskbar button.
  static HWND owner = [] {
    constexpr wchar_t owner_class[] = L"ORVIK_MENU_OWNER";
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = owner_class;
    RegisterClassExW(&type);
    return CreateWindowExW(WS_EX_TOOLWINDOW, owner_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           type.hInstance, nullptr);
  }();
  return owner;
}

// The editing message a predefined item sends to the focused control.
std::optional<UINT> editing_message(PredefinedAction action) {
  switch (action) {
    case PredefinedAction::copy: return WM_COPY;
    case PredefinedAction::cut: return WM_CUT;
    case PredefinedAction::paste: return WM_PASTE;
    case PredefinedAction::undo: return WM_UNDO;
    default: return std::nullopt;
  }
}

}  // namespace

// "KeyQ" gives 'Q', because a letter's virtual key equals its uppercase character. "Digit3" gives
// '3', "Numpad4" gives VK_NUMPAD0 + 4 and "F12" gives VK_F1 + 11. "F0", "F25" and unknown names
// give nullopt.
std::optional<WORD> virtual_key_of(const std::string& code) {
  const std::string_view key = code;
  if (key.size() == 4 && key.starts_with("Key") && key[3] >= 'A' && key[3] <= 'Z') return static_cast<WORD>(key[3]);
  if (key.size() == 6 && key.starts_with("Digit") && key[5] >= '0' && key[5] <= '9') return static_cast<WORD>(key[5]);
  if (key.size() == 7 && key.starts_with("Numpad") && key[6] >= '0' && key[6] <= '9') {
    return static_cast<WORD>(VK_NUMPAD0 + (key[6] - '0'));
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
      key.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
    // std::stoi cannot throw here, because the text is one or two digits already checked.
    const int number = std::stoi(std::string(key.substr(1)));
    if (number >= 1 && number <= 24) return static_cast<WORD>(VK_F1 + number - 1);
    return std::nullopt;
  }
  for (const auto& [name, virtual_key] : named_keys) {
    if (name == key) return virtual_key;
  }
  return std::nullopt;
}

std::string accelerator_label(const Accelerator& accelerator) {
  std::string label;
  // Modifiers always come in the order Win, Ctrl, Alt, Shift. Control, shift and "KeyS" give
  // "Ctrl+Shift+S".
  if (accelerator.super) label += "Win+";
  if (accelerator.control) label += "Ctrl+";
  if (accelerator.alt) label += "Alt+";
  if (accelerator.shift) label += "Shift+";
  return label + key_label(accelerator.key);
}

Win32MenuObject::Win32MenuObject(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate,
                                 MenuHooks hooks)
    : Menu(ui_thread, id, std::move(spec), delegate), hooks_(std::move(hooks)) {}

// do_remove_bar erases its entry from bars_, so taking begin() each time empties the map.
Win32MenuObject::~Win32MenuObject() {
  while (!bars_.empty()) do_remove_bar(bars_.begin()->first);
}

void Win32MenuObject::fill(HMENU menu, const std::vector<MenuItem>& items, Build& into, std::vector<ACCEL>& shortcuts,
                           WORD& next) {
  // One scale, the dpi asked for with no window, serves every icon in this build.
  const UINT dpi = compat::dpi_for_window(nullptr);
  for (const MenuItem& item : items) {
    if (!shown(item)) continue;
    if (item.kind == MenuItemKind::predefined && item.predefined == PredefinedAction::separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::string label = item.kind == MenuItemKind::predefined ? predefined_label(item) : item.text;
    if (item.accelerator) label += "\t" + accelerator_label(*item.accelerator);
    const std::wstring text = compat::wide(label);
    UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
    if (item.kind == MenuItemKind::check && item.checked) flags |= MF_CHECKED;
    UINT_PTR command = 0;
    if (item.kind == MenuItemKind::submenu) {
      HMENU submenu = CreatePopupMenu();
      fill(submenu, item.items, into, shortcuts, next);
      flags |= MF_POPUP;
      command = reinterpret_cast<UINT_PTR>(submenu);
    } else {
      // Numbers are 16 bits wide (a shortcut reports no more); 0 is no command.
      if (next == 0xFFFF) continue;
      // Numbers are shared by the whole tree, submenus included, so a command's number is unique
      // within its Build. Once 0xFFFE has been handed out, later command items are left out of the
      // menu.
      const WORD number = next++;
      // chosen() and do_popup map a reported number back to the item's key through this.
      into.commands.emplace(number, item.key);
      command = number;
      // A shortcut with the Windows key gets a label but no table entry, because ACCEL has no flag
      // for that key. A disabled item's shortcut is also left out, so the key does nothing.
      if (item.accelerator && !item.accelerator->super && item.enabled) {
        if (const auto key = virtual_key_of(item.accelerator->key)) {
          BYTE modifiers = FVIRTKEY;
          if (item.accelerator->control) modifiers |= FCONTROL;
          if (item.accelerator->shift) modifiers |= FSHIFT;
          if (item.accelerator->alt) modifiers |= FALT;
          shortcuts.push_back(ACCEL{modifiers, *key, number});
        }
      }
    }
    // For a submenu, command carries the submenu's handle. The submenu becomes part of the parent,
    // so DestroyMenu on the top menu destroys it as well.
    AppendMenuW(menu, flags, command, text.c_str());
    if (item.icon && (item.kind == MenuItemKind::icon || item.kind == MenuItemKind::submenu)) {
      if (HBITMAP image = menu_image(*item.icon, dpi)) {
        into.images.push_back(image);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = image;
        // The item just appended is the last one, so it is addressed by position (TRUE).
        SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
      }
    }
  }
}

Win32MenuObject::Build Win32MenuObject::build(bool bar) {
  Build made;
  made.menu = bar ? CreateMenu() : CreatePopupMenu();
  std::vector<ACCEL> shortcuts;
  WORD next = 1;
  fill(made.menu, spec().items, made, shortcuts, next);
  if (bar && !shortcuts.empty()) {
    // Pop-ups get no accelerator table; their shortcuts appear only in the labels.
    made.accelerators = CreateAcceleratorTableW(shortcuts.data(), static_cast<int>(shortcuts.size()));
  }
  return made;
}

void Win32MenuObject::release(Build& build) {
  if (build.menu) DestroyMenu(build.menu);
  if (build.accelerators) DestroyAcceleratorTable(build.accelerators);
  for (HBITMAP image : build.images) DeleteObject(image);
  // Reset, so the Build holds no handles afterwards.
  build = Build{};
}

void Win32MenuObject::attach(web::WindowId window, Win32WindowObject& host, Build& bar) {
  host.set_menu_bar(bar.menu, bar.accelerators, [this, window](WORD command) { chosen(window, command); });
}

void Win32MenuObject::chosen(web::WindowId window, WORD command) {
  auto bar = bars_.find(window);
  if (bar == bars_.end()) return;
  auto found = bar->second.commands.find(command);
  if (found == bar->second.commands.end()) return;
  report_activation(found->second, window);
}

void Win32MenuObject::do_replace() {
  for (auto it = bars_.begin(); it != bars_.end();) {
    Win32WindowObject* host = hooks_.window(it->first);
    // The old build stays alive until the new one is attached, so the window never refers to a
    // destroyed menu or table.
    Build old = std::exchange(it->second, Build{});
    if (!host) {
      // The window went; it gave its bar back first.
      release(old);
      it = bars_.erase(it);
      continue;
    }
    it->second = build(true);
    attach(it->first, *host, it->second);
    release(old);
    ++it;
  }
}

Status Win32MenuObject::do_show_as_bar(web::WindowId window) {
  Win32WindowObject* host = hooks_.window(window);
  if (!host) return Failure{"window not found"};
  if (auto shown_bar = bars_.find(window); shown_bar != bars_.end()) {
    // The window already shows this bar, so nothing is rebuilt.
    if (host->menu_bar() == shown_bar->second.menu) return {};
    release(shown_bar->second);
    bars_.erase(shown_bar);
  }
  auto& bar = bars_[window] = build(true);
  attach(window, *host, bar);
  return {};
}

void Win32MenuObject::do_remove_bar(web::WindowId window) {
  auto found = bars_.find(window);
  if (found == bars_.end()) return;
  Build bar = std::exchange(found->second, Build{});
  bars_.erase(found);
  Win32WindowObject* host = hooks_.window(window);
  // The window's bar is cleared only if it still shows this menu's, so a bar another menu has set
  // since is left alone.
  if (host && host->menu_bar() == bar.menu) host->set_menu_bar(nullptr, nullptr, {});
  release(bar);
}

Status Win32MenuObject::do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) {
  Win32WindowObject* host = window ? hooks_.window(*window) : nullptr;
  if (window && !host) return Failure{"window not found"};
  HWND owner = host ? host->native() : popup_owner();
  POINT point{};
  if (at && host) {
    const double factor = host->scale();
    // The position is in scaled units: at scale 1.5, (10, 20) becomes client pixel (15, 30) before
    // conversion to screen coordinates. A value that does not fit becomes 0.
    point = {checked_toolkit_int(at->x * factor).value_or(0), checked_toolkit_int(at->y * factor).value_or(0)};
    ClientToScreen(owner, &point);
  } else {
    GetCursorPos(&point);
  }
  Build popup = build(false);
  // The owner comes to the front first, or the menu would not close when the user clicks away.
  SetForegroundWindow(owner);
  // With TPM_RETURNCMD the chosen number is returned instead of posted, and 0 means the menu was
  // dismissed. TPM_NONOTIFY keeps notification messages from reaching the owner.
  const auto command = static_cast<WORD>(
      TrackPopupMenuEx(popup.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, owner, nullptr));
  // The commands are moved out before release resets popup.
  const std::map<WORD, std::uint64_t> commands = std::move(popup.commands);
  release(popup);
  if (auto found = commands.find(command); command != 0 && found != commands.end()) {
    // A pop-up shown over no window reports a default WindowId.
    report_activation(found->second, window.value_or(web::WindowId{}));
  }
  return {};
}

void Win32MenuObject::do_perform(const MenuItem& item, web::WindowId window) {
  // Quitting needs no window, so it is handled before the window lookup.
  if (item.predefined == PredefinedAction::quit) {
    hooks_.quit();
    return;
  }
  Win32WindowObject* host = hooks_.window(window);
  if (item.predefined == PredefinedAction::about) {
    // An about box needs no window either; without one it has no owner.
    const AboutBox box = about_box(item.about.value_or(AboutMetadata{}));
    MessageBoxW(host ? host->native() : nullptr, compat::wide(box.text).c_str(), compat::wide(box.title).c_str(),
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (!host) return;
  HWND native = host->native();
  // Editing items act on the control that has the keyboard focus.
  if (HWND focus = GetFocus()) {
    if (const auto message = editing_message(item.predefined)) {
      SendMessageW(focus, *message, 0, 0);
      return;
    }
    if (item.predefined == PredefinedAction::select_all) {
      SendMessageW(focus, EM_SETSEL, 0, -1);
      return;
    }
    if (item.predefined == PredefinedAction::redo) {
      SendMessageW(focus, WM_USER + 84, 0, 0);  // EM_REDO of rich edit controls
      return;
    }
  }
  switch (item.predefined) {
    case PredefinedAction::minimize: ShowWindow(native, SW_MINIMIZE); break;
    case PredefinedAction::maximize: ShowWindow(native, IsZoomed(native) ? SW_RESTORE : SW_MAXIMIZE); break;
    case PredefinedAction::fullscreen:
      // Toggles fullscreen against the state the window reports right now.
      host->apply(window_change::Flag{WindowFlag::fullscreen, !host->state(Placement::skipped).fullscreen});
      break;
    case PredefinedAction::hide: ShowWindow(native, SW_HIDE); break;
    // As the title bar's button, once the menu has finished: the window's delegate decides.
    case PredefinedAction::close_window: PostMessageW(native, WM_CLOSE, 0, 0); break;
    default: break;
  }
}

}  // namespace orvik::platform::win32
