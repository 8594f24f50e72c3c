/*
 * Checks that parse_window_entry_text turns JSON text into a WindowEntry, or into an exact error
 * text, across defaults, failures, every accepted key form and the composite values. parse_ok
 * wraps the parser so a failure is recorded with its message while the test goes on with a default
 * entry. Two parameterised suites carry most of the cases: WindowEntryFailure pairs bad input with
 * the expected text, and WindowEntryKey gives one row per key with its aliases. The plain tests
 * then pin the looser rules: nulls, case handling and the several shapes a colour, margin, point
 * or URL may take.
 */
#include "config/window_entry_parser.hpp"

#include <functional>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "support/case_names.hpp"

namespace orvik::config {
namespace {

// Thin wrapper so every test reaches the parser through one name.
Result<WindowEntry> parse(const std::string& json_text) { return parse_window_entry_text(json_text); }

WindowEntry parse_ok(const std::string& json_text) {
  auto entry = parse(json_text);
  // The failure is recorded here, so a test that then compares the default entry returned below
  // cannot pass unnoticed when parsing fails.
  EXPECT_TRUE(entry.has_value()) << json_text << " -> " << (entry ? "" : entry.error());
  return entry ? *entry : WindowEntry{};
}

// Every accepted key form, in the order page script is told about them.
const std::string accepted_keys =
    "`label`, `create`, `url`, `user-agent`, `userAgent`, `drag-drop-enabled`, `dragDropEnabled`, `center`, `x`, "
    "`y`, `width`, `height`, `min-width`, `minWidth`, `min-height`, `minHeight`, `max-width`, `maxWidth`, "
    "`max-height`, `maxHeight`, `prevent-overflow`, `preventOverflow`, `resizable`, `maximizable`, `minimizable`, "
    "`closable`, `title`, `fullscreen`, `focus`, `focusable`, `transparent`, `maximized`, `visible`, "
    "`decorations`, `always-on-bottom`, `alwaysOnBottom`, `always-on-top`, `alwaysOnTop`, "
    "`visible-on-all-workspaces`, `visibleOnAllWorkspaces`, `content-protected`, `contentProtected`, "
    "`skip-taskbar`, `skipTaskbar`, `windowClassname`, `no-redirection-bitmap`, `noRedirectionBitmap`, `theme`, "
    "`title-bar-style`, `titleBarStyle`, `traffic-light-position`, `trafficLightPosition`, `hidden-title`, "
    "`hiddenTitle`, `accept-first-mouse`, `acceptFirstMouse`, `tabbing-identifier`, `tabbingIdentifier`, "
    "`additional-browser-args`, `additionalBrowserArgs`, `shadow`, `window-effects`, `windowEffects`, "
    "`incognito`, `parent`, `proxy-url`, `proxyUrl`, `zoom-hotkeys-enabled`, `zoomHotkeysEnabled`, "
    "`browser-extensions-enabled`, `browserExtensionsEnabled`, `use-https-scheme`, `useHttpsScheme`, "
    "`devtools`, `background-color`, `backgroundColor`, `background-throttling`, `backgroundThrottling`, "
    "`javascript-disabled`, `javascriptDisabled`, `allow-link-preview`, `allowLinkPreview`, "
    "`disable-input-accessory-view`, `disableInputAccessoryView`, `disable_input_accessory_view`, "
    "`data-directory`, `dataDirectory`, `data-store-identifier`, `dataStoreIdentifier`, `scroll-bar-style`, "
    "`scrollBarStyle`, `limit-navigations-to-app-bound-domains`, `limitNavigationsToAppBoundDomains`, "
    "`activity-name`, `activityName`, `created-by-activity-name`, `createdByActivityName`, "
    "`requested-by-scene-identifier`, `requestedBySceneIdentifier`, `general-autofill-enabled`, "
    "`generalAutofillEnabled`";

// There are 101 key forms, each wrapped in a pair of backquotes, hence 202. Adding a key form to
// the parser means updating both accepted_keys and this count, or the unknown-field rows fail.
TEST(WindowEntryParser, AcceptedKeyListHasEveryForm) {
  std::size_t backquotes = 0;
  for (char c : accepted_keys) backquotes += c == '`';
  EXPECT_EQ(backquotes, 2u * 101u);
}

TEST(WindowEntryParser, EmptyEntryGivesTheDefaults) {
  const auto entry = parse_ok("{}");
  // An empty object must fill in every default, and the last check ties those parsed defaults to a
  // default-constructed WindowEntry.
  EXPECT_EQ(entry.label, "main");
  EXPECT_EQ(entry.title, "Orvik App");
  EXPECT_EQ(entry.width, 800);
  EXPECT_EQ(entry.height, 600);
  EXPECT_EQ(entry.url, (WebviewUrl{WebviewUrl::Kind::app, "index.html"}));
  EXPECT_TRUE(entry.create && entry.resizable && entry.decorations && entry.visible && entry.focus);
  EXPECT_TRUE(entry.drag_drop_enabled && entry.maximizable && entry.minimizable && entry.closable);
  EXPECT_TRUE(entry.focusable && entry.shadow && entry.allow_link_preview && entry.general_autofill_enabled);
  EXPECT_FALSE(entry.center || entry.fullscreen || entry.transparent || entry.maximized || entry.always_on_top);
  EXPECT_FALSE(entry.incognito || entry.use_https_scheme || entry.zoom_hotkeys_enabled || entry.javascript_disabled);
  EXPECT_FALSE(entry.x || entry.y || entry.min_width || entry.max_height || entry.theme || entry.devtools);
  EXPECT_FALSE(entry.background_color || entry.background_throttling || entry.data_store_identifier);
  EXPECT_EQ(entry.title_bar_style, TitleBarStyle::visible);
  EXPECT_EQ(entry.scroll_bar_style, ScrollBarStyle::standard);
  // Whole-entry equality catches any field the checks above do not name.
  EXPECT_EQ(entry, WindowEntry{});
}

struct FailureCase {
  std::string json;
  std::string error;
};

class WindowEntryFailure : public testing::TestWithParam<FailureCase> {};

// The error text must match exactly, character for character, not just signal failure.
TEST_P(WindowEntryFailure, FailsWithTheReadersText) {
  const auto result = parse(GetParam().json);
  ASSERT_FALSE(result.has_value()) << GetParam().json;
  EXPECT_EQ(result.error(), GetParam().error);
}

// Shared texts. The two mismatch messages are given for any value that fits none of a field's
// accepted shapes. hex_length covers wrong digit counts, which includes the empty string and a
// doubled '#', both counted as wrong lengths.
const std::string color_mismatch = "data did not match any variant of untagged enum InnerColor";
const std::string overflow_mismatch = "data did not match any variant of untagged enum PreventOverflowConfig";
const std::string hex_length =
    "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff";
const std::string sixteen_zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowEntryFailure,
    testing::Values(
        // Not an object.
        FailureCase{"[]", "invalid type: sequence, expected struct WindowEntry"},
        FailureCase{R"("main")", R"(invalid type: string "main", expected struct WindowEntry)"},
        FailureCase{"null", "invalid type: null, expected struct WindowEntry"},
        FailureCase{"7", "invalid type: integer `7`, expected struct WindowEntry"},
        // Keys: case-sensitive, aliases are the same key, the first failure in document order wins.
        FailureCase{R"({"Label":"x"})", "unknown field `Label`, expected one of " + accepted_keys},
        FailureCase{R"({"min_width":1})", "unknown field `min_width`, expected one of " + accepted_keys},
        FailureCase{R"({"min-width":1,"minWidth":2})", "duplicate field `minWidth`"},
        // A key given twice in the text, which a JSON value would keep only once.
        FailureCase{R"({"title":"a","title":"b"})", "duplicate field `title`"},
        FailureCase{R"({"backgroundColor":{"red":1,"red":2,"green":0,"blue":0}})", "duplicate field `red`"},
        FailureCase{R"({"userAgent":"a","user-agent":"b"})", "duplicate field `userAgent`"},
        FailureCase{R"({"disable_input_accessory_view":true,"disable-input-accessory-view":true})",
                    "duplicate field `disableInputAccessoryView`"},
        FailureCase{R"({"center":1,"bogus":2})", "invalid type: integer `1`, expected a boolean"},
        FailureCase{R"({"bogus":2,"center":1})", "unknown field `bogus`, expected one of " + accepted_keys},
        // Flags, numbers and texts are strict, and null is no flag.
        FailureCase{R"({"center":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
        FailureCase{R"({"resizable":null})", "invalid type: null, expected a boolean"},
        FailureCase{R"({"devtools":0})", "invalid type: integer `0`, expected a boolean"},
        FailureCase{R"({"width":"800"})", R"(invalid type: string "800", expected f64)"},
        FailureCase{R"({"height":true})", "invalid type: boolean `true`, expected f64"},
        FailureCase{R"({"x":[]})", "invalid type: sequence, expected f64"},
        FailureCase{R"({"title":5})", "invalid type: integer `5`, expected a string"},
        FailureCase{R"({"title":-5})", "invalid type: integer `-5`, expected a string"},
        FailureCase{R"({"title":1.5})", "invalid type: floating point `1.5`, expected a string"},
        FailureCase{R"({"title":2.0})", "invalid type: floating point `2.0`, expected a string"},
        FailureCase{R"({"title":-0.25})", "invalid type: floating point `-0.25`, expected a string"},
        FailureCase{R"({"title":1e21})",
                    "invalid type: floating point `1000000000000000000000.0`, expected a string"},
        FailureCase{R"({"title":1e-7})", "invalid type: floating point `0.0000001`, expected a string"},
        FailureCase{R"({"title":{}})", "invalid type: map, expected a string"},
        FailureCase{R"({"label":null})", "invalid type: null, expected a string"},
        FailureCase{R"({"url":5})", "invalid type: integer `5`, expected a string"},
        FailureCase{R"({"width":"a\"b\\c\n\u0001"})", R"(invalid type: string "a\"b\\c\n\u{1}", expected f64)"},
        FailureCase{R"({"proxyUrl":"not an address"})",
                    R"(invalid value: string "not an address", expected an absolute URL)"},
        // Named values.
        FailureCase{R"({"backgroundThrottling":"off"})",
                    "unknown variant `off`, expected one of `disabled`, `suspend`, `throttle`"},
        FailureCase{R"({"background-throttling":"Suspend"})",
                    "unknown variant `Suspend`, expected one of `disabled`, `suspend`, `throttle`"},
        FailureCase{R"({"backgroundThrottling":1})", "invalid type: integer `1`, expected a string"},
        FailureCase{R"({"scrollBarStyle":"fluent"})", "unknown variant `fluent`, expected `default` or `fluentOverlay`"},
        FailureCase{R"({"scrollBarStyle":null})", "invalid type: null, expected a string"},
        FailureCase{R"({"theme":1})", "invalid type: integer `1`, expected a string"},
        FailureCase{R"({"titleBarStyle":false})", "invalid type: boolean `false`, expected a string"},
        // preventOverflow: a flag or a margin of two whole numbers.
        FailureCase{R"({"preventOverflow":"yes"})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":[1]})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":[1,2,3]})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":[-1,2]})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":[1.5,2]})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":[4294967296,2]})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":{"width":1}})", overflow_mismatch},
        FailureCase{R"({"preventOverflow":{"width":1,"height":"2"}})", overflow_mismatch},
        // backgroundColor.
        FailureCase{R"({"backgroundColor":"#ff"})", hex_length},
        FailureCase{R"({"backgroundColor":"#fffff"})", hex_length},
        FailureCase{R"({"backgroundColor":"##fff"})", hex_length},
        FailureCase{R"({"backgroundColor":""})", hex_length},
        FailureCase{R"({"backgroundColor":"#fffffffff"})", hex_length},
        FailureCase{R"({"backgroundColor":"#ggg"})",
                    R"(Invalid hex color "ggg", must hold only the hexadecimal digits 0-9, a-f or A-F)"},
        FailureCase{R"({"backgroundColor":"+f+f+f"})",
                    R"(Invalid hex color "+f+f+f", must hold only the hexadecimal digits 0-9, a-f or A-F)"},
        FailureCase{R"({"backgroundColor":[1,2]})", color_mismatch},
        FailureCase{R"({"backgroundColor":[1,2,3,4,5]})", color_mismatch},
        FailureCase{R"({"backgroundColor":[256,0,0]})", color_mismatch},
        FailureCase{R"({"backgroundColor":[-1,0,0]})", color_mismatch},
        FailureCase{R"({"backgroundColor":[1.0,2,3]})", color_mismatch},
        FailureCase{R"({"backgroundColor":{"red":1,"green":2,"blue":3}})", color_mismatch},
        FailureCase{R"({"backgroundColor":true})", color_mismatch},
        FailureCase{R"({"backgroundColor":255})", color_mismatch},
        // trafficLightPosition.
        FailureCase{R"({"trafficLightPosition":[1]})", "invalid length 1, expected struct LogicalPoint with 2 elements"},
        FailureCase{R"({"trafficLightPosition":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
        FailureCase{R"({"trafficLightPosition":{"x":1}})", "missing field `y`"},
        FailureCase{R"({"trafficLightPosition":{"x":"1","y":2}})", R"(invalid type: string "1", expected f64)"},
        FailureCase{R"({"traffic-light-position":"a"})", R"(invalid type: string "a", expected struct LogicalPoint)"},
        // dataStoreIdentifier: exactly 16 bytes.
        FailureCase{R"({"dataStoreIdentifier":[1,2,3]})", "invalid length 3, expected an array of length 16"},
        FailureCase{R"({"dataStoreIdentifier":[)" + sixteen_zeros + ",0]}",
                    "invalid length 17, expected fewer elements in array"},
        FailureCase{R"({"dataStoreIdentifier":[0,300,0]})", "invalid value: integer `300`, expected u8"},
        FailureCase{R"({"dataStoreIdentifier":[-1]})", "invalid value: integer `-1`, expected u8"},
        FailureCase{R"({"dataStoreIdentifier":[18446744073709551615]})",
                    "invalid value: integer `18446744073709551615`, expected u8"},
        FailureCase{R"({"dataStoreIdentifier":[1.5]})", "invalid type: floating point `1.5`, expected u8"},
        FailureCase{R"({"dataStoreIdentifier":"abc"})", R"(invalid type: string "abc", expected an array of length 16)"},
        // windowEffects.
        FailureCase{R"({"windowEffects":{}})", "missing field `effects`"},
        FailureCase{R"({"windowEffects":[]})", "invalid type: sequence, expected struct WindowEffects"},
        FailureCase{R"({"windowEffects":{"effects":"blur"}})", R"(invalid type: string "blur", expected a sequence)"},
        FailureCase{R"({"windowEffects":{"effects":[1]}})", "invalid type: integer `1`, expected a string"},
        FailureCase{R"({"windowEffects":{"effects":[],"radius":"2"}})", R"(invalid type: string "2", expected f64)"},
        FailureCase{R"({"windowEffects":{"effects":[],"color":"#12"}})", hex_length},
        FailureCase{R"({"windowEffects":{"effects":[],"interactive":1}})",
                    "invalid type: integer `1`, expected a boolean"}),
    [](const testing::TestParamInfo<FailureCase>& case_info) {
      // Several rows share one error text, such as every overflow_mismatch row, so the index is
      // passed as well. gtest rejects duplicate parameter names.
      return testing_support::case_name(case_info.index, case_info.param.error);
    });

// One row per key: a value other than the default, and what it must set. Every alias given the
// same value must give the same entry.
struct KeyCase {
  // The camelCase form; it also names the generated test.
  std::string key;
  // Other spellings that must give the same entry; empty when the key has only one form.
  std::vector<std::string> aliases;
  // Raw JSON spliced in as is, so strings carry their own quotes.
  std::string value;
  // Checks that the intended field took the value.
  std::function<bool(const WindowEntry&)> is_set;
};

class WindowEntryKey : public testing::TestWithParam<KeyCase> {};

TEST_P(WindowEntryKey, SetsItsFieldInEveryForm) {
  const auto& row = GetParam();
  // Builds a one-key object, e.g. key "width" and value "1024" give {"width":1024}.
  const auto entry = parse_ok("{\"" + row.key + "\":" + row.value + "}");
  EXPECT_TRUE(row.is_set(entry)) << row.key;
  // Each row's value differs from the default, so a key the parser ignored would still leave a
  // default entry and fail here.
  EXPECT_NE(entry, WindowEntry{}) << row.key;
  // Aliases are compared as whole entries, so an alias that set a different field would fail even
  // if it set the named one too.
  for (const auto& alias : row.aliases) EXPECT_EQ(parse_ok("{\"" + alias + "\":" + row.value + "}"), entry) << alias;
}

using E = const WindowEntry&;

// Each row tests one key with a non-default value. Most keys have a hyphenated alias, and
// disableInputAccessoryView also accepts a snake_case one. The six-digit colour "#102030" gives
// red 0x10, green 0x20, blue 0x30 and alpha 255, since no alpha digits were given.
INSTANTIATE_TEST_SUITE_P(
    AllKeys, WindowEntryKey,
    testing::Values(
        KeyCase{"label", {}, R"("settings")", [](E e) { return e.label == "settings"; }},
        KeyCase{"create", {}, "false", [](E e) { return !e.create; }},
        KeyCase{"url", {}, R"("page.html")", [](E e) { return e.url.text == "page.html"; }},
        KeyCase{"userAgent", {"user-agent"}, R"("Agent/1")", [](E e) { return e.user_agent == "Agent/1"; }},
        KeyCase{"dragDropEnabled", {"drag-drop-enabled"}, "false", [](E e) { return !e.drag_drop_enabled; }},
        KeyCase{"center", {}, "true", [](E e) { return e.center; }},
        KeyCase{"x", {}, "10.5", [](E e) { return e.x == 10.5; }},
        KeyCase{"y", {}, "-20", [](E e) { return e.y == -20; }},
        KeyCase{"width", {}, "1024", [](E e) { return e.width == 1024; }},
        KeyCase{"height", {}, "700.25", [](E e) { return e.height == 700.25; }},
        KeyCase{"minWidth", {"min-width"}, "300", [](E e) { return e.min_width == 300; }},
        KeyCase{"minHeight", {"min-height"}, "200", [](E e) { return e.min_height == 200; }},
        KeyCase{"maxWidth", {"max-width"}, "3000", [](E e) { return e.max_width == 3000; }},
        KeyCase{"maxHeight", {"max-height"}, "2000", [](E e) { return e.max_height == 2000; }},
        KeyCase{"preventOverflow", {"prevent-overflow"}, "false",
                [](E e) { return e.prevent_overflow == PreventOverflow{false, std::nullopt}; }},
        KeyCase{"resizable", {}, "false", [](E e) { return !e.resizable; }},
        KeyCase{"maximizable", {}, "false", [](E e) { return !e.maximizable; }},
        KeyCase{"minimizable", {}, "false", [](E e) { return !e.minimizable; }},
        KeyCase{"closable", {}, "false", [](E e) { return !e.closable; }},
        KeyCase{"title", {}, R"("Hello")", [](E e) { return e.title == "Hello"; }},
        KeyCase{"fullscreen", {}, "true", [](E e) { return e.fullscreen; }},
        KeyCase{"focus", {}, "false", [](E e) { return !e.focus; }},
        KeyCase{"focusable", {}, "false", [](E e) { return !e.focusable; }},
        KeyCase{"transparent", {}, "true", [](E e) { return e.transparent; }},
        KeyCase{"maximized", {}, "true", [](E e) { return e.maximized; }},
        KeyCase{"visible", {}, "false", [](E e) { return !e.visible; }},
        KeyCase{"decorations", {}, "false", [](E e) { return !e.decorations; }},
        KeyCase{"alwaysOnBottom", {"always-on-bottom"}, "true", [](E e) { return e.always_on_bottom; }},
        KeyCase{"alwaysOnTop", {"always-on-top"}, "true", [](E e) { return e.always_on_top; }},
        KeyCase{"visibleOnAllWorkspaces", {"visible-on-all-workspaces"}, "true",
                [](E e) { return e.visible_on_all_workspaces; }},
        KeyCase{"contentProtected", {"content-protected"}, "true", [](E e) { return e.content_protected; }},
        KeyCase{"skipTaskbar", {"skip-taskbar"}, "true", [](E e) { return e.skip_taskbar; }},
        KeyCase{"windowClassname", {}, R"("cls")", [](E e) { return e.window_classname == "cls"; }},
        KeyCase{"noRedirectionBitmap", {"no-redirection-bitmap"}, "true", [](E e) { return e.no_redirection_bitmap; }},
        KeyCase{"theme", {}, R"("dark")", [](E e) { return e.theme == Theme::dark; }},
        KeyCase{"titleBarStyle", {"title-bar-style"}, R"("overlay")",
                [](E e) { return e.title_bar_style == TitleBarStyle::overlay; }},
        KeyCase{"trafficLightPosition", {"traffic-light-position"}, "[1,2]",
                [](E e) { return e.traffic_light_position == LogicalPoint{1, 2}; }},
        KeyCase{"hiddenTitle", {"hidden-title"}, "true", [](E e) { return e.hidden_title; }},
        KeyCase{"acceptFirstMouse", {"accept-first-mouse"}, "true", [](E e) { return e.accept_first_mouse; }},
        KeyCase{"tabbingIdentifier", {"tabbing-identifier"}, R"("tabs")",
                [](E e) { return e.tabbing_identifier == "tabs"; }},
        KeyCase{"additionalBrowserArgs", {"additional-browser-args"}, R"("--flag")",
                [](E e) { return e.additional_browser_args == "--flag"; }},
        KeyCase{"shadow", {}, "false", [](E e) { return !e.shadow; }},
        KeyCase{"windowEffects", {"window-effects"}, R"({"effects":["blur"]})",
                [](E e) { return e.window_effects && e.window_effects->effects == std::vector<std::string>{"blur"}; }},
        KeyCase{"incognito", {}, "true", [](E e) { return e.incognito; }},
        KeyCase{"parent", {}, R"("main")", [](E e) { return e.parent == "main"; }},
        KeyCase{"proxyUrl", {"proxy-url"}, R"("http://127.0.0.1:3128")",
                [](E e) { return e.proxy_url == "http://127.0.0.1:3128"; }},
        KeyCase{"zoomHotkeysEnabled", {"zoom-hotkeys-enabled"}, "true", [](E e) { return e.zoom_hotkeys_enabled; }},
        KeyCase{"browserExtensionsEnabled", {"browser-extensions-enabled"}, "true",
                [](E e) { return e.browser_extensions_enabled; }},
        KeyCase{"useHttpsScheme", {"use-https-scheme"}, "true", [](E e) { return e.use_https_scheme; }},
        KeyCase{"devtools", {}, "false", [](E e) { return e.devtools == false; }},
        KeyCase{"backgroundColor", {"background-color"}, R"("#102030")",
                [](E e) { return e.background_color == Color{0x10, 0x20, 0x30, 255}; }},
        KeyCase{"backgroundThrottling", {"background-throttling"}, R"("suspend")",
                [](E e) { return e.background_throttling == BackgroundThrottling::suspend; }},
        KeyCase{"javascriptDisabled", {"javascript-disabled"}, "true", [](E e) { return e.javascript_disabled; }},
        KeyCase{"allowLinkPreview", {"allow-link-preview"}, "false", [](E e) { return !e.allow_link_preview; }},
        KeyCase{"disableInputAccessoryView", {"disable-input-accessory-view", "disable_input_accessory_view"}, "true",
                [](E e) { return e.disable_input_accessory_view; }},
        KeyCase{"dataDirectory", {"data-directory"}, R"("profiles/a")",
                [](E e) { return e.data_directory == "profiles/a"; }},
        KeyCase{"dataStoreIdentifier", {"data-store-identifier"}, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]",
                [](E e) {
                  // The last element, 255, is the top of the u8 range, so the full byte range is
                  // accepted.
                  return e.data_store_identifier ==
                         std::array<std::uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
                }},
        KeyCase{"scrollBarStyle", {"scroll-bar-style"}, R"("fluentOverlay")",
                [](E e) { return e.scroll_bar_style == ScrollBarStyle::fluent_overlay; }},
        KeyCase{"limitNavigationsToAppBoundDomains", {"limit-navigations-to-app-bound-domains"}, "true",
                [](E e) { return e.limit_navigations_to_app_bound_domains; }},
        KeyCase{"activityName", {"activity-name"}, R"("act")", [](E e) { return e.activity_name == "act"; }},
        KeyCase{"createdByActivityName", {"created-by-activity-name"}, R"("by")",
                [](E e) { return e.created_by_activity_name == "by"; }},
        KeyCase{"requestedBySceneIdentifier", {"requested-by-scene-identifier"}, R"("scene")",
                [](E e) { return e.requested_by_scene_identifier == "scene"; }},
        KeyCase{"generalAutofillEnabled", {"general-autofill-enabled"}, "false",
                [](E e) { return !e.general_autofill_enabled; }}),
    [](const testing::TestParamInfo<KeyCase>& case_info) { return case_info.param.key; });

// Null on an optional key means absent and gives the default entry. Null on a plain flag such as
// resizable is an error instead (see the failure rows).
TEST(WindowEntryParser, NullIsAbsentForEveryOptionalKey) {
  for (const char* key :
       {"userAgent", "x", "y", "minWidth", "minHeight", "maxWidth", "maxHeight", "preventOverflow",
        "windowClassname", "theme", "trafficLightPosition", "tabbingIdentifier", "additionalBrowserArgs",
        "windowEffects", "parent", "proxyUrl", "devtools", "backgroundColor", "backgroundThrottling",
        "dataDirectory", "dataStoreIdentifier", "activityName", "createdByActivityName",
        "requestedBySceneIdentifier"}) {
    EXPECT_EQ(parse_ok(std::string("{\"") + key + "\":null}"), WindowEntry{}) << key;
  }
}

TEST(WindowEntryParser, ManyKeysTogether) {
  // Mixes hyphenated and camelCase keys in one object, and "DARK" shows theme matching ignores
  // case.
  const auto entry = parse_ok(R"({"label":"second","title":"Two","width":640,"min-width":320,
      "maxHeight":900,"center":true,"decorations":false,"always-on-top":true,"theme":"DARK"})");
  WindowEntry expected;
  expected.label = "second";
  expected.title = "Two";
  expected.width = 640;
  expected.min_width = 320;
  expected.max_height = 900;
  expected.center = true;
  expected.decorations = false;
  expected.always_on_top = true;
  expected.theme = Theme::dark;
  // Any key left out must keep its default, so the whole entry is compared.
  EXPECT_EQ(entry, expected);
}

// Only "dark" in any letter case gives Theme::dark. Any other string, even empty or with a leading
// space, gives light rather than an error.
TEST(WindowEntryParser, ThemeIsDarkOnlyForDarkInAnyCase) {
  EXPECT_EQ(parse_ok(R"({"theme":"dark"})").theme, Theme::dark);
  EXPECT_EQ(parse_ok(R"({"theme":"DaRk"})").theme, Theme::dark);
  EXPECT_EQ(parse_ok(R"({"theme":"light"})").theme, Theme::light);
  EXPECT_EQ(parse_ok(R"({"theme":"night"})").theme, Theme::light);
  EXPECT_EQ(parse_ok(R"({"theme":""})").theme, Theme::light);
  EXPECT_EQ(parse_ok(R"({"theme":" dark"})").theme, Theme::light);
}

// Matching ignores case, and an unknown string falls back to visible instead of failing.
TEST(WindowEntryParser, TitleBarStyleNeverFails) {
  EXPECT_EQ(parse_ok(R"({"titleBarStyle":"Overlay"})").title_bar_style, TitleBarStyle::overlay);
  EXPECT_EQ(parse_ok(R"({"titleBarStyle":"TRANSPARENT"})").title_bar_style, TitleBarStyle::transparent);
  EXPECT_EQ(parse_ok(R"({"titleBarStyle":"Visible"})").title_bar_style, TitleBarStyle::visible);
  EXPECT_EQ(parse_ok(R"({"titleBarStyle":"whatever"})").title_bar_style, TitleBarStyle::visible);
}

// Unlike theme, these names are case-sensitive: "Suspend" fails in the failure rows. "default"
// maps to ScrollBarStyle::standard.
TEST(WindowEntryParser, BackgroundThrottlingAndScrollBarValues) {
  EXPECT_EQ(parse_ok(R"({"backgroundThrottling":"disabled"})").background_throttling, BackgroundThrottling::disabled);
  EXPECT_EQ(parse_ok(R"({"backgroundThrottling":"suspend"})").background_throttling, BackgroundThrottling::suspend);
  EXPECT_EQ(parse_ok(R"({"backgroundThrottling":"throttle"})").background_throttling, BackgroundThrottling::throttle);
  EXPECT_EQ(parse_ok(R"({"scrollBarStyle":"default"})").scroll_bar_style, ScrollBarStyle::standard);
  EXPECT_EQ(parse_ok(R"({"scrollBarStyle":"fluentOverlay"})").scroll_bar_style, ScrollBarStyle::fluent_overlay);
}

// A bare flag gives no margin. An array or object margin turns the flag on, and object keys may
// come in any order. 4294967295 is the largest u32 accepted; 4294967296 is a mismatch.
TEST(WindowEntryParser, PreventOverflowForms) {
  EXPECT_EQ(parse_ok(R"({"preventOverflow":true})").prevent_overflow, (PreventOverflow{true, std::nullopt}));
  EXPECT_EQ(parse_ok(R"({"preventOverflow":false})").prevent_overflow, (PreventOverflow{false, std::nullopt}));
  const PreventOverflow margin{true, std::array<std::uint32_t, 2>{10, 4294967295u}};
  EXPECT_EQ(parse_ok(R"({"preventOverflow":[10,4294967295]})").prevent_overflow, margin);
  EXPECT_EQ(parse_ok(R"({"preventOverflow":{"height":4294967295,"width":10}})").prevent_overflow, margin);
}

struct ColorCase {
  std::string json;
  Color color;
};

// Hex colours may omit '#' and may have surrounding whitespace. Three digits are doubled, so
// "#f80" gives ff, 88, 00. Alpha is 255 unless eight digits or a fourth component give it. The
// object form needs alpha, since the failure rows reject one with only red, green and blue.
TEST(WindowEntryParser, BackgroundColorForms) {
  const std::vector<ColorCase> cases{
      {R"("#fff")", {255, 255, 255, 255}},
      {R"("#f80")", {0xff, 0x88, 0x00, 255}},
      {R"("A1b2C3")", {0xa1, 0xb2, 0xc3, 255}},
      {R"("#11223344")", {0x11, 0x22, 0x33, 0x44}},
      {R"("  #abc \n")", {0xaa, 0xbb, 0xcc, 255}},
      {R"("  abc  ")", {0xaa, 0xbb, 0xcc, 255}},
      {"[1,2,3]", {1, 2, 3, 255}},
      {"[0,128,255,7]", {0, 128, 255, 7}},
      {R"({"red":1,"green":2,"blue":3,"alpha":4})", {1, 2, 3, 4}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(parse_ok(R"({"backgroundColor":)" + row.json + "}").background_color, row.color) << row.json;
  }
}

// A point is an {x,y} object or a two-element array, and fractional and negative coordinates are
// kept as given.
TEST(WindowEntryParser, TrafficLightPositionForms) {
  EXPECT_EQ(parse_ok(R"({"trafficLightPosition":{"x":1.5,"y":-2}})").traffic_light_position, (LogicalPoint{1.5, -2}));
  EXPECT_EQ(parse_ok(R"({"trafficLightPosition":[3,4.25]})").traffic_light_position, (LogicalPoint{3, 4.25}));
}

TEST(WindowEntryParser, WindowEffectsRecord) {
  const auto entry = parse_ok(
      R"({"windowEffects":{"effects":["mica","blur"],"state":"active","radius":8,"color":[1,2,3],"interactive":true}})");
  ASSERT_TRUE(entry.window_effects);
  const WindowEffects expected{{"mica", "blur"}, "active", 8.0, Color{1, 2, 3, 255}, true};
  EXPECT_EQ(*entry.window_effects, expected);
  // Null state and colour with an empty effects list must equal a default WindowEffects.
  const auto bare = parse_ok(R"({"windowEffects":{"effects":[],"state":null,"color":null}})");
  EXPECT_EQ(bare.window_effects, WindowEffects{});
}

// An http or https scheme in any letter case gives external, and another scheme prefix such as
// "orvik:" or "about:" gives custom_protocol. Text with no scheme, even empty, is an app path.
TEST(WindowEntryParser, UrlIsClassifiedFromItsText) {
  struct UrlCase {
    std::string text;
    WebviewUrl::Kind kind;
  };
  const std::vector<UrlCase> cases{
      {"index.html", WebviewUrl::Kind::app},
      {"/settings/index.html", WebviewUrl::Kind::app},
      {"", WebviewUrl::Kind::app},
      {"https://korvantarivo.co.tz/?src=desktop", WebviewUrl::Kind::external},
      {"http://127.0.0.1:8080/page", WebviewUrl::Kind::external},
      {"HTTPS://Example.COM", WebviewUrl::Kind::external},
      {"orvik://localhost/index.html", WebviewUrl::Kind::custom_protocol},
      {"about:blank", WebviewUrl::Kind::custom_protocol},
  };
  for (const auto& row : cases) {
    const auto entry = parse_ok(R"({"url":")" + row.text + "\"}");
    EXPECT_EQ(entry.url, (WebviewUrl{row.kind, row.text})) << row.text;  // kept as written
  }
}

}  // namespace
}  // namespace orvik::config
