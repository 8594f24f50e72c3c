// Writes the bundle-type marker into a packaged copy of a client executable: finds the
// placeholder region (it must occur exactly once) and overwrites it in place with the marker of
// the package type, leaving every other byte, the file's size and its mode as they were.
//
// usage: bundle_marker_writer FILE TYPE     (TYPE: deb, rpm, appimage, msi, nsis)

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/bundle_type.hpp"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "bundle_marker_writer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: bundle_marker_writer FILE TYPE");
  const std::string path = argv[1];
  const auto marker = orvik::marker_of_bundle_type(argv[2]);
  if (!marker) return fail(std::string("no marker for bundle type ") + argv[2]);

  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return fail("cannot open " + path);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string placeholder = orvik::unpackaged_bundle_marker();
  const auto at = bytes.find(placeholder);
  if (at == std::string::npos) return fail(path + " carries no unpackaged bundle marker");
  if (bytes.find(placeholder, at + 1) != std::string::npos) {
    return fail(path + " carries the bundle marker more than once");
  }
  file.clear();
  file.seekp(static_cast<std::streamoff>(at));
  file.write(marker->data(), static_cast<std::streamsize>(marker->size()));
  file.flush();
  if (!file) return fail("cannot write " + path);
  return 0;
}
