/*
 * Turns a shortcut text such as "Shift + Alt + K" into a platform accelerator. parse_accelerator
 * splits the text at every "+", trims each part and rejects empty parts. Every part before the
 * last must name a modifier, which modifier_of maps to a flag on the accelerator. The last part
 * must be a key, which key_code_of maps to a physical key code. Any failure returns a message text
 * instead of an accelerator, and invalid_format words the ordering rule.
 */
#include "services/menu/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace orvik::services::menu {

namespace {

// Strips only spaces and tabs from both ends, so "  Alt\t" gives "Alt". A part made only of blanks
// becomes empty, which the parser then reports as an empty token.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Goes through unsigned char so that bytes above 127 never reach tolower as negative values. Names
// are compared in lower case, so "SHIFT", "Shift" and "shift" all match.
std::string lowered(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

enum class Modifier { control, shift, alt, super };

// Matching ignores case. "cmd", "command" and "meta" give super, while every CmdOrCtrl spelling
// gives control.
std::optional<Modifier> modifier_of(std::string_view token) {
  const std::string name = lowered(token);
  if (name == "shift") return Modifier::shift;
  if (name == "ctrl" || name == "control") return Modifier::control;
  if (name == "alt" || name == "option") return Modifier::alt;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") return Modifier::super;
  // The desktop's primary modifier: Control here.
  if (name == "commandorcontrol" || name == "commandorctrl" || name == "cmdorctrl" || name == "cmdorcontrol") {
    return Modifier::control;
  }
  return std::nullopt;
}

// The physical key code of a main key, or nothing when no key has that name.
std::optional<std::string> key_code_of(std::string_view token) {
  // A single character is a letter, a digit or one of the punctuation keys: "k" gives "KeyK", "7"
  // gives "Digit7" and "/" gives "Slash". A "+" never arrives here because the parser splits the
  // text at it.
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (std::isalpha(c)) return "Key" + std::string(1, static_cast<char>(std::toupper(c)));
    if (std::isdigit(c)) return "Digit" + std::string(1, static_cast<char>(c));
    static constexpr std::array<std::pair<char, std::string_view>, 11> punctuation{{
        {'-', "Minus"}, {'=', "Equal"}, {',', "Comma"}, {'.', "Period"}, {'/', "Slash"}, {'\\', "Backslash"},
        {';', "Semicolon"}, {'\'', "Quote"}, {'[', "BracketLeft"}, {']', "BracketRight"}, {'`', "Backquote"},
    }};
    for (const auto& [symbol, code] : punctuation) {
      if (symbol == token[0]) return std::string(code);
    }
    return std::nullopt;
  }
  // Longer names are compared in lower case, so "keyk" and "KeyK" both give "KeyK".
  const std::string name = lowered(token);
  if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3]))) {
    return "Key" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[3]))));
  }
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return "Digit" + std::string(1, name[5]);
  }
  if (name.size() == 7 && name.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(name[6]))) {
    return "Numpad" + std::string(1, name[6]);
  }
  // Function keys are "f" followed by one or two digits with no leading zero. "F12" gives 12 and
  // then "F12". "F25" passes this shape but fails the 1 to 24 range. "F0" and "F05" fail the
  // shape, fall through to the table, and find no match there. stoi only sees one or two digits
  // here.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
      name[1] != '0') {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  // Aliases share a code: "return" and "enter" both give Enter, and "plus", "numadd" and
  // "numpadadd" all give NumpadAdd. The search is linear over this small table.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 44> named{{
      {"enter", "Enter"}, {"return", "Enter"}, {"space", "Space"}, {"tab", "Tab"}, {"backspace", "Backspace"},
      {"delete", "Delete"}, {"del", "Delete"}, {"escape", "Escape"}, {"esc", "Escape"}, {"home", "Home"},
      {"end", "End"}, {"pageup", "PageUp"}, {"pagedown", "PageDown"}, {"insert", "Insert"}, {"up", "ArrowUp"},
      {"arrowup", "ArrowUp"}, {"down", "ArrowDown"}, {"arrowdown", "ArrowDown"}, {"left", "ArrowLeft"},
      {"arrowleft", "ArrowLeft"}, {"right", "ArrowRight"}, {"arrowright", "ArrowRight"}, {"minus", "Minus"},
      {"equal", "Equal"}, {"comma", "Comma"}, {"period", "Period"}, {"slash", "Slash"},
      {"backslash", "Backslash"}, {"semicolon", "Semicolon"}, {"quote", "Quote"},
      {"bracketleft", "BracketLeft"}, {"bracketright", "BracketRight"}, {"backquote", "Backquote"},
      {"numpadadd", "NumpadAdd"}, {"numpadsubtract", "NumpadSubtract"}, {"numpadmultiply", "NumpadMultiply"},
      {"numpaddivide", "NumpadDivide"}, {"numpaddecimal", "NumpadDecimal"}, {"numpadenter", "NumpadEnter"},
      {"printscreen", "PrintScreen"}, {"plus", "NumpadAdd"}, {"numadd", "NumpadAdd"}, {"numsub", "NumpadSubtract"},
      {"numenter", "NumpadEnter"},
  }};
  for (const auto& [key, code] : named) {
    if (key == name) return std::string(code);
  }
  return std::nullopt;
}

std::string invalid_format(std::string_view text) {
  return "Invalid accelerator format: \"" + std::string(text) +
         "\", an accelerator should have the modifiers first and only one main key, for example: \"Shift + Alt + K\"";
}

}  // namespace

// Example: "CmdOrCtrl + Shift + S" gives the parts "CmdOrCtrl", "Shift" and "S". The first two set
// control and shift, and the last sets the key to "KeyS".
Result<platform::Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> tokens;
  // Each "+" ends a part, and the text after the last "+" is the final part, so N plus signs give
  // N+1 parts. "Ctrl+" gives "Ctrl" and an empty part, and an empty text gives one empty part.
  for (std::size_t start = 0;;) {
    const auto plus = text.find('+', start);
    tokens.push_back(trimmed(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // Empty parts are rejected before any name is checked, so "", "Ctrl++K" and "+K" all fail here.
  if (std::ranges::any_of(tokens, [](std::string_view token) { return token.empty(); })) {
    return Failure{"Found empty token while parsing accelerator: " + std::string(text)};
  }
  platform::Accelerator accelerator;
  for (std::size_t index = 0; index + 1 < tokens.size(); ++index) {
    // Everything before the last part is a modifier: a key there is a key before a modifier or a
    // second main key.
    const auto modifier = modifier_of(tokens[index]);
    if (!modifier) return Failure{invalid_format(text)};
    // A repeated modifier, such as "Ctrl+Control+K", only sets the same flag again.
    switch (*modifier) {
      case Modifier::control: accelerator.control = true; break;
      case Modifier::shift: accelerator.shift = true; break;
      case Modifier::alt: accelerator.alt = true; break;
      case Modifier::super: accelerator.super = true; break;
    }
  }
  const std::string_view main = tokens.back();
  // A modifier as the last part, as in "Shift" or "Ctrl+Alt", fails with the format message rather
  // than the unknown-key message.
  if (modifier_of(main)) return Failure{invalid_format(text)};
  auto code = key_code_of(main);
  // Only a last part that names no modifier and no key reaches this message, for example
  // "Ctrl+Foo".
  if (!code) return Failure{"Couldn't recognize \"" + std::string(main) + "\" as a valid key for an accelerator"};
  accelerator.key = std::move(*code);
  return accelerator;
}

}  // namespace orvik::services::menu
