#pragma once
// The argument shapes of the `path` family's commands, decoded from the call's payload.

#include <optional>
#include <string>
#include <vector>

#include "bridge/command_arguments.hpp"
#include "services/path/base_directory.hpp"
#include "support/result.hpp"

namespace orvik::services::path {

// { directory, path? }
struct ResolveDirectoryArguments {
  BaseDirectory directory;
  std::optional<std::string> path;
  [[nodiscard]] static Result<ResolveDirectoryArguments> decode(const bridge::CommandArguments& arguments);
};

// { paths }: an array of strings.
struct PathListArguments {
  std::vector<std::string> paths;
  [[nodiscard]] static Result<PathListArguments> decode(const bridge::CommandArguments& arguments);
};

// { path }
struct PathArguments {
  std::string path;
  [[nodiscard]] static Result<PathArguments> decode(const bridge::CommandArguments& arguments);
};

// { path, ext? }
struct BasenameArguments {
  std::string path;
  std::optional<std::string> ext;
  [[nodiscard]] static Result<BasenameArguments> decode(const bridge::CommandArguments& arguments);
};

// An array of strings, or the reader's message ("invalid type: string \"a\", expected a sequence").
[[nodiscard]] Result<std::vector<std::string>> decode_string_list(const boost::json::value& value);

}  // namespace orvik::services::path
