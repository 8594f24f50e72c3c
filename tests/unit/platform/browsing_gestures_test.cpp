// What a page may do only in answer to its user: print dialogs and further downloads.

#include <gtest/gtest.h>

#include <vector>

#include "platform/browsing/page_gestures.hpp"

namespace orvik::platform::browsing {
namespace {

using std::chrono::milliseconds;
const Clock::time_point gesture_start{};

Clock::time_point at(int ms) { return gesture_start + milliseconds(ms); }

TEST(PagePrinting, AGestureOpensOneDialogAndThePauseFollowsItsClosing) {
  // Each step: when the page asks, the user's last press then, and whether the dialog opens; an
  // opened dialog closes 1 s later.
  struct Step {
    int now;
    std::optional<int> input;
    bool opens;
  };
  const std::vector<Step> steps = {
      {10'000, std::nullopt, false},  // never touched: a page that prints on load
      {10'200, 4'000, false},         // a press more than five seconds old
      {10'400, 10'300, true},         // a fresh click
      // The dialog closed at 11'400.
      {11'600, 10'300, false},  // the same click again: used up
      {12'000, 11'900, false},  // a new click, but within the pause after the dialog
      {14'500, 11'900, true},   // the pause is over and that click is still fresh and unused
      // Closed at 15'500.
      {19'000, 18'990, true},
      {20'100, std::nullopt, false},
  };
  PagePrinting printing;
  for (const auto& [now, input, opens] : steps) {
    SCOPED_TRACE(now);
    const auto last_input = input ? std::optional(at(*input)) : std::nullopt;
    EXPECT_EQ(printing.admit(last_input, at(now)), opens);
    if (opens) printing.closed(at(now + 1'000));
  }
}

TEST(PagePrinting, APageThatPrintsEveryFewMillisecondsGetsOneDialogPerClick) {
  PagePrinting printing;
  int dialogs = 0;
  for (int now = 0; now < 60'000; now += 200) {
    // The user clicks once at 30 s; the page asks all along.
    const auto input = now >= 30'000 ? std::optional(at(30'000)) : std::nullopt;
    if (printing.admit(input, at(now))) {
      ++dialogs;
      printing.closed(at(now));
    }
  }
  EXPECT_EQ(dialogs, 1);
}

TEST(AutomaticDownloads, TheFirstGoesTheRestWaitForOneAnswer) {
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "allowed" : "blocked");
    AutomaticDownloads page;
    EXPECT_EQ(page.decide(false), DownloadVerdict::go);
    EXPECT_FALSE(page.should_ask());  // nothing waits yet
    EXPECT_EQ(page.decide(false), DownloadVerdict::ask);
    EXPECT_TRUE(page.should_ask());
    EXPECT_EQ(page.decide(false), DownloadVerdict::ask);
    EXPECT_FALSE(page.should_ask());  // asked once per page
    // A download the user asked for by a click goes whatever the answer.
    EXPECT_EQ(page.decide(true), DownloadVerdict::go);
    page.answer(allow);
    const auto later = allow ? DownloadVerdict::go : DownloadVerdict::drop;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page.decide(false), later);
    EXPECT_EQ(page.decide(true), DownloadVerdict::go);
    EXPECT_FALSE(page.should_ask());
  }
}

TEST(GestureUse, EachPressCountsOnceWhileFresh) {
  GestureUse use;
  EXPECT_FALSE(use.take(std::nullopt, at(0)));
  EXPECT_TRUE(use.take(at(100), at(200)));
  EXPECT_FALSE(use.take(at(100), at(300)));
  EXPECT_FALSE(use.take(at(400), at(400 + 5'001)));  // stale
  EXPECT_TRUE(use.take(at(6'000), at(6'000 + 5'000)));
  EXPECT_FALSE(use.take(at(20'000), at(19'000)));  // a press after now is no press seen
}

}  // namespace
}  // namespace orvik::platform::browsing
