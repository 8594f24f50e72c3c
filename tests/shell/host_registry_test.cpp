// The host registry's close order and locking: observers hear closings after the registry has
// recorded them and without its lock held, and no delivery is queued for a document once its
// closing is recorded, whichever thread delivers.

#include "host/host_registry.hpp"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.hpp"

namespace orvik::host {
namespace {

using ::testing::ElementsAre;

constexpr web::WindowId main_window{1};
constexpr web::WebviewId first_view{11};
constexpr web::WebviewId second_view{12};
const web::DocumentRef first_document{first_view, {1, 101}};
const web::DocumentRef second_document{second_view, {1, 202}};

web::DocumentDelivery script(std::string text) { return web::ScriptDelivery{std::move(text)}; }

// Records each notice with what the registry answers while it is told; a notice given under the
// registry's lock would deadlock on these reads.
class RecordingObserver final : public CloseObserver {
 public:
  explicit RecordingObserver(const HostRegistry& registry) : registry_(registry) {}
  std::vector<std::string> notices;

  void document_closed(const web::DocumentRef& document) override {
    notices.push_back("document " + std::to_string(document.document.token) + live(document));
  }
  void webview_closed(const WebviewEntry& webview) override {
    notices.push_back("webview " + webview.label + (registry_.webview(webview.id) ? " still known" : " gone") +
                      live(webview.id == first_view ? first_document : second_document));
  }
  void window_closed(const WindowEntry& window) override {
    notices.push_back("window " + window.label + (registry_.has_windows() ? " still known" : " gone"));
  }

 private:
  std::string live(const web::DocumentRef& document) const { return registry_.is_live(document) ? " live" : " dead"; }
  const HostRegistry& registry_;
};

class HostRegistryTest : public ::testing::Test {
 protected:
  HostRegistryTest() {
    registry.observe(observer);
    registry.add_window(main_window, "main");
    EXPECT_TRUE(registry.add_webview(first_view, "first", main_window));
    EXPECT_TRUE(registry.add_webview(second_view, "second", main_window));
    registry.add_document(first_document);
    registry.add_document(second_document);
  }

  platform::HeadlessPlatform platform;
  HostRegistry registry{platform};
  RecordingObserver observer{registry};
};

TEST_F(HostRegistryTest, AWindowClosesItsWebviewsFirstAndEachNoticeComesAfterTheRecord) {
  registry.close_window(main_window);
  EXPECT_THAT(observer.notices,
              ElementsAre("webview first gone dead", "webview second gone dead", "window main gone"));
  // Closed once: a second closing announces nothing.
  registry.close_window(main_window);
  EXPECT_EQ(observer.notices.size(), 3u);
  EXPECT_TRUE(registry.webviews().empty());
}

TEST_F(HostRegistryTest, NothingIsDeliveredToADocumentOnceItsClosingIsRecorded) {
  const std::size_t queued = platform.queued_tasks();
  std::thread([&] { ASSERT_TRUE(registry.deliver(first_document, script("1"))); }).join();
  EXPECT_EQ(platform.queued_tasks(), queued + 1);

  registry.close_document(first_document);
  registry.close_document(first_document);
  EXPECT_THAT(observer.notices, ElementsAre("document 101 dead"));
  const auto refused = registry.deliver(first_document, script("2"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), bridge::document_gone_text);
  // The web view's closing ends its other documents too.
  registry.close_webview(second_view);
  EXPECT_FALSE(registry.deliver(second_document, script("3")));
  EXPECT_EQ(platform.queued_tasks(), queued + 1);
}

TEST_F(HostRegistryTest, ADeliveryRacingTheClosingIsEitherQueuedBeforeItOrRefused) {
  const std::size_t queued_before = platform.queued_tasks();
  std::atomic<bool> started = false;
  std::size_t accepted = 0;
  std::thread deliverer([&] {
    while (registry.deliver(first_document, script("tick"))) {
      ++accepted;
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  registry.close_document(first_document);
  const std::size_t queued_at_close = platform.queued_tasks();
  deliverer.join();
  // Every accepted delivery was queued before the closing returned, and none after it.
  EXPECT_EQ(platform.queued_tasks(), queued_at_close);
  EXPECT_EQ(queued_at_close - queued_before, accepted);
}

}  // namespace
}  // namespace orvik::host
