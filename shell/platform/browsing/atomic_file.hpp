#pragma once
// Small state files of the client (remembered answers, zoom levels): read whole, replaced whole,
// never seen half written.

#include <filesystem>
#include <string>

#include <boost/json/object.hpp>

#include "support/result.hpp"

namespace orvik::platform::browsing {

// Writes `text` to a new file beside `path`, flushes it to disk and renames it over `path`, so
// that a reader (or the next start after a crash) finds the old content or the new, never a mix.
// Creates the folder when it is missing.
[[nodiscard]] Status replace_file_atomically(const std::filesystem::path& path, const std::string& text);

// The JSON object stored at `path`; an empty object when the file is missing, unreadable or not
// a JSON object (the file is then rewritten on the next change).
boost::json::object read_json_object(const std::filesystem::path& path);

}  // namespace orvik::platform::browsing

namespace orvik::platform::browsing {

// replace_file_atomically with the object serialised as JSON.
[[nodiscard]] Status write_json_object(const std::filesystem::path& path, const boost::json::object& object);

}  // namespace orvik::platform::browsing
