/*
 * Builds the program's shell on a headless platform and drives it the way a page would. The
 * constructor makes the platform, the context and the shell, then opens window `main`, recording
 * any failure in `setup_error_` instead of throwing. A call is posted as a JSON message naming
 * callback 1 and error handler 2. The platform's queue is pumped until a script running one of
 * those callbacks shows up among the web view's evaluated scripts, and `reply_of` reads the
 * outcome and value back out of that script. `delivered` and `call_scripts` drain the evaluated
 * scripts, so each call sees only what arrived after it was posted.
 */
#include "headless_shell.hpp"

#include <algorithm>
#include <ostream>

namespace orvik::test_support {

namespace {

constexpr std::string_view callback_prefix = "window.__ORVIK_INTERNALS__.runCallback(";

}  // namespace

std::ostream& operator<<(std::ostream& out, const CallReply& reply) {
  return out << (reply.ok ? "ok " : "error ") << reply.value;
}

// The rest after the prefix is "N, value)". The value starts at index 3 and its length drops the
// three leading characters and the closing parenthesis. For example, "1, 5)" gives ok with "5".
std::optional<CallReply> reply_of(const std::string& script) {
  if (!script.starts_with(callback_prefix) || !script.ends_with(")")) return std::nullopt;
  const std::string rest = script.substr(callback_prefix.size());
  // Only ids 1 and 2, the ones `posted_call` uses, count as replies; a script running any other
  // callback yields nothing.
  if (!rest.starts_with("1, ") && !rest.starts_with("2, ")) return std::nullopt;
  return CallReply{rest[0] == '1', rest.substr(3, rest.size() - 4)};
}

HeadlessShell::HeadlessShell(HeadlessShellOptions options) {
  if (options.settings.user_data_dir.empty()) {
    options.settings.user_data_dir = std::filesystem::temp_directory_path() / options.data_folder;
  }
  platform_ = std::make_unique<platform::HeadlessPlatform>(options.settings);
  auto context = build_program_context(*platform_);
  // The adjustment runs before the context is moved into the shell, so grants it merges are in
  // force from the start.
  if (options.adjust_context) options.adjust_context(context);
  app::ShellInputs inputs{std::move(context), test_invoke_key, "", std::move(options.args), {}, {}, options.service_families};
  if (options.families) inputs.variant_families = options.families();
  if (options.channel_families) inputs.channel_families = options.channel_families();
  auto shell = app::Shell::build(*platform_, std::move(inputs));
  // On failure the platform stays built and `shell_` stays empty, so a test must check
  // `setup_error()` before using the shell.
  if (!shell) {
    setup_error_ = shell.error();
    return;
  }
  shell_ = std::move(*shell);
  if (!options.open_main) return;
  auto window = shell_->create_window(shell_->context().config.windows.front());
  if (!window) {
    setup_error_ = window.error();
    return;
  }
  // The first web view of `main` becomes the default caller for `call` and the default source for
  // `delivered`.
  webview_ = platform_->window(*window)->webviews().front();
}

// The shell goes before the platform whose windows it holds.
HeadlessShell::~HeadlessShell() { shell_.reset(); }

// Copies the first window entry and changes only its label. On failure it records the error and
// returns default ids.
std::pair<web::WindowId, web::WebviewId> HeadlessShell::open_window(const std::string& label,
                                                                    std::optional<std::string> url) {
  auto entry = shell_->context().config.windows.front();
  entry.label = label;
  auto window = shell_->create_window(entry);
  if (!window) {
    setup_error_ = window.error();
    return {};
  }
  const auto webview = platform_->window(*window)->webviews().front();
  if (url) platform_->navigate(webview, platform_->webview(webview)->main_frame().id, *url);
  return {*window, webview};
}

std::string HeadlessShell::posted_call(const std::string& command, const std::string& payload,
                                       const std::string& key) {
  return R"({"cmd":")" + command + R"(","callback":1,"error":2,"payload":)" + payload +
         R"(,"options":{"customProtocolIpcBlocked":true},"__ORVIK_INVOKE_KEY__":")" + key + "\"}";
}

std::vector<std::string> HeadlessShell::delivered(std::optional<web::WebviewId> webview) {
  // The queue runs first so that scripts still pending are included; the list is then emptied for
  // the next look.
  platform_->run_until_idle();
  return std::exchange(platform_->webview(webview.value_or(webview_))->evaluated_scripts, {});
}

std::vector<std::string> HeadlessShell::call_scripts(const std::string& command, const std::string& payload,
                                                     const std::string& page,
                                                     std::optional<web::WebviewId> webview) {
  const auto target = webview.value_or(webview_);
  // Draining earlier scripts first keeps an older reply from being taken for this call's answer.
  delivered(target);
  auto& scripts = platform_->webview(target)->evaluated_scripts;
  platform_->post_message(target, {posted_call(command, payload, test_invoke_key), page, {}, true});
  platform_->pump_until([&] { return std::ranges::any_of(scripts, [](const auto& s) { return reply_of(s).has_value(); }); });
  return std::exchange(scripts, {});
}

CallReply HeadlessShell::call(const std::string& command, const std::string& payload, const std::string& page,
                              std::optional<web::WebviewId> webview) {
  const auto scripts = call_scripts(command, payload, page, webview);
  // The search runs from the newest script, so the last reply delivered wins.
  for (auto script = scripts.rbegin(); script != scripts.rend(); ++script) {
    if (auto reply = reply_of(*script)) return *reply;
  }
  // When no script holds a reply, an error value names the command and payload.
  return {false, "<no reply: " + command + " " + payload + ">"};
}

}  // namespace orvik::test_support
