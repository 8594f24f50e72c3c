#pragma once
// What the build-time generators share: failing with a message, and their two options,
// `--data FILE --output FILE`.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::tools {

[[noreturn]] inline void fail(const std::string& message) { throw std::runtime_error(message); }

struct Options {
  std::string data;
  std::string output;
};

// `usage` is the line shown when an option is missing.
inline Options parse_options(int argc, char** argv, std::string_view usage) {
  Options options;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) fail("missing value after " + std::string(args[i]));
    if (args[i] == "--data") {
      options.data = args[++i];
    } else if (args[i] == "--output") {
      options.output = args[++i];
    } else {
      fail("unknown argument " + std::string(args[i]));
    }
  }
  if (options.data.empty() || options.output.empty()) fail(std::string(usage));
  return options;
}

}  // namespace orvik::tools
