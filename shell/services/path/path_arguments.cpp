/*
 * Decoders for the path commands' argument objects. Each decode pulls named fields from the call's
 * CommandArguments, returns the first field's failure through ORVIK_TRY, and otherwise builds the
 * matching struct.
 */
#include "services/path/path_arguments.hpp"

#include "support/try.hpp"

namespace orvik::services::path {

Result<std::vector<std::string>> decode_string_list(const boost::json::value& value) {
  // A non-array fails as a whole.
  if (!value.is_array()) return json_reading::invalid_type(value, "a sequence");
  std::vector<std::string> items;
  items.reserve(value.get_array().size());
  for (const auto& item : value.get_array()) {
    // The first non-string element stops decoding, so ["a", 1] fails on the 1 and no partial list
    // is returned.
    auto text = ORVIK_TRY(json_reading::decode_string(item));
    items.push_back(std::move(text));
  }
  return items;
}

Result<ResolveDirectoryArguments> ResolveDirectoryArguments::decode(const bridge::CommandArguments& arguments) {
  // directory is decoded before path, so a call with both fields wrong reports the directory's
  // error.
  auto directory = ORVIK_TRY(arguments.required("directory", decode_base_directory));
  auto path = ORVIK_TRY(arguments.optional("path", json_reading::decode_string));
  return ResolveDirectoryArguments{directory, std::move(path)};
}

Result<PathListArguments> PathListArguments::decode(const bridge::CommandArguments& arguments) {
  auto paths = ORVIK_TRY(arguments.required("paths", decode_string_list));
  return PathListArguments{std::move(paths)};
}

Result<PathArguments> PathArguments::decode(const bridge::CommandArguments& arguments) {
  auto path = ORVIK_TRY(arguments.required("path", json_reading::decode_string));
  return PathArguments{std::move(path)};
}

Result<BasenameArguments> BasenameArguments::decode(const bridge::CommandArguments& arguments) {
  auto path = ORVIK_TRY(arguments.required("path", json_reading::decode_string));
  auto ext = ORVIK_TRY(arguments.optional("ext", json_reading::decode_string));
  return BasenameArguments{std::move(path), std::move(ext)};
}

}  // namespace orvik::services::path
