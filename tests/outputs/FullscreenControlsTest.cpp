// The overlay controls on the output over this computer's own screen, driven with synthetic
// mouse events: times, play/pause, the position slider's seeks, the way back to the control
// window, and the bar (and the pointer) going away when the mouse rests.
#include "WindowTestSupport.h"

#include "QuickOutputDisplay.h"
#include "QuickOutputDisplayFactory.h"
#include "TimeFormat.h"

#include <QCursor>
#include <QQuickItem>
#include <QScreen>

#include <memory>

namespace {

// The engine as the overlay sees it: four properties and two operations.
class FakePlaybackEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentTime MEMBER currentTime NOTIFY changed)
    Q_PROPERTY(double duration MEMBER duration NOTIFY changed)
    Q_PROPERTY(bool isPlaying MEMBER isPlaying NOTIFY changed)
    Q_PROPERTY(bool screensLive MEMBER screensLive NOTIFY changed)

public:
    // Counts each call in toggles and flips isPlaying, then emits changed so the overlay's
    // bindings read every property again.
    Q_INVOKABLE void togglePlay()
    {
        ++toggles;
        isPlaying = !isPlaying;
        emit changed();
    }
    // Records every seek in call order, so tests can check both how many seeks a drag made and
    // their values, and moves the playhead to the requested second.
    Q_INVOKABLE void seekTo(double seconds)
    {
        seeks.append(seconds);
        currentTime = seconds;
        emit changed();
    }

    // Tests write these fields directly, and a plain assignment from C++ does not notify, so each
    // such write is followed by an explicit emit of changed. The duration of 100 gives the
    // position slider a range of 0 to 100.
    double currentTime = 0;
    double duration = 100;
    bool isPlaying = false;
    bool screensLive = true;
    // Records for the tests only, not exposed as properties.
    int toggles = 0;
    QList<double> seeks;

signals:
    // The one notify signal of all four properties: any emit makes QML read them all again.
    void changed();
};

class FullscreenControlsTest : public ::testing::Test {
protected:
    // SetUp rather than the constructor calls frame(), so the virtual call reaches an override
    // such as PointerOverControlsTest's.
    void SetUp() override
    {
        REQUIRE_WINDOWS();
        output = factory.makeScreenWindow(frame());
        // The factory returns the generic OutputDisplay; the cast assumes it is the Quick
        // implementation, whose QML tree the tests reach into.
        display = static_cast<QuickOutputDisplay *>(output.get());
        // The controls are added before the window is shown, and the overlay item is then looked
        // up by its objectName under the content root.
        display->addControls(&engine);
        display->show(0);
        ASSERT_TRUE(waitUntilExposed(display->window()));
        controls = display->contentRoot()->findChild<QQuickItem *>(QStringLiteral("fullscreenControls"));
        ASSERT_NE(controls, nullptr);
    }

    virtual QRect frame() const { return QRect(100, 100, 640, 360); }

    // findChild searches the whole subtree by default, so named items need not be direct children
    // of the overlay.
    QQuickItem *item(const char *name) const { return controls->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    bool barVisible() const { return controls->property("barVisible").toBool(); }
    double sliderValue() const { return item("position")->property("value").toDouble(); }
    // Joins the recorded seeks into one string for failure messages.
    std::string seekList() const
    {
        std::string list;
        for (double seconds : engine.seeks)
            list += std::to_string(seconds) + " ";
        return list;
    }

    // A point of an item in window coordinates; x and y as fractions of its size.
    QPoint at(const char *name, double x = 0.5, double y = 0.5) const
    {
        QQuickItem *target = item(name);
        // Scales the fractions by the item's size and maps to scene coordinates, which for a
        // QQuickWindow are window coordinates; x = 0.25 on a 400-wide slider gives the point 100
        // pixels in from its left edge.
        return target->mapToScene(QPointF(target->width() * x, target->height() * y)).toPoint();
    }

    QQuickWindow *window() const { return display->quickWindow(); }

    // A press and release at the item's centre.
    void click(const char *name) { QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(name)); }

    QuickOutputDisplayFactory factory;
    FakePlaybackEngine engine;
    std::unique_ptr<OutputDisplay> output;
    QuickOutputDisplay *display = nullptr;
    QQuickItem *controls = nullptr;
};

TEST_F(FullscreenControlsTest, TakesTheMouseAndShowsTheTimes)
{
    // A window with controls must take mouse input rather than pass it through.
    EXPECT_FALSE(window()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(barVisible()) << "a new overlay shows its bar";

    // 61.9 seconds shows as 1:01, with the fraction dropped, and an hour switches to the h:mm:ss
    // form; the slider takes the raw 61.9.
    engine.currentTime = 61.9;
    engine.duration = 3600;
    emit engine.changed();
    EXPECT_EQ(text("elapsed"), QStringLiteral("1:01"));
    EXPECT_EQ(text("length"), QStringLiteral("1:00:00"));
    EXPECT_EQ(item("position")->property("value").toDouble(), 61.9);

    // With a zero length the slider's upper bound stays at 0.1, so its range never collapses to
    // nothing.
    engine.currentTime = 0;
    engine.duration = 0;
    emit engine.changed();
    EXPECT_EQ(text("length"), QStringLiteral("0:00"));
    EXPECT_EQ(item("position")->property("to").toDouble(), 0.1) << "the slider keeps a range with no length";
}

TEST_F(FullscreenControlsTest, PlayButtonTogglesAndCloseButtonReleasesTheScreens)
{
    click("playButton");
    EXPECT_EQ(engine.toggles, 1);
    EXPECT_TRUE(engine.isPlaying);
    click("playButton");
    EXPECT_EQ(engine.toggles, 2);

    // The closing click leaves the engine's screensLive false, which stands for giving the screens
    // back.
    click("closeButton");
    EXPECT_FALSE(engine.screensLive);
}

// The real pointer has to rest over the window here. The tests share the display and those
// that drive a window with synthetic events must not get real pointer events in between, so
// this window alone stands on the second X screen, where no other window takes the mouse.
class PointerOverControlsTest : public FullscreenControlsTest {
protected:
    QRect frame() const override
    {
        // Falls back to the base frame when there is only one screen; the test's first assertion
        // then fails instead of running on a shared screen.
        QScreen *second = QGuiApplication::screens().value(1);
        return second ? second->geometry() : FullscreenControlsTest::frame();
    }
};

TEST_F(PointerOverControlsTest, BarAndPointerGoWhenTheMouseRestsAndComeBackWhenItMoves)
{
    ASSERT_EQ(window()->screen(), QGuiApplication::screens().value(1));
    // Shortens the rest time before the bar hides, so the wait below ends quickly.
    controls->setProperty("idleSeconds", 0.3);
    // Both the real cursor and a synthetic move are put over the window, so the real pointer rests
    // there while the idle time runs out.
    QCursor::setPos(window()->screen(), window()->mapToGlobal(QPoint(320, 100)));
    QTest::mouseMove(window(), QPoint(320, 100));
    // Waits up to 30 seconds for the bar to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !barVisible(); }, 30000));
    EXPECT_EQ(window()->cursor().shape(), Qt::BlankCursor) << "hidden until the mouse moves";

    // Any move brings bar and pointer back at once, with no wait.
    QTest::mouseMove(window(), QPoint(330, 120));
    EXPECT_TRUE(barVisible());
    EXPECT_NE(window()->cursor().shape(), Qt::BlankCursor);
}

TEST_F(FullscreenControlsTest, SliderSeeksAtEveryStepWhilePausedAndHoldsTheBar)
{
    // With the idle time at 0.3 seconds, the 1.2-second wait below would hide an idle bar four
    // times over.
    controls->setProperty("idleSeconds", 0.3);
    engine.currentTime = 10;
    emit engine.changed();

    // Press at a quarter, then move to a half and three quarters of the track; each move of a
    // paused slider seeks, so the value at the middle step appears in the seek list and the last
    // seek is the final value.
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at("position", 0.25));
    QTest::mouseMove(window(), at("position", 0.5));
    const double step = sliderValue();
    QTest::mouseMove(window(), at("position", 0.75));
    const double dropped = sliderValue();
    EXPECT_GT(dropped, step);
    EXPECT_TRUE(engine.seeks.contains(step)) << "a paused video follows the slider";
    ASSERT_FALSE(engine.seeks.isEmpty());
    EXPECT_EQ(engine.seeks.last(), dropped);

    QTest::qWait(1200);
    EXPECT_TRUE(barVisible()) << "a drag keeps the bar up";

    // The release adds exactly one more seek, at the dropped value.
    const qsizetype before = engine.seeks.size();
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at("position", 0.75));
    ASSERT_EQ(engine.seeks.size(), before + 1) << "and seeks once more on release; seeks: " << seekList();
    EXPECT_EQ(engine.seeks.last(), dropped);
}

TEST_F(FullscreenControlsTest, SliderSeeksOnlyOnReleaseWhilePlaying)
{
    // Playing this time: the drag must not seek until release.
    engine.currentTime = 10;
    engine.isPlaying = true;
    emit engine.changed();

    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at("position", 0.25));
    QTest::mouseMove(window(), at("position", 0.5));
    engine.currentTime = 10.5; // the playhead moves on while the slider is held
    emit engine.changed();
    // The move to 0.6 of a 0-to-100 track leaves the slider near 60, far above the 10.5 playhead,
    // and the elapsed label follows the slider rather than the engine.
    QTest::mouseMove(window(), at("position", 0.6));
    const double dropped = sliderValue();
    EXPECT_TRUE(engine.seeks.isEmpty());
    EXPECT_GT(dropped, 40) << "the slider shows the drag, not the playhead";
    EXPECT_EQ(text("elapsed"), TimeFormat::string(dropped));

    // Release sends the single seek, to the dropped value.
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at("position", 0.6));
    ASSERT_EQ(engine.seeks.size(), 1);
    EXPECT_EQ(engine.seeks.first(), dropped);
}

} // namespace

#include "FullscreenControlsTest.moc"
