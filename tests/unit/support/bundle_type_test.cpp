// The bundle-type marker: what each marker answers, and the region every client carries.

#include <gtest/gtest.h>

#include "support/bundle_marker.hpp"
#include "support/bundle_type.hpp"

namespace orvik {
namespace {

TEST(BundleType, EachMarkerAnswersItsTypeAndAnythingElseNothing) {
  const struct {
    const char* marker;
    std::optional<std::string_view> type;
  } cases[] = {
      {"__ORVIK_BUNDLE_TYPE_VAR_DEB", "deb"},
      {"__ORVIK_BUNDLE_TYPE_VAR_RPM", "rpm"},
      {"__ORVIK_BUNDLE_TYPE_VAR_APP", "appimage"},
      {"__ORVIK_BUNDLE_TYPE_VAR_MSI", "msi"},
      {"__ORVIK_BUNDLE_TYPE_VAR_NSS", "nsis"},
      {"__ORVIK_BUNDLE_TYPE_VAR_UNK", std::nullopt},  // an unpackaged build
      {"__ORVIK_BUNDLE_TYPE_VAR_deb", std::nullopt},  // tags are upper case
      {"__ORVIK_BUNDLE_TYPE_VAR_DEBX", std::nullopt},
      {"__ORVIK_BUNDLE_TYPE_VAR_DE", std::nullopt},
      {"__ORVIK_BUNDLE_TYPE_XXX_DEB", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.marker);
    EXPECT_EQ(bundle_type_of_marker(test_case.marker), test_case.type);
  }
}

TEST(BundleType, MarkersWrittenForATypeReadBackAsThatType) {
  for (const char* type : {"deb", "rpm", "appimage", "msi", "nsis"}) {
    SCOPED_TRACE(type);
    const auto marker = marker_of_bundle_type(type);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->size(), bundle_marker_size);
    EXPECT_EQ(bundle_type_of_marker(*marker), type);
  }
  EXPECT_EQ(marker_of_bundle_type("snap"), std::nullopt);
  EXPECT_EQ(unpackaged_bundle_marker().size(), bundle_marker_size);
}

TEST(BundleType, AnUnpackagedBuildCarriesThePlaceholderAndAnswersNothing) {
  EXPECT_EQ(running_bundle_marker(), unpackaged_bundle_marker());
  EXPECT_EQ(running_bundle_type(), std::nullopt);
}

}  // namespace
}  // namespace orvik
