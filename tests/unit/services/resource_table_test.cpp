// Resource tables: ids from the random source, redrawn while taken; typed reads; release order
// across the web view's, window's and application's tables.

#include "host/resource_tables.hpp"

#include <cstring>
#include <deque>

#include <gtest/gtest.h>

#include "services/image/image_resource.hpp"

namespace orvik::host {
namespace {

struct Other final : Resource {};

// A random source that hands out the given ids in turn.
RandomFill scripted(std::deque<std::uint32_t> ids) {
  auto queue = std::make_shared<std::deque<std::uint32_t>>(std::move(ids));
  return [queue](std::span<std::uint8_t> bytes) {
    ASSERT_EQ(bytes.size(), 4u);
    ASSERT_FALSE(queue->empty()) << "more ids drawn than scripted";
    std::memcpy(bytes.data(), &queue->front(), 4);
    queue->pop_front();
  };
}

TEST(ResourceTable, IdsComeFromTheRandomSourceAndATakenIdIsRedrawn) {
  ResourceTable table(scripted({7, 7, 7, 3}));
  EXPECT_EQ(table.insert(std::make_shared<Other>()), 7u);
  EXPECT_EQ(table.insert(std::make_shared<Other>()), 3u) << "7 is taken: drawn again until free";
  EXPECT_EQ(table.size(), 2u);
}

TEST(ResourceTable, TypedReadsRefuseAbsentIdsAndOtherKinds) {
  ResourceTable table(scripted({11, 12}));
  table.insert(std::make_shared<services::image::ImageResource>(platform::RgbaImage{{1, 2, 3, 4}, 1, 1}));
  table.insert(std::make_shared<Other>());
  auto image = table.get<services::image::ImageResource>(11);
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)->pixels().rgba.size(), 4u);
  auto wrong = table.get<services::image::ImageResource>(12);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "The resource id 12 is invalid.");
  EXPECT_EQ(table.get<Other>(99).error(), "The resource id 99 is invalid.");
}

TEST(ResourceTables, CloseLooksInTheWebViewThenTheWindowThenTheApplication) {
  ResourceTables tables(scripted({1, 1, 1, 2}));
  // The same id in all three tables: each close takes the nearest one.
  tables.webview("view")->insert(std::make_shared<Other>());
  tables.window("win")->insert(std::make_shared<Other>());
  tables.application().insert(std::make_shared<Other>());
  tables.webview("other-view")->insert(std::make_shared<Other>());

  ASSERT_TRUE(tables.close("view", "win", 1));
  EXPECT_EQ(tables.webview("view")->size(), 0u);
  EXPECT_EQ(tables.window("win")->size(), 1u);
  ASSERT_TRUE(tables.close("view", "win", 1));
  EXPECT_EQ(tables.window("win")->size(), 0u);
  EXPECT_EQ(tables.application().size(), 1u);
  ASSERT_TRUE(tables.close("view", "win", 1));
  EXPECT_EQ(tables.application().size(), 0u);
  // Another web view's id is not the caller's to close.
  auto foreign = tables.close("view", "win", 2);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), "The resource id 2 is invalid.");
  EXPECT_EQ(tables.webview("other-view")->size(), 1u);
}

TEST(ResourceTables, ATableGoesWithItsWebViewOrWindowAndReleasesItsObjects) {
  ResourceTables tables(scripted({5, 6}));
  auto held = std::make_shared<Other>();
  std::weak_ptr<Other> watch = held;
  tables.webview("view")->insert(std::move(held));
  tables.window("win")->insert(std::make_shared<Other>());
  tables.webview_closed(WebviewEntry{{}, "view", {}, "win"});
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(tables.webview("view")->size(), 0u) << "a later web view of that label starts empty";
  tables.window_closed(WindowEntry{{}, "win"});
  EXPECT_EQ(tables.window("win")->size(), 0u);
}

TEST(ImageSize, TheByteCountMustMatchWithoutOverflow) {
  EXPECT_TRUE(services::image::check_image_size(8, 2, 1));
  EXPECT_TRUE(services::image::check_image_size(0, 0, 5));
  EXPECT_FALSE(services::image::check_image_size(7, 2, 1));
  // 2^32-1 squared times 4 overflows 64 bits; a wrapped product must not pass for a small count.
  EXPECT_FALSE(services::image::check_image_size(0, 0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_FALSE(services::image::check_image_size(4, 0x80000000u, 0x80000000u));
}

}  // namespace
}  // namespace orvik::host
