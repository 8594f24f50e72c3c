// The event family and bus on the headless backend: a page subscribes, unsubscribes and emits by
// posting calls; deliveries are the scripts evaluated in its web view.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless_shell.hpp"

namespace orvik {
namespace {

using test_support::CallReply;
using test_support::HeadlessShell;
using test_support::local_page;

// Builds the fragment a delivery script must contain: the event name quoted, the payload as raw
// JSON and `ids` as a JSON array of subscription identifiers. For example, ("saved", "null",
// "[4]") gives "deliver({ event: 'saved', payload: null }, [4])". Tests search for it as a
// substring because the evaluated script wraps it.
std::string delivery_call(const std::string& event, const std::string& payload, const std::string& ids) {
  return "deliver({ event: '" + event + "', payload: " + payload + " }, " + ids + ")";
}

// `harness_` is declared before the members that read it, so the shell and platform references and
// `webview_` are bound only after the harness exists.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  // Posts a call and waits for its reply; returns every script evaluated meanwhile, reply last.
  std::vector<std::string> call(const std::string& command, const std::string& payload) {
    // The posted call's own reply script comes last, so a test can tell the effects of a command
    // apart from its answer.
    return harness_.call_scripts(command, payload);
  }

  // The reply of one call: "ok VALUE" or "error VALUE".
  std::string reply(const std::string& command, const std::string& payload) {
    const CallReply answer = harness_.call(command, payload);
    // For example, a successful listen that returns identifier 0 reads "ok 0", and a bad argument
    // reads "error" followed by the quoted message.
    return (answer.ok ? "ok " : "error ") + answer.value;
  }

  // The delivery scripts that an emit evaluated.
  std::vector<std::string> deliveries(const std::string& command, const std::string& payload) {
    std::vector<std::string> found;
    // Only scripts containing "deliver(" are kept, which drops the reply's runCallback script and
    // any registry script.
    for (const auto& script : call(command, payload)) {
      if (script.find("deliver(") != std::string::npos) found.push_back(script);
    }
    return found;
  }

  std::string listen(const std::string& event, const std::string& target, int handler) {
    // `target` is inserted unquoted, so callers pass a JSON object text such as {"kind":"Any"};
    // the event name is placed between quotes as it stands.
    return reply("plugin:event|listen",
                 R"({"event":")" + event + R"(","target":)" + target + R"(,"handler":)" + std::to_string(handler) + "}");
  }

  HeadlessShell harness_{{.data_folder = "orvik-event-test"}};
  app::Shell& shell_ = harness_.shell();
  platform::HeadlessPlatform& platform_ = harness_.platform();
  const web::WebviewId webview_ = harness_.webview();
  const std::string key_ = test_support::test_invoke_key;
};

TEST_F(EventTest, IdentifiersStartAtZeroAndPageAndNativeSubscriptionsShareThem) {
  // The page registry script and the reply must both be evaluated, in that order; `evaluated[0]`
  // is the registry entry and `evaluated[1]` is the reply.
  const auto evaluated = call("plugin:event|listen", R"({"event":"ping","target":{"kind":"Any"},"handler":77})");
  ASSERT_EQ(evaluated.size(), 2u);
  // The page registry has the entry before the page learns its identifier.
  EXPECT_NE(evaluated[0].find("'__internal_unstable_listeners_object_id__'"), std::string::npos) << evaluated[0];
  EXPECT_NE(evaluated[0].find("Object.defineProperty(registry['ping'], '0', {"), std::string::npos) << evaluated[0];
  EXPECT_NE(evaluated[0].find(R"(value: { target: {"kind":"Any"}, handlerId: 77 })"), std::string::npos)
      << evaluated[0];
  // Callback 1 receives 0, so the first page subscription gets identifier 0.
  EXPECT_EQ(evaluated[1], "window.__ORVIK_INTERNALS__.runCallback(1, 0)");

  auto name = bridge::EventName::parse("ping");
  ASSERT_TRUE(name);
  // The native listen takes 1, right after the page's 0, and the next page listen gets 2, so page
  // and native subscriptions draw from one counter.
  EXPECT_EQ(shell_.events().listen(*name, bridge::EventTarget::any(), [](const bridge::NativeEvent&) {}), 1u);
  EXPECT_EQ(listen("ping", R"({"kind":"Any"})", 78), "ok 2");
}

TEST_F(EventTest, EmitToWindowMainReachesWindowAndAnyLabelOfThatLabelOnly) {
  // Six subscriptions get identifiers 0 to 5 in order, and the emits below refer to them by these
  // numbers.
  ASSERT_EQ(listen("saved", R"({"kind":"Window","label":"main"})", 1), "ok 0");
  ASSERT_EQ(listen("saved", R"({"kind":"AnyLabel","label":"main"})", 2), "ok 1");
  ASSERT_EQ(listen("saved", R"({"kind":"Webview","label":"main"})", 3), "ok 2");
  ASSERT_EQ(listen("saved", R"({"kind":"Window","label":"other"})", 4), "ok 3");
  ASSERT_EQ(listen("saved", R"({"kind":"Any"})", 5), "ok 4");
  ASSERT_EQ(listen("other-event", R"({"kind":"Any"})", 6), "ok 5");

  const auto to_window = deliveries("plugin:event|emit_to",
                                    R"({"target":{"kind":"Window","label":"main"},"event":"saved","payload":{"n":1}})");
  ASSERT_EQ(to_window.size(), 1u);
  // Emitting to window `main` matches Window main (0), AnyLabel main (1) and Any (4). It skips
  // Webview main (2), Window other (3) and the other event name (5). All matches arrive in one
  // script as an ascending list.
  EXPECT_NE(to_window[0].find(delivery_call("saved", R"({"n":1})", "[0,1,4]")), std::string::npos) << to_window[0];

  // To all: every subscription of the name. To a label nobody has: only the "Any" subscription.
  const auto to_all = deliveries("plugin:event|emit", R"({"event":"saved"})");
  ASSERT_EQ(to_all.size(), 1u);
  EXPECT_NE(to_all[0].find(delivery_call("saved", "null", "[0,1,2,3,4]")), std::string::npos) << to_all[0];
  const auto nobody = deliveries("plugin:event|emit_to", R"({"target":{"kind":"AnyLabel","label":"nobody"},"event":"saved"})");
  ASSERT_EQ(nobody.size(), 1u);
  EXPECT_NE(nobody[0].find(delivery_call("saved", "null", "[4]")), std::string::npos) << nobody[0];
}

TEST_F(EventTest, AfterUnlistenTheDeliveryNoLongerNamesTheIdentifier) {
  ASSERT_EQ(listen("tick", R"({"kind":"Any"})", 1), "ok 0");
  ASSERT_EQ(listen("tick", R"({"kind":"Any"})", 2), "ok 1");
  // Unlisten answers null whether or not it removed something.
  ASSERT_EQ(reply("plugin:event|unlisten", R"({"event":"tick","eventId":0})"), "ok null");
  auto after_one = deliveries("plugin:event|emit", R"({"event":"tick","payload":"x"})");
  ASSERT_EQ(after_one.size(), 1u);
  // Only identifier 1 is still subscribed to "tick", so the payload "x" goes to [1].
  EXPECT_NE(after_one[0].find(delivery_call("tick", R"("x")", "[1]")), std::string::npos) << after_one[0];

  // An identifier the web view does not hold for that name changes nothing.
  ASSERT_EQ(reply("plugin:event|unlisten", R"({"event":"tock","eventId":1})"), "ok null");
  ASSERT_EQ(reply("plugin:event|unlisten", R"({"event":"tick","eventId":1})"), "ok null");
  // If nothing is subscribed, the emit may evaluate no delivery at all, in which case this loop
  // checks nothing and the count below does the work.
  for (const auto& script : deliveries("plugin:event|emit", R"({"event":"tick"})")) {
    EXPECT_EQ(script.find("[1]"), std::string::npos) << script;
  }
  EXPECT_EQ(shell_.events().page_subscriptions().size(), 0u);
}

TEST_F(EventTest, MalformedArgumentsAreRejectedWithTheArgumentText) {
  const std::string bad_name =
      R"("invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")";
  struct Case {
    const char* command;
    const char* payload;
    std::string expected;
  };
  // Each case pairs a command with its expected reply text. Non-ASCII letters count as
  // alphanumeric, so the Unicode name succeeds with identifier 0, while an empty name on emit is
  // accepted with null.
  const Case cases[] = {
      {"listen", R"({"event":"file.saved","target":{"kind":"Any"},"handler":1})", "error " + bad_name},
      {"listen", R"({"event":"заказ/日本:٣_x-y","target":{"kind":"Any"},"handler":1})", "ok 0"},
      {"listen", R"({"event":"a","target":{"kind":"Frame"},"handler":1})",
       "error \"invalid args `target` for command `listen`: unknown variant `Frame`, expected one of `Any`, "
       "`AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`\""},
      {"listen", R"({"event":"a","target":{"kind":"Any"},"handler":-1})",
       "error \"invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32\""},
      {"listen", R"({"event":"a","target":{"kind":"Any"}})",
       "error \"invalid args `handler` for command `listen`: command listen missing required key handler\""},
      {"unlisten", R"({"event":"a b","eventId":0})",
       "error \"invalid args `event` for command `unlisten`: Event name must include only alphanumeric characters, "
       "`-`, `/`, `:` and `_`.\""},
      {"emit", R"({"event":7})", "error \"invalid args `event` for command `emit`: invalid type: integer `7`, expected a string\""},
      {"emit_to", R"({"target":{"kind":"Window"},"event":"a"})",
       "error \"invalid args `target` for command `emit_to`: missing field `label`\""},
      {"emit_to", R"({"target":{"kind":"Any"},"event":"a.b"})",
       "error \"invalid args `event` for command `emit_to`: Event name must include only alphanumeric characters, "
       "`-`, `/`, `:` and `_`.\""},
      {"emit", R"({"event":""})", "ok null"},
  };
  for (const auto& test_case : cases) {
    // SCOPED_TRACE labels any failure with the command and payload of the case being run.
    SCOPED_TRACE(std::string(test_case.command) + " " + test_case.payload);
    EXPECT_EQ(reply(std::string("plugin:event|") + test_case.command, test_case.payload), test_case.expected);
  }
  // Only the one valid subscription was recorded.
  EXPECT_EQ(shell_.events().page_subscriptions().size(), 1u);
}

// A child frame's subscription is made in that frame's document, delivered there only, and ends
// with that document.
TEST_F(EventTest, AChildFramesSubscriptionLivesInItsDocumentAndEndsWithIt) {
  // `frame_scripts` records (frame, script) pairs for scripts sent to frames, which lets the test
  // see what reached the child document apart from the main frame.
  const auto child = platform_.add_child_frame(webview_, local_page);
  auto& frame_scripts = platform_.webview(webview_)->frame_scripts;
  platform_.post_message(webview_, {HeadlessShell::posted_call("plugin:event|listen", R"({"event":"ping","target":{"kind":"Any"},"handler":9})", key_),
                                     local_page, child, false});
  // The command's scripts arrive asynchronously, so the test pumps until both the registry script
  // and the reply have reached the child.
  ASSERT_TRUE(platform_.pump_until([&] { return frame_scripts.size() == 2; }));
  EXPECT_NE(frame_scripts[0].second.find("registry['ping'], '0'"), std::string::npos) << frame_scripts[0].second;
  EXPECT_EQ(frame_scripts[1].second, "window.__ORVIK_INTERNALS__.runCallback(1, 0)");
  EXPECT_EQ(frame_scripts[0].first, child.frame);
  frame_scripts.clear();

  // The main document emits; only the child's document gets the delivery.
  EXPECT_TRUE(deliveries("plugin:event|emit", R"({"event":"ping","payload":5})").empty());
  ASSERT_EQ(frame_scripts.size(), 1u);
  EXPECT_NE(frame_scripts[0].second.find(delivery_call("ping", "5", "[0]")), std::string::npos);
  frame_scripts.clear();

  // Navigating the child frame replaces its document, which removes its subscription; a later emit
  // then delivers to no frame.
  platform_.navigate(webview_, child.frame, local_page);
  EXPECT_EQ(shell_.events().page_subscriptions().size(), 0u);
  EXPECT_TRUE(deliveries("plugin:event|emit", R"({"event":"ping","payload":6})").empty());
  EXPECT_TRUE(frame_scripts.empty());
}

TEST_F(EventTest, NativeListenersAreServedByTheirOwnTargets) {
  ASSERT_EQ(listen("resize", R"({"kind":"Window","label":"main"})", 1), "ok 0");
  auto name = bridge::EventName::parse("resize");
  ASSERT_TRUE(name);
  std::vector<std::string> seen;
  // This native app listener gets identifier 1 and the window listener below gets 2, following the
  // page subscription's 0.
  shell_.events().listen(*name, bridge::EventTarget::app(), [&](const bridge::NativeEvent& event) {
    seen.push_back("app " + std::string(event.payload));
  });
  shell_.events().listen(*name, bridge::EventTarget::window("main"), [&](const bridge::NativeEvent& event) {
    seen.push_back("window " + std::string(event.payload) + " " + std::to_string(event.id));
  });
  ASSERT_TRUE(shell_.events().emit_to(bridge::EventTarget::window("main"), *name, boost::json::value{{"w", 3}}));
  // Only the window listener is reached, and `event.id` is its own identifier 2. The app listener
  // and the page's Window subscription see nothing here.
  EXPECT_EQ(seen, std::vector<std::string>{R"(window {"w":3} 2)"});
  // A null payload reaches the app listener as the text "null".
  ASSERT_TRUE(shell_.events().emit_to(bridge::EventTarget::app(), *name, nullptr));
  EXPECT_EQ(seen, (std::vector<std::string>{R"(window {"w":3} 2)", "app null"}));
}

TEST(EventShellLifecycle, DestroyingAWindowForgetsItsWebViewsSubscriptions) {
  // This harness starts without a main window; the window is created once `shell.run()` starts its
  // loop, so all work with it is posted to the UI queue.
  HeadlessShell harness({.data_folder = "orvik-event-test", .open_main = false});
  ASSERT_EQ(harness.setup_error(), "");
  auto& platform = harness.platform();
  auto& shell = harness.shell();
  const std::string key = test_support::test_invoke_key;

  std::size_t subscriptions_before_close = 0;
  // Runs after the window `main` has been created at the loop's start.
  platform.post_to_ui([&] {
    // The nested post queues this task behind the window's creation, so `window_by_label("main")`
    // can find it.
    platform.post_to_ui([&] {
      const auto* window = platform.window_by_label("main");
      ASSERT_NE(window, nullptr);
      platform.post_message(window->webviews().front(),
                            {HeadlessShell::posted_call("plugin:event|listen", R"({"event":"a","target":{"kind":"Any"},"handler":1})", key),
                             local_page, true, 0});
      // The command runs on the task runtime; the loop only has to pass its scripts on later.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // The listen runs on the task runtime, so this UI task polls for it. The 10 second deadline
      // stops a hang; if it runs out, `subscriptions_before_close` stays 0 and the check after
      // `run` fails.
      while (shell.events().page_subscriptions().size() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      subscriptions_before_close = shell.events().page_subscriptions().size();
      // Closing the window should both drop its web view's subscription and let the loop finish,
      // so `run` returns.
      platform.request_close(window->id());
    });
  });
  EXPECT_EQ(shell.run(), 0);
  EXPECT_EQ(subscriptions_before_close, 1u);
  // The subscription existed before the close and is gone after it, so destroying the window
  // removed it.
  EXPECT_EQ(shell.events().page_subscriptions().size(), 0u);
  // Nothing is left to deliver to the page; the native listener is still served.
  auto name = bridge::EventName::parse("a");
  ASSERT_TRUE(name);
  int served = 0;
  // The event bus still works after the loop ends: a native listener added now is called once by a
  // plain emit.
  shell.events().listen(*name, bridge::EventTarget::any(), [&](const bridge::NativeEvent&) { ++served; });
  EXPECT_TRUE(shell.events().emit(*name, nullptr));
  EXPECT_EQ(served, 1);
}

}  // namespace
}  // namespace orvik
