// Shortcut texts of menu items: what each form parses to, and the menu layer's failure texts.

#include "services/menu/accelerator.hpp"

#include <gtest/gtest.h>

namespace orvik::services::menu {
namespace {

using platform::Accelerator;

// The designated initializers leave every modifier not named false and fix the key to the expected
// key code.
struct Parsed {
  const char* text;
  Accelerator expected;
};

// The tables show these rules: modifiers come first and match in any case; spaces around "+" are
// trimmed; "CmdOrCtrl" means control, "Option" means alt, and "Meta" means super. Letters become
// "KeyK", digits become "Digit1", "=" becomes "Equal", "-" becomes "Minus" and "Return" becomes
// "Enter". Names that are already key codes pass through.
TEST(Accelerator, ModifiersFirstThenOneKey) {
  const Parsed cases[] = {
      {"Shift + Alt + K", {.shift = true, .alt = true, .key = "KeyK"}},
      {"CmdOrCtrl+S", {.control = true, .key = "KeyS"}},
      {"commandorcontrol+shift+z", {.control = true, .shift = true, .key = "KeyZ"}},
      {"Ctrl+Super+1", {.control = true, .super = true, .key = "Digit1"}},
      {"Option+F12", {.alt = true, .key = "F12"}},
      {"F24", {.key = "F24"}},
      {"Control+=", {.control = true, .key = "Equal"}},
      {"Ctrl+-", {.control = true, .key = "Minus"}},
      {"alt+ArrowUp", {.alt = true, .key = "ArrowUp"}},
      {"Ctrl+Return", {.control = true, .key = "Enter"}},
      {"KeyQ", {.key = "KeyQ"}},
      {"Meta+Numpad5", {.super = true, .key = "Numpad5"}},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_accelerator(text);
    // The parser returns an expected-like result, so its error is printed, and the loop stops at
    // the first text that fails to parse.
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, expected) << text;
  }
}

// An empty token is reported with the whole text, including an empty string, a doubled "+" and a
// blank last token. Modifiers out of order, two keys or no key give the format message. An unknown
// key is quoted alone. Function keys go from F1 to F24 only.
TEST(Accelerator, FailureTexts) {
  const std::string format_tail =
      ", an accelerator should have the modifiers first and only one main key, for example: \"Shift + Alt + K\"";
  const std::pair<const char*, std::string> cases[] = {
      {"Ctrl++K", "Found empty token while parsing accelerator: Ctrl++K"},
      {"", "Found empty token while parsing accelerator: "},
      {"Shift+ ", "Found empty token while parsing accelerator: Shift+ "},
      {"K+Shift", "Invalid accelerator format: \"K+Shift\"" + format_tail},
      {"Ctrl+A+B", "Invalid accelerator format: \"Ctrl+A+B\"" + format_tail},
      {"Shift+Alt", "Invalid accelerator format: \"Shift+Alt\"" + format_tail},
      {"Ctrl+F25", "Couldn't recognize \"F25\" as a valid key for an accelerator"},
      {"Ctrl+Banana", "Couldn't recognize \"Banana\" as a valid key for an accelerator"},
      {"Ctrl+F0", "Couldn't recognize \"F0\" as a valid key for an accelerator"},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_accelerator(text);
    // The assertion comes first because the error may be read only from a failed result.
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), expected);
  }
}

}  // namespace
}  // namespace orvik::services::menu
