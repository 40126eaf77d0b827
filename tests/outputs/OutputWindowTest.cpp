// The output windows on a real X display: kinds, titles and geometry, showing and hiding with
// fades, the curtain, the four scaling modes read back from the pixels, and closing in the
// middle of a fade.
#include "WindowTestSupport.h"

#include "QuickOutputDisplay.h"
#include "QuickOutputDisplayFactory.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickItem>
#include <QScreen>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace {

// Each test owns its displays in this vector, so every window made with make() lives until the
// test ends; the one player is shared by all displays of a test.
class OutputWindowTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_WINDOWS(); }

    // The default frame of 320 × 180 is 16:9, the window size the pixel probes below are placed
    // for.
    QuickOutputDisplay *make(const QRect &frame = QRect(100, 100, 320, 180))
    {
        displays.push_back(factory.makeScreenWindow(frame));
        return static_cast<QuickOutputDisplay *>(displays.back().get());
    }

    // A 16:9 window showing the test picture.
    QuickOutputDisplay *showPicture(ScalingMode mode)
    {
        QuickOutputDisplay *display = make();
        display->setScaling(mode);
        display->setPlayer(&player);
        publish(player.hub, testPicture());
        display->show(0);
        EXPECT_TRUE(waitUntilExposed(display->window()));
        return display;
    }

    // The opacity of the black layer inside the window: 0 shows the content fully, 1 hides it.
    static double veil(QuickOutputDisplay *display) { return display->contentRoot()->property("veil").toDouble(); }

    // The alpha the window shows, by whichever way it fades. Only one test decides whether a
    // compositing manager runs; the others may see it come and go, since they share the display.
    static double shownAlpha(QuickOutputDisplay *display)
    {
        // With a compositor the window's own opacity fades; without one the veil darkens the
        // content, so the shown alpha is 1 minus the veil, e.g. a veil of 0.7 means alpha 0.3.
        return display->fadesWindowOpacity() ? display->window()->opacity() : 1.0 - veil(display);
    }

    QuickOutputDisplayFactory factory;
    StillPlayer player;
    std::vector<std::unique_ptr<OutputDisplay>> displays;
};

// A window pixel and the colour it should show, compared through near().
struct Probe {
    QPoint at;
    QColor colour;
};

// Grabs until every probe shows its colour (frames and geometry reach the scene graph a little
// later than they are set), then reports the probes that never did.
void expectPixels(QQuickWindow *window, const std::vector<Probe> &probes, const char *what)
{
    // Kept outside the lambda so the report after a timeout describes the last grab.
    QImage image;
    auto allMatch = [&] {
        image = grab(window);
        for (const Probe &probe : probes)
            if (!near(image.pixelColor(probe.at), probe.colour))
                return false;
        return true;
    };
    if (QTest::qWaitFor(allMatch, 30000))
        return;
    // Only after 30 seconds without a full match is each probe reported, so one failure lists
    // every wrong pixel.
    for (const Probe &probe : probes)
        EXPECT_TRUE(near(image.pixelColor(probe.at), probe.colour))
            << what << ": at " << probe.at.x() << "," << probe.at.y() << " shows "
            << describe(image.pixelColor(probe.at)) << ", wanted " << describe(probe.colour);
}

const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 255, 0);
const QColor yellow(255, 255, 0);
// The blurred backdrop under the dim layer (black at 0.28): what is left of pure red or blue
// far from any other colour.
const QColor dimRed(184, 0, 0);
// Both 184 values come from 255 × (1 − 0.28) = 183.6, rounded.
const QColor dimBlue(0, 0, 184);

TEST_F(OutputWindowTest, PreviewWindowIsTitledWithoutCloseButtonAndRefusesToClose)
{
    // The title gets the preview suffix after an em dash; the window has a title bar but, through
    // CustomizeWindowHint, no close button.
    auto preview = factory.makePreviewWindow(QStringLiteral("Window 2"), QRect(424, 84, 384, 216));
    QWindow *window = preview->window();
    EXPECT_EQ(window->title(), QStringLiteral("Window 2 \u2014 Preview"));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window->isVisible()) << "made hidden, shown only by show()";

    preview->show(0);
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_EQ(window->geometry(), QRect(424, 84, 384, 216));

    // Closes as a user would, then lets the event loop deliver the close event; the window must
    // stay visible.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "a close request from outside is refused";
}

TEST_F(OutputWindowTest, ScreenWindowIsBorderlessClickThroughAndOnItsOwnScreen)
{
    // The test needs a display with exactly two X screens and stops otherwise.
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the fixture's display has two X screens";

    // Both X screens start at 0,0: the size tells the window which one it covers.
    QuickOutputDisplay *second = make(screens[1]->geometry());
    // The second screen's window is made first, so a window that merely lands on the first screen
    // by default would fail the check.
    QuickOutputDisplay *first = make(screens[0]->geometry());
    EXPECT_EQ(second->window()->screen(), screens[1]);
    EXPECT_EQ(first->window()->screen(), screens[0]);

    const Qt::WindowFlags flags = second->window()->flags();
    // Frameless, outside the window manager, on top, never focused and passing mouse input through
    // to what lies below.
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::BypassWindowManagerHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput})
        EXPECT_TRUE(flags.testFlag(flag)) << "flag " << std::hex << int(flag);

    second->show(0);
    ASSERT_TRUE(waitUntilExposed(second->window()));
    EXPECT_EQ(second->window()->geometry(), screens[1]->geometry());
}

TEST_F(OutputWindowTest, ShowAndHideMapTheWindowAfterTheFade)
{
    QuickOutputDisplay *display = make();
    QWindow *window = display->window();

    // A zero fade maps or unmaps at once and leaves the alpha at 1.
    display->show(0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(display->windowAlpha(), 1.0) << "no fade: full alpha at once";

    display->hide(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(display->windowAlpha(), 1.0);

    // A fading hide of a window already hidden starts no fade.
    display->hide(1);
    EXPECT_FALSE(window->isVisible()) << "hiding a hidden window acts at once";
    EXPECT_EQ(display->windowAlpha(), 1.0);

    // A fading show maps at once and rises from alpha 0; the shown alpha matches windowAlpha
    // whichever fade mechanism is in use.
    display->show(0.3);
    EXPECT_TRUE(window->isVisible());
    EXPECT_LT(display->windowAlpha(), 0.5) << "a fading show of a hidden window starts from alpha 0";
    EXPECT_NEAR(shownAlpha(display), display->windowAlpha(), 1e-6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->windowAlpha() == 1.0; }, 30000));
    EXPECT_EQ(shownAlpha(display), 1.0);

    // Hiding fades first and unmaps only at the end, then resets the alpha to 1 so the next
    // instant show is fully opaque.
    display->hide(0.3);
    EXPECT_TRUE(window->isVisible()) << "ordered out only after the fade";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_EQ(display->windowAlpha(), 1.0) << "alpha 1 again once ordered out";
    EXPECT_EQ(shownAlpha(display), 1.0);
}

TEST_F(OutputWindowTest, ShowDuringAFadingHideKeepsTheWindowIn)
{
    QuickOutputDisplay *display = make();
    QWindow *window = display->window();
    display->show(0);

    // Waits until the hide has visibly started, then reverses it mid-way.
    display->hide(0.4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->windowAlpha() < 0.9; }, 30000));
    display->show(0.4);
    // The show resumes from the current alpha, strictly between 0 and 1, instead of jumping to
    // either end.
    const double resumedFrom = display->windowAlpha();
    EXPECT_LT(resumedFrom, 1.0);
    EXPECT_GT(resumedFrom, 0.0) << "the show goes on from the alpha on screen";

    // Watched until the show is over and then for as long as the hide would have taken.
    bool everHidden = false;
    // Polls every 10 ms for up to 10 seconds while the show runs, noting whether the window was
    // ever unmapped.
    QDeadlineTimer limit(10000);
    while (display->windowAlpha() < 1.0 && !limit.hasExpired()) {
        everHidden = everHidden || !window->isVisible();
        QTest::qWait(10);
    }
    EXPECT_EQ(display->windowAlpha(), 1.0);
    // Another 500 ms, longer than the 0.4-second hide, so a stale completion of that hide would
    // have fired by now.
    QDeadlineTimer after(500);
    while (!after.hasExpired()) {
        everHidden = everHidden || !window->isVisible();
        QTest::qWait(10);
    }
    EXPECT_FALSE(everHidden) << "the voided hide never orders the window out";
}

TEST_F(OutputWindowTest, NewerHideDecidesWhenTwoHidesOverlap)
{
    QuickOutputDisplay *display = make();
    QWindow *window = display->window();
    display->show(0);

    // At 400 ms the 0.2-second hide has long ended but the 0.8-second one has not, so the window
    // must still be mapped; it unmaps only when the later hide finishes.
    display->hide(0.2);
    display->hide(0.8);
    QTest::qWait(400);
    EXPECT_TRUE(window->isVisible()) << "the first hide's completion was voided by the second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
}

// Owns the compositing manager selections of every X screen, as a running compositor does.
class FakeCompositor {
public:
    // Opens its own connection to the display named by the environment, makes a 1 × 1 input-only
    // window on the first root and makes it owner of _NET_WM_CM_S0, _NET_WM_CM_S1 and so on, one
    // per screen, which is how X clients detect a compositing manager.
    FakeCompositor() : m_connection(xcb_connect(nullptr, nullptr))
    {
        // On a failed connection nothing is claimed and the display sees no compositor.
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        xcb_screen_t *root = xcb_setup_roots_iterator(setup).data;
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, root->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (int n = 0; n < xcb_setup_roots_length(setup); ++n) {
            const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(n);
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
            if (atom) {
                xcb_set_selection_owner(m_connection, owner, atom->atom, XCB_CURRENT_TIME);
                // Each intern reply is allocated by xcb and freed by the caller.
                free(atom);
            }
        }
        // A round trip: waiting for this reply makes the server handle all earlier requests, so
        // the selections are owned before the constructor returns.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // Disconnecting destroys the owner window, which leaves the selections unowned again for later
    // tests.
    ~FakeCompositor() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t *m_connection;
};

TEST_F(OutputWindowTest, FadesWithAVeilWithoutACompositorAndTheWindowAlphaUnderOne)
{
    QuickOutputDisplay *display = make();
    QWindow *window = display->window();

    // Xvfb runs no compositing manager: the picture darkens inside the window.
    display->show(0.3);
    // Without a compositor a fading show starts with the veil high and the window opacity at 1.
    EXPECT_FALSE(display->fadesWindowOpacity());
    EXPECT_GT(veil(display), 0.5);
    EXPECT_EQ(window->opacity(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return veil(display) == 0.0; }, 30000));
    // Hidden at once so the next show starts a fresh fade.
    display->hide(0);

    // Once the selections are owned, the same display switches to fading the window's own opacity.
    FakeCompositor compositor;
    display->show(0.3);
    EXPECT_TRUE(display->fadesWindowOpacity());
    EXPECT_LT(window->opacity(), 0.5);
    EXPECT_EQ(veil(display), 0.0) << "no black veil when the window itself fades";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->opacity() == 1.0; }, 30000));

    display->hide(0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    // After the fading hide unmaps the window, its opacity is back at 1.
    EXPECT_EQ(window->opacity(), 1.0);
}

TEST_F(OutputWindowTest, CurtainIsBlackAfterBlackoutAndOpensAgain)
{
    QuickOutputDisplay *display = showPicture(ScalingMode::fit);
    // In fit mode the picture spans x 40 to 280, so x 100 falls in its red left half and x 220 in
    // its blue right half; 10,10 lies in the left bar.
    const std::vector<Probe> picture{{{100, 90}, red}, {{220, 90}, blue}};
    const std::vector<Probe> allBlack{{{100, 90}, black}, {{220, 90}, black}, {{10, 10}, black}};
    expectPixels(display->quickWindow(), picture, "before blackout");

    display->setBlackout(true, 0);
    // A zero fade closes the curtain fully at once.
    EXPECT_EQ(display->curtainOpacity(), 1.0);
    expectPixels(display->quickWindow(), allBlack, "blackout without fade");

    display->setBlackout(false, 0.2);
    // A fade time of 0.2 seconds from a closed curtain becomes a full 200 ms animation.
    EXPECT_EQ(display->curtainFadeMilliseconds(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->curtainOpacity() == 0.0; }, 30000));
    expectPixels(display->quickWindow(), picture, "curtain opened");

    display->setBlackout(true, 0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->curtainOpacity() == 1.0; }, 30000));
    expectPixels(display->quickWindow(), allBlack, "faded to black");
}

// A held factory (the program's launch) lays windows out without making them; made later, a
// window shows what was set on it meanwhile: its picture in its scaling mode behind a closed
// curtain. A held display that is shown makes its window at once.
TEST_F(OutputWindowTest, AHeldWindowIsMadeLaterWithWhatWasSetOnItMeanwhile)
{
    // Held: makeScreenWindow sets up displays but makes no windows until makeHeldWindows, except
    // for a display that is shown.
    QuickOutputDisplayFactory held(QuickOutputDisplayFactory::Start::held);
    std::unique_ptr<OutputDisplay> later = held.makeScreenWindow(QRect(100, 100, 320, 180));
    std::unique_ptr<OutputDisplay> shown = held.makeScreenWindow(QRect(500, 100, 320, 180));
    auto *display = static_cast<QuickOutputDisplay *>(later.get());
    // Scaling, player, blackout and a frame are all set while no window exists.
    display->setScaling(ScalingMode::fill);
    display->setPlayer(&player);
    display->setBlackout(true, 0);
    publish(player.hub, testPicture());
    EXPECT_EQ(display->window(), nullptr) << "a held window was made";

    shown->show(0);
    ASSERT_NE(shown->window(), nullptr) << "showing a held display makes its window";
    EXPECT_TRUE(waitUntilExposed(shown->window()));

    held.makeHeldWindows();
    // The content root appears after makeHeldWindows returns, so it is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->contentRoot() != nullptr; }, 30000));
    EXPECT_EQ(display->contentRoot()->property("scaling").toString(), QStringLiteral("fill"));
    EXPECT_EQ(display->contentRoot()->property("source").value<QObject *>(), &player);
    display->show(0);
    EXPECT_TRUE(waitUntilExposed(display->window()));
    // The curtain closed while held is still closed once the window exists.
    expectPixels(display->quickWindow(), {{{100, 90}, black}, {{220, 90}, black}}, "curtain closed while held");
    display->setBlackout(false, 0);
    // x 20 and 300 show picture, not bars, and y 3 shows red because fill crops the top band away.
    expectPixels(display->quickWindow(), {{{20, 90}, red}, {{300, 90}, blue}, {{100, 3}, red}},
                 "the picture, filling the window");
}

TEST_F(OutputWindowTest, CurtainFadeLastsTheFadeTimeScaledByTheDistanceLeft)
{
    QuickOutputDisplay *display = make();

    // A full 0-to-1 fade of 2 seconds lasts 2000 ms.
    display->setBlackout(true, 2);
    EXPECT_EQ(display->curtainFadeMilliseconds(), 2000);

    ASSERT_TRUE(QTest::qWaitFor([&] { return display->curtainOpacity() >= 0.25; }, 30000));
    // Reversed once the curtain is at least a quarter closed: the fade back to 0 covers only the
    // distance from the current opacity, so at opacity 0.3 it lasts 600 ms.
    display->setBlackout(false, 2);
    const double from = display->curtainOpacity();
    EXPECT_GT(from, 0.2);
    EXPECT_EQ(display->curtainFadeMilliseconds(), int(std::lround(2000 * from)))
        << "reversing half-way takes only the part of the time that is left";

    // An instant blackout first, so the fade that follows starts at opacity 1 with no distance
    // left.
    display->setBlackout(true, 0);
    display->setBlackout(true, 2);
    EXPECT_EQ(display->curtainFadeMilliseconds(), 0) << "a curtain already black adds no fade";
    EXPECT_EQ(display->curtainOpacity(), 1.0);

    // Hiding the window leaves the curtain as it was.
    display->hide(0);
    EXPECT_EQ(display->curtainOpacity(), 1.0) << "the curtain does not follow the window's visibility";
}

struct ScalingCase {
    ScalingMode mode;
    const char *name;
    std::vector<Probe> probes;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ScalingCase &scalingCase, std::ostream *out)
{
    *out << scalingCase.name;
}

class ScalingModeTest : public OutputWindowTest, public ::testing::WithParamInterface<ScalingCase> {};

// The 4:3 test picture in a 320 × 180 window.
TEST_P(ScalingModeTest, DrawsTheFourByThreePictureInASixteenByNineWindow)
{
    QuickOutputDisplay *display = showPicture(GetParam().mode);
    expectPixels(display->quickWindow(), GetParam().probes, GetParam().name);
}

// The last argument names each instance after its mode, giving test names ending in /fit, /fill,
// /stretch and /blurFill.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScalingModeTest,
    ::testing::Values(
        // Whole picture 240 wide in the middle, black bars of 40 on both sides.
        ScalingCase{ScalingMode::fit, "fit",
                    {{{20, 90}, black}, {{300, 90}, black}, {{100, 90}, red}, {{220, 90}, blue},
                     {{100, 5}, green}, {{100, 175}, yellow}}},
        // Scaled by 2 to 320 × 240: no bars, the top and bottom bands cropped away.
        ScalingCase{ScalingMode::fill, "fill",
                    {{{20, 90}, red}, {{300, 90}, blue}, {{100, 3}, red}, {{100, 177}, red}}},
        // Distorted to fill: no bars and both bands kept.
        ScalingCase{ScalingMode::stretch, "stretch",
                    {{{20, 90}, red}, {{300, 90}, blue}, {{100, 5}, green}, {{100, 175}, yellow}}},
        // The fitted picture over a blurred, dimmed, enlarged copy in place of the bars.
        ScalingCase{ScalingMode::blurFill, "blurFill",
                    {{{20, 90}, dimRed}, {{300, 90}, dimBlue}, {{100, 90}, red}, {{220, 90}, blue}}}),
    [](const ::testing::TestParamInfo<ScalingCase> &param) { return std::string(param.param.name); });

TEST_F(OutputWindowTest, BlurFillBackdropIsBlurred)
{
    // Squares of 8 pixels: sharp, the bars would show them; blurred, an even grey.
    QImage checks(160, 120, QImage::Format_RGB32);
    // A 160 × 120 checkerboard: the colour flips every 8 pixels in x and in y, so (x/8 + y/8) % 2
    // picks white or black.
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // The same 4:3 size in the 320 × 180 window, so the fitted copy spans x 40 to 280 and the bars
    // show the backdrop.
    QuickOutputDisplay *display = make();
    display->setScaling(ScalingMode::blurFill);
    display->setPlayer(&player);
    publish(player.hub, checks);
    display->show(0);
    ASSERT_TRUE(waitUntilExposed(display->window()));

    int darkest = 255;
    int brightest = 0;
    QImage image;
    // Samples every third pixel of x 2 to 35 and y 20 to 159, inside the left bar; the extremes
    // are reset at each grab so only the last frame counts.
    const bool blurred = QTest::qWaitFor([&] {
        image = grab(display->quickWindow());
        darkest = 255;
        brightest = 0;
        for (int y = 20; y < 160; y += 3) {
            for (int x = 2; x < 36; x += 3) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
            }
        }
        // Sharp squares would give about 0 and 184 after dimming; a blur pulls both towards about
        // 92, so the band 60 to 125 passes only blurred output.
        return darkest > 60 && brightest < 125;
    }, 30000);
    EXPECT_TRUE(blurred);
    EXPECT_GT(darkest, 60) << "in the bars: half of white, dimmed to 0.72, is about 92";
    EXPECT_LT(brightest, 125);
}

TEST_F(OutputWindowTest, BackdropTakesFramesOnlyInBlurFill)
{
    QuickOutputDisplay *display = make();
    display->setPlayer(&player);
    // Attaching a player registers one frame sink on its hub.
    EXPECT_EQ(player.hub.sinkCount(), 1);
    display->setScaling(ScalingMode::blurFill);
    EXPECT_EQ(display->scaling(), ScalingMode::blurFill);
    // blurFill adds a second sink for the backdrop.
    EXPECT_EQ(player.hub.sinkCount(), 2);
    // The backdrop's layers are deleted on the next turn of the event loop.
    display->setScaling(ScalingMode::fit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.hub.sinkCount() == 1; }, 30000));
    // Closing drops the remaining sink at once.
    display->close();
    EXPECT_EQ(player.hub.sinkCount(), 0) << "a closed window lets go of the player";
}

TEST_F(OutputWindowTest, WithoutAPlayerTheWindowShowsBlack)
{
    QuickOutputDisplay *display = showPicture(ScalingMode::fill);
    expectPixels(display->quickWindow(), {{{100, 90}, red}}, "with the player");
    // Detaching shows black, not the last frame.
    display->setPlayer(nullptr);
    expectPixels(display->quickWindow(), {{{100, 90}, black}, {{220, 90}, black}}, "player detached");

    auto gone = std::make_unique<StillPlayer>();
    display->setPlayer(gone.get());
    publish(gone->hub, testPicture());
    expectPixels(display->quickWindow(), {{{100, 90}, red}}, "another player");
    // Deleting the attached player clears the display's player and shows black.
    gone.reset();
    EXPECT_EQ(display->player(), nullptr);
    expectPixels(display->quickWindow(), {{{100, 90}, black}}, "player deleted");
}

TEST_F(OutputWindowTest, ClosingOrDeletingDuringAFadeIsSafe)
{
    // Deleted in the middle of a hide and of a curtain fade.
    auto display = factory.makeScreenWindow(QRect(100, 100, 320, 180));
    // The QPointer turns null when the window object is deleted, which the test waits for.
    QPointer<QWindow> window = display->window();
    display->show(0);
    display->hide(0.3);
    display->setBlackout(true, 0.3);
    // Destroyed while a 0.3-second hide and a 0.3-second curtain fade both run; the window is
    // hidden or gone at once and deleted soon after.
    display.reset();
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000)) << "the window is deleted soon after";
    // Longer than both fades, so their ends would fire after the deletion.
    QTest::qWait(400);

    // Closed during a fade: the fade's end changes nothing, later calls do nothing.
    QuickOutputDisplay *closed = make();
    closed->show(0);
    closed->hide(0.3);
    closed->close();
    // A second close does nothing more.
    closed->close();
    EXPECT_TRUE(closed->isClosed());
    EXPECT_FALSE(closed->window()->isVisible());
    // Past the end of the hide fade, then a show that the closed display ignores.
    QTest::qWait(400);
    closed->show(0);
    EXPECT_FALSE(closed->window()->isVisible());
}

TEST(OutputWindowLifetimeTest, WindowsMayOutliveTheirFactory)
{
    REQUIRE_WINDOWS();
    auto factory = std::make_unique<QuickOutputDisplayFactory>();
    auto display = factory->makeScreenWindow(QRect(100, 100, 320, 180));
    // The factory is destroyed before the display is shown; the display still shows with a fade
    // and its window is deleted after the display is reset.
    factory.reset();
    display->show(0.2);
    ASSERT_TRUE(waitUntilExposed(display->window()));
    QPointer<QWindow> window = display->window();
    display.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000));
}

} // namespace
