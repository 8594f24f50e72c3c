// Feeds arbitrary JSON texts to the menu item options reader, as the options of each kind and as
// an item list. Checks that a refusal is either a decoder message or one of the menu layer's
// whole texts, and that what is read keeps the shape of its input: nested options only under a
// menu or submenu, about metadata only on a predefined item.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include <boost/json/parse.hpp>

#include "services/menu/item_options.hpp"

namespace {

namespace menu = orvik::services::menu;

void require(bool condition) {
  if (!condition) std::abort();
}

void check(const menu::ItemOptions& options, int depth) {
  require(depth < 1000);
  if (options.about) require(options.kind == menu::Kind::predefined);
  if (!options.items.empty()) require(options.kind == menu::Kind::menu || options.kind == menu::Kind::submenu);
  for (const auto& element : options.items) {
    if (const auto* nested = std::get_if<std::shared_ptr<const menu::ItemOptions>>(&element)) {
      require(*nested != nullptr);
      check(**nested, depth + 1);
    }
  }
}

void check_error(const menu::OptionsError& error) {
  require(!error.text.empty());
  if (error.whole) {
    require(error.text.starts_with("menu error: ") || error.text == menu::predefined_item_required_text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::system::error_code failed;
  const auto value = boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), failed);
  if (failed) return 0;
  for (auto kind : {menu::Kind::menu, menu::Kind::menu_item, menu::Kind::predefined, menu::Kind::submenu,
                    menu::Kind::check, menu::Kind::icon}) {
    const auto options = menu::decode_item_options(value, kind);
    if (options) {
      require(options->kind == kind);
      check(*options, 0);
    } else {
      check_error(options.error());
    }
  }
  const auto list = menu::decode_item_list(value);
  if (list) {
    require(value.is_array() && list->size() == value.get_array().size());
  } else {
    check_error(list.error());
  }
  return 0;
}
