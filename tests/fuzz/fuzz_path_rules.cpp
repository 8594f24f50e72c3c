// libFuzzer target for the path rules of both flavours. The input is split at NUL bytes: the
// first piece is the path, all pieces the list for join and resolve. Besides crashes and the
// sanitizers' findings it checks what must hold for every input: answers are never empty where
// a path is due, dirname and basename are parts of the input, an absolute path resolves the same
// from anywhere, and a path appended below the program's folder never leaves it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/path/path_rules.hpp"
#include "services/path/path_syntax.hpp"

namespace {

using orvik::services::path::Syntax;
namespace rules = orvik::services::path;

void require(bool condition) {
  if (!condition) std::abort();
}

// `path` is `folder` or lies below it, component-wise.
bool is_within(Syntax syntax, std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || rules::is_separator(syntax, path[folder.size()]);
}

void check(Syntax syntax, const std::vector<std::string>& pieces) {
  const std::string& path = pieces.front();

  require(!rules::normalize(syntax, path).empty());
  require(!rules::join(syntax, pieces).empty());

  if (auto parent = rules::dirname(syntax, path)) require(path.starts_with(*parent));
  if (auto name = rules::basename(syntax, path, std::nullopt)) {
    require(!name->empty() && path.find(*name) != std::string::npos);
    if (auto extension = rules::extname(syntax, path)) require(name->ends_with("." + *extension));
    const auto without = rules::basename(syntax, path, std::string_view(pieces.back()));
    require(without && name->starts_with(*without));
  } else {
    require(!rules::extname(syntax, path));
  }

  const bool windows = syntax == Syntax::windows;
  if (rules::is_absolute(syntax, path)) {
    const std::vector<std::string> one = {path};
    require(rules::resolve(syntax, windows ? "C:\\here" : "/here", one) ==
            rules::resolve(syntax, windows ? "D:\\there\\x" : "/there/x", one));
  }

  const std::string folder = windows ? "C:\\Program Files\\App" : "/opt/app";
  const std::string contained = rules::append_contained(syntax, folder, path);
  require(is_within(syntax, rules::lexically_normal(syntax, contained), folder));

  (void)rules::push(syntax, folder, path);
  (void)rules::push(syntax, path, pieces.back());
  (void)rules::without_verbatim_prefix(syntax, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (pieces.size() < 16) {
    const auto end = input.find('\0', start);
    pieces.emplace_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  check(Syntax::windows, pieces);
  check(Syntax::unix, pieces);
  return 0;
}
