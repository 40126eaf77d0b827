// Going live and releasing, blackout, the reaction to changed screens, the monitor badges, the
// screensaver and keeping the control window in front. Runs on Qt's offscreen platform, so that
// the control window is a real window.
#include "OutputsFixture.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace Screens;

// The engine's test application, made a GUI one before any test asks for it, and gone before
// the exit handlers run (Qt's input devices cannot be destroyed that late).
class GuiEnvironment : public ::testing::Environment {
public:
    // The platform variable must be set before the application is built, because the platform is
    // picked at construction.
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so they live in the environment as long
    // as the application does. The name buffer holds the 12 letters and the terminating zero.
    int m_argc = 1;
    char m_name[13] = "go-live-test";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};
// Registered during static initialisation. gtest takes ownership of the environment, runs SetUp
// before the first test and TearDown after the last one. The variable exists only to make the
// call.
[[maybe_unused]] ::testing::Environment *const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

class GoLiveTest : public ::testing::Test {
protected:
    PlayerEngine &engine() { return f.engine(); }

    // One track on DELL with extras on LG and this computer: three windows.
    VideoTrack *threeWindows()
    {
        // Three screens: the built-in one, DELL and LG. The track's main key is DELL at index 0,
        // with extras on LG at index 1 and on this computer. The layout is expected to open one
        // window for each of the three keys.
        f.make({builtIn(), dell(), lg()});
        VideoTrack *track = f.track(QStringLiteral("a.mp4"), key(dell(), 0), {key(lg(), 1), thisComputer()});
        engine().layoutOutputs();
        EXPECT_EQ(track->displays().size(), 3);
        return track;
    }

    // The fake behind each of the track's windows, in the track's order.
    static QList<FakeOutputDisplay *> windows(VideoTrack *track)
    {
        QList<FakeOutputDisplay *> list;
        for (OutputDisplay *display : track->displays())
            list.append(EngineFixture::fake(display));
        return list;
    }

    OutputsFixture f;
};

// ---- Live and released --------------------------------------------------------------------

TEST_F(GoLiveTest, GoingLiveShowsEveryWindowWithTheFadeAndReleasingHidesThem)
{
    // The fade set on the engine is passed to every show and every hide, and the live message
    // counts the three windows.
    VideoTrack *track = threeWindows();
    engine().setFadeSeconds(2);

    engine().setScreensLive(true);
    for (FakeOutputDisplay *window : windows(track)) {
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->lastFade, 2);
    }
    EXPECT_EQ(engine().message(), QStringLiteral("Live on 3 screens"));

    engine().setScreensLive(false);
    for (FakeOutputDisplay *window : windows(track)) {
        EXPECT_FALSE(window->visible);
        EXPECT_EQ(window->lastFade, 2);
        EXPECT_FALSE(window->closed); // released windows stay, ordered out
    }
    EXPECT_EQ(engine().message(), QStringLiteral("Screens released"));
}

// How many tracks get a monitor, and the message expected on going live.
struct LiveCase {
    int tracksShown;
    const char *message;
};

// Lets gtest name a failing case by its message.
void PrintTo(const LiveCase &c, std::ostream *out) { *out << c.message; }

class LiveMessageTest : public GoLiveTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveMessageTest, SaysHowManyScreensWentLive)
{
    f.make({builtIn(), dell(), lg()});
    const QList<ScreenKey> wanted = {key(dell(), 0), key(lg(), 1)};
    // The first tracksShown tracks take the DELL and LG keys in turn. The unassigned track is
    // added in every case and never counts toward the message.
    for (int i = 0; i < GetParam().tracksShown; ++i)
        f.track(QStringLiteral("v%1.mp4").arg(i), wanted[i]);
    f.track(QStringLiteral("unassigned.mp4"), std::nullopt);
    engine().layoutOutputs();

    engine().setScreensLive(true);
    EXPECT_EQ(engine().message(), QString::fromUtf8(GetParam().message));
    EXPECT_TRUE(engine().screensLive()); // also with nothing to show
}

INSTANTIATE_TEST_SUITE_P(Table, LiveMessageTest, ::testing::Values(
    LiveCase{0, "Live — no videos assigned to monitors"},
    LiveCase{1, "Live on 1 screen"},
    LiveCase{2, "Live on 2 screens"}));

TEST_F(GoLiveTest, AssigningTheCurrentValueChangesNothing)
{
    // Both values are already false, so neither setter may emit, write a message or show or hide a
    // window.
    VideoTrack *track = threeWindows();
    QSignalSpy liveSpy(&engine(), &PlayerEngine::screensLiveChanged);
    QSignalSpy blackoutSpy(&engine(), &PlayerEngine::blackoutChanged);

    engine().setScreensLive(false);
    engine().setBlackout(false);
    EXPECT_TRUE(engine().message().isEmpty());
    for (FakeOutputDisplay *window : windows(track))
        EXPECT_EQ(window->lastFade, 0); // only the layout's curtain, never a show or hide
    EXPECT_EQ(liveSpy.count(), 0);
    EXPECT_EQ(blackoutSpy.count(), 0);

    // The second true is a repeat, so it must not write the live message over the one set between
    // the calls.
    engine().setScreensLive(true);
    engine().setMessage(QStringLiteral("something else"));
    engine().setScreensLive(true);
    EXPECT_EQ(engine().message(), QStringLiteral("something else"));
}

// ---- Blackout -----------------------------------------------------------------------------

TEST_F(GoLiveTest, BlackoutFadesEveryCurtainAndNothingElse)
{
    // Blackout only lowers the curtain. Windows stay visible, the fade set just before is used and
    // the live message stays as it was.
    VideoTrack *track = threeWindows();
    engine().setScreensLive(true);
    const QString live = engine().message();
    engine().setFadeSeconds(1.5);

    engine().setBlackout(true);
    for (FakeOutputDisplay *window : windows(track)) {
        EXPECT_TRUE(window->black);
        EXPECT_EQ(window->lastFade, 1.5);
        EXPECT_TRUE(window->visible);
    }
    EXPECT_EQ(engine().message(), live);

    // The curtain is independent of live: it stays down when released and comes up released.
    engine().setScreensLive(false);
    for (FakeOutputDisplay *window : windows(track))
        EXPECT_TRUE(window->black);
    engine().setBlackout(false);
    for (FakeOutputDisplay *window : windows(track)) {
        EXPECT_FALSE(window->black);
        EXPECT_FALSE(window->visible);
    }
    EXPECT_EQ(engine().message(), QStringLiteral("Screens released"));
}

// ---- Changed screens ------------------------------------------------------------------------

TEST_F(GoLiveTest, ABurstOfScreenChangesEndsInOneRebuildAfterTheLast)
{
    // Track b asks for LG, which is not connected yet, so before the rebuild it has no window.
    f.make({builtIn(), dell()});
    f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    VideoTrack *track = f.track(QStringLiteral("b.mp4"), key(lg(), 1));
    engine().layoutOutputs();
    QSignalSpy targetsSpy(&engine(), &PlayerEngine::targetsChanged);

    // Changes come at t = 0, 0.3 and 0.6. At 1.29, 0.69 after the last one, nothing has been
    // rebuilt yet. At 1.31, 0.71 after it, exactly one rebuild has run, so the wait restarts on
    // each change and ends between 0.69 and 0.71 after the last.
    f.base.screens.setScreens({builtIn()});
    f.base.clock.advance(0.3);
    f.base.screens.setScreens({builtIn(), dell()});
    f.base.clock.advance(0.3);
    f.base.screens.setScreens({builtIn(), dell(), lg()});
    f.base.clock.advance(0.69);
    EXPECT_EQ(targetsSpy.count(), 0);
    EXPECT_EQ(engine().targets().size(), 2); // still the screens as they were
    EXPECT_EQ(track->display(), nullptr);

    f.base.clock.advance(0.02);
    EXPECT_EQ(targetsSpy.count(), 1);
    EXPECT_EQ(OutputsFixture::resolvedTitle(track), QStringLiteral("Screen 3"));
    EXPECT_EQ(engine().message(), QStringLiteral("Monitors changed — 2 connected"));

    // A long quiet time afterwards brings no second rebuild.
    f.base.clock.advance(5);
    EXPECT_EQ(targetsSpy.count(), 1);
}

// Whether the engine is marked playing when the screens change and when the rebuild runs, whether
// a start is under way, and whether playback is expected to resume.
struct ResumeCase {
    const char *what;
    bool playingAtChange;
    bool playingAtRebuild;
    bool startUnderWay;
    bool resumed;
};

void PrintTo(const ResumeCase &c, std::ostream *out) { *out << c.what; }

class ScreenChangeResumeTest : public GoLiveTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ScreenChangeResumeTest, ResumesPlaybackThatRanBeforeOrAtTheRebuild)
{
    const ResumeCase &c = GetParam();
    f.make({builtIn(), dell()});
    VideoTrack *track = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    EngineFixture::fake(track)->setReady(30);
    processEvents();
    engine().layoutOutputs();
    // play() leaves the engine busy with a start before the change arrives. That case resumes even
    // with the playing flag false at both moments.
    if (c.startUnderWay) {
        engine().play();
        ASSERT_TRUE(engine().busy());
    }
    engine().setIsPlaying(c.playingAtChange);

    engine().screensChanged();
    engine().setIsPlaying(c.playingAtRebuild);
    // 0.7 s is past the wait that the burst test measures, so the rebuild has run.
    f.base.clock.advance(0.7);

    // A resumed playback is a synchronised start from the playhead, under way now.
    EXPECT_EQ(engine().busy(), c.resumed) << c.what;
    EXPECT_EQ(engine().message(), QStringLiteral("Monitors changed — 1 connected")
                                      + (c.resumed ? QStringLiteral(" · playback continued") : QString()))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenChangeResumeTest, ::testing::Values(
    ResumeCase{"playing at the change", true, false, false, true},
    ResumeCase{"playing when the rebuild runs", false, true, false, true},
    ResumeCase{"playing throughout", true, true, false, true},
    ResumeCase{"a start under way", false, false, true, true},
    ResumeCase{"paused", false, false, false, false}));

TEST_F(GoLiveTest, PreviewWindowsCountAsConnectedAfterAScreenChange)
{
    // In preview mode the message counts the four preview windows, not the two screens.
    f.make({builtIn(), dell()});
    engine().setPreviewCount(4);
    engine().setPreviewMode(true);
    engine().screensChanged();
    f.base.clock.advance(0.7);
    EXPECT_EQ(engine().message(), QStringLiteral("Monitors changed — 4 connected"));
}

TEST_F(GoLiveTest, APendingScreenChangeDoesNothingOnceTheEngineIsGone)
{
    f.make({builtIn(), dell()});
    f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    engine().layoutOutputs();
    engine().screensChanged();
    // The engine is destroyed while its rebuild is still pending. Letting that time pass must make
    // no window and must leave none alive.
    const int made = f.base.displays.log->made;
    f.base.engine.reset();
    f.base.clock.advance(1);
    EXPECT_EQ(f.base.displays.log->made, made);
    EXPECT_TRUE(f.base.displays.log->alive.isEmpty());
}

// ---- Badges -------------------------------------------------------------------------------

TEST_F(GoLiveTest, IdentifyPutsABadgeOnEveryTargetForThreeSeconds)
{
    // One badge for each of the three targets, DELL first and this computer last. Each badge gets
    // a title and a detail line of model and size. Identifying writes no message.
    f.make({builtIn(), dell(), lg()});
    engine().identifyScreens();
    ASSERT_EQ(f.badges.shown->size(), 3);
    const auto &first = f.badges.shown->at(0);
    EXPECT_EQ(first.frame, dell().frame);
    EXPECT_EQ(first.title, QStringLiteral("Screen 2"));
    EXPECT_EQ(first.detail, QStringLiteral("DELL U2720Q · 1920×1080"));
    EXPECT_EQ(f.badges.shown->at(2).title, QStringLiteral("This Computer"));
    EXPECT_TRUE(engine().message().isEmpty());

    // A second call a second later removes its own badges at its own time.
    f.base.clock.advance(1);
    engine().identifyScreens();
    EXPECT_EQ(f.badges.upCount(), 6);
    f.base.clock.advance(2.01);
    EXPECT_EQ(f.badges.upCount(), 3);
    EXPECT_FALSE(f.badges.shown->at(0).up);
    EXPECT_TRUE(f.badges.shown->at(3).up);
    f.base.clock.advance(1);
    EXPECT_EQ(f.badges.upCount(), 0);
}

TEST_F(GoLiveTest, IdentifyInPreviewModeCoversThePreviewWindows)
{
    // One built-in screen plus two preview windows makes three badges. Badge 1 takes a preview
    // window's frame and says so in its detail.
    f.make({builtIn()});
    engine().setPreviewCount(2);
    engine().setPreviewMode(true);
    engine().identifyScreens();
    ASSERT_EQ(f.badges.shown->size(), 3);
    EXPECT_EQ(f.badges.shown->at(1).frame, QRect(424, 70, 384, 216));
    EXPECT_EQ(f.badges.shown->at(1).detail, QStringLiteral("Preview window"));
}

TEST_F(GoLiveTest, IdentifyWithoutTargetsOnlySaysSo)
{
    f.make({});
    engine().identifyScreens();
    EXPECT_EQ(engine().message(), QStringLiteral("No monitors connected"));
    EXPECT_TRUE(f.badges.shown->isEmpty());
}

// ---- Screensaver --------------------------------------------------------------------------

TEST_F(GoLiveTest, TheScreensaverIsHeldOffWhileLiveOrPlaying)
{
    // Ticking before going live leaves the screensaver untouched.
    f.make({builtIn(), dell()});
    VideoTrack *track = f.track(QStringLiteral("a.mp4"), key(dell(), 0));
    engine().layoutOutputs();
    engine().tick();
    EXPECT_EQ(f.screenSaver.calls, 0);

    engine().setScreensLive(true);
    EXPECT_TRUE(f.screenSaver.inhibited);
    engine().tick();
    EXPECT_EQ(f.screenSaver.calls, 1);
    engine().setScreensLive(false);
    EXPECT_FALSE(f.screenSaver.inhibited);

    // A player running without the engine's flag (a late starter, a preview) counts too.
    EngineFixture::fake(track)->play();
    engine().tick();
    EXPECT_TRUE(f.screenSaver.inhibited);
    engine().pause();
    engine().tick();
    EXPECT_FALSE(f.screenSaver.inhibited);

    engine().setIsPlaying(true);
    engine().tick();
    engine().tick();
    EXPECT_TRUE(f.screenSaver.inhibited);
    // The count of screensaver calls reached by the end of this sequence.
    EXPECT_EQ(f.screenSaver.calls, 5);
}

// ---- The control window in front ------------------------------------------------------------

// A fake output window with a real platform window behind it.
class WindowedDisplay : public FakeOutputDisplay {
public:
    WindowedDisplay(std::shared_ptr<Log> log, const QString &windowTitle, const QRect &windowFrame, bool isPreview)
        : FakeOutputDisplay(std::move(log), windowTitle, windowFrame, isPreview)
    {
        // Only screen windows are frameless and stay on top; preview windows keep Qt's default
        // window flags. Every window gets the " — Preview" suffix on its title, screen windows
        // included.
        if (!isPreview)
            m_window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_window.setTitle(windowTitle + QStringLiteral(" — Preview"));
        m_window.setGeometry(windowFrame);
    }
    // Each override updates the fake's record first and then the platform window, so the test sees
    // both the logged state and real visibility.
    void show(double fadeSeconds) override
    {
        FakeOutputDisplay::show(fadeSeconds);
        m_window.show();
    }
    void hide(double fadeSeconds) override
    {
        FakeOutputDisplay::hide(fadeSeconds);
        m_window.hide();
    }
    void close() override
    {
        FakeOutputDisplay::close();
        m_window.close();
    }
    QWindow *window() const override { return &m_window; }

private:
    // Mutable so that the const window() can hand out a non-const pointer.
    mutable QWindow m_window;
};

// Screen windows get an empty title and preview windows the title they are asked for. Every window
// made shares one log, so the test can reach them through it.
class WindowedDisplayFactory : public OutputDisplayFactory {
public:
    std::unique_ptr<OutputDisplay> makeScreenWindow(const QRect &frame) override
    {
        return std::make_unique<WindowedDisplay>(log, QString(), frame, false);
    }
    std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) override
    {
        return std::make_unique<WindowedDisplay>(log, title, frame, true);
    }
    const std::shared_ptr<FakeOutputDisplay::Log> log = std::make_shared<FakeOutputDisplay::Log>();
};

// Runs the event loop for up to 30 seconds until the application's focus window is the one given.
bool focusMovesTo(QWindow *window)
{
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }, 30000);
}

TEST(ControlWindowTest, GoingLiveAndReleasingGiveTheFocusBackToTheControlWindow)
{
    // Declared before the fixture, so it is destroyed after it and outlives the fixture's pointer
    // to it.
    WindowedDisplayFactory factory;
    // A borderless window of our own (a badge or an overlay) never takes the focus.
    QWindow badge;
    badge.setFlags(Qt::Window | Qt::FramelessWindowHint);
    badge.setGeometry(10, 10, 100, 100);
    badge.show();

    OutputsFixture f;
    // The factory must be in place before make builds the engine.
    f.displays = &factory;
    PlayerEngine &engine = f.make({builtIn()});
    engine.setPreviewCount(2);
    engine.setPreviewMode(true);
    // Two preview keys, Window 1 and Window 2, for the main and the extra output of one track. The
    // layout must therefore open exactly two windows.
    f.track(QStringLiteral("a.mp4"), ScreenKey{0, QStringLiteral("Window 1"), 1920, 1080, 0},
            {ScreenKey{0, QStringLiteral("Window 2"), 1920, 1080, 1}});
    engine.layoutOutputs();
    ASSERT_EQ(factory.log->alive.size(), 2);

    QWindow control;
    control.setTitle(QStringLiteral("Vantelo"));
    control.setGeometry(600, 500, 300, 200);
    control.show();
    // The badge and the titled preview windows come before the control window in the
    // platform's list; the engine must pass over them.
    const QList<QWindow *> order = QGuiApplication::topLevelWindows();
    ASSERT_LT(order.indexOf(&badge), order.indexOf(&control));
    ASSERT_LT(order.indexOf(factory.log->alive.first()->window()), order.indexOf(&control));

    // Each step starts with the focus elsewhere, so that only the engine can bring it back.
    badge.requestActivate();
    EXPECT_TRUE(focusMovesTo(&badge));
    engine.setScreensLive(true);
    for (FakeOutputDisplay *window : factory.log->alive)
        ASSERT_TRUE(window->window()->isVisible());
    EXPECT_TRUE(focusMovesTo(&control));

    factory.log->alive.first()->window()->requestActivate();
    EXPECT_TRUE(focusMovesTo(factory.log->alive.first()->window()));
    engine.setScreensLive(false);
    EXPECT_TRUE(focusMovesTo(&control));

    // A layout ends with the control window in front too.
    badge.requestActivate();
    EXPECT_TRUE(focusMovesTo(&badge));
    engine.layoutOutputs();
    EXPECT_TRUE(focusMovesTo(&control));
}

} // namespace
