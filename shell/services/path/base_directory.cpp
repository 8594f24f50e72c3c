/*
 * Turns a page's numeric base-folder code into a BaseDirectory, and then into a folder path.
 * decode_base_directory reads the JSON value as an unsigned 16-bit number and accepts only 1 to
 * 23. base_folder maps the enum onto the system's folder list: it joins the five app_* kinds with
 * the program's identifier and passes every other kind to system_folder. Both steps report failure
 * through Result.
 */
#include "services/path/base_directory.hpp"

#include <utility>
#include <optional>

#include "bridge/command_arguments.hpp"
#include "support/try.hpp"

namespace orvik::services::path {

namespace {

// Bounds of the codes decode_base_directory accepts; they equal the first and last BaseDirectory
// values.
constexpr std::uint16_t first_directory = 1;
constexpr std::uint16_t last_directory = 23;

// Builds the list for the failure message, "one of: 1, 2, …, 23", by counting through the range,
// with a comma before every number but the first.
std::string expected_numbers() {
  std::string text = "one of: ";
  for (std::uint16_t number = first_directory; number <= last_directory; ++number) {
    if (number != first_directory) text += ", ";
    text += std::to_string(number);
  }
  return text;
}

// The number is read as an unsigned 16-bit integer first, as the page contract defines it.
Result<std::uint16_t> decode_u16(const boost::json::value& value) {
  constexpr std::string_view expected = "u16";
  // Both JSON integer storages are checked because a number may be held signed or unsigned. -1 or
  // 70000 fails as an invalid value, while 3.0 or "3" fails as an invalid type.
  if (value.is_int64()) {
    if (!std::in_range<std::uint16_t>(value.get_int64())) return json_reading::invalid_value(value, expected);
    return static_cast<std::uint16_t>(value.get_int64());
  }
  if (value.is_uint64()) {
    if (!std::in_range<std::uint16_t>(value.get_uint64())) return json_reading::invalid_value(value, expected);
    return static_cast<std::uint16_t>(value.get_uint64());
  }
  return json_reading::invalid_type(value, expected);
}

// Covers plain system folders only. The app_* kinds fall to the default and give nullopt, since
// base_folder handles them before it calls here.
std::optional<std::string> system_folder(BaseDirectory directory, const platform::SystemFolders& folders) {
  switch (directory) {
    case BaseDirectory::audio: return folders.audio;
    case BaseDirectory::cache: return folders.cache;
    case BaseDirectory::config: return folders.config;
    case BaseDirectory::data: return folders.data;
    case BaseDirectory::local_data: return folders.local_data;
    case BaseDirectory::document: return folders.document;
    case BaseDirectory::download: return folders.download;
    case BaseDirectory::picture: return folders.picture;
    case BaseDirectory::public_share: return folders.public_share;
    case BaseDirectory::video: return folders.video;
    case BaseDirectory::resource: return folders.resource;
    case BaseDirectory::temp: return folders.temp;
    case BaseDirectory::desktop: return folders.desktop;
    case BaseDirectory::executable: return folders.executable;
    case BaseDirectory::font: return folders.font;
    case BaseDirectory::home: return folders.home;
    case BaseDirectory::runtime: return folders.runtime;
    case BaseDirectory::template_folder: return folders.template_folder;
    default: return std::nullopt;
  }
}

}  // namespace

Result<BaseDirectory> decode_base_directory(const boost::json::value& value) {
  auto number = ORVIK_TRY(decode_u16(value));
  // A u16 in range but outside 1 to 23, such as 0 or 24, gets this message. Anything that is not a
  // u16 keeps decode_u16's message through ORVIK_TRY.
  if (number < first_directory || number > last_directory) {
    return Failure{"invalid value: " + std::to_string(number) + ", expected " + expected_numbers()};
  }
  // The cast is sound because every number from 1 to 23 names an enumerator.
  return static_cast<BaseDirectory>(number);
}

Result<std::string> base_folder(Syntax syntax, BaseDirectory directory, const platform::SystemFolders& folders,
                                std::string_view identifier) {
  // The program's own folders: a system folder joined with the identifier.
  std::optional<std::string> under;
  // Extra folder pushed after the identifier; only app_log sets it.
  std::string_view below;
  switch (directory) {
    case BaseDirectory::app_config: under = folders.config; break;
    case BaseDirectory::app_data: under = folders.data; break;
    case BaseDirectory::app_local_data: under = folders.local_data; break;
    case BaseDirectory::app_cache: under = folders.cache; break;
    // With local data "/home/u/.local/share" and identifier "id" on unix, app_log becomes
    // "/home/u/.local/share/id/logs".
    case BaseDirectory::app_log: under = folders.local_data; below = "logs"; break;
    default: {
      auto folder = system_folder(directory, folders);
      // An absent or empty system folder gives the same "unknown path" failure as a missing app
      // base.
      if (!folder || folder->empty()) return Failure{std::string(unknown_path_text)};
      return std::move(*folder);
    }
  }
  if (!under || under->empty()) return Failure{std::string(unknown_path_text)};
  // push is used for both joins, so an identifier that is itself absolute replaces the base rather
  // than being appended.
  std::string folder = push(syntax, *under, identifier);
  if (!below.empty()) folder = push(syntax, folder, below);
  return folder;
}

}  // namespace orvik::services::path
