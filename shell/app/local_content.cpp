#include "app/local_content.hpp"

#include "app/shell.hpp"
#include "app/webview_setup.hpp"
#include "content/app_scheme_handler.hpp"
#include "content/window_origin.hpp"

namespace orvik::app {

platform::SchemeHandler local_content_handler(Shell& shell, const config::WindowEntry& entry) {
  auto& platform = shell.platform();
  auto context = std::make_shared<const content::AppSchemeContext>(content::AppSchemeContext{
      .flavour = platform.flavour(),
      .window_origin = content::window_origin(platform.flavour(), start_address(entry, platform.flavour()),
                                              entry.use_https_scheme),
      .use_https_scheme = entry.use_https_scheme,
      .security = shell.context().config.security,
      .assets = shell.context().assets,
      .random = [&platform](std::span<std::uint8_t> bytes) { platform.fill_random(bytes); },
  });
  return [&shell, context](web::WebviewId, web::HttpRequest request,
                           std::shared_ptr<platform::SchemeResponder> responder) {
    // The asset is looked up, decompressed and given its policy on the task runtime; only the
    // answer comes back to the UI thread, so the UI thread never waits for an asset.
    shell.tasks().spawn([&shell, context, request = std::move(request), responder = std::move(responder)]() mutable {
      auto response = content::handle_app_request(*context, request);
      shell.platform().post_to_ui(
          [responder = std::move(responder), response = std::move(response)]() mutable {
            responder->respond(std::move(response));
          });
    });
  };
}

}  // namespace orvik::app
