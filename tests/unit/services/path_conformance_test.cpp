// The windows path rules against the Windows path cases of a widely used standard library
// (tests/conformance/windows-paths): components, root, absoluteness, parent, file name,
// extension and the ordinary join.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/path/path_rules.hpp"
#include "services/path/path_syntax.hpp"
#include "unit/support/conformance_data.hpp"

namespace orvik::services::path {
namespace {

namespace json = boost::json;

// The data is parsed once and kept for every test. `as_object` throws if the file's top level is
// not an object.
const json::object& windows_cases() {
  static const json::value data = test::load_conformance_json("windows-paths/rust-std-path-windows.json");
  return data.as_object();
}

// A JSON null stands for "no value" in the data. Any other value must be a string, or `as_string`
// throws.
std::optional<std::string> optional_text(const json::value& value) {
  if (value.is_null()) return std::nullopt;
  return std::string(value.as_string());
}

// Turns the parser's views into owned strings, so they compare equal to the values read from the
// data and print in failure messages.
std::optional<std::string> as_string(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The components as the data writes them: the root always as "\".
std::vector<std::string> component_texts(const ParsedPath& parsed) {
  // The root is written as "\\" whatever separator the path used. Current and parent directories
  // get their fixed spellings, and every other kind keeps its own text.
  std::vector<std::string> texts;
  for (const auto& component : parsed.components()) {
    switch (component.kind) {
      case ComponentKind::root: texts.emplace_back("\\"); break;
      case ComponentKind::current: texts.emplace_back("."); break;
      case ComponentKind::parent: texts.emplace_back(".."); break;
      default: texts.emplace_back(component.text);
    }
  }
  return texts;
}

TEST(WindowsPathConformance, DecompositionsMatch) {
  const auto& cases = windows_cases().at("decompositions_windows").as_array();
  // Guards against a missing or truncated data group, which would make the loop pass without
  // checking anything.
  ASSERT_GT(cases.size(), 50u);
  for (const auto& item : cases) {
    const auto& c = item.as_object();
    const std::string path(c.at("path").as_string());
    // Attaches the path to every failure raised in this iteration, since the checks below do not
    // print it themselves.
    SCOPED_TRACE("path: " + path);
    const ParsedPath parsed(Syntax::windows, path);
    std::vector<std::string> expected_components;
    for (const auto& component : c.at("iter").as_array()) expected_components.emplace_back(component.as_string());
    EXPECT_EQ(component_texts(parsed), expected_components);
    EXPECT_EQ(parsed.has_root(), c.at("has_root").as_bool());
    EXPECT_EQ(parsed.is_absolute(), c.at("is_absolute").as_bool());
    EXPECT_EQ(as_string(parsed.parent()), optional_text(c.at("parent")));
    EXPECT_EQ(as_string(parsed.file_name()), optional_text(c.at("file_name")));
    EXPECT_EQ(as_string(parsed.extension()), optional_text(c.at("extension")));
  }
}

// The same expected extension must come out under both flavours, since these cases hold on all
// platforms.
TEST(WindowsPathConformance, ExtensionsOnBothFlavours) {
  for (const auto& item : windows_cases().at("file_stem_extension_all_platforms").as_array()) {
    const auto& c = item.as_object();
    const std::string path(c.at("path").as_string());
    for (const Syntax syntax : {Syntax::windows, Syntax::unix}) {
      EXPECT_EQ(as_string(ParsedPath(syntax, path).extension()), optional_text(c.at("extension"))) << path;
    }
  }
}

// Each case joins one pushed part onto one base, and the result must match the data as text.
TEST(WindowsPathConformance, PushIsTheOrdinaryJoin) {
  const auto& cases = windows_cases().at("push_windows").as_array();
  ASSERT_GT(cases.size(), 50u);
  for (const auto& item : cases) {
    const auto& c = item.as_object();
    const std::string base(c.at("base").as_string());
    const std::string pushed(c.at("push").as_string());
    EXPECT_EQ(push(Syntax::windows, base, pushed), std::string(c.at("expected").as_string()))
        << "base: " << base << " push: " << pushed;
  }
}

// Popping the last component leaves the parent; a path without one stays as it is.
TEST(WindowsPathConformance, PopLeavesTheParent) {
  // A path with no parent must report that no pop happened and stay as it is, which is why
  // `value_or` falls back to the path itself.
  for (const char* group : {"pop_all_platforms", "pop_windows"}) {
    for (const auto& item : windows_cases().at(group).as_array()) {
      const auto& c = item.as_object();
      const std::string path(c.at("path").as_string());
      const auto parent = ParsedPath(Syntax::windows, path).parent();
      EXPECT_EQ(parent.has_value(), c.at("returned").as_bool()) << path;
      EXPECT_EQ(std::string(parent.value_or(path)), std::string(c.at("expected").as_string())) << path;
    }
  }
}

TEST(WindowsPathConformance, FullPathsAreAbsoluteAndOnlySeparatorsAreARoot) {
  // Every path the data lists as unchanged must count as absolute under the windows flavour.
  for (const auto& item : windows_cases().at("absolute_windows").at("unchanged").as_array()) {
    EXPECT_TRUE(is_absolute(Syntax::windows, item.as_string())) << item.as_string();
  }
  for (const auto& item : windows_cases().at("only_separators_all_platforms").as_array()) {
    // A path made only of separators must parse, under both flavours, to a single root component
    // with no parent.
    const std::string path(item.at("path").as_string());
    for (const Syntax syntax : {Syntax::windows, Syntax::unix}) {
      const ParsedPath parsed(syntax, path);
      EXPECT_TRUE(parsed.has_root());
      EXPECT_EQ(parsed.components().size(), 1u);
      EXPECT_FALSE(parsed.parent());
    }
  }
}

// The lexical normal forms agree where a path neither starts with "." nor climbs out.
TEST(WindowsPathConformance, LexicalNormalFormsAgreeOnBothFlavours) {
  for (const auto& item : windows_cases().at("normalize_lexically").at("ok_all_platforms").as_array()) {
    const std::string input(item.at("input").as_string());
    std::string expected(item.at("expected").as_string());
    // The data writes some normal forms with a leading "./" that `lexically_normal` does not
    // produce, so it is stripped before comparing.
    if (expected.starts_with("./")) expected.erase(0, 2);
    EXPECT_EQ(lexically_normal(Syntax::unix, input), expected) << input;
    // The input stays as written, but the windows flavour writes its result with backslashes, so
    // the expected text is converted to match.
    std::ranges::replace(expected, '/', '\\');
    EXPECT_EQ(lexically_normal(Syntax::windows, input), expected) << input;
  }
}

}  // namespace
}  // namespace orvik::services::path
