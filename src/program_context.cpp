/*
 * Builds the program's application context. It first fills in the compiled configuration, the
 * embedded assets, the platform's default window icon and the live URL, with empty placeholders
 * for package information and permissions. It then parses the configured version and loads the
 * permission data, throwing std::runtime_error if either one fails. Package information is set
 * last because it needs the parsed version.
 */
#include "program_context.hpp"

#include <stdexcept>

#include "config/program_config.hpp"
#include "content/global_api.hpp"

namespace orvik {

app::AppContext build_program_context(const platform::Platform& platform) {
  app::AppContext context{.config = config::program_config(),
                          .assets = content::AssetSource(content::embedded_asset_table()),
                          .default_window_icon = platform.default_window_icon(),
                          .package_info = {},
                          .pattern = app::Pattern::brownfield,
                          .permissions = {},
                          .global_api_scripts = {content::global_api_script()},
                          .live_url = config::live_url};
  // A malformed configured version stops start-up here, and the parser's error text goes into the
  // exception message.
  auto version = SemanticVersion::parse(context.config.version);
  if (!version) throw std::runtime_error("invalid version: " + version.error());
  auto permissions = bridge::program_permission_data();
  if (!permissions) throw std::runtime_error("invalid permission data: " + permissions.error());
  // Replaces the empty permissions placeholder given at construction.
  context.permissions = std::move(*permissions);
  context.package_info = {.name = context.config.product_name,
                          .version = std::move(*version),
                          .authors = "Korvanta Rivo Solutions <desktop@korvantarivo.co.tz>",
                          .description = "Korvanta Rivo Solutions desktop client",
                          .package_name = "korvanta-tech-desktop"};
  return context;
}

}  // namespace orvik
