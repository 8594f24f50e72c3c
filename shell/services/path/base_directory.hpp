#pragma once
// The base folders a page can ask for by number (the numbering is part of the page contract),
// and where each is on the system.

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "platform/folders/system_folders.hpp"
#include "services/path/path_syntax.hpp"
#include "support/result.hpp"

namespace orvik::services::path {

enum class BaseDirectory : std::uint16_t {
  audio = 1,
  cache = 2,
  config = 3,
  data = 4,
  local_data = 5,
  document = 6,
  download = 7,
  picture = 8,
  public_share = 9,
  video = 10,
  resource = 11,
  temp = 12,
  app_config = 13,
  app_data = 14,
  app_local_data = 15,
  app_cache = 16,
  app_log = 17,
  desktop = 18,
  executable = 19,
  font = 20,
  home = 21,
  runtime = 22,
  template_folder = 23,
};

inline constexpr std::string_view unknown_path_text = "unknown path";

// The number under `directory` as a base folder, or the reader's message: a number outside 1 to
// 23 is "invalid value: 24, expected one of: 1, 2, …, 23".
[[nodiscard]] Result<BaseDirectory> decode_base_directory(const boost::json::value& value);

// Where `directory` is: the system's folder, the App… ones joined with the program's
// `identifier`. Fails with "unknown path" when the system has no such folder.
[[nodiscard]] Result<std::string> base_folder(Syntax syntax, BaseDirectory directory,
                                              const platform::SystemFolders& folders, std::string_view identifier);

}  // namespace orvik::services::path
