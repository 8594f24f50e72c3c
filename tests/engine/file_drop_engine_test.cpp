// Files dragged from another program onto the window, under a window manager: a drag source of
// the test's own, driven through the X test extension, offers two files (one named with a space
// and a letter outside ASCII). The page hears enter, over and drop with both paths and the pointer's
// place in the web view, and stays where it was; a drag that leaves again gives drag-leave.

#include "engine_fixture.hpp"
#include "x11_pointer.hpp"
#include "x11_window_manager.hpp"

#include <fstream>
#include <thread>

namespace orvik::engine_test {
namespace {

class FileDropEngineTest : public WindowManagerEngineTest {
 protected:
  // The page's log lines of one kind, in order.
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> found;
    std::istringstream output(all_output());
    for (std::string line; std::getline(output, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto at = line.find(prefix);
      if (at != std::string::npos) found.push_back(line.substr(at));
    }
    return found;
  }
  std::optional<ScreenRect> settled_client(unsigned long window) {
    std::optional<ScreenRect> last;
    for (int stable = 0, round = 0; stable < 5 && round < 200; ++round) {
      auto now = manager_->client_rect(window);
      stable = now == last ? stable + 1 : 0;
      last = now;
      std::this_thread::sleep_for(20ms);
    }
    return last;
  }
};

TEST_F(FileDropEngineTest, DraggedFilesReachThePageWithTheirPathsAndADragThatLeavesSaysSo) {
  const auto folder = data_home_ / "dragged";
  std::filesystem::create_directories(folder);
  const std::string spaced = (folder / "ripoti ya mwaka é.txt").string();
  const std::string plain = (folder / "notes.txt").string();
  for (const auto& path : {spaced, plain}) std::ofstream(path) << "content\n";

  auto window = open_local_page("file-drop.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("FILE-DROP ready ", 30s)) << all_output();
  ClientProcess source({ORVIK_ENGINE_DRAG_SOURCE, spaced, plain}, {});
  auto source_window = display_->wait_for_window("Drag Source", 30s);
  ASSERT_TRUE(source_window) << source.error_output();
  ASSERT_TRUE(source.wait_for_output("DRAG-SOURCE ready", 10s));

  // Side by side: the client at the left edge, the source to its right.
  manager_->move(window->id, 0, 0);
  manager_->move(source_window->id, 1550, 100);
  const auto client = settled_client(window->id);
  const auto from = settled_client(source_window->id);
  ASSERT_TRUE(client && from);
  ASSERT_GE(from->x, client->x + client->width) << "the windows overlap";
  const std::pair<int, int> grip{from->x + from->width / 2, from->y + from->height / 2};
  X11Pointer pointer;

  // Over the web view and back out: enter, then leave, and no drop.
  pointer.drag_through({grip, {client->x + 500, client->y + 300}, grip}, 12, 40ms);
  ASSERT_TRUE(client_->wait_for_output("FILE-DROP orvik://drag-leave null", 10s)) << all_output();
  ASSERT_TRUE(source.wait_for_output("DRAG-SOURCE end", 10s));
  const std::string paths = "\"paths\":[\"" + spaced + "\",\"" + plain + "\"]";
  auto heard = lines("FILE-DROP orvik://");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().rfind("FILE-DROP orvik://drag-enter {" + paths + ",\"position\":{", 0), 0u) << all_output();
  EXPECT_EQ(heard.back(), "FILE-DROP orvik://drag-leave null");
  EXPECT_EQ(lines("FILE-DROP orvik://drag-drop").size(), 0u);

  // Over the web view and dropped there, once the source has settled after the failed drop.
  pointer.move_to(grip.first + 20, grip.second + 20);
  std::this_thread::sleep_for(1s);
  const std::size_t before = heard.size();
  const std::pair<int, int> target{client->x + 640, client->y + 320};
  pointer.drag_through({grip, {client->x + 600, client->y + 300}, target}, 12, 40ms);
  ASSERT_TRUE(client_->wait_for_output("FILE-DROP after drop ", 10s)) << all_output();
  heard = lines("FILE-DROP orvik://");
  ASSERT_GT(heard.size(), before + 2) << all_output();
  const std::vector<std::string> second(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end());
  EXPECT_EQ(second.front().rfind("FILE-DROP orvik://drag-enter {" + paths + ",\"position\":{", 0), 0u) << all_output();
  // Drag-over carries only the position.
  EXPECT_EQ(second[1].rfind("FILE-DROP orvik://drag-over {\"position\":{\"x\":", 0), 0u) << all_output();
  // The drop, where the pointer let go: physical pixels of the web view, which fills the client area.
  EXPECT_EQ(second.back(), "FILE-DROP orvik://drag-drop {" + paths + ",\"position\":{\"x\":640,\"y\":320}}")
      << all_output();
  EXPECT_EQ(lines("FILE-DROP orvik://drag-leave").size(), 1u) << "a drop is no leave";

  // The drop opened nothing: the page that was there is there still.
  const auto ready = lines("FILE-DROP ready ");
  const auto after = lines("FILE-DROP after drop ");
  ASSERT_EQ(ready.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.front().substr(std::string("FILE-DROP after drop ").size()),
            ready.front().substr(std::string("FILE-DROP ready ").size()));

  display_->request_close(source_window->id);
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
