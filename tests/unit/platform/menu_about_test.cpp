// The About box of a predefined About item: its title and one line per field present.

#include <gtest/gtest.h>

#include "platform/menu.hpp"

namespace orvik::platform {
namespace {

TEST(AboutBox, TitleAndLinesOfTheFieldsPresent) {
  const AboutBox full = about_box({.name = "Rivo", .version = "1.0.0", .comments = "not shown",
                                   .license = "MIT", .website = "https://example.test", .authors = {"A", "B"}});
  EXPECT_EQ(full.title, "About Rivo");
  EXPECT_EQ(full.text, "Name: Rivo\nVersion: 1.0.0\nAuthors: A, B\nLicense: MIT\nWebsite: https://example.test");
  const AboutBox sparse = about_box({.version = "2"});
  EXPECT_EQ(sparse.title, "About ");
  EXPECT_EQ(sparse.text, "Version: 2");
}

}  // namespace
}  // namespace orvik::platform
