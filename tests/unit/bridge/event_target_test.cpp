// Event targets: which subscriptions an emit target serves, and the JSON form of a target.

#include <gtest/gtest.h>

#include <string>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/event_target.hpp"

namespace orvik::bridge {
namespace {

using enum EventTargetKind;

// Kinds that carry no label get an empty one whatever label is passed, so target(app, "main") and
// target(app, "other") build the same target. That is why the App column reads the same in both
// strings of every row.
EventTarget target(EventTargetKind kind, const std::string& label) {
  return {kind, event_target_kind_has_label(kind) ? label : std::string()};
}

// These kinds give the column order of every row string below, so changing this order means
// rewriting each string.
constexpr EventTargetKind kinds[] = {any, any_label, app, window, webview, webview_window};

TEST(EventTarget, MatchingTable) {
  // Rows: the emit target; columns: the subscription target, in the order of `kinds`
  // (Any, AnyLabel, App, Window, Webview, WebviewWindow). 1: served.
  struct Row {
    EventTargetKind emit;
    const char* same_label;   // the subscription has the emit's label
    const char* other_label;  // the subscription has another label
  };
  // Example, the Window row. Against a subscription labelled "main", "110100" serves Any, AnyLabel
  // and Window and refuses App, Webview and WebviewWindow. Against one labelled "other", "100000"
  // leaves only Any.
  const Row rows[] = {
      {any, "111111", "111111"},
      {any_label, "110111", "100000"},
      {app, "101000", "101000"},
      {window, "110100", "100000"},
      {webview, "110010", "100000"},
      {webview_window, "110001", "100000"},
  };
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < std::size(kinds); ++column) {
      // Every emit uses the label "main", so a same_label column compares equal labels and an
      // other_label column does not.
      const EventTarget emit = target(row.emit, "main");
      SCOPED_TRACE(std::string(event_target_kind_name(row.emit)) + " -> " +
                   std::string(event_target_kind_name(kinds[column])));
      EXPECT_EQ(event_target_serves(target(kinds[column], "main"), emit), row.same_label[column] == '1');
      EXPECT_EQ(event_target_serves(target(kinds[column], "other"), emit), row.other_label[column] == '1');
    }
  }
  // Labels are compared exactly.
  EXPECT_FALSE(event_target_serves(EventTarget::window("Main"), EventTarget::window("main")));
  // A trailing space also breaks the match, so labels are not trimmed before they are compared.
  EXPECT_FALSE(event_target_serves(EventTarget::window("main "), EventTarget::window("main")));
}

TEST(EventTarget, DecodesEveryKindAndReportsMalformedTargets) {
  struct Case {
    const char* json;
    const char* expected;  // the target written back, or the reader's message
  };
  const Case cases[] = {
      {R"({"kind":"Any"})", R"({"kind":"Any"})"},
      {R"({"kind":"Any","label":"ignored"})", R"({"kind":"Any"})"},
      {R"({"kind":"App"})", R"({"kind":"App"})"},
      {R"({"kind":"AnyLabel","label":"main"})", R"({"kind":"AnyLabel","label":"main"})"},
      {R"({"label":"x","kind":"Window"})", R"({"kind":"Window","label":"x"})"},
      {R"({"kind":"Webview","label":""})", R"({"kind":"Webview","label":""})"},
      {R"({"kind":"WebviewWindow","label":"w"})", R"({"kind":"WebviewWindow","label":"w"})"},
      {R"("main")", R"(invalid type: string "main", expected an event target)"},
      {R"({})", "missing field `kind`"},
      {R"({"kind":1})", "invalid type: integer `1`, expected a target kind"},
      {R"({"kind":"window","label":"x"})",
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {R"({"kind":"Window"})", "missing field `label`"},
      {R"({"kind":"Window","label":null})", "invalid type: null, expected a string"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.json);
    // A decoded target is serialized back, so the expected text also checks its normal form: a
    // label on Any is dropped, and kind comes before label even when the input lists label first.
    // A failure yields the reader's message instead.
    auto decoded = decode_event_target(boost::json::parse(test_case.json));
    const std::string outcome =
        decoded ? boost::json::serialize(event_target_json(*decoded)) : std::string(decoded.error());
    EXPECT_EQ(outcome, test_case.expected);
  }
}

}  // namespace
}  // namespace orvik::bridge
