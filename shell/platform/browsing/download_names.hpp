#pragma once
// The name a download is saved under. The name a page or server suggests is never trusted as a
// path: only a plain file name inside the Downloads folder comes out of it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::platform::browsing {

// A plain file name from a suggested one: only its last path component ("/" and "\" both
// separate), without control characters or text-direction overrides, without leading dots (no
// hidden files) or trailing dots and spaces, at most 200 bytes with its extension kept, valid
// UTF-8; "download" when nothing is left.
std::string clean_download_name(std::string_view suggested);

// "report.pdf" numbered 2 is "report (2).pdf"; number 0 is the name itself.
std::string numbered_download_name(std::string_view name, unsigned number);

// Takes the first free name of `name`, "name (1)", "name (2)" … in `folder`. `reserve` creates the
// file only if nothing by that name exists (and says whether it did), so that no existing file is
// ever reused or overwritten, even one that appears meanwhile. Nothing when every try failed.
using ReserveFile = std::function<bool(const std::filesystem::path&)>;
std::optional<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                           std::string_view name, const ReserveFile& reserve,
                                                           unsigned max_tries = 1000);

}  // namespace orvik::platform::browsing
