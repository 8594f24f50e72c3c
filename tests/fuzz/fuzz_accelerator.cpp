// Feeds arbitrary texts to the menu accelerator parser. Checks that a parsed shortcut names one
// key code that reads back as itself, and that a refusal is one of the menu layer's three texts and
// quotes the input where it says it does.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/menu/accelerator.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = orvik::services::menu::parse_accelerator(text);
  if (parsed) {
    require(!parsed->key.empty());
    // The key code is itself a key name the parser reads back to the same code.
    const auto key = orvik::services::menu::parse_accelerator(parsed->key);
    require(key && key->key == parsed->key && !key->control && !key->shift && !key->alt && !key->super);
    // Parsing is a function of the text: the same text gives the same shortcut.
    const auto again = orvik::services::menu::parse_accelerator(text);
    require(again && *again == *parsed);
    return 0;
  }
  const std::string& error = parsed.error();
  constexpr std::string_view empty_token = "Found empty token while parsing accelerator: ";
  constexpr std::string_view bad_format = "Invalid accelerator format: \"";
  if (error.starts_with(empty_token)) {
    require(error.substr(empty_token.size()) == text);
  } else if (error.starts_with(bad_format)) {
    require(error.substr(bad_format.size(), text.size()) == text);
    require(error.ends_with("for example: \"Shift + Alt + K\""));
  } else {
    require(error.starts_with("Couldn't recognize \"") && error.ends_with("\" as a valid key for an accelerator"));
  }
  return 0;
}
