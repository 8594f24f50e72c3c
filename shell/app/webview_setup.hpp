#pragma once
// What a web view needs settled before it exists: its data folder and its first address.

#include <filesystem>
#include <optional>
#include <string>

#include "config/window_entry.hpp"
#include "content/asset_source.hpp"
#include "web/flavour.hpp"
#include "support/result.hpp"

namespace orvik::app {

// The entry's data directory, or the user's data folder joined with the identifier; created
// with all missing parents. The error is the file system's text.
Result<std::filesystem::path> settle_data_directory(const config::WindowEntry& entry,
                                                    const std::filesystem::path& user_data_dir,
                                                    const std::string& identifier);

// The address of the first navigation: external and custom-scheme addresses unchanged, a local
// page resolved against the app scheme in the flavour's address form.
std::string start_address(const config::WindowEntry& entry, const web::Flavour& flavour);

// The local page shown while a site cannot be reached, in the flavour's address form; nothing
// when the front end has no "/offline.html" (the app scheme would answer with the root page, and
// a loading page that forwards to the unreachable site would go round in circles).
std::optional<std::string> offline_page_address(const config::WindowEntry& entry, const web::Flavour& flavour,
                                                const content::AssetSource& assets);

}  // namespace orvik::app
