#pragma once
// Reading a family command's arguments from the call's payload, and the failure texts that every
// family gives the page: an argument that cannot be read rejects the call with
// "invalid args `{key}` for command `{command}`: {message}", and a failure of the windowing layer
// with "runtime error: {error}".
//
// Arguments are the keys of the payload's JSON object. A decoder (support/json_reading.hpp) turns
// the value under a key into a typed value, or fails with the reader's message ("invalid type:
// string \"a\", expected a boolean"); families write decoders of their own for their shapes with
// the same vocabulary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/value.hpp>

#include "bridge/call.hpp"
#include "support/json_reading.hpp"
#include "support/result.hpp"
#include "support/try.hpp"

namespace orvik::bridge {

// ---- failure texts ----

[[nodiscard]] std::string invalid_args_text(std::string_view key, std::string_view command,
                                            std::string_view message);
[[nodiscard]] std::string missing_key_message(std::string_view command, std::string_view key);
[[nodiscard]] std::string bytes_payload_message(std::string_view command, std::string_view key);
[[nodiscard]] std::string runtime_error_text(std::string_view error);

// ---- the reader ----

// The arguments of one call. Holds a reference to the payload, which must outlive the reader.
class CommandArguments {
 public:
  // `command`: the family command, the text after "|" of the command name.
  // `text`, when given, is the JSON text `body` was read from; it must outlive the reader too.
  CommandArguments(std::string_view command, const CallBody& body, const PayloadText* text = nullptr);

  // The value under `key`; absent is the missing-key failure.
  template <class Decode>
  [[nodiscard]] auto required(std::string_view key, Decode&& decode) const
      -> Result<std::decay_t<decltype(*decode(std::declval<const boost::json::value&>()))>> {
    auto found = ORVIK_TRY(find(key, true));
    return decoded(key, decode(*found));
  }

  // The value under `key`; absent or null gives nothing.
  template <class Decode>
  [[nodiscard]] auto optional(std::string_view key, Decode&& decode) const
      -> Result<std::optional<std::decay_t<decltype(*decode(std::declval<const boost::json::value&>()))>>> {
    using Value = std::decay_t<decltype(*decode(std::declval<const boost::json::value&>()))>;
    auto found = ORVIK_TRY(find(key, false));
    if (found == nullptr) return std::optional<Value>{};
    auto value = ORVIK_TRY(decoded(key, decode(*found)));
    return std::optional<Value>{std::move(value)};
  }

  // The first key that some object within the value under `key` names twice, read from the
  // payload's text; none without a text. For options that must not keep one of two values
  // silently, as a struct read from the text would not.
  [[nodiscard]] std::optional<std::string> first_duplicate_key(std::string_view key) const;

  // The whole failure text for `key` with a message of the caller's own.
  [[nodiscard]] std::string invalid(std::string_view key, std::string_view message) const;

  [[nodiscard]] const std::string& command() const { return command_; }

 private:
  // The value under `key`; nullptr when an optional key is absent or null. Fails with the whole
  // text when the payload is bytes, or when a required key is absent.
  [[nodiscard]] Result<const boost::json::value*> find(std::string_view key, bool required) const;

  template <class T>
  Result<T> decoded(std::string_view key, Result<T> value) const {
    if (!value) return Failure{invalid(key, value.error())};
    return value;
  }

  std::string command_;
  const CallBody& body_;
  const PayloadText* text_;
};

}  // namespace orvik::bridge
