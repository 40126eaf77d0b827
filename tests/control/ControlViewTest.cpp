// The control view's QML on the offscreen platform, on an engine of fakes: every control names its
// shortcut in its tooltip, and the toolbar, the transport bar and the sheets act on the engine.
#include "ControlViewFixture.h"

#include <QFontMetricsF>
#include <QQmlContext>
#include <QQmlExpression>
#include <QStyleHints>

#include <algorithm>
#include <functional>

namespace {

using ControlViewTest = ControlViewFixture;

// Each entry pairs a control's objectName with the exact text of its "help" property. The check
// runs with the screens not live, because the live button's text depends on that state and is
// checked separately at the end.
TEST_F(ControlViewTest, EveryControlNamesItsShortcutInItsTooltip)
{
    engine->setPreviewMode(true); // shows the Windows picker
    const std::vector<std::pair<const char *, const char *>> tooltips{
        {"phoneRemoteButton", "Control the show from a phone or tablet"},
        {"addVideosButton", "Add Videos (Ctrl+O)"},
        {"windowsPicker", "Number of preview windows"},
        {"previewToggle", "Show outputs as regular windows on this screen"},
        {"saveButton", "Save Session (Ctrl+S)"},
        {"filmstripPicker", "Which video the timeline thumbnails come from"},
        {"zoomOutButton", "Zoom out (\u2212)"},
        {"zoomInButton", "Zoom in (+)"},
        {"loopButton", "Loop (Ctrl+L)"},
        {"goToStartButton", "Go to start"},
        {"backButton", "Back 5 s (\u2190)"},
        {"playPauseButton", "Play / Pause (Space)"},
        {"forwardButton", "Forward 5 s (\u2192)"},
        {"stopButton", "Stop and return to start (Ctrl+.)"},
        {"liveButton", "Show videos on the monitors (Ctrl+Return)"},
        {"blackoutButton", "Black out all screens (B)"},
        {"fadeButton", "Fade time for Go Live, Release Screens and Black Out"},
    };
    for (const auto &[name, tooltip] : tooltips) {
        QObject *control = find(name);
        // ASSERT rather than EXPECT, because the next line dereferences the control; the streamed
        // name tells which entry had no object.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property("help").toString(), QString::fromUtf8(tooltip)) << name;
    }
    // The live button is the only control in the table whose tooltip changes with the engine's
    // state: once live, it names the return to the desktop but keeps the same shortcut.
    engine->setScreensLive(true);
    EXPECT_EQ(find("liveButton")->property("help").toString(),
              QStringLiteral("Return monitors to the normal desktop (Ctrl+Return)"));
}

// With no video loaded the duration is 0, so these checks show how seeking behaves when there is
// no length to clamp against.
TEST_F(ControlViewTest, TransportButtonsCallTheEngine)
{
    // The current time shows tenths ("0:00.0") and the duration only whole seconds ("/ 0:00").
    EXPECT_EQ(text("currentTimeText"), QStringLiteral("0:00.0"));
    EXPECT_EQ(text("durationText"), QStringLiteral("/ 0:00"));

    // Forward adds 5 s: 0 + 5 = 5. There is no duration to stop at, so the value is not clamped at
    // the top.
    click("forwardButton");
    EXPECT_EQ(engine->currentTime(), 5);
    EXPECT_EQ(text("currentTimeText"), QStringLiteral("0:05.0")) << "no video: only negatives are clamped";
    // The sequence 5 → 10 → 5 shows that Back undoes one Forward step exactly.
    click("forwardButton");
    click("backButton");
    EXPECT_EQ(engine->currentTime(), 5);
    click("goToStartButton");
    EXPECT_EQ(engine->currentTime(), 0);
    // Stop after a Forward to 5 ends at 0, just as Go to start does.
    click("forwardButton");
    click("stopButton");
    EXPECT_EQ(engine->currentTime(), 0);

    // Play with no tracks starts nothing. The engine's message appears unchanged in the status
    // line.
    click("playPauseButton");
    EXPECT_EQ(engine->message(), QStringLiteral("Add videos first"));
    EXPECT_EQ(text("statusText"), QStringLiteral("Add videos first"));

    // The loop button's "on" state follows the engine's loop flag, and a second click clears the
    // flag again.
    click("loopButton");
    EXPECT_TRUE(engine->loop());
    EXPECT_TRUE(find("loopButton")->property("on").toBool());
    click("loopButton");
    EXPECT_FALSE(engine->loop());
}

TEST_F(ControlViewTest, OutputButtonsFollowAndSetTheEngine)
{
    // The live button's label follows screensLive in both directions: "Go Live" while released,
    // "Release Screens" while live.
    EXPECT_EQ(text("liveButton"), QStringLiteral("Go Live"));
    click("liveButton");
    EXPECT_TRUE(engine->screensLive());
    EXPECT_EQ(text("liveButton"), QStringLiteral("Release Screens"));
    click("liveButton");
    EXPECT_FALSE(engine->screensLive());

    EXPECT_EQ(text("blackoutButton"), QStringLiteral("Black Out"));
    click("blackoutButton");
    EXPECT_TRUE(engine->blackout());
    // Unlike the live button, the blackout button changes only its label when blacked out. Its
    // tooltip text stays the same.
    EXPECT_EQ(text("blackoutButton"), QStringLiteral("Screens Blacked Out"));
    EXPECT_EQ(find("blackoutButton")->property("help").toString(), QStringLiteral("Black out all screens (B)"));

    // The fade button's text follows the engine's value, with one decimal where the value has one
    // (1.5, 0.7). A value that is not in the menu, such as 0.7, is shown as it is.
    engine->setFadeSeconds(1.5);
    EXPECT_EQ(text("fadeButton"), QStringLiteral("Fade: 1.5 s"));
    engine->setFadeSeconds(0.7);
    EXPECT_EQ(text("fadeButton"), QStringLiteral("Fade: 0.7 s"));
    click("fadeButton");
    QQuickItem *cut = nullptr;
    // Menu entries are created after the menu opens, so the test polls by title. The assignment
    // inside the lambda keeps the entry that was found for the click below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (cut = menuItem(QStringLiteral("Cut (no fade)"))) != nullptr; }, 30000));
    // Six entries, the same number of times that FadeChoice::all() lists in FadeChoiceTest.
    EXPECT_EQ(find("fadeMenu")->property("count").toInt(), 6);
    click(cut);
    // Choosing the cut stores exactly 0. The button then shows "Cut" instead of a number of
    // seconds.
    EXPECT_EQ(engine->fadeSeconds(), 0);
    EXPECT_EQ(text("fadeButton"), QStringLiteral("Fade: Cut"));
}

// The panel is the grid's footer, so it is looked for only after a polish pass. Its visibility
// depends on both simpleMode and isPlaylist.
TEST_F(ControlViewTest, TheLightsPanelStandsBelowTheCardsOfTheAdvancedShowAndOpensClosed)
{
    QQuickTest::qWaitForPolish(window.get()); // the grid places its footer when polished
    ASSERT_TRUE(shown("lightsPanel"));
    // The names editor is opened here so that the last check can prove that hiding and showing the
    // panel closes it again.
    find("lightsPanel")->setProperty("showNames", true);

    engine->setSimpleMode(true);
    QQuickTest::qWaitForPolish(window.get());
    EXPECT_FALSE(shown("lightsPanel"));
    // isPlaylist is set before simpleMode is cleared. That way the panel is never shown between
    // the two changes, and the check that follows sees only the playlist rule.
    engine->setIsPlaylist(true);
    engine->setSimpleMode(false);
    QQuickTest::qWaitForPolish(window.get());
    EXPECT_FALSE(shown("lightsPanel")) << "never in a playlist";

    // With both flags cleared the panel comes back. showNames being false proves that the panel
    // was built anew instead of kept with its old state.
    engine->setIsPlaylist(false);
    QQuickTest::qWaitForPolish(window.get());
    ASSERT_TRUE(shown("lightsPanel"));
    EXPECT_FALSE(find("lightsPanel")->property("showNames").toBool()) << "shown anew with the names editor closed";
}

// A button's tooltip stays away while the button's own menu is open (it would cover the
// entries), whether it was up before the click or still waiting for its delay, and comes back
// once the menu has closed.
// The pointer's hover shows tooltips, as on a desktop; the offscreen platform's own hint is off.
class HoveredControlViewTest : public ControlViewFixture {
protected:
    // The hover hint is set before the base SetUp opens the window, so the controls start out
    // already tracking hover.
    void SetUp() override
    {
        QGuiApplication::styleHints()->setUseHoverEffects(true);
        ControlViewFixture::SetUp();
    }
    // Style hints are application-wide. Without this reset, hover tooltips would stay on for every
    // test that runs later in the same process.
    void TearDown() override { QGuiApplication::styleHints()->setUseHoverEffects(false); }
};

TEST_F(HoveredControlViewTest, ATooltipStaysAwayWhileItsButtonsMenuIsOpen)
{
    // Advanced mode and preview mode are needed to bring in all six pickers. Assigning a track and
    // showing it gives the filmstrip picker a track to name, which the ASSERT checks before the
    // loop.
    engine->setSimpleMode(false);
    engine->setPreviewMode(true);
    VideoTrack *track = fixture.addTrack(QStringLiteral("opening.mp4"));
    engine->assign(track, engine->targets().first());
    fixture.showOnScreen(track);
    ASSERT_EQ(engine->filmstripTrack(), track);

    // toolTipWanted evaluates the button's attached ToolTip.visible binding, which says whether
    // the button currently asks for its tooltip. toolTipShown reads the popup's own visible flag,
    // which lags behind because of the show delay and the exit transition.
    const auto toolTipWanted = [](QQuickItem *button) {
        QQmlExpression wanted(qmlContext(button), button, QStringLiteral("ToolTip.visible"));
        return wanted.evaluate().toBool();
    };
    const auto toolTipShown = [](QQuickItem *button) {
        QQmlExpression shown(qmlContext(button), button, QStringLiteral("ToolTip.toolTip.visible"));
        return shown.evaluate().toBool();
    };
    // Each pair is a button's objectName and the objectName of the menu it opens.
    const QList<std::pair<const char *, const char *>> buttons{
        {"fadeButton", "fadeMenu"},           {"filmstripPicker", "filmstripMenu"},
        {"windowsPicker", "windowsMenu"},     {"monitorPicker", "monitorMenu"},
        {"scalingPicker", "scalingMenu"},     {"extraMonitorButton", "extraMonitorMenu"}};
    for (const auto &[buttonName, menuName] : buttons) {
        SCOPED_TRACE(buttonName);
        // Waiting for the polish makes the button's geometry final before its centre is mapped to
        // scene coordinates.
        QQuickTest::qWaitForPolish(window.get());
        QQuickItem *button = item(buttonName);
        ASSERT_NE(button, nullptr);
        QObject *menu = find(menuName);
        ASSERT_NE(menu, nullptr);
        // The same scene point is used for both the hover and the click, so the press lands
        // exactly where the tooltip was asked for.
        const QPoint centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
        // upFirst = true clicks only after the tooltip is on screen. false clicks while the
        // tooltip is still waiting for its delay, which covers both cases named in the class
        // comment.
        for (const bool upFirst : {true, false}) {
            // The pointer is parked near the window's corner, away from every button. The wait
            // that follows lets any tooltip from the previous round close, so each round starts
            // with none showing.
            QTest::mouseMove(window.get(), QPoint(2, 2));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !toolTipShown(button); }, 30000));
            QTest::mouseMove(window.get(), centre);
            // The binding turns true on hover at once; only the popup waits for the delay.
            ASSERT_TRUE(QTest::qWaitFor([&] { return toolTipWanted(button); }, 30000)) << "the pointer is on the button";
            if (upFirst) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return toolTipShown(button); }, 30000)) << "the tooltip came up";
            }
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000)) << "the menu opened";
            // This is checked right after the menu reports opened, so the binding must drop as
            // soon as the menu opens. The popup itself may take a moment to fade, so that is
            // polled next.
            EXPECT_FALSE(toolTipWanted(button)) << (upFirst ? "the tooltip that was up" : "the tooltip that was waiting");
            EXPECT_TRUE(QTest::qWaitFor([&] { return !toolTipShown(button); }, 30000)) << "the tooltip went away";
            // The menu is closed through its method instead of a click, so the pointer stays on
            // the button.
            QMetaObject::invokeMethod(menu, "close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000));
            // A one-pixel move sends a new hover event without leaving the button. The tooltip is
            // then expected to be asked for again now that the menu is gone.
            QTest::mouseMove(window.get(), centre + QPoint(1, 0));
            EXPECT_TRUE(QTest::qWaitFor([&] { return toolTipWanted(button); }, 30000)) << "back once the menu has closed";
        }
    }
}

TEST_F(ControlViewTest, SeekBarWaitsForAVideoAndAdvancedToolsForTheAdvancedShow)
{
    // In advanced mode the seek slider does not exist at all (find returns null); it is not merely
    // hidden.
    EXPECT_NE(find("timeline"), nullptr) << "the advanced show scrubs on the timeline";
    EXPECT_EQ(find("seekSlider"), nullptr);
    engine->setSimpleMode(true);
    QObject *slider = find("seekSlider");
    ASSERT_NE(slider, nullptr);
    // With a duration of 0 the slider is disabled, and its upper end is 0.1 rather than 0.
    EXPECT_FALSE(slider->property("enabled").toBool());
    EXPECT_DOUBLE_EQ(slider->property("to").toDouble(), 0.1);

    engine->setSimpleMode(false);
    // In advanced mode Add Cue is visible but stays disabled while the length is 0.
    EXPECT_TRUE(item("addCueButton")->isVisible());
    EXPECT_FALSE(item("addCueButton")->isEnabled()) << "no length yet";
    engine->setSimpleMode(true);
    EXPECT_FALSE(item("addCueButton")->isVisible());
    EXPECT_FALSE(item("zoomInButton")->isVisible());

    engine->setSimpleMode(false);
    // One zoom-in step from 25 gives 30, and one zoom-out step from 1.2 gives 1. Both expectations
    // sit at the ends the steps reach from these starting values.
    engine->setTimelineZoom(25);
    click("zoomInButton");
    EXPECT_DOUBLE_EQ(engine->timelineZoom(), 30);
    engine->setTimelineZoom(1.2);
    click("zoomOutButton");
    EXPECT_DOUBLE_EQ(engine->timelineZoom(), 1);
}

TEST_F(ControlViewTest, SeekBarFollowsTheKnobWhilePausedAndTheEngineAfterwards)
{
    engine->setSimpleMode(true);
    // A duration of 20 s enables the slider. The change is polled because the slider is expected
    // to become enabled only after the engine's change has reached the view.
    engine->setDuration(20);
    QQuickItem *slider = item("seekSlider");
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isEnabled(); }, 30000));
    // The press lands 20 px in from the left, and the drag ends at the middle. On a 20 s bar the
    // middle is about 10 s, so the engine time is expected to be above 5 while the button is still
    // down.
    const QPointF left = slider->mapToScene(QPointF(20, slider->height() / 2));
    const QPointF middle = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2));
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, left.toPoint());
    QTest::mouseMove(window.get(), middle.toPoint());
    // The time is read before the release, so it shows the seek made by the drag itself.
    const double during = engine->currentTime();
    EXPECT_GT(during, 5) << "paused players follow the knob";
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, middle.toPoint());
    // The release leaves the time where the drag put it; it does not seek again.
    EXPECT_DOUBLE_EQ(engine->currentTime(), during);

    // Once the drag is over, the slider's value follows the engine again. The tolerance allows for
    // floating-point error in the binding.
    engine->setCurrentTime(3);
    EXPECT_NEAR(slider->property("value").toDouble(), 3, 1e-9) << "after a drag the bar shows the engine again";
}

TEST_F(ControlViewTest, ToolbarActsAndSheetsFollowTheirFlags)
{
    QObject *view = find("controlView");
    // An unnamed session shows "New Session" as its title. The subtitle is the engine's
    // screenSummary() text.
    EXPECT_EQ(view->property("windowTitle").toString(), QStringLiteral("New Session"));
    EXPECT_EQ(view->property("windowSubtitle").toString(), engine->screenSummary());

    click("addVideosButton");
    // Add Videos asks the fake dialogs to open one file panel, which openPanels records.
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 1);

    // The windows picker is visible only in preview mode and hides again when the toggle is
    // clicked a second time.
    EXPECT_FALSE(item("windowsPicker")->isVisible());
    click("previewToggle");
    EXPECT_TRUE(engine->previewMode());
    EXPECT_TRUE(item("windowsPicker")->isVisible());
    EXPECT_EQ(find("windowsPicker")->property("label").toString(), QStringLiteral("3 windows"));
    click("previewToggle");
    EXPECT_FALSE(engine->previewMode());
    EXPECT_FALSE(item("windowsPicker")->isVisible());

    // The sheet is found before the click. find() returns it while it is closed, so the object can
    // be watched from the start.
    QObject *saveSheet = find("saveSheet");
    click("saveButton");
    // Save on an unnamed session shows the save-as sheet through the engine's flag, not directly.
    EXPECT_TRUE(engine->showSaveAsSheet()) << "an unnamed session asks for a name";
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveSheet->property("opened").toBool(); }, 30000));
    EXPECT_TRUE(view->property("sheetOpen").toBool());
    // Closing the popup writes back to the engine. The flag and the sheet stay in step in both
    // directions.
    QMetaObject::invokeMethod(saveSheet, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saveSheet->property("visible").toBool(); }, 30000));
    EXPECT_FALSE(engine->showSaveAsSheet()) << "closing the sheet clears the flag";

    QObject *remoteSheet = find("remoteSheet");
    click("phoneRemoteButton");
    EXPECT_TRUE(engine->showRemoteSheet());
    ASSERT_TRUE(QTest::qWaitFor([&] { return remoteSheet->property("opened").toBool(); }, 30000));
    // Clearing the engine's flag is enough to close the remote sheet; no click is needed.
    engine->setShowRemoteSheet(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !remoteSheet->property("visible").toBool(); }, 30000));
}

TEST_F(ControlViewTest, SaveSheetSavesUnderTheTypedName)
{
    engine->setShowSaveAsSheet(true);
    QObject *saveSheet = find("saveSheet");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveSheet->property("opened").toBool(); }, 30000));
    QObject *saveButton = find("saveSheetSaveButton");
    // With the name empty, Save is disabled. The padded, upper-case spelling of the demo's name is
    // refused as well.
    EXPECT_FALSE(saveButton->property("enabled").toBool()) << "no name yet";
    saveSheet->setProperty("name", QStringLiteral("  DEMO show "));
    EXPECT_FALSE(saveButton->property("enabled").toBool()) << "the demo's name is reserved";
    saveSheet->setProperty("name", QStringLiteral("Gala: Act/1"));
    EXPECT_TRUE(saveButton->property("enabled").toBool());
    click(qobject_cast<QQuickItem *>(saveButton));
    // Each ':' and '/' becomes '-' in the stored name: "Gala: Act/1" turns into "Gala- Act-1".
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala- Act-1"));
    // Saving also clears the flag, which closes the sheet.
    EXPECT_FALSE(engine->showSaveAsSheet());
}

TEST_F(ControlViewTest, DeleteConfirmationDeletesThePresentedNameOrNothing)
{
    // Two sessions are saved, so the test can show that a confirmed delete removes only the named
    // one.
    engine->saveSession(QStringLiteral("Gala"));
    engine->saveSession(QStringLiteral("Rehearsal"));
    QObject *view = find("controlView");
    QObject *dialog = find("deleteConfirmation");

    // Setting deleteName on the view is what opens the confirmation; no button is involved.
    view->setProperty("deleteName", QStringLiteral("Gala"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 30000));
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Delete Session?"));
    // The confirm button names the session in curly quotes.
    EXPECT_EQ(text("deleteSessionButton"), QStringLiteral("Delete \u201cGala\u201d"));
    // Rejecting the dialog closes it, clears deleteName and leaves the session in the list.
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 30000));
    EXPECT_TRUE(view->property("deleteName").toString().isEmpty());
    EXPECT_TRUE(engine->sessionNames().contains(QStringLiteral("Gala")));

    view->setProperty("deleteName", QStringLiteral("Gala"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 30000));
    // Confirming deletes only the named session and clears deleteName the same way as rejecting
    // does.
    click("deleteSessionButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 30000));
    EXPECT_FALSE(engine->sessionNames().contains(QStringLiteral("Gala")));
    EXPECT_TRUE(engine->sessionNames().contains(QStringLiteral("Rehearsal")));
    EXPECT_TRUE(view->property("deleteName").toString().isEmpty());
}

TEST_F(ControlViewTest, ScrollBarsShowWheneverTheContentIsTallerThanItsArea)
{
    // Three tracks and thirty saved sessions make both the screens area and the sessions list
    // taller than their areas at the default size.
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        fixture.addTrack(QString::fromLatin1(name));
    for (int i = 0; i < 30; ++i)
        engine->saveSession(QStringLiteral("Show %1").arg(i));
    QQuickTest::qWaitForPolish(window.get());
    // A bar counts as shown only if its handle (its contentItem) is visible, more than faintly
    // opaque and taller than zero. The bar alone can be visible while its handle is transparent or
    // empty.
    const auto showsBar = [&](const char *name) {
        QQuickItem *bar = item(name);
        auto *handle = bar->property("contentItem").value<QQuickItem *>();
        return bar->isVisible() && handle && handle->isVisible() && handle->opacity() > 0.2 && handle->height() > 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsBar("screensScrollBar"); }, 30000))
        << "three cards and the Lights panel are taller than the area at 1180 by 760";
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsBar("sessionsScrollBar"); }, 30000)) << "thirty shows";

    // Nothing below the fold: no bar.
    engine->setSimpleMode(true);
    // Tracks are removed from the end, index 2 before index 1, so the second index still points at
    // a track. One track is left.
    engine->removeTrack(engine->tracks().at(2));
    engine->removeTrack(engine->tracks().at(1));
    for (int i = 0; i < 30; ++i)
        engine->deleteSession(QStringLiteral("Show %1").arg(i));
    // Simple mode, one track, no sessions and a 1920 by 1080 window leave nothing below the fold.
    // Both bars are then expected to disappear.
    resizeWindow(QSize(1920, 1080));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !showsBar("screensScrollBar") && !showsBar("sessionsScrollBar"); }, 30000));
}

TEST_F(ControlViewTest, EveryButtonHasAnAccessibleName)
{
    // Preview mode, a track and a saved session bring in the buttons that depend on them, so those
    // buttons are checked too.
    engine->setPreviewMode(true);
    fixture.addTrack(QStringLiteral("a.mp4"));
    engine->saveSession(QStringLiteral("Gala"));
    QQuickTest::qWaitForPolish(window.get());
    QList<QQuickItem *> buttons;
    // std::function gives the lambda a name it can call itself through, which the recursive walk
    // over child items needs.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *under) {
        // Matching the class by name catches every kind of button built on QQuickAbstractButton.
        // Hidden buttons are skipped.
        if (under->inherits("QQuickAbstractButton") && under->isVisible())
            buttons << under;
        for (QQuickItem *child : under->childItems())
            collect(child);
    };
    collect(window->contentItem());
    // A lower bound on the count keeps the checks below from passing because the walk found almost
    // nothing.
    ASSERT_GT(buttons.size(), 30);
    // What a screen reader reads: the accessible name, else the button's text.
    for (QQuickItem *button : buttons) {
        // Items without a QML context of their own are evaluated in the root context. The
        // expression yields the accessible name, else the text, else an empty string.
        QQmlExpression name(qmlContext(button) ? qmlContext(button) : qmlEngine.rootContext(), button,
                            QStringLiteral("Accessible.name || text || ''"));
        // The failure message names the class, the objectName and the parent's class, so the
        // offending button can be found.
        EXPECT_FALSE(name.evaluate().toString().isEmpty())
            << button->metaObject()->className() << " \"" << button->objectName().toStdString() << "\" in "
            << (button->parentItem() ? button->parentItem()->metaObject()->className() : "nothing");
    }
}

} // namespace

namespace {

// Layout checks on the transport row at several window sizes and output states.
class TransportLayoutTest : public ControlViewFixture {
protected:
    // Where the transport group's buttons are in the window now.
    std::vector<QPointF> centrePlaces() const
    {
        // The polish runs first, so the positions already reflect the latest label change.
        QQuickTest::qWaitForPolish(window.get());
        std::vector<QPointF> places;
        for (const char *name : {"goToStartButton", "backButton", "playPauseButton", "forwardButton", "stopButton"})
            places.push_back(item(name)->mapToScene({}));
        return places;
    }
    bool statusCut() const
    {
        QQuickTest::qWaitForPolish(window.get());
        // "truncated" is true when the status Text had to elide its line.
        return find("statusText")->property("truncated").toBool();
    }
};

TEST_F(TransportLayoutTest, TransportGroupNeverMovesWhenALabelChanges)
{
    // The sizes are the default size, a narrow window and a wide one.
    for (const QSize size : {QSize(1180, 760), QSize(960, 600), QSize(1700, 800)}) {
        resizeWindow(size);
        // The short-label state is set before the places are recorded, so every later change makes
        // a label longer.
        engine->setScreensLive(false);
        engine->setBlackout(false);
        engine->setFadeSeconds(1);
        const auto before = centrePlaces();
        engine->setScreensLive(true);
        EXPECT_EQ(centrePlaces(), before) << "Go Live became Release Screens at " << size.width();
        // Blackout, a cut fade and a long status line change all the labels around the group at
        // once. Its buttons must still not move.
        engine->setBlackout(true);
        engine->setFadeSeconds(0);
        engine->setMessage(QStringLiteral("A long status line that fills the whole room left of the transport group, and more"));
        EXPECT_EQ(centrePlaces(), before) << size.width();
        // The transport group and the output group are compared as scene rectangles, which must
        // not overlap at any size.
        QQuickItem *centre = item("centreGroup");
        QQuickItem *output = item("outputGroup");
        EXPECT_FALSE(centre->mapRectToScene(centre->boundingRect()).intersects(output->mapRectToScene(output->boundingRect())))
            << "the output group stays clear of the transport at " << size.width();
    }
}

// The controls share one row at every window size, with the status line under them, and Go Live
// and Black Out keep their labels wherever these fit: with the labels of the moment in the
// smallest window, with the longest labels (so that nothing moves) from the default size on.
TEST_F(TransportLayoutTest, ControlsShareOneRowAndTheLabelsStayWhereTheyFit)
{
    // The longer text is four copies of the demo sentence joined by spaces, far more than one line
    // can hold at any width tested.
    const QString demo = QStringLiteral(
        "Demo show — press Go Live, then Play. 3 videos in sync, light cues on the timeline (Advanced).");
    const QString longer = QStringList(4, demo).join(QLatin1Char(' '));
    QQuickItem *status = item("statusText");
    // One row per window width. It says whether the Go Live and Black Out labels fit in each
    // state.
    struct Case {
        int width;
        bool labelsNotLive; // Go Live, Black Out
        bool labelsLive;    // Release Screens, Screens Blacked Out
    };
    // At 960 and 1050 only the shorter, not-live labels fit. From 1100 on, the longer live labels
    // fit as well.
    for (const Case c : {Case{960, true, false}, Case{1050, true, false}, Case{1100, true, true},
                         Case{1180, true, true}, Case{1920, true, true}}) {
        resizeWindow(QSize(c.width, 760));
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + (live ? " live" : " not live"));
            engine->setScreensLive(live);
            // Blackout follows live, so both buttons show their long labels, or both their short
            // ones, together.
            engine->setBlackout(live);
            engine->setMessage(demo);
            // The demo sentence must fit whole at every width, and the four copies must not.
            QQuickTest::qWaitForPolish(window.get());
            EXPECT_FALSE(statusCut()) << "the demo's sentence is whole";
            engine->setMessage(longer);
            EXPECT_TRUE(statusCut());
            // The cut line stays on one line with an ellipsis at the right end; it does not wrap
            // onto a second line.
            EXPECT_EQ(status->property("lineCount").toInt(), 1);
            EXPECT_EQ(status->property("elide").toInt(), int(Qt::ElideRight));

            // One row: Loop, the transport and the outputs share one middle line, clear of each
            // other and inside the window; the status line runs under them.
            QQuickItem *centre = item("centreGroup");
            const QRectF centreAt = centre->mapRectToScene(centre->boundingRect());
            const QRectF statusAt = status->mapRectToScene(status->boundingRect());
            // The status line's top must be at or below the bottom of the centre group.
            EXPECT_GE(statusAt.top(), centreAt.bottom()) << "the status under the controls";
            EXPECT_LE(statusAt.right(), window->width());
            // Each output control and Loop must be centred vertically on the transport group to
            // within 1 px, must overlap neither that group nor the status line, and must end
            // inside the window.
            for (const char *name : {"liveButton", "blackoutButton", "fadeButton", "loopButton"}) {
                QQuickItem *control = item(name);
                const QRectF at = control->mapRectToScene(control->boundingRect());
                EXPECT_NEAR(at.center().y(), centreAt.center().y(), 1) << name;
                EXPECT_FALSE(at.intersects(centreAt)) << name;
                EXPECT_FALSE(at.intersects(statusAt)) << name;
                EXPECT_LE(at.right(), window->width()) << name;
            }
            // iconOnly false means the label is shown. Each button is compared with the row's
            // expectation for the current state.
            const bool labels = live ? c.labelsLive : c.labelsNotLive;
            for (const char *name : {"liveButton", "blackoutButton"})
                EXPECT_EQ(!item(name)->property("iconOnly").toBool(), labels) << name << " shows its label";
        }
    }
}

// The status line shows at least the first forty characters of a notice from the default window
// size on, and never less in a wider window than in a narrower one, whatever the output buttons
// show.
TEST_F(TransportLayoutTest, StatusLineHoldsFortyCharactersFromTheDefaultSizeAndNeverLessWhenWider)
{
    const QString notice = QStringLiteral(
        "MIDI couldn\u2019t start: no MIDI system answered on this computer, so light cues are not sent.");
    QQuickItem *status = item("statusText");
    const QFontMetricsF metrics(status->property("font").value<QFont>());
    // This is the width, in the status font, of the first forty characters followed by an ellipsis
    // (U+2026). That is how much an elided line needs in order to show them.
    const qreal fortyCharacters = metrics.horizontalAdvance(notice.left(40) + QChar(0x2026));
    // narrower holds the largest width shown so far. The widths grow along the loop, and it is
    // updated after both states at each width, so the live state must also show no less than the
    // not-live state at the same width.
    qreal narrower = 0;
    for (const int width : {960, 1030, 1050, 1100, 1180, 1300, 1500, 1920}) {
        resizeWindow(QSize(width, 760));
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (live ? " live" : " not live"));
            engine->setScreensLive(live);
            engine->setBlackout(live);
            // Four copies guarantee that the line is elided, which the ASSERT checks, so the width
            // shown is the room the layout gives the line.
            engine->setMessage(QStringList(4, notice).join(QLatin1Char(' ')));
            QQuickTest::qWaitForPolish(window.get());
            ASSERT_TRUE(statusCut()) << "the line is full";
            // The width shown is the status item's scene rectangle, cut off at the window's right
            // edge.
            const QRectF at = status->mapRectToScene(QRectF(0, 0, status->width(), status->height()));
            const qreal shown = std::min(at.right(), qreal(window->width())) - at.left();
            // The forty-character floor applies only from 1180 on; narrower windows are held only
            // to the "never less" rule.
            if (width >= 1180) {
                EXPECT_GE(shown, fortyCharacters) << "holds \"" << notice.left(40).toStdString() << "\"";
            }
            EXPECT_GE(shown, narrower) << "no less than in a narrower window";
            narrower = std::max(narrower, shown);
        }
    }
}

TEST_F(TransportLayoutTest, AddCueMenuFitsTheWindow)
{
    engine->setSimpleMode(false);
    // A nonzero duration enables Add Cue, which stays disabled while the length is 0.
    engine->setDuration(20);
    click("addCueButton");
    // The entry for light 16 is waited for, because menu entries are created after the menu opens.
    QQuickItem *last = waitForMenuItem(QStringLiteral("16 · Light 16"));
    ASSERT_NE(last, nullptr);
    auto *menu = find("addCueMenu");
    // The menu's contentItem is mapped to the scene to check that its whole height lies inside the
    // window.
    auto *content = menu->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    QQuickTest::qWaitForPolish(window.get());
    const QRectF shownAt = content->mapRectToScene(content->boundingRect());
    EXPECT_GE(shownAt.top(), 0);
    EXPECT_LE(shownAt.bottom(), window->height());
    // Choosing that entry adds exactly one cue, for button 16.
    click(last);
    ASSERT_EQ(engine->cues().size(), 1);
    EXPECT_EQ(engine->cues().first().button, 16);
}

TEST_F(TransportLayoutTest, ThumbnailPickerEndsLongTitlesInAnEllipsis)
{
    engine->setSimpleMode(false);
    engine->setPreviewMode(true);
    // The long file name makes the picker's title overflow.
    VideoTrack *track = fixture.addTrack(QStringLiteral("The opening titles of the second act, final cut.mp4"));
    engine->assign(track, engine->targets().first());
    fixture.showOnScreen(track);
    ASSERT_EQ(engine->filmstripTrack(), track);
    QQuickItem *picker = item("filmstripPicker");
    QQuickTest::qWaitForPolish(window.get());
    // The picker keeps its width of 230 px (within 0.5) and elides the title instead of growing.
    EXPECT_NEAR(picker->width(), 230, 0.5);
    EXPECT_TRUE(picker->property("truncated").toBool());

    // Wherever the cut falls, no dot, blank or separator stands before the ellipsis.
    engine->setPreviewCount(2);
    ASSERT_GE(engine->targets().size(), 2);
    VideoTrack *smpte = fixture.addTrack(QStringLiteral("smpte.mp4"));
    engine->assign(smpte, engine->targets().at(1));
    fixture.showOnScreen(smpte);
    engine->setFilmstripTrackID(smpte->id());
    QQuickItem *label = nullptr;
    // The label is the Text child that has a fullText property. If there are several, the last one
    // found is used.
    for (QQuickItem *child : picker->findChildren<QQuickItem *>()) {
        if (child->inherits("QQuickText") && child->property("fullText").isValid())
            label = child;
    }
    ASSERT_NE(label, nullptr);
    const QString whole = label->property("fullText").toString();
    EXPECT_TRUE(whole.endsWith(QStringLiteral(" \u00b7 smpte.mp4"))) << whole.toStdString();
    int cut = 0;
    // Every width from 20 to 199 px is tried. At each width where the text is cut, it must end in
    // an ellipsis, and the character before the ellipsis must not be a dot, a blank or the middle
    // dot. A shown text of one character is checked against 'x', which passes.
    for (int width = 20; width < 200; ++width) {
        label->setWidth(width);
        const QString shown = label->property("text").toString();
        if (shown == whole)
            continue;
        ++cut;
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QChar before = shown.size() > 1 ? shown.at(shown.size() - 2) : QChar(u'x');
        EXPECT_FALSE(before == u'.' || before.isSpace() || before == QChar(0x00b7))
            << "\"" << shown.toStdString() << "\" at " << width;
    }
    // More than ten widths must actually cut the text, so the checks above applied to real cuts.
    EXPECT_GT(cut, 10);
}

} // namespace
