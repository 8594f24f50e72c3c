// Feeds arbitrary texts to the readers of channel ids: the `__CHANNEL__:ID` text a page passes
// for a channel argument (as text and as the JSON value a command decodes), and the data id a
// page sends in the channel fetch's request header. Checks each against a reference reading of
// the same rule, and that an id written back as text reads as the same id.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "bridge/channel_ref.hpp"
#include "support/text.hpp"

namespace {

namespace bridge = orvik::bridge;

void require(bool condition) {
  if (!condition) std::abort();
}

// An optional "+", then one or more decimal digits whose value fits 32 bits; leading zeros are
// allowed in any number.
std::optional<std::uint32_t> reference_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  const std::string_view digits = text.substr(first);
  if (digits.size() > 10) return std::nullopt;
  const std::uint64_t value = std::strtoull(std::string(digits).c_str(), nullptr, 10);
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

void check_reference(std::string_view text) {
  const auto parsed = bridge::parse_channel_ref(text);
  const auto expected = text.starts_with(bridge::channel_ref_prefix)
                            ? reference_decimal(text.substr(bridge::channel_ref_prefix.size()))
                            : std::nullopt;
  require(parsed.has_value() == expected.has_value());
  if (parsed) {
    require(*parsed == *expected);
    const auto again = bridge::parse_channel_ref(bridge::channel_ref_text(*parsed));
    require(again && *again == *parsed);
  } else {
    require(parsed.error() == bridge::invalid_channel_value_message(text));
  }

  // The data id header: visible ASCII or tab only, then the same decimal rule.
  const auto header_id =
      orvik::is_visible_ascii_or_tab(text) ? orvik::parse_decimal_u32(text) : std::nullopt;
  require(header_id == reference_decimal(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_reference(text);

  // As a command argument: a JSON string reads as its text does; anything else is refused.
  const boost::json::value as_string(text);
  const auto from_string = bridge::decode_channel_ref(as_string);
  const auto direct = bridge::parse_channel_ref(text);
  require(from_string.has_value() == direct.has_value());
  if (from_string) require(*from_string == *direct);

  boost::system::error_code failed;
  const auto value = boost::json::parse(text, failed);
  if (failed) return 0;
  const auto decoded = bridge::decode_channel_ref(value);
  if (!value.is_string()) {
    require(!decoded && !decoded.error().empty());
  } else {
    const auto inner = bridge::parse_channel_ref(value.get_string());
    require(decoded.has_value() == inner.has_value());
    if (decoded) require(*decoded == *inner);
  }
  return 0;
}
