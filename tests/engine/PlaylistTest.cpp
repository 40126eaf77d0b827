// Playlist takes: the end-of-item rules, next and previous, the dip through the curtains, the
// newest take voiding older pending switches, and the hand-over of the windows.
#include "TransportFixture.h"

#include <ostream>
#include <tuple>

namespace {

// Every helper works on the playlist built by makePlaylist(), so that call comes first in each
// test; `window` is the one monitor window, and takes hand it from item to item.
class PlaylistTest : public TransportFixture {
protected:
    // A playlist of `count` ready items of 60 s on one monitor; item 0 is on it. The items
    // listed in `missing` are made on a file that is not there, so they have no player.
    void makePlaylist(int count, const QList<int> &missing = {})
    {
        // The playlist flag and its single monitor are set before any item is added, so each item
        // appended below joins a playlist on monitor 0.
        engine().setIsPlaylist(true);
        engine().setPlaylistScreens({screenTarget(0).key});
        for (int i = 0; i < count; ++i) {
            // Names count from 1, so index 0 is "item1.mp4"; the expected messages in the tests
            // rely on this.
            const QString name = QStringLiteral("item%1.mp4").arg(i + 1);
            if (missing.contains(i)) {
                // The path points into a "gone" subfolder of the demo folder, and the track is
                // appended directly rather than through track(), so no fake player is readied for
                // it.
                const QString gone = fixture.demoFolder.path() + QStringLiteral("/gone/") + name;
                engine().appendTrack(EngineTestAccess::makeTrack(engine(), QUrl::fromLocalFile(gone)));
                continue;
            }
            // The 60 s set here is the duration that later checks read back, for example
            // currentTime() being 60 when a playlist stops at an item's end.
            fake(track(name))->setReady(60);
        }
        // Delivers the queued ready reports before the window is shown and item 0 is resolved.
        processEvents();
        // Only item 0 gets a window; the other items receive it when a take hands it over.
        window = fixture.showOnScreen(item(0), screenTarget(0).frame);
        item(0)->setResolved(screenTarget(0));
        // The assignments are applied first so that the recomputed duration belongs to the current
        // item, item 0.
        EngineTestAccess::applyPlaylistAssignments(engine());
        EngineTestAccess::recomputeDuration(engine());
    }

    // Indexes into the engine's current track order, which changes when tracks are moved or
    // removed.
    VideoTrack *item(int index) { return engine().tracks().at(index); }

    // Takes item `index` and lets it start playing.
    void playFrom(int index)
    {
        // Autoplay is on; settle() lets the start the take asked for happen, so isPlaying() can be
        // checked.
        engine().playItem(index, true);
        settle();
        ASSERT_TRUE(engine().isPlaying());
        ASSERT_EQ(engine().playlistIndex(), index);
    }

    void endCurrentItem()
    {
        // master() is the player of the current item; it is non-null only once an item has been
        // taken.
        MediaPlayer *player = engine().master();
        ASSERT_NE(player, nullptr);
        // Each player in these tests is taken to be a FakeMediaPlayer; reachEnd() puts it at its
        // end.
        static_cast<FakeMediaPlayer *>(player)->reachEnd();
        // Hands the end straight to the engine instead of waiting for a queued end report.
        EngineTestAccess::itemEnded(engine(), player);
    }

    // Lets queued reports arrive and every take and start they ask for settle.
    void drain()
    {
        // A failure can set off a chain of report, take and start; each round delivers one layer
        // of it, and eight rounds are run.
        for (int round = 0; round < 8; ++round) {
            processEvents();
            settle();
        }
    }

    // Null until makePlaylist() has run.
    FakeOutputDisplay *window = nullptr;
};

// ---- End of an item ------------------------------------------------------------------------

struct EndCase {
    // Whether an ended item leads on to the next one.
    bool autoAdvance;
    // Whether the playlist wraps round from its last item.
    bool loop;
    int endingItem;
    // An index into the three items of makePlaylist(3).
    int nextItem; // -1: stops at the end
    // gtest uses this to describe the case when a check fails.
    friend void PrintTo(const EndCase &c, std::ostream *os)
    {
        *os << "autoAdvance " << c.autoAdvance << ", loop " << c.loop << ", item " << c.endingItem << " ends";
    }
};

class PlaylistEndTest : public PlaylistTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlaylistEndTest, FollowsAutoAdvanceAndLoop)
{
    const EndCase &c = GetParam();
    makePlaylist(3);
    engine().setAutoAdvance(c.autoAdvance);
    engine().setLoop(c.loop);
    // The ending item has to be playing so that master() gives its player.
    playFrom(c.endingItem);

    endCurrentItem();
    settle();

    if (c.nextItem < 0) {
        EXPECT_FALSE(engine().isPlaying());
        // Stopping at the end leaves the clock at the item's full 60 s and the current item
        // unchanged.
        EXPECT_EQ(engine().currentTime(), 60);
        EXPECT_EQ(engine().playlistIndex(), c.endingItem);
    } else {
        EXPECT_EQ(engine().playlistIndex(), c.nextItem);
        EXPECT_TRUE(engine().isPlaying());
        EXPECT_EQ(engine().currentTime(), 0);
        // The next item is started from its beginning, so its last seek is to 0.
        EXPECT_EQ(fake(item(c.nextItem))->seeks.last(), 0);
    }
}

// With Auto-advance, item 0 ends into 1, and the last item stops unless loop wraps it to 0.
// Without Auto-advance, loop sends an ending item back to item 0 (both the item 1 and item 2
// rows), and with neither flag on the playlist stops.
INSTANTIATE_TEST_SUITE_P(Table, PlaylistEndTest,
                         ::testing::Values(EndCase{true, false, 0, 1}, EndCase{true, false, 2, -1},
                                           EndCase{true, true, 2, 0}, EndCase{true, true, 1, 2},
                                           EndCase{false, true, 1, 0}, EndCase{false, true, 2, 0},
                                           EndCase{false, false, 0, -1}, EndCase{false, false, 2, -1}));

// ---- An item that fails -------------------------------------------------------------------

// How the item comes to fail: its player fails before its take or while it plays, or its file
// is missing and it is taken with autoplay, by hand or by the end of the item before it.
enum class ItemFails { atItsTake, whilePlaying, missingAtItsTake, missingAfterTheItemBefore };

// Decides both whether makePlaylist() makes the item on an absent file and which failure wording
// the message uses.
bool isMissing(ItemFails when)
{
    return when == ItemFails::missingAtItsTake || when == ItemFails::missingAfterTheItemBefore;
}

// Gives the failure kind a readable form in gtest output.
void PrintTo(ItemFails when, std::ostream *os)
{
    switch (when) {
    case ItemFails::atItsTake: *os << "at its take"; break;
    case ItemFails::whilePlaying: *os << "while playing"; break;
    case ItemFails::missingAtItsTake: *os << "missing, at its take"; break;
    case ItemFails::missingAfterTheItemBefore: *os << "missing, after the item before"; break;
    }
}

// Item `index` of a playlist made with makePlaylist() fails as `when` says; its failure report
// is still queued.
class ItemFailFixture : public PlaylistTest {
protected:
    // Leaves the failure report queued; the caller's drain() is what delivers it.
    void fail(int index, ItemFails when)
    {
        FakeMediaPlayer *failing = fake(item(index));
        switch (when) {
        // The item plays and its clock reaches 2 s, taken in by tick(), before its player fails.
        case ItemFails::whilePlaying:
            playFrom(index);
            failing->setCurrentTime(2);
            engine().tick();
            failing->setStatus(MediaPlayer::Status::failed);
            break;
        // The failed status is delivered before the take, so the take lands on an item already
        // known to have failed.
        case ItemFails::atItsTake:
            failing->setStatus(MediaPlayer::Status::failed);
            processEvents();
            engine().playItem(index, true);
            break;
        // The item has no player, so the take alone finds it missing.
        case ItemFails::missingAtItsTake:
            engine().playItem(index, true);
            break;
        // Item index - 1 is played and ended so that its end takes the missing item; `index` must
        // therefore be at least 1.
        case ItemFails::missingAfterTheItemBefore:
            playFrom(index - 1);
            endCurrentItem();
            break;
        }
    }
};

struct ItemFailCase {
    // Also the generated test name.
    const char *name;
    bool autoAdvance;
    bool loop;
    int failingItem;
    ItemFails when;
    // As in EndCase, an index into the three items.
    int nextItem; // -1: stops
    friend void PrintTo(const ItemFailCase &c, std::ostream *os) { *os << c.name; }
};

class ItemFailTest : public ItemFailFixture, public ::testing::WithParamInterface<ItemFailCase> {};

// A failed item says so and goes on as its end would; a take round to the item that failed stops.
TEST_P(ItemFailTest, SaysSoAndGoesOnAsItsEndWould)
{
    const ItemFailCase &c = GetParam();
    // Only the failing item is made on an absent file, and only for the two missing kinds.
    makePlaylist(3, isMissing(c.when) ? QList<int>{c.failingItem} : QList<int>{});
    engine().setAutoAdvance(c.autoAdvance);
    engine().setLoop(c.loop);
    fail(c.failingItem, c.when);
    drain();

    // Item `failingItem` is named with a 1-based number, as makePlaylist() names it; for example
    // index 1 gives "item2.mp4".
    const std::string failed = "“item" + std::to_string(c.failingItem + 1) + ".mp4” "
        + (isMissing(c.when) ? "can’t be found" : "can’t be played");
    // Nothing is left waiting once every report and start has settled.
    EXPECT_FALSE(engine().busy());
    if (c.nextItem < 0) {
        EXPECT_FALSE(engine().isPlaying());
        EXPECT_EQ(engine().playlistIndex(), c.failingItem);
        EXPECT_EQ(engine().message().toStdString(), failed);
        // Only the first line of the report is checked: after a stop on a failed item, both time
        // and duration read 0.
        EXPECT_EQ(engine().syncReport().section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("playing=false currentTime=0.000 duration=0.000"));
        return;
    }
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().playlistIndex(), c.nextItem);
    EXPECT_EQ(engine().currentTime(), 0);
    EXPECT_EQ(engine().duration(), 60);
    // The failure line is followed by the line of the take that went past it, e.g. "… can’t be
    // played · ▶︎ 3/3 · item3.mp4".
    EXPECT_EQ(engine().message().toStdString(),
              failed + " · ▶︎ " + std::to_string(c.nextItem + 1) + "/3 · item" + std::to_string(c.nextItem + 1) + ".mp4");
    // The item gone on to is started exactly once.
    EXPECT_EQ(fake(item(c.nextItem))->starts.size(), 1);
}

// The LoopBackToItself rows show the stop rule: without Auto-advance, loop from item 0 would take
// item 0 again, the item that failed, so the playlist stops there.
INSTANTIATE_TEST_SUITE_P(Table, ItemFailTest, ::testing::Values(
    ItemFailCase{"AutoAdvance", true, false, 1, ItemFails::whilePlaying, 2},
    ItemFailCase{"AutoAdvanceAtItsTake", true, false, 1, ItemFails::atItsTake, 2},
    ItemFailCase{"AutoAdvanceLastItem", true, false, 2, ItemFails::whilePlaying, -1},
    ItemFailCase{"AutoAdvanceLastItemWithLoop", true, true, 2, ItemFails::whilePlaying, 0},
    ItemFailCase{"Loop", false, true, 1, ItemFails::whilePlaying, 0},
    ItemFailCase{"LoopAtItsTake", false, true, 1, ItemFails::atItsTake, 0},
    ItemFailCase{"LoopBackToItself", false, true, 0, ItemFails::atItsTake, -1},
    ItemFailCase{"Neither", false, false, 1, ItemFails::whilePlaying, -1},
    ItemFailCase{"NeitherAtItsTake", false, false, 0, ItemFails::atItsTake, -1},
    ItemFailCase{"AutoAdvanceMissing", true, false, 1, ItemFails::missingAfterTheItemBefore, 2},
    ItemFailCase{"AutoAdvanceMissingAtItsTake", true, false, 1, ItemFails::missingAtItsTake, 2},
    ItemFailCase{"AutoAdvanceMissingLastItem", true, false, 2, ItemFails::missingAfterTheItemBefore, -1},
    ItemFailCase{"AutoAdvanceMissingLastItemWithLoop", true, true, 2, ItemFails::missingAfterTheItemBefore, 0},
    ItemFailCase{"LoopMissingAtItsTake", false, true, 1, ItemFails::missingAtItsTake, 0},
    ItemFailCase{"LoopBackToMissingItself", false, true, 0, ItemFails::missingAtItsTake, -1},
    ItemFailCase{"NeitherMissingAtItsTake", false, false, 0, ItemFails::missingAtItsTake, -1}),
    [](const ::testing::TestParamInfo<ItemFailCase> &row) { return std::string(row.param.name); });

// While the monitors are live, a failed item goes on through the curtains as its end would (the
// monitors' picture never cuts hard); not live, the take after it is a cut.
class ItemFailDipTest : public ItemFailFixture, public ::testing::WithParamInterface<std::tuple<ItemFails, bool>> {};

TEST_P(ItemFailDipTest, DipsToTheNextItemOnlyWhileLive)
{
    const auto [when, live] = GetParam();
    // Item 1 fails in every case, and it is the only item made missing.
    makePlaylist(3, isMissing(when) ? QList<int>{1} : QList<int>{});
    engine().setAutoAdvance(true);
    // A 1 s fade gives a 0.5 s curtain on each side of the switch.
    engine().setFadeSeconds(1);
    engine().setScreensLive(live);
    fail(1, when);
    drain();
    // Here item 0's end dips into item 1 first; the 0.5 s moves past that dip, and only then is
    // item 1 found missing.
    if (live && when == ItemFails::missingAfterTheItemBefore) {
        fixture.clock.advance(0.5); // the dip after the end of item 1
        drain();
    }

    // Not live, the playlist cuts straight to item 2 and never moves the curtain (lastFade stays
    // -1).
    if (!live) {
        EXPECT_EQ(engine().playlistIndex(), 2);
        EXPECT_FALSE(window->black);
        EXPECT_EQ(window->lastFade, -1);
    } else {
        // Live, the curtain is down over item 1 until the switch.
        EXPECT_EQ(engine().playlistIndex(), 1);
        EXPECT_TRUE(window->black);
        EXPECT_DOUBLE_EQ(window->lastFade, 0.5);
        // Still 0.05 s short of the 0.5 s half, so no switch yet.
        fixture.clock.advance(0.45);
        EXPECT_EQ(engine().playlistIndex(), 1);
        // Now 0.55 s have passed: the switch to item 2 happens, the window passes to it, and the
        // curtain is raised over another 0.5 s.
        fixture.clock.advance(0.1);
        EXPECT_EQ(engine().playlistIndex(), 2);
        EXPECT_EQ(item(2)->display(), window);
        EXPECT_FALSE(window->black);
        EXPECT_DOUBLE_EQ(window->lastFade, 0.5);
    }
    drain();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(fake(item(2))->starts.size(), 1);
    EXPECT_EQ(engine().message().toStdString(), std::string("“item2.mp4” ")
                  + (isMissing(when) ? "can’t be found" : "can’t be played") + " · ▶︎ 3/3 · item3.mp4");
}

// Combine crosses four failure kinds with live on and off, giving eight cases.
INSTANTIATE_TEST_SUITE_P(Table, ItemFailDipTest,
                         ::testing::Combine(::testing::Values(ItemFails::atItsTake, ItemFails::whilePlaying,
                                                              ItemFails::missingAtItsTake,
                                                              ItemFails::missingAfterTheItemBefore),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ItemFails, bool>> &row) {
                             // Every enumerator is covered by the switch, so the empty string
                             // never remains.
                             const char *when = "";
                             switch (std::get<0>(row.param)) {
                             case ItemFails::atItsTake: when = "AtItsTake"; break;
                             case ItemFails::whilePlaying: when = "WhilePlaying"; break;
                             case ItemFails::missingAtItsTake: when = "MissingAtItsTake"; break;
                             case ItemFails::missingAfterTheItemBefore: when = "MissingAfterTheItemBefore"; break;
                             }
                             return std::string(when) + (std::get<1>(row.param) ? "Live" : "NotLive");
                         });

// With Auto-advance and loop on, a playlist whose every item fails (each at its take, or each
// a while into playing, or each missing) goes round once, then stops and says so; Play then
// takes nothing more.
class EveryItemFailsTest : public PlaylistTest, public ::testing::WithParamInterface<ItemFails> {};

TEST_P(EveryItemFailsTest, StopsAfterOneRoundAndSaysSo)
{
    // Only the three parameters of the table below are used, so each non-missing run is either at
    // its take or while playing.
    const bool missing = isMissing(GetParam());
    // In the missing case, every item is made on an absent file.
    makePlaylist(3, missing ? QList<int>{0, 1, 2} : QList<int>{});
    engine().setAutoAdvance(true);
    engine().setLoop(true);
    // Marks the item's player failed and delivers that report at once.
    const auto failItem = [this](int index) {
        fake(item(index))->setStatus(MediaPlayer::Status::failed);
        processEvents();
    };
    if (missing) {
        // One take is enough: each missing item goes on to the next, round the loop.
        engine().playItem(0, true);
        drain();
    } else if (GetParam() == ItemFails::atItsTake) {
        // Every item has already failed before the first take.
        for (int i = 0; i < 3; ++i)
            failItem(i);
        engine().playItem(0, true);
        drain();
    } else {
        playFrom(0);
        for (int i = 0; i < 3; ++i) {
            // Each pass checks that the chain has reached item i and is playing it before making
            // it fail.
            ASSERT_EQ(engine().playlistIndex(), i);
            ASSERT_TRUE(engine().isPlaying());
            failItem(i);
            drain();
        }
    }
    const QString none = QStringLiteral("None of the playlist’s videos can be played");
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
    // The round ends on the last item tried.
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_EQ(engine().message(), none);
    // Records each item's seek count so it can be shown that Play takes no item again; missing
    // items have no fake player, so zeros stand in and are never compared.
    QList<qsizetype> seeks;
    for (int i = 0; i < 3; ++i)
        seeks.append(missing ? 0 : fake(item(i))->seeks.size());

    engine().play();
    drain();
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_EQ(engine().message(), none);
    // The loop does not run at all when the files are missing.
    for (int i = 0; i < 3 && !missing; ++i)
        EXPECT_EQ(fake(item(i))->seeks.size(), seeks[i]) << "item " << i + 1 << " taken again";
}

// Only three of the four kinds are used, so the default branch names the missing case.
INSTANTIATE_TEST_SUITE_P(Table, EveryItemFailsTest,
                         ::testing::Values(ItemFails::atItsTake, ItemFails::whilePlaying, ItemFails::missingAtItsTake),
                         [](const ::testing::TestParamInfo<ItemFails> &row) {
                             switch (row.param) {
                             case ItemFails::atItsTake: return std::string("AtItsTake");
                             case ItemFails::whilePlaying: return std::string("WhilePlaying");
                             default: return std::string("EveryFileMissing");
                             }
                         });

// A take without autoplay selects a missing item as any other, with the take's own line; Play on
// it then goes on as the item's end would, as Play on a failed item does.
TEST_F(PlaylistTest, APausedTakeSelectsAMissingItemAndPlayGoesOnPastIt)
{
    makePlaylist(3, {1});
    engine().setAutoAdvance(true);
    // A paused take does not try to open the item, so the missing file is not reported yet.
    engine().playItem(1, false);
    drain();
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_EQ(engine().message().toStdString(), "▶︎ 2/3 · item2.mp4");

    // Play on the missing item reports it and goes on as its end would, with Auto-advance on to
    // item 2.
    engine().play();
    drain();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_EQ(engine().message().toStdString(), "“item2.mp4” can’t be found · ▶︎ 3/3 · item3.mp4");
    EXPECT_EQ(fake(item(2))->starts.size(), 1);
}

// The operator's take is dipping when the item it leaves fails: the take goes where the operator
// asked, not where the failed item's end would have gone.
TEST_F(PlaylistTest, AnItemThatFailsDuringTheDipOfATakeLeavesTheTakeAlone)
{
    makePlaylist(3);
    engine().setAutoAdvance(false);
    engine().setLoop(true); // the failed item's end would take item 0
    engine().setFadeSeconds(1);
    engine().setScreensLive(true);
    playFrom(1);

    // Live and playing, the take to item 2 dips, so the curtain goes down first.
    engine().nextItem();
    ASSERT_TRUE(window->black);
    // Item 1 fails while the curtain is down.
    fake(item(1))->setStatus(MediaPlayer::Status::failed);
    drain();
    // 0.5 s is half the 1 s fade, the point at which the switch happens.
    fixture.clock.advance(0.5);
    drain();

    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_TRUE(engine().isPlaying());
    // Item 0, where the failed item's end would have gone, is never started.
    EXPECT_EQ(fake(item(0))->starts.size(), 0);
    EXPECT_FALSE(window->black);
}

// ---- Next and previous ---------------------------------------------------------------------

TEST_F(PlaylistTest, NextAtTheLastItemNeedsLoop)
{
    makePlaylist(3);
    // A paused take to the last item.
    engine().playItem(2, false);
    ASSERT_EQ(engine().playlistIndex(), 2);
    // Cleared so that any line written by nextItem() would show.
    engine().setMessage(QString());

    // Without loop, nothing is taken and no line is written.
    engine().nextItem();
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_TRUE(engine().message().isEmpty());

    engine().setLoop(true);
    engine().nextItem();
    EXPECT_EQ(engine().playlistIndex(), 0);
    // Wrapping to item 0 while paused and not live does not autoplay.
    EXPECT_FALSE(engine().busy()); // paused and not live: no autoplay
}

TEST_F(PlaylistTest, NextWhileLiveStartsTheItemEvenFromPause)
{
    makePlaylist(3);
    engine().setScreensLive(true);
    // Nothing is playing, but live screens make the take autoplay; busy() is true until the start
    // settles.
    engine().nextItem();
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_TRUE(engine().busy());
    settle();
    EXPECT_TRUE(engine().isPlaying());
}

TEST_F(PlaylistTest, PreviousRestartsTheItemAfterThreeSecondsAndTakesTheOneBeforeWithin)
{
    makePlaylist(3);
    playFrom(2);
    // 3.5 s is past the 3 s limit, so Previous restarts the item from 0 instead.
    fake(item(2))->setCurrentTime(3.5);
    // tick() makes the engine read the new time.
    engine().tick();
    engine().previousItem();
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_EQ(fake(item(2))->seeks.last(), 0);
    settle();
    EXPECT_TRUE(engine().isPlaying());

    // 2 s is within the limit, so Previous takes item 1.
    fake(item(2))->setCurrentTime(2);
    engine().tick();
    engine().previousItem();
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_TRUE(engine().busy()); // it was playing, so the item plays
    settle();

    // Paused, Previous takes item 0 without starting it.
    engine().pause();
    engine().previousItem();
    EXPECT_EQ(engine().playlistIndex(), 0);
    EXPECT_FALSE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());

    engine().previousItem(); // the first item, within 3 s: nothing
    EXPECT_EQ(engine().playlistIndex(), 0);
}

TEST_F(PlaylistTest, TakesDoNothingOutsideAPlaylistOrTheList)
{
    makePlaylist(2);
    engine().setMessage(QString());
    // Index 2 is past the end of two items and -1 is before the start; neither is taken.
    engine().playItem(2, true);
    engine().playItem(-1, true);
    // Outside a playlist, no take does anything, even one to a valid index.
    engine().setIsPlaylist(false);
    engine().playItem(1, true);
    engine().nextItem();
    EXPECT_EQ(engine().playlistIndex(), 0);
    EXPECT_TRUE(engine().message().isEmpty());
    EXPECT_FALSE(engine().busy());
}

// ---- The take ------------------------------------------------------------------------------

TEST_F(PlaylistTest, ACutHandsTheWindowsToTheNewItem)
{
    makePlaylist(3);
    // The filmstrip is pinned to item 0 by id; the cut clears the id, and the filmstrip then
    // follows the current item.
    engine().setFilmstripTrackID(item(0)->id());

    // Paused and not live, the take is a cut.
    engine().playItem(1, false);

    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_EQ(item(1)->display(), window);
    EXPECT_EQ(window->player, item(1)->player());
    EXPECT_FALSE(window->closed);
    // The new item takes the giver's monitor and target, and the giver is left with none.
    EXPECT_EQ(item(1)->resolved(), screenTarget(0));
    EXPECT_EQ(item(0)->display(), nullptr);
    EXPECT_EQ(item(0)->resolved(), std::nullopt);
    EXPECT_EQ(item(1)->target(), screenTarget(0).key);
    EXPECT_EQ(item(0)->target(), std::nullopt);
    EXPECT_EQ(engine().filmstripTrackID(), std::nullopt);
    EXPECT_EQ(engine().filmstripTrack(), item(1));
    EXPECT_EQ(engine().master(), item(1)->player());
    EXPECT_EQ(engine().currentTime(), 0);
    EXPECT_EQ(engine().message(), QStringLiteral("\u25B6\uFE0E 2/3 \u00B7 item2.mp4"));
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(window->lastFade, -1); // a cut: the curtain was never moved
}

// A take whose item has not opened yet waits for it to start; the line says so, then the take.
TEST_F(PlaylistTest, ATakeWaitingForItsItemToOpenSaysSoThenNamesTheItem)
{
    // The third item, slow.mp4, is added without being opened, so a take of index 2 must wait.
    makePlaylist(2);
    VideoTrack *slow = track(QStringLiteral("slow.mp4"));

    engine().playItem(2, true);
    EXPECT_TRUE(engine().busy());
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 1 video has opened"));
    // Opens the item with a 30 s duration; its start still has to be run by settle().
    opens(slow, 30);
    EXPECT_EQ(engine().message(), QStringLiteral("Starting when 1 video has opened")) << "until it runs";
    settle();
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().message(), QStringLiteral("\u25B6\uFE0E 3/3 \u00B7 slow.mp4"));
}

// One row of the take-by-dip table; only live, playing, no-blackout rows with a fade dip.
struct DipCase {
    double fadeSeconds;
    bool live;
    bool playing;
    bool blackout;
    // Otherwise, the fade time of each curtain.
    double half; // 0: a cut
    friend void PrintTo(const DipCase &c, std::ostream *os)
    {
        *os << "fade " << c.fadeSeconds << (c.live ? ", live" : "") << (c.playing ? ", playing" : "")
            << (c.blackout ? ", blackout" : "");
    }
};

class PlaylistDipTest : public PlaylistTest, public ::testing::WithParamInterface<DipCase> {};

TEST_P(PlaylistDipTest, DipsThroughTheCurtainsOnlyWhileLiveAndPlaying)
{
    const DipCase &c = GetParam();
    makePlaylist(3);
    engine().setFadeSeconds(c.fadeSeconds);
    engine().setScreensLive(c.live);
    if (c.playing)
        playFrom(0);
    engine().setBlackout(c.blackout);
    // Resets the mark so that only this take's curtain movement is seen.
    window->lastFade = -1;

    engine().nextItem();

    // A cut switches at once, and the curtain stays down only under blackout.
    if (c.half == 0) {
        EXPECT_EQ(engine().playlistIndex(), 1);
        EXPECT_EQ(window->black, c.blackout);
        EXPECT_EQ(window->lastFade, -1);
        return;
    }
    EXPECT_TRUE(window->black);
    EXPECT_DOUBLE_EQ(window->lastFade, c.half);
    // At 0.9 of a half, the switch has not yet happened and item 0 still holds the window.
    fixture.clock.advance(c.half * 0.9);
    EXPECT_EQ(engine().playlistIndex(), 0);
    EXPECT_EQ(item(0)->display(), window);
    // At 1.1 halves the switch is past, and the curtain rises over another half.
    fixture.clock.advance(c.half * 0.2);
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_EQ(item(1)->display(), window);
    EXPECT_FALSE(window->black);
    EXPECT_DOUBLE_EQ(window->lastFade, c.half);
    settle();
    EXPECT_TRUE(engine().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Table, PlaylistDipTest,
                         ::testing::Values(DipCase{3, true, true, false, 0.75}, DipCase{1, true, true, false, 0.5},
                                           DipCase{1.5, true, true, false, 0.75}, DipCase{1, false, true, false, 0},
                                           DipCase{1, true, false, false, 0}, DipCase{0, true, true, false, 0},
                                           DipCase{1, true, true, true, 0}));

TEST_F(PlaylistTest, TheNewestTakeVoidsAPendingSwitch)
{
    makePlaylist(4);
    engine().setScreensLive(true);
    playFrom(0);

    // A dip from item 0 to item 1 starts.
    engine().nextItem();
    fixture.clock.advance(0.25);
    engine().nextItem(); // the first switch has not happened: this one also goes to item 2
    fixture.clock.advance(0.3);
    // 0.55 s in, the first take's switch has not happened either.
    EXPECT_EQ(engine().playlistIndex(), 0); // the first switch was voided
    fixture.clock.advance(0.3);
    // 0.6 s after the second take, its switch has happened.
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_EQ(fake(item(1))->seeks.size(), 2); // one switch: its seek to 0 and its start's
    settle();
    // No second switch comes later, so item 1 starts once and stays current.
    fixture.clock.advance(5);
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_EQ(fake(item(1))->starts.size(), 1);
    EXPECT_TRUE(engine().isPlaying());
}

TEST_F(PlaylistTest, ACutAfterAVoidedDipRaisesTheCurtains)
{
    makePlaylist(3);
    engine().setScreensLive(true);
    playFrom(0);
    // Live and playing, so this take dips and the curtain goes down.
    engine().nextItem();
    ASSERT_TRUE(window->black);

    engine().pause();
    // The new take voids the pending switch and cuts straight to item 2.
    engine().playItem(2, false); // paused: a cut, voiding the dip's switch
    EXPECT_EQ(engine().playlistIndex(), 2);
    EXPECT_EQ(item(2)->display(), window);
    EXPECT_FALSE(window->black);
    // A fade of 0: the curtain is raised at once.
    EXPECT_EQ(window->lastFade, 0);
    // The voided switch never fires, however long the clock runs.
    fixture.clock.advance(5);
    EXPECT_EQ(engine().playlistIndex(), 2);
}

TEST_F(PlaylistTest, ASwitchWhoseItemVanishedDuringTheDipOnlyRaisesTheCurtains)
{
    makePlaylist(3);
    engine().setScreensLive(true);
    playFrom(1);
    engine().nextItem(); // to item 2, the last
    VideoTrack *last = item(2);
    // The dip's target is torn down and removed while the curtain is down.
    last->teardown();
    engine().removeTrackAt(2);
    // Cleared so that any line from the switch would show.
    engine().setMessage(QString());

    // At the switch, nothing is taken and no line is written; only the curtain comes up.
    fixture.clock.advance(1);
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_FALSE(window->black);
    EXPECT_TRUE(engine().message().isEmpty());
}

TEST_F(PlaylistTest, AGiverWithoutWindowsLeavesTheReceiversWindowsOpen)
{
    makePlaylist(2);
    // The current item's monitor is missing; the next item holds a window of its own.
    item(0)->closeDisplay();
    item(0)->setResolved(std::nullopt);
    FakeOutputDisplay *own = fixture.showOnScreen(item(1), screenTarget(0).frame);
    item(1)->setResolved(screenTarget(0));

    // With nothing to hand over, item 1 keeps the window it already had.
    engine().playItem(1, false);
    EXPECT_EQ(item(1)->display(), own);
    EXPECT_FALSE(own->closed);
    EXPECT_EQ(item(1)->resolved(), screenTarget(0));
}

TEST_F(PlaylistTest, AssignmentsPointOnlyTheCurrentItemAtThePlaylistScreens)
{
    makePlaylist(3);
    const QList<ScreenKey> screens{screenTarget(0).key, screenTarget(1).key, screenTarget(2).key};
    // Three monitors, so the current item gets one target and two extra targets.
    engine().setPlaylistScreens(screens);
    // 7 is past the end of three items; applying the assignments brings the index back to 2, the
    // last item.
    engine().setPlaylistIndex(7);
    EngineTestAccess::applyPlaylistAssignments(engine());

    EXPECT_EQ(engine().playlistIndex(), 2);
    // The first screen is the main target and the rest are extra targets, in order.
    EXPECT_EQ(item(2)->target(), screens.first());
    EXPECT_EQ(item(2)->extraTargets(), screens.mid(1));
    for (int i : {0, 1}) {
        EXPECT_EQ(item(i)->target(), std::nullopt);
        EXPECT_TRUE(item(i)->extraTargets().isEmpty());
    }

    // With no playlist screens, even the current item is left without a target.
    engine().setPlaylistScreens({});
    EngineTestAccess::applyPlaylistAssignments(engine());
    EXPECT_EQ(item(2)->target(), std::nullopt);
}

} // namespace
