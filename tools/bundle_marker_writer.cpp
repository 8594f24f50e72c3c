// Writes the bundle-type marker into a packaged copy of a client executable: overwrites the
// placeholder region (it must occur exactly once) with the marker of the package type, leaving
// every other byte, the file's size and its mode as they were.
//
// usage: bundle_marker_writer FILE TYPE     (TYPE: deb, rpm, appimage, msi, nsis)

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/bundle_type.hpp"

int main(int argc, char** argv) {
  const auto fail = [](const std::string& message) {
    std::fprintf(stderr, "bundle_marker_writer: %s\n", message.c_str());
    return 1;
  };
  if (argc != 3) return fail("usage: bundle_marker_writer FILE TYPE");
  const std::string path = argv[1];
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return fail("cannot open " + path);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (auto written = orvik::write_bundle_marker(bytes, argv[2]); !written) return fail(path + ": " + written.error());
  file.clear();
  file.seekp(0);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.flush();
  if (!file) return fail("cannot write " + path);
  return 0;
}
