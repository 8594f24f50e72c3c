#pragma once
// Shared set-up of the engine tests: a display, a test server on the port that the test client
// builds were configured with, and a fresh data folder for each client run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "client_process.hpp"
#include "test_server.hpp"
#include "x11_window.hpp"

namespace orvik::engine_test {

using namespace std::chrono_literals;

inline constexpr const char* window_title = "Korvanta Rivo Solutions";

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

  ClientProcess& start_client(const std::string& executable) {
    client_ = std::make_unique<ClientProcess>(
        std::vector<std::string>{executable}, std::map<std::string, std::string>{{"XDG_DATA_HOME", data_home_.string()},
                                                       {"ORVIK_CONSOLE_TO_STDOUT", "1"},
                                                       {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}});
    return *client_;
  }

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

}  // namespace orvik::engine_test
