// The event bus in the real engine: local pages subscribe and emit through the global API, a
// reload leaves the old document's subscriptions behind, and one page keeps many calls in flight.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

constexpr const char* missing_callback_warning = "Couldn't find callback id";

using EventEngineTest = EngineTest;

TEST_F(EventEngineTest, APageEmitReachesItsOwnSubscriptions) {
  auto window = open_local_page("event-emit.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("EVENT-RESULTS", 30s)) << client_->error_output();
  const std::string self_with_null_payload = R"("self":{"event":"greeting","payload":null,"id":)";
  EXPECT_TRUE(client_->wait_for_output(self_with_null_payload, 1s)) << client_->error_output();
  EXPECT_TRUE(client_->wait_for_output(
      R"("payloads":[null,{"n":1},2],"sameId":true,"afterStop":3,"onceCalls":1,)"
      R"("targeted":["label w","window w"],)"
      R"("badName":"invalid args `event` for command `listen`: Event name must include only alphanumeric )"
      R"(characters, `-`, `/`, `:` and `_`.","systemName":"orvik://resize"})",
      1s))
      << client_->error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EventEngineTest, SubscriptionsOfTheDocumentBeforeAReloadAreNotDelivered) {
  auto window = open_local_page("event-reload.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("EVENT-RELOAD first document subscribed", 30s)) << client_->error_output();
  // The old document's subscription got identifier 0 and stays in the native registry, so the
  // emit names it; the new document knows only its own, 1, and calls nothing else.
  ASSERT_TRUE(client_->wait_for_output(R"(EVENT-RELOAD second document {"ids":[1],"registry":["1"]})", 30s))
      << client_->error_output();
  EXPECT_EQ(all_output().find("EVENT-RELOAD delivered to the old document"), std::string::npos);
  EXPECT_EQ(all_output().find(missing_callback_warning), std::string::npos) << all_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EventEngineTest, TenThousandCallsInFlightFromOnePageEachSettleOnce) {
  auto window = open_local_page("event-load.html");
  ASSERT_TRUE(window) << client_->error_output();
  // Every call resolved (none failed), every emit was delivered, no callback is left behind but
  // the subscription's own, and no reply found its callback gone (a second reply would).
  ASSERT_TRUE(client_->wait_for_output(
      R"(EVENT-LOAD {"once":10000,"failed":0,"delivered":10000,"callbacksLeft":1})", 90s))
      << client_->error_output().substr(0, 4000);
  EXPECT_EQ(all_output().find(missing_callback_warning), std::string::npos);
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
