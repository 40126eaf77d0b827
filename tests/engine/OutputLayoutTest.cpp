// Output targets from the connected screens and the preview settings, and the one re-layout that
// puts every track's windows on them.
#include "OutputsFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace Screens;

// Each test calls f.make with the list of connected screens before it touches engine().
class OutputLayoutTest : public ::testing::Test {
protected:
    PlayerEngine &engine() { return f.engine(); }
    OutputsFixture f;
};

// Collects the ids in target order, so the order and the contents are checked in one assertion.
QStringList ids(const QList<OutputTarget> &targets)
{
    QStringList list;
    for (const OutputTarget &t : targets)
        list.append(t.id());
    return list;
}

// ---- Targets ------------------------------------------------------------------------------

TEST_F(OutputLayoutTest, TargetsAreTheExternalScreensThenThisComputer)
{
    // External screens come first in the order given, and this computer comes last. The ids join a
    // letter ("s" here, "p" for preview windows), a leading number, the position (-1 for this
    // computer) and the screen name.
    f.make({builtIn(), dell(), lg()});
    const QList<OutputTarget> &targets = engine().targets();
    ASSERT_EQ(ids(targets), (QStringList{QStringLiteral("s-5-0-DELL U2720Q"), QStringLiteral("s-6-1-LG UltraFine"),
                                         QStringLiteral("s-1--1-Built-in")}));

    // External targets are titled from "Screen 2" upward in list order. The DELL's frame starts at
    // x 1440, right after the 1440-wide built-in screen.
    EXPECT_EQ(targets[0].shortTitle, QStringLiteral("Screen 2"));
    EXPECT_EQ(targets[0].detail, QStringLiteral("DELL U2720Q · 1920×1080"));
    EXPECT_EQ(targets[0].frame, QRect(1440, 0, 1920, 1080));
    EXPECT_EQ(targets[0].key.width, 1920);

    // Pixel size, not the device-independent size.
    EXPECT_EQ(targets[1].shortTitle, QStringLiteral("Screen 3"));
    EXPECT_EQ(targets[1].detail, QStringLiteral("LG UltraFine · 5120×2880"));
    EXPECT_EQ(targets[1].key.width, 5120);
    EXPECT_EQ(targets[1].key.height, 2880);
    // The frame stays in device-independent points: 2560 by 1440 for a 5120 by 2880 panel.
    EXPECT_EQ(targets[1].frame, QRect(3360, 0, 2560, 1440));

    const OutputTarget &own = targets[2];
    EXPECT_EQ(own.shortTitle, QStringLiteral("This Computer"));
    EXPECT_EQ(own.detail, QStringLiteral("Full screen on this computer · Esc to return"));
    EXPECT_EQ(own.frame, QRect(0, 0, 1440, 900));
    EXPECT_TRUE(own.isMain);
    for (const OutputTarget &t : targets)
        EXPECT_FALSE(t.isPreview);
    EXPECT_FALSE(targets[0].isMain);

    // Only external screens count as output screens, and the summary uses the plural form for 2.
    EXPECT_EQ(engine().outputScreens().size(), 2);
    EXPECT_EQ(engine().screenSummary(), QStringLiteral("2 monitors connected"));
}

// With only the built-in screen, the sole target is this computer and the summary reports no
// monitors.
TEST_F(OutputLayoutTest, OneScreenOffersOnlyThisComputer)
{
    f.make({builtIn()});
    EXPECT_EQ(ids(engine().targets()), QStringList{QStringLiteral("s-1--1-Built-in")});
    EXPECT_TRUE(engine().outputScreens().isEmpty());
    EXPECT_EQ(engine().screenSummary(), QStringLiteral("No external monitors connected"));

    // A track wanting the DELL at position 0 gets no window, and it is not resolved, but its
    // wanted key stays set.
    VideoTrack *waiting = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    engine().layoutOutputs();
    EXPECT_EQ(waiting->display(), nullptr);
    EXPECT_FALSE(waiting->resolved());
    EXPECT_EQ(waiting->target(), key(dell(), 0)); // found again when the monitor comes back
    EXPECT_EQ(f.windowCount(), 0);

    // The summary only changes after refreshTargets reads the new screen list; then it uses the
    // singular form.
    f.base.screens.setScreens({builtIn(), dell()});
    engine().refreshTargets();
    EXPECT_EQ(engine().screenSummary(), QStringLiteral("1 monitor connected"));
}

// With no screens at all there are no targets, so even a track asking for this computer gets no
// window.
TEST_F(OutputLayoutTest, NoScreenGivesNoTargetAndNoWindow)
{
    f.make({});
    EXPECT_TRUE(engine().targets().isEmpty());
    VideoTrack *own = f.track(QStringLiteral("a.mp4"), thisComputer());
    engine().layoutOutputs();
    EXPECT_EQ(own->display(), nullptr);
    EXPECT_EQ(f.windowCount(), 0);

    // Preview windows still come, placed as if on a 1440 by 900 screen; no own-screen target.
    engine().setPreviewMode(true);
    // Three preview windows and no main target. The first one sits at y 40, which means a visible
    // area that starts at the top.
    ASSERT_EQ(engine().targets().size(), 3);
    EXPECT_EQ(engine().targets()[0].frame, QRect(20, 40, 384, 216));
    EXPECT_TRUE(std::none_of(engine().targets().begin(), engine().targets().end(),
                             [](const OutputTarget &t) { return t.isMain; }));
}

// ---- Preview windows ----------------------------------------------------------------------

TEST_F(OutputLayoutTest, PreviewWindowsStandThreeToARowBelowTheTopOfTheVisibleArea)
{
    // Six windows lie in a grid: x = 20 + 404 × column and y = visible top + 40 + 266 × row, each
    // 384 by 216. Window 4 is in row 1, column 0, so it sits at (20, 336). The DELL is left out,
    // which gives 6 + 1 = 7 targets.
    f.make({builtIn(), dell()});
    engine().setPreviewCount(6);
    engine().setPreviewMode(true);
    EXPECT_EQ(engine().screenSummary(), QStringLiteral("Preview mode — outputs shown as windows on this screen"));

    // The visible area starts 30 pixels down; rows are 266 apart, columns 404.
    const QList<QRect> frames = {QRect(20, 70, 384, 216),  QRect(424, 70, 384, 216),  QRect(828, 70, 384, 216),
                                 QRect(20, 336, 384, 216), QRect(424, 336, 384, 216), QRect(828, 336, 384, 216)};
    const QList<OutputTarget> &targets = engine().targets();
    ASSERT_EQ(targets.size(), 7);
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("Window %1").arg(i + 1);
        EXPECT_EQ(targets[i].frame, frames[i]) << i;
        EXPECT_EQ(targets[i].shortTitle, name);
        // Every preview key claims a 1920 by 1080 screen named after its window, and its last
        // field is the window index.
        EXPECT_EQ(targets[i].key, (ScreenKey{0, name, 1920, 1080, i}));
        EXPECT_EQ(targets[i].detail, QStringLiteral("Preview window"));
        EXPECT_TRUE(targets[i].isPreview);
        EXPECT_FALSE(targets[i].isMain);
    }
    // The monitor plays no part while previewing; this computer's screen still does.
    EXPECT_TRUE(targets[6].isMain);
    EXPECT_EQ(targets[1].id(), QStringLiteral("p-0-1-Window 2"));
}

// given is the value passed to setPreviewCount; kept is the value previewCount reports back.
struct CountCase {
    int given;
    int kept;
};

void PrintTo(const CountCase &c, std::ostream *out) { *out << c.given << " -> " << c.kept; }

// Reuses the OutputLayoutTest fixture and adds a CountCase parameter.
class PreviewCountTest : public OutputLayoutTest, public ::testing::WithParamInterface<CountCase> {};

// Counts are clamped to 1 through 6, and this computer adds one more target. For example, 100
// keeps 6, so 7 targets.
TEST_P(PreviewCountTest, KeepsTheCountWithinOneToSix)
{
    f.make({builtIn()});
    engine().setPreviewMode(true);
    engine().setPreviewCount(GetParam().given);
    EXPECT_EQ(engine().previewCount(), GetParam().kept);
    EXPECT_EQ(engine().targets().size(), GetParam().kept + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewCountTest, ::testing::Values(
    CountCase{0, 1}, CountCase{-4, 1}, CountCase{1, 1}, CountCase{4, 4}, CountCase{6, 6}, CountCase{7, 6}, CountCase{100, 6}));

// The first layout gave the DELL track one window, and made records that total.
TEST_F(OutputLayoutTest, PreviewSettingsRebuildOnlyWhenTheyChangeWhatIsShown)
{
    f.make({builtIn(), dell()});
    f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    engine().layoutOutputs();
    const int made = f.base.displays.log->made;
    QSignalSpy targetsSpy(&engine(), &PlayerEngine::targetsChanged);

    // With preview off, a new count only takes effect later. Switching preview off when it is
    // already off does nothing: no signal and no new window.
    engine().setPreviewCount(5); // preview mode off: waits for it
    engine().setPreviewMode(false);
    EXPECT_EQ(targetsSpy.count(), 0);
    EXPECT_EQ(f.base.displays.log->made, made);

    // Turning preview on rebuilds once, giving 5 windows plus this computer, and lays the track
    // out again into one new window.
    engine().setPreviewMode(true);
    EXPECT_EQ(targetsSpy.count(), 1);
    EXPECT_EQ(engine().targets().size(), 6);
    EXPECT_EQ(f.base.displays.log->made, made + 1);

    // Repeating the same count changes nothing. A different count both rebuilds the targets and
    // re-lays the windows.
    engine().setPreviewCount(5); // unchanged
    EXPECT_EQ(targetsSpy.count(), 1);
    engine().setPreviewCount(2);
    EXPECT_EQ(targetsSpy.count(), 2);
    EXPECT_EQ(f.base.displays.log->made, made + 2);
}

TEST_F(OutputLayoutTest, PreviewModeShowsMonitorsOfASessionInItsWindows)
{
    // Only the built-in screen exists. The tracks want monitor positions 0, 1 and 5, plus this
    // computer.
    f.make({builtIn()});
    engine().setPreviewMode(true);
    VideoTrack *first = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    VideoTrack *second = f.track(QStringLiteral("b.mp4"), key(lg(), 1));
    VideoTrack *far = f.track(QStringLiteral("c.mp4"), key(eizo(), 5));
    VideoTrack *own = f.track(QStringLiteral("d.mp4"), thisComputer());
    engine().layoutOutputs();

    // Same position first, then the lowest free window.
    EXPECT_EQ(OutputsFixture::resolvedTitle(first), QStringLiteral("Window 1"));
    EXPECT_EQ(OutputsFixture::resolvedTitle(second), QStringLiteral("Window 2"));
    // Position 5 has no window among the three, so that track takes the lowest free one, Window 3.
    EXPECT_EQ(OutputsFixture::resolvedTitle(far), QStringLiteral("Window 3"));
    FakeOutputDisplay *window = OutputsFixture::window(second);
    EXPECT_TRUE(window->preview);
    EXPECT_EQ(window->title, QStringLiteral("Window 2"));
    // Window 2 takes the second grid slot, 404 to the right of Window 1.
    EXPECT_EQ(window->frame, QRect(424, 70, 384, 216));
    EXPECT_FALSE(window->hasControls);

    // This computer's own screen keeps its borderless full-screen window with the controls.
    FakeOutputDisplay *full = OutputsFixture::window(own);
    EXPECT_FALSE(full->preview);
    EXPECT_EQ(full->frame, QRect(0, 0, 1440, 900));
    EXPECT_TRUE(full->hasControls);
}

// ---- Matching the wanted monitors -----------------------------------------------------------

TEST_F(OutputLayoutTest, OnlyTheFirstWantOfThisComputerGetsIt)
{
    // Wants are served first come, first served. Track a's extra on this computer comes before b's
    // and c's primaries, so a gets it.
    f.make({builtIn(), dell()});
    // A track's primary comes before its extras, and tracks go in list order.
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0), {thisComputer()});
    VideoTrack *b = f.track(QStringLiteral("b.mp4"), thisComputer());
    VideoTrack *c = f.track(QStringLiteral("c.mp4"), thisComputer());
    engine().layoutOutputs();

    EXPECT_EQ(OutputsFixture::resolvedTitle(a), QStringLiteral("Screen 2"));
    EXPECT_EQ(OutputsFixture::extraTitles(a), QStringList{QStringLiteral("This Computer")});
    ASSERT_EQ(a->extraDisplays().size(), 1u);
    // The window on this computer carries the controls, and the DELL window does not.
    EXPECT_TRUE(EngineFixture::fake(a->extraDisplays()[0].get())->hasControls);
    EXPECT_FALSE(OutputsFixture::window(a)->hasControls);
    // b and c get nothing but keep their wanted key. Only a's two windows exist.
    EXPECT_EQ(b->display(), nullptr);
    EXPECT_EQ(c->display(), nullptr);
    EXPECT_EQ(b->target(), thisComputer());
    EXPECT_TRUE(engine().usesMainScreen());
    EXPECT_EQ(f.windowCount(), 2);
}

TEST_F(OutputLayoutTest, TwoTracksWantingTheSameMonitorShareNothing)
{
    // Three tracks want DELL position 0. The first gets the DELL and the second gets the LG, the
    // one free external screen. This computer is never handed out, so usesMainScreen stays false.
    f.make({builtIn(), dell(), lg()});
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    VideoTrack *b = f.track(QStringLiteral("b.mp4"), key(dell(), 0));
    VideoTrack *c = f.track(QStringLiteral("c.mp4"), key(dell(), 0));
    engine().layoutOutputs();
    // The second takes the one place left; the third gets none and keeps waiting.
    EXPECT_EQ(OutputsFixture::resolvedTitle(a), QStringLiteral("Screen 2"));
    EXPECT_EQ(OutputsFixture::resolvedTitle(b), QStringLiteral("Screen 3"));
    EXPECT_EQ(c->display(), nullptr);
    EXPECT_FALSE(engine().usesMainScreen());
}

TEST_F(OutputLayoutTest, AnExtraBecomesThePrimaryWhenThePrimaryMonitorIsGone)
{
    // With the DELL unplugged, the LG extra becomes the primary display, keeping the track's
    // scaling and player. This computer stays an extra.
    f.make({builtIn(), lg()});
    // Wanted: DELL (unplugged) as primary, LG and this computer as extras.
    VideoTrack *track = f.track(QStringLiteral("a.mp4"), key(dell(), 0), {key(lg(), 1), thisComputer()});
    track->setScaling(ScalingMode::blurFill);
    engine().layoutOutputs();

    EXPECT_EQ(OutputsFixture::resolvedTitle(track), QStringLiteral("Screen 2"));
    EXPECT_EQ(track->resolved()->key.name, QStringLiteral("LG UltraFine"));
    EXPECT_EQ(OutputsFixture::extraTitles(track), QStringList{QStringLiteral("This Computer")});
    ASSERT_NE(track->display(), nullptr);
    FakeOutputDisplay *promoted = OutputsFixture::window(track);
    EXPECT_EQ(promoted->frame, lg().frame);
    EXPECT_EQ(promoted->scaling(), ScalingMode::blurFill);
    EXPECT_EQ(promoted->player, track->player());
    ASSERT_EQ(track->extraDisplays().size(), 1u);
    EXPECT_TRUE(EngineFixture::fake(track->extraDisplays()[0].get())->hasControls);
    // The wanted keys stay as they were.
    EXPECT_EQ(track->target(), key(dell(), 0));
    EXPECT_EQ(track->extraTargets().size(), 2);
}

TEST_F(OutputLayoutTest, AnUnpluggedMonitorsTrackWaitsAndComesBackWithIt)
{
    // Each track wants one of the three monitors by position.
    f.make({builtIn(), dell(), lg(), eizo()});
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    VideoTrack *b = f.track(QStringLiteral("b.mp4"), key(lg(), 1));
    VideoTrack *c = f.track(QStringLiteral("c.mp4"), key(eizo(), 2));
    engine().layoutOutputs();
    EXPECT_EQ(OutputsFixture::resolvedTitle(b), QStringLiteral("Screen 3"));

    // The screens must be set and the targets refreshed before the layout, or the layout would
    // still match against the old targets.
    const auto relayout = [&](const QList<ScreenInfo> &screens) {
        f.base.screens.setScreens(screens);
        engine().refreshTargets();
        engine().layoutOutputs();
    };

    // The EIZO moves up to position 1 and keeps its track by display number and name.
    relayout({builtIn(), dell(), eizo()});
    EXPECT_EQ(OutputsFixture::window(a)->frame, dell().frame);
    EXPECT_EQ(b->display(), nullptr);
    EXPECT_EQ(OutputsFixture::window(c)->frame, eizo().frame);
    EXPECT_EQ(OutputsFixture::resolvedTitle(c), QStringLiteral("Screen 3"));

    // When the LG returns, b gets it back and c stays on the EIZO.
    relayout({builtIn(), dell(), lg(), eizo()});
    EXPECT_EQ(OutputsFixture::window(b)->frame, lg().frame);
    EXPECT_EQ(OutputsFixture::window(c)->frame, eizo().frame);

    // Another monitor in the place of the LG: the waiting track goes to it.
    relayout({builtIn(), dell(), benq(), eizo()});
    EXPECT_EQ(OutputsFixture::window(b)->frame, benq().frame);
    EXPECT_EQ(b->target(), key(lg(), 1));
    EXPECT_EQ(f.windowCount(), 3);
}

// ---- What every layout does -----------------------------------------------------------------

TEST_F(OutputLayoutTest, EveryLayoutReplacesEveryWindow)
{
    // The track wants the DELL plus the LG as an extra, which gives two windows.
    f.make({builtIn(), dell(), lg()});
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0), {key(lg(), 1)});
    engine().layoutOutputs();
    ASSERT_EQ(f.windowCount(), 2);
    QSignalSpy outputsSpy(&engine(), &PlayerEngine::outputsChanged);

    // A second layout closes both old windows and makes two new ones, 4 made in all. It signals
    // outputsChanged once.
    engine().layoutOutputs();
    EXPECT_EQ(f.base.displays.log->made, 4);
    EXPECT_EQ(f.base.displays.log->closed, 2);
    EXPECT_EQ(f.windowCount(), 2);
    for (FakeOutputDisplay *window : f.base.displays.log->alive)
        EXPECT_FALSE(window->closed);
    EXPECT_EQ(a->displays().size(), 2);
    EXPECT_EQ(outputsSpy.count(), 1);

    // Once both wanted keys are cleared, a layout leaves no windows and nothing resolved.
    a->setTarget(std::nullopt);
    a->setExtraTargets({});
    engine().layoutOutputs();
    EXPECT_EQ(f.windowCount(), 0);
    EXPECT_FALSE(a->resolved());
    EXPECT_TRUE(a->extraResolved().isEmpty());
}

TEST_F(OutputLayoutTest, NewWindowsCarryTheTracksScalingPlayerAndTheCurtain)
{
    // The curtain is down and the screens are not live, so the new windows go black at once, with
    // fade 0, and stay hidden.
    f.make({builtIn(), dell(), lg()});
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0), {key(lg(), 1)});
    a->setScaling(ScalingMode::stretch);
    // A track whose file does not exist, aimed at this computer.
    auto *missing = new VideoTrack(QUrl::fromLocalFile(QStringLiteral("/nonexistent/b.mp4")), f.base.players, &engine());
    engine().appendTrack(missing);
    missing->setTarget(thisComputer());
    engine().setBlackout(true);
    engine().layoutOutputs();

    for (OutputDisplay *display : a->displays()) {
        FakeOutputDisplay *window = EngineFixture::fake(display);
        EXPECT_EQ(window->scaling(), ScalingMode::stretch);
        EXPECT_EQ(window->player, a->player());
        EXPECT_TRUE(window->black);
        EXPECT_EQ(window->lastFade, 0); // set at once, never faded
        EXPECT_FALSE(window->visible);  // released: ordered out
    }
    // A track without a player still gets its window; it shows black.
    ASSERT_NE(missing->display(), nullptr);
    EXPECT_EQ(OutputsFixture::window(missing)->player, nullptr);
}

TEST_F(OutputLayoutTest, ALayoutWhileLiveShowsTheNewWindowsAtOnceBehindTheCurtain)
{
    // With the screens live and a 2 s fade set, a layout still shows its new windows at once and
    // black, with no fade.
    f.make({builtIn(), dell()});
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    engine().setFadeSeconds(2);
    engine().setScreensLive(true);
    engine().setBlackout(true);
    engine().layoutOutputs();
    FakeOutputDisplay *window = OutputsFixture::window(a);
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->black);
    EXPECT_EQ(window->lastFade, 0);
}

// Each player is sought to the 20 s playhead, capped at 0.05 s before its end. Worked numbers: the
// 10 s clip goes to 9.95, and the 0.02 s clip gives -0.03, which is raised to 0. A clip whose
// length is not yet known goes to 20 even without a screen. The engine's duration becomes the
// longest, 30.
TEST_F(OutputLayoutTest, ALayoutSeeksEveryPlayerToThePlayheadWithinItsLength)
{
    f.make({builtIn(), dell(), lg()});
    VideoTrack *shorter = f.track(QStringLiteral("short.mp4"), key(dell(), 0));
    VideoTrack *longer = f.track(QStringLiteral("long.mp4"), key(lg(), 1));
    VideoTrack *unknown = f.track(QStringLiteral("unknown.mp4"), std::nullopt);
    VideoTrack *tiny = f.track(QStringLiteral("tiny.mp4"), std::nullopt);
    EngineFixture::fake(shorter)->setReady(10);
    EngineFixture::fake(longer)->setReady(30);
    EngineFixture::fake(tiny)->setReady(0.02);
    processEvents();
    engine().setCurrentTime(20);

    engine().layoutOutputs();
    EXPECT_DOUBLE_EQ(EngineFixture::fake(shorter)->seeks.last(), 9.95);
    EXPECT_DOUBLE_EQ(EngineFixture::fake(longer)->seeks.last(), 20);
    // Not shown, and no length known yet: sought all the same, to the playhead.
    EXPECT_DOUBLE_EQ(EngineFixture::fake(unknown)->seeks.last(), 20);
    EXPECT_DOUBLE_EQ(EngineFixture::fake(tiny)->seeks.last(), 0);
    EXPECT_DOUBLE_EQ(engine().duration(), 30);
}

TEST_F(OutputLayoutTest, ALayoutPausesAndVoidsAPendingStart)
{
    f.make({builtIn(), dell()});
    // The player must report ready and the events must run before play() can leave a start
    // pending.
    VideoTrack *a = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    FakeMediaPlayer *player = EngineFixture::fake(a);
    player->setReady(10);
    processEvents();
    engine().layoutOutputs();
    engine().play();
    ASSERT_TRUE(engine().busy());

    // The layout cancels the pending start. Completing the player's operations twice and letting
    // 10 s pass still starts nothing.
    engine().layoutOutputs();
    EXPECT_FALSE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    player->completeAll();
    player->completeAll();
    f.base.clock.advance(10);
    processEvents();
    EXPECT_TRUE(player->starts.isEmpty());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(engine().isPlaying());

    // Playing stops too.
    player->play();
    engine().setIsPlaying(true);
    engine().layoutOutputs();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(engine().isPlaying());
}

TEST_F(OutputLayoutTest, APlaylistShowsOnlyItsCurrentItemOnThePlaylistScreens)
{
    // With the playlist on, only item 1, b.mp4, is shown. The first track's own wanted DELL is
    // ignored.
    f.make({builtIn(), dell(), lg()});
    VideoTrack *first = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    VideoTrack *second = f.track(QStringLiteral("b.mp4"), std::nullopt);
    engine().setIsPlaylist(true);
    engine().setPlaylistScreens({key(lg(), 1), key(dell(), 0)});
    engine().setPlaylistIndex(1);
    engine().layoutOutputs();

    // The playlist screens are used in order: the LG is the primary (Screen 3) and the DELL is the
    // extra (Screen 2).
    EXPECT_EQ(first->display(), nullptr);
    EXPECT_EQ(OutputsFixture::resolvedTitle(second), QStringLiteral("Screen 3"));
    EXPECT_EQ(OutputsFixture::extraTitles(second), QStringList{QStringLiteral("Screen 2")});
}

} // namespace
