#include "config/duplicate_keys.hpp"

#include <cstdint>
#include <set>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>

#include "support/json_reading.hpp"

namespace orvik::config {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// Follows the member path down from the top and, inside the value it leads to, keeps the keys of
// every open object; stops the reader at the first key seen twice there.
struct DuplicateFinder {
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  // One open object or array.
  struct Container {
    bool inside = false;  // within the value the path leads to
    // Off the path: -1. On it: how many path members lead here (only objects lead further).
    std::ptrdiff_t path_depth = -1;
    std::set<std::string, std::less<>> keys;  // kept only inside
    std::string last_key;                     // kept only on the path, to follow it
    bool holds_target = false;                // the path's last member was seen in this object
  };

  std::span<const std::string_view> path;
  std::vector<Container> open;
  std::string key;
  std::optional<std::string> duplicate;

  void begin_container() {
    Container child;
    if (open.empty()) {
      child.path_depth = 0;
    } else if (const Container& parent = open.back(); parent.inside) {
      child.inside = true;
    } else if (parent.path_depth >= 0 && static_cast<std::size_t>(parent.path_depth) < path.size() &&
               parent.last_key == path[static_cast<std::size_t>(parent.path_depth)]) {
      child.path_depth = parent.path_depth + 1;
    }
    if (child.path_depth >= 0 && static_cast<std::size_t>(child.path_depth) == path.size()) child.inside = true;
    open.push_back(std::move(child));
  }
  void end_container() { open.pop_back(); }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) {
    begin_container();
    return true;
  }
  bool on_object_end(std::size_t, error_code&) {
    end_container();
    return true;
  }
  bool on_array_begin(error_code&) {
    begin_container();
    return true;
  }
  bool on_array_end(std::size_t, error_code&) {
    end_container();
    return true;
  }
  bool on_key_part(json::string_view part, std::size_t, error_code&) {
    key.append(part.data(), part.size());
    return true;
  }
  bool on_key(json::string_view part, std::size_t, error_code& error) {
    key.append(part.data(), part.size());
    Container& object = open.back();
    if (object.inside && !object.keys.insert(key).second) {
      duplicate = std::move(key);
      error = json::error::extra_data;  // stops the reader here
      return false;
    }
    if (object.path_depth >= 0) {
      // The member the path ends with, given twice, is itself the duplicate.
      if (!path.empty() && static_cast<std::size_t>(object.path_depth) + 1 == path.size() && key == path.back()) {
        if (object.holds_target) {
          duplicate = std::move(key);
          error = json::error::extra_data;
          return false;
        }
        object.holds_target = true;
      }
      object.last_key = key;
    }
    key.clear();
    return true;
  }
  bool on_string_part(json::string_view, std::size_t, error_code&) { return true; }
  bool on_string(json::string_view, std::size_t, error_code&) { return true; }
  bool on_number_part(json::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, error_code&) { return true; }
  bool on_uint64(std::uint64_t, json::string_view, error_code&) { return true; }
  bool on_double(double, json::string_view, error_code&) { return true; }
  bool on_bool(bool, error_code&) { return true; }
  bool on_null(error_code&) { return true; }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }
};

}  // namespace

std::optional<std::string> first_duplicate_key(std::string_view text) { return first_duplicate_key(text, {}); }

std::optional<std::string> first_duplicate_key(std::string_view text, std::span<const std::string_view> path) {
  json::parse_options options;
  options.max_depth = json_reading::max_input_depth;
  json::basic_parser<DuplicateFinder> parser(options);
  parser.handler().path = path;
  error_code error;
  parser.write_some(false, text.data(), text.size(), error);
  return std::move(parser.handler().duplicate);
}

}  // namespace orvik::config
