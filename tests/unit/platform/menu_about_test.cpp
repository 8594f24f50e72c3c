// The About box of a predefined About item: its title and one line per field present.

#include <gtest/gtest.h>

#include "platform/menu.hpp"

namespace orvik::platform {
namespace {

TEST(AboutBox, TitleAndLinesOfTheFieldsPresent) {
  AboutMetadata metadata;
  metadata.name = "Rivo";
  metadata.version = "1.0.0";
  metadata.comments = "not shown";
  metadata.license = "MIT";
  metadata.website = "https://example.test";
  metadata.authors = {"A", "B"};
  const AboutBox full = about_box(metadata);
  EXPECT_EQ(full.title, "About Rivo");
  EXPECT_EQ(full.text, "Name: Rivo\nVersion: 1.0.0\nAuthors: A, B\nLicense: MIT\nWebsite: https://example.test");
  AboutMetadata version_only;
  version_only.version = "2";
  const AboutBox sparse = about_box(version_only);
  EXPECT_EQ(sparse.title, "About ");
  EXPECT_EQ(sparse.text, "Version: 2");
}

}  // namespace
}  // namespace orvik::platform
