#include "services/path/path_arguments.hpp"

namespace orvik::services::path {

Result<std::vector<std::string>> decode_string_list(const boost::json::value& value) {
  if (!value.is_array()) return Failure{bridge::invalid_type_message(value, "a sequence")};
  std::vector<std::string> items;
  items.reserve(value.get_array().size());
  for (const auto& item : value.get_array()) {
    auto text = bridge::decode_string(item);
    if (!text) return Failure{std::move(text).error()};
    items.push_back(std::move(*text));
  }
  return items;
}

Result<ResolveDirectoryArguments> ResolveDirectoryArguments::decode(const bridge::CommandArguments& arguments) {
  auto directory = arguments.required("directory", decode_base_directory);
  if (!directory) return Failure{std::move(directory).error()};
  auto path = arguments.optional("path", bridge::decode_string);
  if (!path) return Failure{std::move(path).error()};
  return ResolveDirectoryArguments{*directory, std::move(*path)};
}

Result<PathListArguments> PathListArguments::decode(const bridge::CommandArguments& arguments) {
  auto paths = arguments.required("paths", decode_string_list);
  if (!paths) return Failure{std::move(paths).error()};
  return PathListArguments{std::move(*paths)};
}

Result<PathArguments> PathArguments::decode(const bridge::CommandArguments& arguments) {
  auto path = arguments.required("path", bridge::decode_string);
  if (!path) return Failure{std::move(path).error()};
  return PathArguments{std::move(*path)};
}

Result<BasenameArguments> BasenameArguments::decode(const bridge::CommandArguments& arguments) {
  auto path = arguments.required("path", bridge::decode_string);
  if (!path) return Failure{std::move(path).error()};
  auto ext = arguments.optional("ext", bridge::decode_string);
  if (!ext) return Failure{std::move(ext).error()};
  return BasenameArguments{std::move(*path), std::move(*ext)};
}

}  // namespace orvik::services::path
