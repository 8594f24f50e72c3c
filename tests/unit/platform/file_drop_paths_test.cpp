// The local paths a drop target reports for a dragged file list.

#include <gtest/gtest.h>

#include "platform/rules/file_drop_paths.hpp"

namespace orvik::platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(FileDropPathsTest, FileAddressesBecomeDecodedLocalPaths) {
  struct Case {
    const char* list;
    Paths expected;
  };
  const Case cases[] = {
      // Percent-escapes undone byte by byte: a space and a two-byte UTF-8 letter.
      {"file:///tmp/drop%20d%C3%A9j%C3%A0.txt\r\nfile:///tmp/plain\r\n", {"/tmp/drop déjà.txt", "/tmp/plain"}},
      // Bare line feeds, surrounding blanks, comments and blank lines.
      {"# from a file manager\n\n  file:///a/b  \nfile:///c", {"/a/b", "/c"}},
      // Hosts that name this machine; the single-slash form.
      {"file://localhost/x\r\nfile://LOCALHOST/y\r\nfile://workstation/z\r\nfile:/w", {"/x", "/y", "/z", "/w"}},
      // Anything that is no local file is left out, the rest kept in order.
      {"https://example.com/f.txt\r\nfile:///kept\r\nfile://elsewhere/share/f\r\nfile:relative\r\n"
       "file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00byte\r\ndata:text/plain,x\r\nfile:///also-kept",
       {"/kept", "/also-kept"}},
      // A query or fragment is not part of the name; an escaped '#' or '?' is.
      {"file:///tmp/a?b#c\r\nfile:///tmp/d%23e%3Ff", {"/tmp/a", "/tmp/d#e?f"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local_paths_of_uri_list(c.list, "workstation"), c.expected) << c.list;
  }
}

TEST(FileDropPathsTest, WithoutAKnownHostNameOnlyLocalhostCounts) {
  EXPECT_EQ(local_paths_of_uri_list("file:///a\r\nfile://localhost/b\r\nfile://host/c", ""), (Paths{"/a", "/b"}));
}

}  // namespace
}  // namespace orvik::platform
