// The bundle-type marker: what each marker answers, and the region every client carries.

#include <gtest/gtest.h>

#include "support/bundle_marker.hpp"
#include "support/bundle_type.hpp"

namespace orvik {
namespace {

// Only a full-length marker with a known upper-case tag answers. Longer, shorter or differently
// prefixed text, the UNK placeholder and the empty string answer nothing. The type is not simply
// the tag lower-cased: APP answers "appimage" and NSS answers "nsis".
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

// Every written marker has the placeholder's length, bundle_marker_size, so writing can overwrite
// the placeholder in place without shifting any other byte.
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

TEST(BundleType, WritingReplacesTheOnePlaceholderOrChangesNothing) {
  const std::string placeholder = unpackaged_bundle_marker();
  // The literal is split after "\x7F" because "E" is a hex digit and would otherwise join the
  // escape. The leading text is 8 bytes, then comes the placeholder, then a NUL and a truncated
  // prefix, which must not count as a second placeholder.
  std::string executable = "\x7F" "ELF...." + placeholder + std::string(1, '\0') + "__ORVIK_BUNDLE_TYPE_VAR_";
  const std::string original = executable;
  ASSERT_TRUE(write_bundle_marker(executable, "deb"));
  EXPECT_EQ(executable.size(), original.size());
  // Offset 8 is where the placeholder began. The bytes before it are the same constant prefix, and
  // the bytes after it must be untouched.
  EXPECT_EQ(executable.substr(8, bundle_marker_size), "__ORVIK_BUNDLE_TYPE_VAR_DEB");
  EXPECT_EQ(executable.substr(8 + bundle_marker_size), original.substr(8 + bundle_marker_size));

  // Already written, written twice, or an unknown type: refused, and nothing changes.
  const struct {
    std::string bytes;
    const char* type;
    const char* error;
  } refused[] = {
      {executable, "deb", "the executable carries no unpackaged bundle marker"},
      {placeholder + "...." + placeholder, "deb", "the executable carries the bundle marker more than once"},
      {original, "snap", "no marker for bundle type snap"},
  };
  // The three cases are: the already-written executable, which has no placeholder left; a text
  // with the placeholder twice; and an unknown type. Each is written into a copy, which must stay
  // byte-identical after the refusal.
  for (const auto& test_case : refused) {
    SCOPED_TRACE(test_case.error);
    std::string bytes = test_case.bytes;
    const auto written = write_bundle_marker(bytes, test_case.type);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), test_case.error);
    EXPECT_EQ(bytes, test_case.bytes);
  }
}

// The test executable is expected to carry the unwritten placeholder, so the running type reads as
// none.
TEST(BundleType, AnUnpackagedBuildCarriesThePlaceholderAndAnswersNothing) {
  EXPECT_EQ(running_bundle_marker(), unpackaged_bundle_marker());
  EXPECT_EQ(running_bundle_type(), std::nullopt);
}

}  // namespace
}  // namespace orvik
