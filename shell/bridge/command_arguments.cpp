/*
 * Builds the failure texts that family commands reject with, and looks up argument values in a
 * call's payload for `CommandArguments`. `find` is the lookup shared by `required` and `optional`,
 * and each failure it returns is already wrapped in the invalid-args text naming the key and the
 * command.
 */
#include "bridge/command_arguments.hpp"

#include <array>

#include "config/duplicate_keys.hpp"

namespace orvik::bridge {

// For key "path", command "open" and message "bad" this gives: invalid args `path` for command
// `open`: bad.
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

CommandArguments::CommandArguments(std::string_view command, const CallBody& body, const PayloadText* text)
    : command_(command), body_(body), text_(text) {}

std::optional<std::string> CommandArguments::first_duplicate_key(std::string_view key) const {
  if (text_ == nullptr || !text_->text) return std::nullopt;
  // The duplicate check follows a path into the payload text: the key alone when `member` is
  // empty, otherwise `member` and then the key.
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
  // A bytes payload fails for every key, required or optional, with the bytes message inside the
  // invalid-args text.
  if (std::holds_alternative<RawBytes>(body_)) return Failure{invalid(key, bytes_payload_message(command_, key))};
  // A payload that is not an object holds no keys.
  const auto& payload = std::get<boost::json::value>(body_);
  const boost::json::value* found = payload.is_object() ? payload.get_object().if_contains(key) : nullptr;
  if (found == nullptr && required) return Failure{invalid(key, missing_key_message(command_, key))};
  // An explicit null counts as absent only for an optional key; a required key holding null is
  // returned, and its decoder decides.
  if (found != nullptr && found->is_null() && !required) found = nullptr;
  return found;
}

}  // namespace orvik::bridge
