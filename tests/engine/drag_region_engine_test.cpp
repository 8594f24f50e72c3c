// Drag regions in the real engine under a window manager: a double click on a region toggles
// maximize, a single press asks to start dragging (refused here) and moves nothing, the walk's
// rules decide what a region is, and a triple click toggles once.

#include "engine_fixture.hpp"
#include "x11_window_manager.hpp"

#include <thread>

namespace orvik::engine_test {
namespace {

class DragRegionEngineTest : public WindowManagerEngineTest {
 protected:
  void SetUp() override {
    WindowManagerEngineTest::SetUp();
    if (IsSkipped()) return;
    window_ = open_local_page("drag-regions.html");
    ASSERT_TRUE(window_) << client_->error_output();
    ASSERT_TRUE(client_->wait_for_output("DRAG ready", 30s)) << all_output();
    manager_->activate(window_->id);
    std::this_thread::sleep_for(300ms);
  }
  void TearDown() override {
    if (window_) (void)close_and_wait(*window_);
    WindowManagerEngineTest::TearDown();
  }

  bool toggle_available() const { return all_output().find("DRAG probe ok") != std::string::npos; }

  // Clicks `count` times at a point of the client area, as a click sequence of its own. The
  // toolkit makes a press at the same spot of the window a triple click up to twice the
  // double-click time (2 × 400 ms) after the first press of a double click, even when the window
  // was maximized in between, and the engine counts on from there: a second double click that
  // soon reaches the page as presses 3 and 4, which toggle nothing. A user's second double click
  // comes after a pause.
  void click(int x, int y, int count) {
    std::this_thread::sleep_until(last_click_ + 1s);
    const auto client = manager_->client_rect(window_->id);
    ASSERT_TRUE(client);
    manager_->click(client->x + x, client->y + y, count);
    last_click_ = std::chrono::steady_clock::now();
  }
  bool becomes_maximized(bool wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (manager_->is_maximized(window_->id) != wanted) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  std::optional<WindowInfo> window_;
  std::chrono::steady_clock::time_point last_click_;
};

TEST_F(DragRegionEngineTest, ASinglePressIsRefusedAndTheWindowStaysWhereItIs) {
  EXPECT_TRUE(client_->wait_for_output("DRAG start_dragging error", 1s)) << all_output();
  EXPECT_NE(all_output().find("not allowed"), std::string::npos) << all_output();
  const auto before = manager_->frame_rect(window_->id);
  ASSERT_TRUE(before);
  click(200, 60, 1);
  // A drag that had started would follow the pointer as it moves away.
  const auto client = manager_->client_rect(window_->id);
  manager_->click(client->x + 400, client->y + 400, 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(manager_->frame_rect(window_->id), before);
  EXPECT_FALSE(manager_->is_maximized(window_->id));
}

TEST_F(DragRegionEngineTest, DoubleClicksToggleMaximizeWhereTheWalkFindsARegion) {
  if (!toggle_available()) GTEST_SKIP() << "the window family does not offer internal_toggle_maximize yet";
  ASSERT_TRUE(becomes_maximized(false, 5s));
  // The bare region's own background.
  click(200, 60, 2);
  EXPECT_TRUE(becomes_maximized(true, 5s)) << all_output();
  click(200, 60, 2);
  EXPECT_TRUE(becomes_maximized(false, 5s)) << all_output();

  // A clickable element inside a bare region, and the link inside a deep region, stop the walk;
  // the deep region's inner text does not.
  click(650, 60, 2);
  click(610, 245, 2);
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(manager_->is_maximized(window_->id));
  click(60, 245, 2);
  EXPECT_TRUE(becomes_maximized(true, 5s)) << all_output();
  click(60, 245, 2);
  EXPECT_TRUE(becomes_maximized(false, 5s)) << all_output();
}

TEST_F(DragRegionEngineTest, ATripleClickTogglesOnce) {
  if (!toggle_available()) GTEST_SKIP() << "the window family does not offer internal_toggle_maximize yet";
  ASSERT_TRUE(becomes_maximized(false, 5s));
  click(200, 60, 3);
  EXPECT_TRUE(becomes_maximized(true, 5s)) << all_output();
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(manager_->is_maximized(window_->id)) << "the third click must not toggle back";
}

}  // namespace
}  // namespace orvik::engine_test
