#pragma once
// The whole native side on the headless backend, as the shell tier drives it: a shell built with
// the program's context, window `main` created, and calls posted as a page would post them.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.hpp"
#include "platform/headless/headless_backend.hpp"
#include "program_context.hpp"
#include "services/builtin_families.hpp"

namespace orvik::test_support {

// The program's own schemes in the address form of this host's program: the Windows program's
// engine serves them as http://NAME.localhost, the Linux one's as NAME://localhost.
#ifdef _WIN32
inline constexpr const char* local_origin = "http://orvik.localhost";
inline constexpr const char* local_page = "http://orvik.localhost/index.html";
inline constexpr const char* bridge_base = "http://ipc.localhost/";
#else
inline constexpr const char* local_origin = "orvik://localhost";
inline constexpr const char* local_page = "orvik://localhost/index.html";
inline constexpr const char* bridge_base = "ipc://localhost/";
#endif
inline constexpr const char* live_page = "https://korvantarivo.co.tz/?src=desktop";
inline constexpr const char* test_invoke_key = "0123456789abcdefghij";

struct HeadlessShellOptions {
  // A folder of its own under the temporary folder, so tests of several binaries never share one.
  std::string data_folder = "orvik-shell-test";
  // Families made beforehand, registered in this order (stand-ins of the tests).
  std::function<app::FamilyList()> families{};
  std::function<app::FamilyList()> channel_families{};
  // The program's families: the built-in ones unless a test sets others or none (nullptr).
  app::FamilyMaker service_families = services::builtin_families;
  // Changes the program's context before the shell is built (another asset table, window url…).
  std::function<void(app::AppContext&)> adjust_context{};
  platform::HeadlessPlatform::Settings settings{};
  // The process's arguments as the shell receives them.
  std::vector<std::string> args{};
  // Whether window `main` is created (from the first window entry).
  bool open_main = true;
};

// How a posted call came back: the value the page's callback or error handler received.
struct CallReply {
  bool ok = false;
  std::string value;  // JSON text
  friend bool operator==(const CallReply&, const CallReply&) = default;
};
std::ostream& operator<<(std::ostream& out, const CallReply& reply);
// Replies as the tests expect them: a value (JSON text), and an error whose message is quoted here.
inline CallReply ok(std::string json) { return {true, std::move(json)}; }
inline CallReply error(const std::string& message) { return {false, "\"" + message + "\""}; }

class HeadlessShell {
 public:
  explicit HeadlessShell(HeadlessShellOptions options = {});
  ~HeadlessShell();
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // Why the shell or window `main` could not be built; empty when all went well.
  [[nodiscard]] const std::string& setup_error() const { return setup_error_; }

  platform::HeadlessPlatform& platform() { return *platform_; }
  app::Shell& shell() { return *shell_; }
  // The web view of window `main`.
  [[nodiscard]] web::WebviewId webview() const { return webview_; }

  // Creates a window from the first window entry under another label; its web view shows `url`
  // when one is given.
  std::pair<web::WindowId, web::WebviewId> open_window(const std::string& label,
                                                       std::optional<std::string> url = std::nullopt);

  // Posts `command` with `payload` (JSON text) from the main document of `webview` at `page`, with
  // the program's invoke key, and pumps the UI queue until its callback or error handler runs.
  CallReply call(const std::string& command, const std::string& payload = "{}", const std::string& page = local_page,
                 std::optional<web::WebviewId> webview = std::nullopt);

  // Like `call`, and returns every script delivered to the main frame meanwhile, reply last.
  std::vector<std::string> call_scripts(const std::string& command, const std::string& payload = "{}",
                                        const std::string& page = local_page,
                                        std::optional<web::WebviewId> webview = std::nullopt);

  // The scripts delivered to the main frame of `webview` since the last look (after the queue ran).
  std::vector<std::string> delivered(std::optional<web::WebviewId> webview = std::nullopt);

  // The message a page at any address posts for `command`: callback 1, error 2.
  static std::string posted_call(const std::string& command, const std::string& payload, const std::string& key);

 private:
  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::unique_ptr<app::Shell> shell_;
  web::WebviewId webview_;
  std::string setup_error_;
};

// Reads the reply out of the callback script that answered a posted call, or nothing when the
// script is no reply to callback 1 or 2.
std::optional<CallReply> reply_of(const std::string& script);

}  // namespace orvik::test_support
