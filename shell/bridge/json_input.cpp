#include "bridge/json_input.hpp"

#include <algorithm>

#include <boost/json/parser.hpp>

namespace orvik::bridge {

std::string json_error_message(std::string_view text, std::size_t offset, const boost::system::error_code& error) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return error.message() + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<boost::json::value> parse_json_input(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = max_json_input_depth;
  boost::json::parser parser(boost::json::storage_ptr(), options);
  boost::system::error_code error;
  const std::size_t consumed = parser.write(text.data(), text.size(), error);
  if (error) return Failure{json_error_message(text, consumed, error)};
  return parser.release();
}

}  // namespace orvik::bridge
