// The path family in the real engine: a local page joins paths and asks for the program's
// local data folder, which is the folder the engine keeps its data in; the live platform may
// call none of the path commands.

#include <filesystem>

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

constexpr const char* identifier = "tz.co.korvantarivo.desktop";

// The live page tries every path command with well-formed arguments.
constexpr const char* path_remote_page = R"html(<!DOCTYPE html>
<title>remote</title>
<script>
  const settle = (promise) => promise.then((value) => 'ok ' + JSON.stringify(value), (error) => 'error ' + error);
  (async () => {
    const refused = [];
    for (const [cmd, payload] of [
      ['plugin:path|resolve_directory', { directory: 21, path: 'x' }],
      ['plugin:path|resolve', { paths: ['a'] }],
      ['plugin:path|normalize', { path: 'a/../b' }],
      ['plugin:path|join', { paths: ['a', 'b'] }],
      ['plugin:path|dirname', { path: '/a/b' }],
      ['plugin:path|extname', { path: 'a.txt' }],
      ['plugin:path|basename', { path: '/a/b.txt', ext: '.txt' }],
      ['plugin:path|is_absolute', { path: '/a' }],
    ]) {
      refused.push(await settle(window.__ORVIK_INTERNALS__.invoke(cmd, payload)));
    }
    console.log('PATH-REMOTE ' + JSON.stringify(refused));
  })();
</script>
)html";

TEST_F(EngineTest, LocalPageJoinsAndFindsTheEnginesDataFolder) {
  auto window = open_local_page("path-local.html");
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();

  const std::string local_data = (data_home_ / identifier).string();
  ASSERT_TRUE(client.wait_for_output("PATH-LOCAL", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(PATH-LOCAL {"sep":"/","delimiter":":","join":"a/c","localData":")" + local_data +
          R"(","badDirectory":"error invalid args `directory` for command `resolve_directory`: invalid value: 24, )"
          R"(expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23"})",
      1s))
      << client.output();
  // The answer names the folder the engine really keeps its data in.
  EXPECT_TRUE(std::filesystem::is_directory(local_data)) << local_data;
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, TheLivePlatformIsRefusedEveryPathCommand) {
  server_->serve(live_target(), {.body = path_remote_page});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("PATH-REMOTE", 30s)) << client.error_output();
  std::string expected = "PATH-REMOTE [";
  const char* commands[] = {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"};
  for (const char* command : commands) {
    if (expected.back() != '[') expected += ',';
    expected += std::string("\"error Command plugin:path|") + command + " not allowed by ACL\"";
  }
  expected += "]";
  EXPECT_TRUE(client.wait_for_output(expected, 1s)) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
