#include "bridge/command_arguments.hpp"

#include <array>
#include <charconv>
#include <limits>

#include <boost/json/serialize.hpp>

#include "config/duplicate_keys.hpp"

namespace orvik::bridge {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view message) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(message);
  return text;
}

std::string missing_key_message(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

std::string bytes_payload_message(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command)
      .append(" expected a value for key ")
      .append(key)
      .append(" but the IPC call used a bytes payload");
  return text;
}

std::string runtime_error_text(std::string_view error) { return "runtime error: " + std::string(error); }

namespace {

// The shortest text that reads back as the same number, always with a fraction or an exponent
// so that it does not pass for an integer.
std::string float_text(double number) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf and nan
  return text;
}

}  // namespace

std::string describe_json_value(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::null:
      return "null";
    case boost::json::kind::bool_:
      return value.get_bool() ? "boolean `true`" : "boolean `false`";
    case boost::json::kind::int64:
      return "integer `" + std::to_string(value.get_int64()) + "`";
    case boost::json::kind::uint64:
      return "integer `" + std::to_string(value.get_uint64()) + "`";
    case boost::json::kind::double_:
      return "floating point `" + float_text(value.get_double()) + "`";
    case boost::json::kind::string:
      return "string " + boost::json::serialize(value);
    case boost::json::kind::array:
      return "sequence";
    case boost::json::kind::object:
      return "map";
  }
  return "value";
}

std::string invalid_type_message(const boost::json::value& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

std::string invalid_value_message(const boost::json::value& value, std::string_view expected) {
  return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected);
}

Result<std::string> decode_string(const boost::json::value& value) {
  if (!value.is_string()) return Failure{invalid_type_message(value, "a string")};
  return std::string(value.get_string());
}

Result<bool> decode_bool(const boost::json::value& value) {
  if (!value.is_bool()) return Failure{invalid_type_message(value, "a boolean")};
  return value.get_bool();
}

Result<double> decode_f64(const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::int64:
      return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
      return static_cast<double>(value.get_uint64());
    case boost::json::kind::double_:
      return value.get_double();
    default:
      return Failure{invalid_type_message(value, "f64")};
  }
}

namespace {

// An integer of type T: integers within T's range; any other value is a failure naming `expected`.
template <class T>
Result<T> decode_integer(const boost::json::value& value, std::string_view expected) {
  if (value.is_int64()) {
    const std::int64_t number = value.get_int64();
    if (std::in_range<T>(number)) return static_cast<T>(number);
    return Failure{invalid_value_message(value, expected)};
  }
  if (value.is_uint64()) {
    const std::uint64_t number = value.get_uint64();
    if (std::in_range<T>(number)) return static_cast<T>(number);
    return Failure{invalid_value_message(value, expected)};
  }
  return Failure{invalid_type_message(value, expected)};
}

}  // namespace

Result<std::int32_t> decode_i32(const boost::json::value& value) { return decode_integer<std::int32_t>(value, "i32"); }
Result<std::int64_t> decode_i64(const boost::json::value& value) { return decode_integer<std::int64_t>(value, "i64"); }
Result<std::uint8_t> decode_u8(const boost::json::value& value) { return decode_integer<std::uint8_t>(value, "u8"); }
Result<std::uint32_t> decode_u32(const boost::json::value& value) { return decode_integer<std::uint32_t>(value, "u32"); }
Result<std::uint64_t> decode_u64(const boost::json::value& value) { return decode_integer<std::uint64_t>(value, "u64"); }

Result<boost::json::value> decode_json(const boost::json::value& value) { return value; }

CommandArguments::CommandArguments(std::string_view command, const CallBody& body, const PayloadText* text)
    : command_(command), body_(body), text_(text) {}

std::optional<std::string> CommandArguments::first_duplicate_key(std::string_view key) const {
  if (text_ == nullptr || !text_->text) return std::nullopt;
  if (text_->member.empty()) {
    const std::array path{key};
    return config::first_duplicate_key(*text_->text, path);
  }
  const std::array path{text_->member, key};
  return config::first_duplicate_key(*text_->text, path);
}

std::string CommandArguments::invalid(std::string_view key, std::string_view message) const {
  return invalid_args_text(key, command_, message);
}

Result<const boost::json::value*> CommandArguments::find(std::string_view key, bool required) const {
  if (std::holds_alternative<RawBytes>(body_)) return Failure{invalid(key, bytes_payload_message(command_, key))};
  // A payload that is not an object holds no keys.
  const auto& payload = std::get<boost::json::value>(body_);
  const boost::json::value* found = payload.is_object() ? payload.get_object().if_contains(key) : nullptr;
  if (found == nullptr && required) return Failure{invalid(key, missing_key_message(command_, key))};
  if (found != nullptr && found->is_null() && !required) found = nullptr;
  return found;
}

}  // namespace orvik::bridge
