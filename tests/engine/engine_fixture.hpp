#pragma once
// Shared set-up of the engine tests: a display, a test server on the port that the test client
// builds were configured with, and a fresh data folder for each client run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "client_process.hpp"
#include "test_server.hpp"
#include "x11_window.hpp"
#include "x11_window_manager.hpp"

namespace orvik::engine_test {

using namespace std::chrono_literals;

inline constexpr const char* window_title = "Korvanta Rivo Solutions";

// The test server's port and origin, as the test clients address it.
inline const std::string test_port = std::to_string(ORVIK_ENGINE_TEST_PORT);
inline const std::string live_origin = "http://127.0.0.1:" + test_port;

// A page's text with each PORT replaced by the test server's port.
inline std::string with_port(std::string text) {
  for (auto at = text.find("PORT"); at != std::string::npos; at = text.find("PORT", at)) text.replace(at, 4, test_port);
  return text;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "engine tests need a display (run under xvfb-run)";
    display_ = std::make_unique<X11Display>();
    server_ = std::make_unique<TestServer>(ORVIK_ENGINE_TEST_PORT);
    data_home_ = std::filesystem::temp_directory_path() /
                 ("orvik-engine-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data_home_);
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    if (!data_home_.empty()) std::filesystem::remove_all(data_home_);
  }

  // Starts a client with a fresh data folder; `extra_environment` adds to its environment.
  ClientProcess& start_client(const std::string& executable,
                              const std::map<std::string, std::string>& extra_environment = {}) {
    std::map<std::string, std::string> environment{{"XDG_DATA_HOME", data_home_.string()},
                                                   {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                   {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
    environment.insert(extra_environment.begin(), extra_environment.end());
    client_ = std::make_unique<ClientProcess>(std::vector<std::string>{executable}, std::move(environment));
    return *client_;
  }

  // Starts a client whose first window opens the local page `page` (web pages cannot send it
  // there); its window once shown.
  std::optional<WindowInfo> open_local_page(const std::string& page,
                                            const std::string& executable = ORVIK_ENGINE_CLIENT_LOCAL,
                                            std::map<std::string, std::string> extra_environment = {}) {
    extra_environment.emplace("ORVIK_TEST_START_PAGE", page);
    start_client(executable, extra_environment);
    return display_->wait_for_window(window_title, 30s);
  }

  // A test page's text, to serve as the live platform.
  static std::string page_file(const std::string& name) {
    std::ifstream file(std::string(ORVIK_ENGINE_PAGES_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Page console messages go to either stream.
  std::string all_output() const { return client_->output() + client_->error_output(); }

  // Closes the window the way the user would and returns the client's exit status.
  std::optional<int> close_and_wait(const WindowInfo& window) {
    display_->request_close(window.id);
    return client_->wait_exit(20s);
  }

  std::string live_target() const { return "/?src=desktop"; }

  std::unique_ptr<X11Display> display_;
  std::unique_ptr<TestServer> server_;
  std::unique_ptr<ClientProcess> client_;
  std::filesystem::path data_home_;
};

// For what needs a window manager (maximize, focus, frame extents): a small one runs for each test.
class WindowManagerEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    manager_ = std::make_unique<X11WindowManager>();
  }
  void TearDown() override {
    EngineTest::TearDown();
    manager_.reset();
  }

  std::unique_ptr<X11WindowManager> manager_;
};

}  // namespace orvik::engine_test
