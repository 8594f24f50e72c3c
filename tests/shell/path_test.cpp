// The path family on the headless backend: a page posts path commands and gets the flavour's
// answers (the host's program's flavour, and each flavour's rules on any host), the base folders
// of the running program, and the argument texts for bad input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "headless_shell.hpp"
#include "platform/process.hpp"

namespace orvik {
namespace {

using test_support::CallReply;
using test_support::HeadlessShell;
using test_support::ok;

// Errors here are compared as the JSON text the page received.
CallReply error_reply(const std::string& json) { return {false, json}; }

std::string quoted(const std::string& text) { return boost::json::serialize(boost::json::value(boost::json::string(text))); }

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(name, value.c_str());
  }
  ~ScopedVariable() { set(name_, old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  static void set(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

// The separator of this host's program: the Windows program answers by the windows flavour.
#ifdef _WIN32
constexpr const char* separator = "\\";
#else
constexpr const char* separator = "/";
#endif

// The path family as this host's program has it.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }
  CallReply call(const std::string& command, const std::string& payload) {
    return harness_.call("plugin:path|" + command, payload);
  }
  std::string identifier() { return harness_.shell().context().config.identifier; }

  HeadlessShell harness_{{.data_folder = "orvik-path-test"}};
};

// A shell whose backend has `flavour`, whatever the host's is.
test_support::HeadlessShellOptions with_flavour(const char* data_folder, const web::Flavour& flavour) {
  test_support::HeadlessShellOptions options{.data_folder = data_folder};
  options.settings.flavour = &flavour;
  return options;
}

TEST(PathUnixFlavour, EachCommandAnswersByTheUnixRules) {
  HeadlessShell harness(with_flavour("orvik-path-unix-test", web::unix_flavour()));
  ASSERT_EQ(harness.setup_error(), "");
  struct Case {
    std::string command;
    std::string payload;
    CallReply reply;
  };
  const std::vector<Case> cases = {
      {"join", R"({"paths":["a","","b/","../c"]})", ok(R"("a/c")")},
      {"join", R"({"paths":[]})", ok(R"(".")")},
      {"normalize", R"({"path":"a/b/../c/"})", ok(R"("a/c/")")},
      {"normalize", R"({"path":""})", ok(R"(".")")},
      {"dirname", R"({"path":"/srv/app/file.txt"})", ok(R"("/srv/app")")},
      {"dirname", R"({"path":"/"})", error_reply(R"("path does not have a parent")")},
      {"extname", R"({"path":"archive.tar.gz"})", ok(R"("gz")")},
      {"extname", R"({"path":"/home/a/.profile"})", error_reply(R"("path does not have an extension")")},
      {"basename", R"({"path":"/dir/file.txt","ext":".txt"})", ok(R"("file")")},
      {"basename", R"({"path":"/dir/file.txt","ext":null})", ok(R"("file.txt")")},
      {"basename", R"({"path":"/dir/.."})", error_reply(R"("path does not have a basename")")},
      {"is_absolute", R"({"path":"/a"})", ok("true")},
      {"is_absolute", R"({"path":"a"})", ok("false")},
  };
  for (const auto& [command, payload, reply] : cases) {
    EXPECT_EQ(harness.call("plugin:path|" + command, payload, "orvik://localhost/index.html"), reply)
        << command << " " << payload;
  }
}

TEST_F(PathTest, ArgumentsThatDoNotDecodeAreRefusedWithTheArgumentText) {
  const std::string numbers = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  struct Case {
    std::string command;
    std::string payload;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"resolve_directory", R"({"directory":24})",
       "invalid args `directory` for command `resolve_directory`: invalid value: 24, expected one of: " + numbers},
      {"resolve_directory", R"({"directory":0,"path":"x"})",
       "invalid args `directory` for command `resolve_directory`: invalid value: 0, expected one of: " + numbers},
      {"resolve_directory", R"({"directory":"7"})",
       "invalid args `directory` for command `resolve_directory`: invalid type: string \"7\", expected u16"},
      {"resolve_directory", R"({"path":"x"})",
       "invalid args `directory` for command `resolve_directory`: command resolve_directory missing required key directory"},
      {"resolve_directory", R"({"directory":21,"path":5})",
       "invalid args `path` for command `resolve_directory`: invalid type: integer `5`, expected a string"},
      {"join", R"({"paths":"a/b"})", "invalid args `paths` for command `join`: invalid type: string \"a/b\", expected a sequence"},
      {"resolve", R"({"paths":["a",1]})", "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a string"},
      {"normalize", "{}", "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {"basename", R"({"path":"a","ext":true})",
       "invalid args `ext` for command `basename`: invalid type: boolean `true`, expected a string"},
  };
  for (const auto& [command, payload, text] : cases) {
    EXPECT_EQ(call(command, payload), error_reply(quoted(text))) << command << " " << payload;
  }
}

// The host's own path arithmetic is the measure: on Windows a rooted path without a drive keeps
// the current directory's drive.
TEST_F(PathTest, ResolveStartsFromTheProcessCurrentDirectory) {
  const auto current = platform::current_dir();
  ASSERT_TRUE(current);
  const std::filesystem::path base(*current);
  EXPECT_EQ(call("resolve", R"({"paths":["a","../b/."]})"), ok(quoted((base / "b").lexically_normal().string())));
  EXPECT_EQ(call("resolve", R"({"paths":["/etc","x"]})"), ok(quoted((base / "/etc" / "x").lexically_normal().string())));
}

// Holds only on Linux: Windows refuses to remove a process's current directory.
TEST_F(PathTest, ACurrentDirectoryThatIsGoneFailsResolveWithTheSystemsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to remove a process's current directory";
#endif
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path gone = std::filesystem::temp_directory_path() / "orvik-path-test-gone";
  std::filesystem::create_directories(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  const CallReply reply = call("resolve", R"({"paths":["a"]})");
  std::filesystem::current_path(before);
  EXPECT_EQ(reply, error_reply(R"x("failed to read current dir: No such file or directory (os error 2)")x"));
}

TEST_F(PathTest, BaseFoldersAreThoseOfTheRunningProgram) {
  const std::string sep = separator;
  // The web engine's data folder: the headless backend's data folder joined with the identifier.
  const std::string engine_data =
      (harness_.platform().user_data_dir().value() / identifier()).string();
  EXPECT_EQ(call("resolve_directory", R"({"directory":15})"), ok(quoted(engine_data)));
  EXPECT_EQ(call("resolve_directory", R"({"directory":17,"path":"today.log"})"),
            ok(quoted(engine_data + sep + "logs" + sep + "today.log")));

  // Below the executable's folder a page's path cannot climb out or restart at the root.
  const auto executable_folder = platform::executable_dir();
  ASSERT_TRUE(executable_folder);
  EXPECT_EQ(call("resolve_directory", R"({"directory":11,"path":"../x"})"),
            ok(quoted(executable_folder->string() + sep + "_up_" + sep + "x")));
  EXPECT_EQ(call("resolve_directory", R"({"directory":11,"path":"/etc/passwd"})"),
            ok(quoted(executable_folder->string() + sep + "_root_" + sep + "etc" + sep + "passwd")));
}

// Holds only on Linux and other Unix systems: Windows names these folders through its
// known-folder API (the Win32 tier checks those), not HOME and XDG_*.
TEST_F(PathTest, BaseFoldersFollowTheXdgEnvironment) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names these folders through its known-folder API, not HOME and XDG_*";
#endif
  const ScopedVariable home("HOME", "/home/amina");
  const ScopedVariable config("XDG_CONFIG_HOME", "/srv/config");
  EXPECT_EQ(call("resolve_directory", R"({"directory":13})"), ok(quoted("/srv/config/" + identifier())));
  EXPECT_EQ(call("resolve_directory", R"({"directory":21,"path":"notes"})"), ok(R"("/home/amina/notes")"));
  // Any other base takes an absolute path as it is.
  EXPECT_EQ(call("resolve_directory", R"({"directory":21,"path":"/etc/hosts"})"), ok(R"("/etc/hosts")"));
  {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_EQ(call("resolve_directory", R"({"directory":22})"), error_reply(R"("unknown path")"));
  }
}

TEST(PathWindowsFlavour, TheWindowsFlavourAnswersByTheWindowsRules) {
  HeadlessShell harness(with_flavour("orvik-path-windows-test", web::windows_flavour()));
  ASSERT_EQ(harness.setup_error(), "");
  const auto call = [&](const std::string& command, const std::string& payload) {
    return harness.call("plugin:path|" + command, payload, "http://orvik.localhost/index.html");
  };
  EXPECT_EQ(call("join", R"({"paths":["a","","b"]})"), ok(R"("a\\b")"));
  EXPECT_EQ(call("normalize", R"({"path":"a/b/../c/"})"), ok(R"("a\\c\\")"));
  EXPECT_EQ(call("basename", R"({"path":"C:\\dir\\file.txt","ext":".txt"})"), ok(R"("file")"));
  EXPECT_EQ(call("is_absolute", R"({"path":"\\a"})"), ok("false"));
  EXPECT_EQ(call("dirname", R"({"path":"C:\\"})"), error_reply(R"("path does not have a parent")"));
}

}  // namespace
}  // namespace orvik
