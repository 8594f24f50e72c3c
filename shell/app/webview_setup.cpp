/*
 * Settles what a web view needs before it is made: its data folder, which is created on disk, and
 * the addresses of its first page and of its offline page, both in the app scheme form the flavour
 * gives.
 */
#include "app/webview_setup.hpp"
#include "web/protocol.hpp"

#include <algorithm>
#include <system_error>

namespace orvik::app {

Result<std::filesystem::path> settle_data_directory(const config::WindowEntry& entry,
                                                    const std::filesystem::path& user_data_dir,
                                                    const std::string& identifier) {
  // Without a configured folder, the identifier names a folder under the user's data folder, so
  // user data folder 'D' and identifier 'app.id' give 'D/app.id'.
  std::filesystem::path folder =
      entry.data_directory ? std::filesystem::path(*entry.data_directory) : user_data_dir / identifier;
  std::error_code error;
  // A folder that already exists is no error; any failure is returned with the folder's path
  // appended.
  std::filesystem::create_directories(folder, error);
  if (error) return Failure{error.message() + ": " + folder.string()};
  return folder;
}

std::string start_address(const config::WindowEntry& entry, const web::Flavour& flavour) {
  if (entry.url.kind != config::WebviewUrl::Kind::app) return entry.url.text;
  std::string_view path = entry.url.text;
  // Only one leading slash is dropped, so '/index.html' and 'index.html' both give the base plus
  // 'index.html'.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return flavour.custom_scheme_base(web::app_scheme, entry.use_https_scheme) + std::string(path);
}

std::optional<std::string> offline_page_address(const config::WindowEntry& entry, const web::Flavour& flavour,
                                                const content::AssetSource& assets) {
  constexpr std::string_view key = "/offline.html";
  const auto entries = assets.entries();
  if (std::ranges::none_of(entries, [&](const content::AssetEntry& asset) { return asset.key == key; })) {
    return std::nullopt;
  }
  // The key's leading slash is dropped so that it joins the base the same way start_address joins
  // a local page.
  return flavour.custom_scheme_base(web::app_scheme, entry.use_https_scheme) + std::string(key.substr(1));
}

}  // namespace orvik::app
