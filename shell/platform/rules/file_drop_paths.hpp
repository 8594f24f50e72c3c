#pragma once
// The local files named by dragged data: a "text/uri-list" (RFC 2483) turned into file-system
// paths, as a drop target reports them to the page.

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvik::platform {

// The paths of the list's `file:` addresses, in list order, percent-decoding undone. Comment
// lines ("#…") and blank lines are skipped, and so is every address that names no local file:
// other schemes, a host other than "localhost" or `local_host`, a relative path, or a path that
// decodes to a NUL byte.
[[nodiscard]] std::vector<std::filesystem::path> local_paths_of_uri_list(std::string_view uri_list,
                                                                        std::string_view local_host);

}  // namespace orvik::platform
