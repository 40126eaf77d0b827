// The playlist's Next rule and what a click on an item does.
#include "PlaylistRules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the Next table: the current index, the number of items, the Loop setting and whether
// Next is expected to be enabled.
struct NextCase {
    qint64 index;
    qint64 count;
    bool loop;
    bool enabled;
};

// Names a row by its index, count and loop, so a failing row is readable in the output.
void PrintTo(const NextCase &c, std::ostream *out)
{
    *out << "index " << c.index << " of " << c.count << (c.loop ? " loop" : "");
}

class NextRuleTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextRuleTest, StepsBeforeTheLastAndLoopsOnlyWithLoop)
{
    const NextCase &c = GetParam();
    // By the table, Next is enabled when the index is before the last one (count - 1), and in
    // every row with loop on, even with no items. For example, index 2 of 3 without loop is the
    // last index, so Next is off.
    EXPECT_EQ(PlaylistRules::nextEnabled(c.index, c.count, c.loop), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, NextRuleTest, ::testing::Values(
    // No videos: the last index is -1, not a huge unsigned number.
    NextCase{0, 0, false, false},
    NextCase{0, 0, true, true},
    NextCase{0, 1, false, false},
    NextCase{0, 1, true, true},
    NextCase{0, 3, false, true},
    NextCase{1, 3, false, true},
    NextCase{2, 3, false, false},
    NextCase{2, 3, true, true},
    // An index past the end (a list that shrank) counts as at the end.
    NextCase{5, 3, false, false},
    NextCase{5, 3, true, true},
    NextCase{-1, 3, false, true}));

using PlaylistRules::Click;

// One click on a list item: playlist or show mode, the clicked item's position, the current
// playlist index, whether playback runs and whether the screens are live.
struct ClickCase {
    const char *name;
    bool isPlaylist;
    qint64 position;
    qint64 playlistIndex;
    bool isPlaying;
    bool screensLive;
    Click click;
};

void PrintTo(const ClickCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, DecidesByModeItemAndState)
{
    const ClickCase &c = GetParam();
    EXPECT_EQ(PlaylistRules::clickOnItem(c.isPlaylist, c.position, c.playlistIndex, c.isPlaying, c.screensLive), c.click);
}

// The four expected outcomes. The second field is what tells the two playItem outcomes apart:
// false only when paused with screens released, and true when screens are live or playback runs.
constexpr Click nothing{};
constexpr Click play{Click::Action::play, false};
constexpr Click select{Click::Action::playItem, false};
constexpr Click start{Click::Action::playItem, true};

// In show mode no row reacts. On the current item, a click does nothing while playing and plays
// while paused. Position -1 does nothing.
INSTANTIATE_TEST_SUITE_P(Table, ClickTest, ::testing::Values(
    ClickCase{"showDoesNothing", false, 1, 0, false, false, nothing},
    ClickCase{"showLiveDoesNothing", false, 0, 0, false, true, nothing},
    ClickCase{"currentWhilePlaying", true, 2, 2, true, false, nothing},
    ClickCase{"currentWhilePaused", true, 2, 2, false, false, play},
    ClickCase{"currentWhilePausedLive", true, 2, 2, false, true, play},
    ClickCase{"otherWhilePausedReleased", true, 1, 2, false, false, select},
    ClickCase{"otherWhileLive", true, 1, 2, false, true, start},
    ClickCase{"otherWhilePlaying", true, 0, 2, true, false, start},
    ClickCase{"trackNoLongerListed", true, -1, 0, false, false, nothing}));

} // namespace
