/*
 * Checks, as text only and without running any JavaScript, the list of scripts a web view gets at
 * document start and the builders behind it. The tests cover the list's order and main-frame
 * marks, that no template marker is left unfilled in either flavour, and how text values are
 * embedded as JSON literals inside single-quoted strings. inputs_for builds a realistic
 * WebviewScriptInputs with the real path, event and window family scripts, and single tests
 * override fields of it as needed.
 */
#include "content/initialization_scripts.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/event/page_script.hpp"
#include "services/path/page_script.hpp"
#include "services/window/page_script.hpp"

namespace orvik::content {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Any name other than "windows" selects the unix flavour, so the "linux" entry in the marker test
// lands there.
const web::Flavour& flavour_named(std::string_view os_name) {
  return os_name == "windows" ? web::windows_flavour() : web::unix_flavour();
}

// The key and labels are arbitrary fixed text. The family scripts are the real ones, so the marker
// test also sees what they produce.
WebviewScriptInputs inputs_for(const web::Flavour& flavour) {
  WebviewScriptInputs inputs;
  inputs.flavour = &flavour;
  inputs.invocation_script = fill_invocation_script(flavour, "k3Y!0123456789abcdef");
  inputs.window_label = "main";
  inputs.webview_label = "main";
  inputs.family_scripts = {services::path::page_script(flavour), services::event::page_script(),
                           services::window::page_script(flavour)};
  return inputs;
}

TEST(InitializationScripts, ListKeepsItsOrderAndMarks) {
  WebviewScriptInputs inputs = inputs_for(web::windows_flavour());
  inputs.window_label = "host-window";
  inputs.webview_label = "inner-view";
  inputs.family_scripts = {"/*path*/", "/*event*/", "/*window*/"};
  inputs.global_api_scripts = {"/*api one*/", "/*api two*/"};
  inputs.webview_scripts = {{"/*own*/", false}};

  // The expected list holds eleven entries: five built-in pieces (message shim, isOrvik flag,
  // invocation script, metadata, core), then the three family scripts, the two global API scripts
  // and the one web view script.
  const auto scripts = webview_initialization_scripts(inputs);

  ASSERT_EQ(scripts.size(), 11u);
  EXPECT_THAT(scripts[0].source, HasSubstr("Object.defineProperty(window, 'ipc'"));
  EXPECT_THAT(scripts[1].source, HasSubstr("'isOrvik'"));
  EXPECT_EQ(scripts[2].source, inputs.invocation_script);
  // The labels reach the page as JSON text inside a single-quoted literal, and both the window and
  // the web view label appear in the same piece.
  EXPECT_THAT(scripts[3].source, HasSubstr(R"(label: JSON.parse('"host-window"'))"));
  EXPECT_THAT(scripts[3].source, HasSubstr(R"(label: JSON.parse('"inner-view"'))"));
  EXPECT_THAT(scripts[4].source, StartsWith(";(function () {\n"));
  // Each family script is wrapped in its own immediately invoked function. Global API and web view
  // scripts, checked below, pass through unchanged.
  EXPECT_EQ(scripts[5].source, "(function () { /*path*/ })();");
  EXPECT_EQ(scripts[6].source, "(function () { /*event*/ })();");
  EXPECT_EQ(scripts[7].source, "(function () { /*window*/ })();");
  EXPECT_EQ(scripts[8].source, "/*api one*/");
  EXPECT_EQ(scripts[9].source, "/*api two*/");
  EXPECT_EQ(scripts[10].source, "/*own*/");
  // Every built-in and global piece is limited to the main frame. The web view's own script keeps
  // the false flag it was given.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(scripts[i].main_frame_only) << i;
  EXPECT_FALSE(scripts[10].main_frame_only);
}

// Both flavours and both schemes are run with prototype freezing on, so every optional piece is
// present. Any "__RAW_" or "__TEMPLATE_" text left in a script means a marker was not replaced.
TEST(InitializationScripts, EveryMarkerIsFilledInBothFlavours) {
  for (const auto* os_name : {"windows", "linux"}) {
    for (const bool https : {false, true}) {
      WebviewScriptInputs inputs = inputs_for(flavour_named(os_name));
      inputs.use_https_scheme = https;
      inputs.freeze_prototype = true;
      for (const auto& script : webview_initialization_scripts(inputs)) {
        EXPECT_THAT(script.source, Not(HasSubstr("__RAW_"))) << os_name;
        EXPECT_THAT(script.source, Not(HasSubstr("__TEMPLATE_"))) << os_name;
      }
    }
  }
}

TEST(InitializationScripts, InvocationScriptCarriesKeyCommandAndOsName) {
  const std::string script = fill_invocation_script(web::windows_flavour(), R"(a'b\c)");
  // The key text arrives intact: quote and backslash escaped inside the single-quoted literal.
  EXPECT_THAT(script, HasSubstr(R"(const invokeKey = JSON.parse('"a\'b\\\\c"'))"));
  EXPECT_THAT(script, HasSubstr(R"(JSON.parse('"plugin:__ORVIK_CHANNEL__|fetch"'))"));
  EXPECT_THAT(script, HasSubstr(R"(const osName = JSON.parse('"windows"'))"));
  EXPECT_THAT(script, HasSubstr("const processIpcMessage = function processIpcMessage(message) {"));
  // For the unix flavour the OS name embedded is "linux".
  EXPECT_THAT(fill_invocation_script(web::unix_flavour(), "k"), HasSubstr(R"(JSON.parse('"linux"'))"));
}

TEST(InitializationScripts, PathScriptTakesTheFlavoursSeparatorAndDelimiter) {
  const std::string windows = services::path::page_script(web::windows_flavour());
  // One backslash, written as the JSON text "\\" with each backslash escaped once more.
  EXPECT_THAT(windows, HasSubstr(R"(sep: JSON.parse('"\\\\"'),)"));
  EXPECT_THAT(windows, HasSubstr(R"(delimiter: JSON.parse('";"'),)"));
  const std::string unix = services::path::page_script(web::unix_flavour());
  EXPECT_THAT(unix, HasSubstr(R"(sep: JSON.parse('"/"'),)"));
  EXPECT_THAT(unix, HasSubstr(R"(delimiter: JSON.parse('":"'),)"));
}

TEST(InitializationScripts, MessageShimPostsToTheFlavoursChannel) {
  EXPECT_THAT(message_shim_script(web::windows_flavour()),
              HasSubstr("window.chrome.webview.postMessage(message)"));
  EXPECT_THAT(message_shim_script(web::unix_flavour()),
              HasSubstr("window.__ORVIK_FRAME_POST__(message)"));
}

TEST(InitializationScripts, CoreScriptHoldsItsFivePiecesInOrder) {
  // In plain both flags are off and in frozen both are on. The expectations show frozen opening
  // with the prototype freeze and using "https", while plain uses "http".
  const std::string plain = core_script(web::windows_flavour(), false, false);
  const std::string frozen = core_script(web::windows_flavour(), true, true);

  EXPECT_THAT(plain, Not(HasSubstr("Object.freeze(Object.prototype)")));
  EXPECT_THAT(frozen, StartsWith(";(function () {\nObject.freeze(Object.prototype)\n\n"));
  EXPECT_THAT(plain, HasSubstr(R"(JSON.parse('"http"'))"));
  EXPECT_THAT(frozen, HasSubstr(R"(JSON.parse('"https"'))"));
  EXPECT_THAT(plain, HasSubstr(R"(deepFreeze(JSON.parse('{"pattern":"brownfield"}')))"));

  const std::vector<std::string> pieces_in_order = {
      "'__ORVIK_PATTERN__'",
      "Object.defineProperty(internals, 'ipc'",
      "define('invoke', invoke)",
      R"(JSON.parse('"__internal_unstable_listeners_function_id__"'))",
  };
  // Each piece must be found strictly after the previous one. Starting at 0 also rules out the
  // first piece sitting at offset 0, which the opening ";(function" guarantees anyway.
  std::size_t previous = 0;
  for (const auto& piece : pieces_in_order) {
    const std::size_t at = plain.find(piece);
    ASSERT_NE(at, std::string::npos) << piece;
    EXPECT_GT(at, previous) << piece;
    previous = at;
  }
  // The script ends by closing and calling the function it opened at its start.
  EXPECT_THAT(plain, testing::EndsWith("\n})()\n"));
}

TEST(InitializationScripts, EventPluginScriptCarriesTheUnregisterFunction) {
  // The event script reads the listener registry from the global whose key is the listeners object
  // id, the same key the event delivery test fills.
  const std::string script = services::event::page_script();
  EXPECT_THAT(script, HasSubstr("unregisterListener: function unregisterListener(event, eventId) {"));
  EXPECT_THAT(script, HasSubstr(R"(window[JSON.parse('"__internal_unstable_listeners_object_id__"')])"));
}

}  // namespace
}  // namespace orvik::content
