// The track cards, the playlist panels and the list rows on the offscreen platform, on an
// engine of fakes with two monitors: what each mode shows, mute, removal, the monitor picker,
// clicks and a reorder by dragging.
#include "FileManagerQml.h"
#include "FileRevealer.h"
#include "OutputsFixture.h"
#include "OutputQml.h"
#include "QmlWindowFixture.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Checks the control QML components (track cards, the playlist bar and screens row, and the
// compact playlist rows) in one window built from windowQml, over a PlayerEngine that
// OutputsFixture makes with a built-in screen and two external monitors. Each test adds tracks and
// sets modes on the engine, calls show() to create the window, then finds items by objectName
// ("card:" or "row:" plus the file name, then named parts inside them). It drives them with
// simulated mouse and keys or by invoking their QML methods, and reads the results both from the
// engine and its fakes and from the texts, opacities and properties the items show. The macro
// makes the statically linked Vantelo.Control plugin available to the QML engine.
Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The cards in a grid as the screens area lays them out, the playlist panels above them, and
// the compact rows beside them.
constexpr char windowQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject testEngine
    width: 1300; height: 900; visible: true
    Column {
        width: 960
        spacing: 8
        PlaylistScreensRow { objectName: "screensRow"; width: parent.width; engine: root.testEngine }
        PlaylistBar { objectName: "playlistBar"; width: parent.width; engine: root.testEngine }
        Grid {
            columns: 3
            spacing: 12
            Repeater {
                model: TrackPlaceModel { engine: root.testEngine }
                delegate: TrackCard {
                    objectName: "card:" + track.fileName
                    width: 310
                    engine: root.testEngine
                }
            }
        }
    }
    Column {
        x: 970
        width: 320
        Repeater {
            model: TrackPlaceModel { engine: root.testEngine }
            delegate: PlaylistRow {
                objectName: "row:" + track.fileName
                width: 320
                engine: root.testEngine
            }
        }
    }
}
)";

// Records each path it is asked to reveal instead of opening anything, so a test can check which
// file "Show in File Manager" asked for.
struct RecordingRevealer : FileRevealer {
    void reveal(const QString &filePath) override { revealed.append(filePath); }
    QStringList revealed;
};

class TrackCardTest : public ::testing::Test {
protected:
    // Types are registered before any QML is loaded. The engine belongs to outputs and stays valid
    // as long as the fixture does; the tests see the DELL as "Screen 2" and the EIZO as "Screen
    // 3".
    TrackCardTest()
    {
        OutputQml::registerTypes();
        engine = &outputs.make({Screens::builtIn(), Screens::dell(), Screens::eizo()});
    }

    void show()
    {
        // The file URL gives the inline QML a base URL for resolving and for error messages;
        // nothing is read from that path.
        QQmlComponent component(&qml);
        component.setData(windowQml, QUrl::fromLocalFile(QStringLiteral("/track-card-test/Window.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // testEngine is a required property, so it must be given at creation; without it the
        // Window is not created and window stays null. From here the unique_ptr owns the window.
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("testEngine"), QVariant::fromValue<QObject *>(engine)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // The window must be exposed before simulated mouse events reach its items.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // wanted is the saved monitor key of the new track; nullopt gives it none.
    VideoTrack *track(const QString &name, std::optional<ScreenKey> wanted = std::nullopt)
    {
        return outputs.track(name, wanted);
    }

    // findNamed returns any QObject; the cast gives null for objects that are not items, such as
    // the menus, which the tests look up with findNamed directly.
    static QQuickItem *findItem(QQuickItem *within, const QString &name)
    {
        return qobject_cast<QQuickItem *>(findNamed(within, name));
    }
    QQuickItem *card(const QString &name) const
    {
        // EXPECT rather than ASSERT: a missing card is reported with its name, and the test goes
        // on with a null pointer that text() turns into an empty string.
        QQuickItem *found = findItem(window->contentItem(), QStringLiteral("card:") + name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QQuickItem *row(const QString &name) const
    {
        QQuickItem *found = findItem(window->contentItem(), QStringLiteral("row:") + name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QQuickItem *part(QQuickItem *within, const char *name)
    {
        QQuickItem *found = findItem(within, QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QQuickItem *part(const char *name) const { return part(window->contentItem(), name); }
    // A null item gives an empty string, so a missing part fails the comparison instead of
    // crashing.
    static QString text(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    void click(QQuickItem *target)
    {
        // A click on a hidden item would hit whatever lies under its centre, so visibility is
        // asserted first.
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible());
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Entries of a CardLogic menu list, dividers as "---".
    static QStringList entryTexts(const QVariant &entries)
    {
        QStringList texts;
        for (const QVariant &entry : entries.toList()) {
            const QVariantMap map = entry.toMap();
            // A divider entry carries "divider": true and no text; writing it as "---" lets a
            // whole menu list be compared as one QStringList.
            texts << (map.value(QStringLiteral("divider")).toBool() ? QStringLiteral("---")
                                                                     : map.value(QStringLiteral("text")).toString());
        }
        return texts;
    }

    // The item of this open menu with this text.
    QQuickItem *menuItem(QObject *menu, const QString &label) const
    {
        // The list places the items of a menu just opened when it is polished.
        auto *content = menu->property("contentItem").value<QQuickItem *>();
        QQuickItem *found = nullptr;
        // The item counts as placed only once its parent is no longer the menu's content item
        // itself; before that its position is not final and a click could miss it.
        const auto placed = [&] {
            found = content ? visibleMenuItem(content, label) : nullptr;
            return found && found->parentItem() != content;
        };
        // A menu without a content item fails at once; otherwise polling goes on for up to 30
        // seconds before the failure is added and null returned.
        if (!content || !QTest::qWaitFor(placed, 30000))
            ADD_FAILURE() << "no menu item " << label.toStdString();
        return found;
    }
    // The text of the tooltip that shows now; empty while none does.
    QString shownToolTip() const
    {
        // std::function lets the lambda call itself. Searching depth-first from the window's
        // content item, it returns the text of the first tooltip whose item is visible and which
        // reports opened; an empty text counts as not found, so the search goes on.
        const std::function<QString(QQuickItem *)> search = [&](QQuickItem *under) -> QString {
            if (under->parent() && under->parent()->inherits("QQuickToolTip") && under->isVisible()
                && under->parent()->property("opened").toBool())
                return under->parent()->property("text").toString();
            for (QQuickItem *child : under->childItems()) {
                if (const QString found = search(child); !found.isEmpty())
                    return found;
            }
            return {};
        };
        return search(window->contentItem());
    }
    void hover(QQuickItem *target)
    {
        // Moves the pointer, with no button held, to the target's centre so its hover handlers and
        // tooltip react.
        QTest::mouseMove(window.get(), target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // Declared first so it is built first: guiApplication() runs before OutputsFixture and the
    // QQmlEngine are constructed.
    struct GuiFirst {
        GuiFirst() { guiApplication(); }
    } gui;
    OutputsFixture outputs;
    PlayerEngine *engine = nullptr;
    QQmlEngine qml;
    // Declared last so it is destroyed first, before the QML engine and the engine its items refer
    // to.
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(TrackCardTest, AdvancedShowCardSaysWhereTheVideoIsAndOffersItsMenus)
{
    // The saved key puts a on the DELL; the key for b (id 42, "Projector") matches no connected
    // screen.
    VideoTrack *shown = track(QStringLiteral("a.mp4"), Screens::key(Screens::dell(), 0));
    VideoTrack *waiting = track(QStringLiteral("b.mp4"), ScreenKey{42, QStringLiteral("Projector"), 1280, 800, 3});
    track(QStringLiteral("c.mp4"), Screens::key(Screens::eizo(), 1)); // no monitor is left for b
    // Resolves the saved keys against the connected monitors before the cards read them: a takes
    // Screen 2, while b, whose monitor is absent, takes none.
    engine->layoutOutputs();
    show();

    QQuickItem *a = card(QStringLiteral("a.mp4"));
    // "standby" because the screens are not live yet; the same badge reads LIVE further down.
    EXPECT_EQ(text(part(a, "badgeText")), QStringLiteral("Screen 2 \u00b7 standby"));
    EXPECT_EQ(text(part(a, "infoText")), QStringLiteral("DELL U2720Q \u00b7 1920\u00d71080"));
    EXPECT_TRUE(part(a, "monitorRow")->isVisible());
    EXPECT_FALSE(part(a, "playlistItemRow")->isVisible());
    // A shown card's preview is at full opacity; an unshown one is at 0.35.
    EXPECT_EQ(part(a, "preview")->opacity(), 1.0);
    EXPECT_EQ(entryTexts(a->property("contextEntries")),
              (QStringList{QStringLiteral("Don\u2019t Show"), QStringLiteral("Show on Screen 2"),
                           QStringLiteral("Show on Screen 3"), QStringLiteral("Show on This Computer"),
                           QStringLiteral("---"), QStringLiteral("Show in File Manager"),
                           QStringLiteral("Remove from Session")}));
    const QVariantList context = a->property("contextEntries").toList();
    // Index 6 is "Remove from Session" in the list just checked.
    for (int i = 0; i < context.size(); ++i)
        EXPECT_EQ(context.at(i).toMap().value(QStringLiteral("destructive")).toBool(), i == 6)
            << "only \"Remove from Session\" is drawn as destructive, entry " << i;

    // A saved monitor that is not connected: the picker holds it as its "waiting" entry.
    QQuickItem *b = card(QStringLiteral("b.mp4"));
    EXPECT_EQ(text(part(b, "badgeText")), QStringLiteral("Not Shown"));
    EXPECT_EQ(text(part(b, "infoText")), QStringLiteral("waiting for \u201cProjector\u201d"));
    EXPECT_NEAR(part(b, "preview")->opacity(), 0.35, 1e-9);
    QQuickItem *picker = part(b, "monitorPicker");
    EXPECT_EQ(text(picker), QStringLiteral("Projector \u2014 not connected"));
    QObject *monitorRow = part(b, "monitorRow");
    EXPECT_EQ(entryTexts(monitorRow->property("pickerEntries")),
              (QStringList{QStringLiteral("Don\u2019t Show"), QStringLiteral("Projector \u2014 not connected"),
                           QStringLiteral("---"), QStringLiteral("Screen 2 \u2014 DELL U2720Q \u00b7 1920\u00d71080"),
                           QStringLiteral("Screen 3 \u2014 EIZO EV2785 \u00b7 1920\u00d71200"),
                           QStringLiteral("This Computer \u2014 Full screen on this computer \u00b7 Esc to return")}));

    // Choosing the waiting entry changes nothing; choosing Screen 2 takes it from a.mp4.
    QMetaObject::invokeMethod(monitorRow, "chooseMonitor", Q_ARG(QVariant, QStringLiteral("waiting")));
    // Choosing the waiting entry keeps b's saved target and leaves it unresolved.
    EXPECT_TRUE(waiting->hasTarget());
    EXPECT_FALSE(waiting->resolved());
    // The Screen 2 target's id is passed as the choice: b takes that monitor, so a loses it and
    // its badge falls back to "Not Shown".
    QMetaObject::invokeMethod(monitorRow, "chooseMonitor", Q_ARG(QVariant, outputs.target(QStringLiteral("Screen 2")).id()));
    EXPECT_EQ(OutputsFixture::resolvedTitle(waiting), QStringLiteral("Screen 2"));
    EXPECT_FALSE(shown->resolved());
    EXPECT_EQ(text(part(b, "monitorPicker")), QStringLiteral("Screen 2 \u2014 DELL U2720Q \u00b7 1920\u00d71080"));
    EXPECT_EQ(text(part(a, "badgeText")), QStringLiteral("Not Shown"));

    // "Show in File Manager" reveals the card's own file.
    RecordingRevealer revealer;
    // The revealer is set on this QQmlEngine's FileManager singleton, which the card's "Show in
    // File Manager" entry reaches.
    qml.singletonInstance<FileManagerQml *>(qmlTypeId("Vantelo.Control", 1, 0, "FileManager"))->setRevealer(&revealer);
    const QVariantList entries = a->property("contextEntries").toList();
    // act takes the entry map itself, as a menu passes it; index 5 is the File Manager entry.
    QMetaObject::invokeMethod(a, "act", Q_ARG(QVariant, entries.at(5)));
    EXPECT_EQ(revealer.revealed, QStringList{shown->url().toLocalFile()});

    // Blackout dims only the shown previews; going live turns the badge red and says so.
    engine->setBlackout(true);
    // b, now shown on Screen 2, drops from 1.0 to 0.12; a, not shown, keeps its 0.35.
    EXPECT_NEAR(part(b, "preview")->opacity(), 0.12, 1e-9);
    EXPECT_NEAR(part(a, "preview")->opacity(), 0.35, 1e-9);
    // This Computer as an extra screen for b makes the badge read "Screen 2 +1"; going live turns
    // "standby" into "LIVE".
    engine->toggleExtraScreen(waiting, outputs.target(QStringLiteral("This Computer")));
    engine->setScreensLive(true);
    EXPECT_EQ(text(part(b, "badgeText")), QStringLiteral("Screen 2 +1 \u00b7 LIVE"));
    // The extra-monitor icon is filled for a card with an extra screen and shows a plus for one
    // without.
    EXPECT_EQ(part(b, "extraMonitorIcon")->property("symbol").toString(), QStringLiteral("rectangle.stack.fill"));
    EXPECT_EQ(part(a, "extraMonitorIcon")->property("symbol").toString(), QStringLiteral("rectangle.stack.badge.plus"));
}

TEST_F(TrackCardTest, MuteKeepsTheVolumeAndDisablesTheSlider)
{
    // The volume is set before show, so the slider starts from the track's 0.4.
    VideoTrack *t = track(QStringLiteral("a.mp4"));
    t->setVolume(0.4f);
    show();
    QQuickItem *c = card(QStringLiteral("a.mp4"));
    QQuickItem *slider = part(c, "volumeSlider");
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_NEAR(slider->property("value").toDouble(), 0.4, 1e-6);

    // Muting leaves both the track's volume and the slider at 0.4; the slider is only disabled.
    click(part(c, "muteButton"));
    EXPECT_TRUE(t->muted());
    EXPECT_TRUE(EngineFixture::fake(t)->isMuted()) << "the player is muted at once";
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FLOAT_EQ(t->volume(), 0.4f);
    EXPECT_NEAR(slider->property("value").toDouble(), 0.4, 1e-6);
    // The button's help flips to "Unmute" while muted.
    EXPECT_EQ(part(c, "muteButton")->property("help").toString(), QStringLiteral("Unmute"));

    // Unmuting enables the slider again with the same 0.4.
    click(part(c, "muteButton"));
    EXPECT_FALSE(t->muted());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_FLOAT_EQ(t->volume(), 0.4f);
}

// A choice that changes the card rebuilds the menu's list under it; the menu still closes, and
// stays closed, after every choice.
TEST_F(TrackCardTest, EveryChoiceClosesItsMenu)
{
    VideoTrack *t = track(QStringLiteral("a.mp4"), Screens::key(Screens::dell(), 0));
    engine->layoutOutputs();
    show();
    QQuickItem *a = card(QStringLiteral("a.mp4"));
    const QString dell = QStringLiteral("Screen 2 \u2014 DELL U2720Q \u00b7 1920\u00d71080");
    const QString eizo = QStringLiteral("Screen 3 \u2014 EIZO EV2785 \u00b7 1920\u00d71200");

    // control is the objectName to click to open the menu; an empty one means the context menu,
    // opened by a right click on the name row. done checks the engine state the choice must leave.
    struct Choice {
        const char *control;
        const char *menu;
        QString entry;
        std::function<bool()> done;
    };
    // The choices run in order, each from the state the previous one left. Don't Show unshows a,
    // and the DELL entry shows it on Screen 2 again. Show on All Monitors then adds the one other
    // external monitor (EIZO), so one extra is resolved, and choosing EIZO in the same menu takes
    // it off again. Fill sets the scaling, and the context menu unshows a once more.
    const Choice choices[] = {
        {"monitorPicker", "monitorMenu", QStringLiteral("Don\u2019t Show"), [&] { return !t->resolved(); }},
        {"monitorPicker", "monitorMenu", dell, [&] { return OutputsFixture::resolvedTitle(t) == QStringLiteral("Screen 2"); }},
        {"extraMonitorButton", "extraMonitorMenu", QStringLiteral("Show on All Monitors"),
         [&] { return t->extraResolved().size() == 1; }},
        {"extraMonitorButton", "extraMonitorMenu", eizo, [&] { return t->extraResolved().isEmpty(); }},
        {"scalingPicker", "scalingMenu", QStringLiteral("Fill"), [&] { return t->scaling() == ScalingMode::fill; }},
        {"", "contextMenu", QStringLiteral("Don\u2019t Show"), [&] { return !t->resolved(); }},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(std::string(choice.menu) + " \u25b8 " + choice.entry.toStdString());
        // An empty control points at its terminating zero, so the first character tells the two
        // cases apart.
        if (*choice.control)
            click(part(a, choice.control));
        else
            QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier,
                              part(a, "nameRow")->mapToScene(QPointF(4, 4)).toPoint());
        // The menu is looked up as a QObject, since findItem's cast would give null for it.
        QObject *menu = findNamed(a, QString::fromLatin1(choice.menu));
        ASSERT_NE(menu, nullptr);
        // opened is true only once the open transition is done, so the entry is picked after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000)) << "the menu opens";
        QQuickItem *entry = menuItem(menu, choice.entry);
        ASSERT_NE(entry, nullptr);
        click(entry);
        EXPECT_TRUE(choice.done()) << "the choice acts";
        // visible turns false only when the exit transition ends, so it is polled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000)) << "the menu closes";
        // A menu left open is moved to the control's new place by the next polish: the next
        // frame drawn after the choice, and the polish of the layout it set off.
        QSignalSpy drawn(window.get(), &QQuickWindow::frameSwapped);
        // update() asks for a frame even if nothing changed, so frameSwapped fires.
        window->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawn.count() > 0; }, 30000)) << "a frame is drawn";
        // Then it waits for the polish the frame set off, before the menu is checked again.
        QQuickTest::qWaitForPolish(window.get());
        EXPECT_FALSE(menu->property("visible").toBool()) << "and stays closed";
    }
}

// Menus are as wide as their longest entry; a picker shows its whole title where the card has
// room and the monitor's name alone where it has not, with the whole title in its tooltip.
TEST_F(TrackCardTest, MenusFitTheirLongestEntryAndPickersTheirTitle)
{
    QGuiApplication::styleHints()->setUseHoverEffects(true); // the offscreen platform's own hint is off
    track(QStringLiteral("a.mp4"), Screens::key(Screens::dell(), 0));
    track(QStringLiteral("b.mp4"), Screens::thisComputer());
    engine->layoutOutputs();
    show();
    // b is on This Computer, so its picker's menu holds the longest entry: the This Computer title
    // with its note.
    click(part(card(QStringLiteral("b.mp4")), "monitorPicker"));
    QObject *menu = findNamed(card(QStringLiteral("b.mp4")), QStringLiteral("monitorMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000));
    QQuickItem *longest = menuItem(menu, QStringLiteral("This Computer \u2014 Full screen on this computer \u00b7 Esc to return"));
    ASSERT_NE(longest, nullptr);
    // The longest entry must not be elided and must get at least its implicit width; the 0.5
    // allows for rounding.
    EXPECT_FALSE(longest->property("truncated").toBool()) << "menu width " << menu->property("width").toDouble();
    EXPECT_GE(longest->width() + 0.5, longest->implicitWidth());
    // Grown to fit its longest entry, the menu still fits in the 1300-wide window.
    EXPECT_LE(menu->property("width").toDouble(), window->width());
    // Escape closes the menu so it no longer covers card a's picker.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000));

    // The card of the grid (310 wide) has no room for the whole title: the monitor's name alone,
    // the whole title in the tooltip.
    QQuickItem *a = card(QStringLiteral("a.mp4"));
    QQuickItem *picker = part(a, "monitorPicker");
    const QString whole = QStringLiteral("Screen 2 \u2014 DELL U2720Q \u00b7 1920\u00d71080");
    // Polish first, so the picker has chosen between the whole title and the monitor's name.
    QQuickTest::qWaitForPolish(window.get());
    EXPECT_EQ(text(part(picker, "pickerText")), QStringLiteral("Screen 2"));
    EXPECT_TRUE(picker->property("truncated").toBool());
    hover(picker);
    // startsWith lets the tooltip carry text after the whole title.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownToolTip().startsWith(whole); }, 30000))
        << "tooltip: " << shownToolTip().toStdString();

    // A card twice as wide shows it whole.
    a->setWidth(640);
    // The new width takes effect only after a relayout, so the text is polled rather than read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(part(picker, "pickerText")) == whole; }, 30000))
        << text(part(picker, "pickerText")).toStdString() << " in " << picker->width();
    EXPECT_FALSE(picker->property("truncated").toBool());
}

// A tooltip shows the state after the click that changed it, whether it was up already or
// still waiting for its delay.
TEST_F(TrackCardTest, TooltipsFollowTheStateAtOnce)
{
    QGuiApplication::styleHints()->setUseHoverEffects(true); // the offscreen platform's own hint is off
    VideoTrack *t = track(QStringLiteral("a.mp4"));
    show();
    QQuickItem *mute = part(card(QStringLiteral("a.mp4")), "muteButton");
    hover(mute);
    // The tooltip appears only after its delay, so it is polled; "Mute" is the help of an unmuted
    // track.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownToolTip() == QStringLiteral("Mute"); }, 30000)) << shownToolTip().toStdString();
    click(mute);
    ASSERT_TRUE(t->muted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownToolTip() == QStringLiteral("Unmute"); }, 30000))
        << "the tooltip up reads " << shownToolTip().toStdString();

    // Clicked before the delay is over.
    QTest::mouseMove(window.get(), QPoint(1290, 890));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownToolTip().isEmpty(); }, 30000));
    // Hover and click come back to back, so the click lands before the delay ends; when the
    // tooltip shows, it must already read "Mute" for the now unmuted track.
    hover(mute);
    click(mute);
    ASSERT_FALSE(t->muted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownToolTip().isEmpty(); }, 30000));
    EXPECT_EQ(shownToolTip(), QStringLiteral("Mute"));
}

TEST_F(TrackCardTest, RemovalIsImmediateInTheAdvancedShowAndAsksInAPlaylist)
{
    // In a show, removal goes through at once, with no alert.
    track(QStringLiteral("a.mp4"));
    track(QStringLiteral("b.mp4"));
    show();
    click(part(card(QStringLiteral("a.mp4")), "removeButton"));
    EXPECT_EQ(engine->tracks().size(), 1);
    EXPECT_TRUE(outputs.base.dialogs.alerts.isEmpty());

    engine->setIsPlaylist(true);
    // The answer queued for the next alert is 1, Cancel, so b stays and one track remains.
    outputs.base.dialogs.alertAnswers = {1}; // Cancel
    click(part(card(QStringLiteral("b.mp4")), "removeButton"));
    ASSERT_EQ(outputs.base.dialogs.alerts.size(), 1);
    EXPECT_EQ(outputs.base.dialogs.alerts[0].message, QStringLiteral("Remove \u201cb.mp4\u201d?"));
    EXPECT_EQ(engine->tracks().size(), 1);
    outputs.base.dialogs.alertAnswers = {0}; // Remove
    // The list row's remove button asks through the same alert; the answer 0 removes b and leaves
    // no tracks.
    click(part(row(QStringLiteral("b.mp4")), "removeButton"));
    EXPECT_EQ(outputs.base.dialogs.alerts.size(), 2);
    EXPECT_TRUE(engine->tracks().isEmpty());
}

TEST_F(TrackCardTest, SimpleShowHidesRemoveRowsAndMenu)
{
    engine->setSimpleMode(true);
    track(QStringLiteral("a.mp4"), Screens::key(Screens::dell(), 0));
    engine->layoutOutputs();
    show();
    QQuickItem *c = card(QStringLiteral("a.mp4"));
    // In simple mode the card hides its remove button, monitor row and playlist row, and offers no
    // context entries.
    EXPECT_FALSE(part(c, "removeButton")->isVisible());
    EXPECT_FALSE(part(c, "monitorRow")->isVisible());
    EXPECT_FALSE(part(c, "playlistItemRow")->isVisible());
    EXPECT_TRUE(c->property("contextEntries").toList().isEmpty());

    // A click on the picture of a show does nothing.
    click(part(c, "previewMouse"));
    EXPECT_FALSE(engine->isPlaying());
}

TEST_F(TrackCardTest, PlaylistClicksPlayOrSelectAndTheBarFollows)
{
    engine->setIsPlaylist(true);
    track(QStringLiteral("a.mp4"));
    track(QStringLiteral("b.mp4"));
    track(QStringLiteral("c.mp4"));
    show();
    // In a playlist the first track is current at first, so the bar reads "NOW 1 of 3".
    EXPECT_EQ(text(part("positionText")), QStringLiteral("NOW 1 of 3"));
    EXPECT_EQ(text(part("currentName")), QStringLiteral("a.mp4"));
    EXPECT_TRUE(part("nextButton")->isEnabled());
    EXPECT_EQ(entryTexts(card(QStringLiteral("a.mp4"))->property("contextEntries")),
              QStringList{QStringLiteral("Remove from Playlist\u2026")});
    // The current card, a, reads "NEXT UP" while paused; b, not current, shows no state text.
    EXPECT_EQ(text(part(card(QStringLiteral("a.mp4")), "stateText")), QStringLiteral("NEXT UP"));
    EXPECT_FALSE(part(card(QStringLiteral("b.mp4")), "stateText")->isVisible());

    // Paused and released: a click on another item only selects it.
    click(part(card(QStringLiteral("c.mp4")), "previewMouse"));
    EXPECT_EQ(engine->playlistIndex(), 2);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(text(part("positionText")), QStringLiteral("NOW 3 of 3"));
    // Next is disabled on the last of 3 items until loop is on.
    EXPECT_FALSE(part("nextButton")->isEnabled()) << "the last item without loop";
    engine->setLoop(true);
    EXPECT_TRUE(part("nextButton")->isEnabled());

    // The list row's click on another item takes it too.
    click(part(row(QStringLiteral("b.mp4")), "fileName"));
    EXPECT_EQ(engine->playlistIndex(), 1);
    EXPECT_EQ(text(part(row(QStringLiteral("b.mp4")), "stateText")), QStringLiteral("NEXT UP"));
}

TEST_F(TrackCardTest, DraggingACardOntoAnotherMovesItAndKeepsTheCurrentItem)
{
    engine->setIsPlaylist(true);
    track(QStringLiteral("a.mp4"));
    track(QStringLiteral("b.mp4"));
    VideoTrack *c = track(QStringLiteral("c.mp4"));
    // b is made current before the drag, so the test can check that the current item follows its
    // track.
    engine->playItem(1, false); // b is current
    show();

    QQuickItem *from = part(card(QStringLiteral("c.mp4")), "previewMouse");
    QQuickItem *onto = part(card(QStringLiteral("a.mp4")), "previewMouse");
    const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
    const QPoint end = onto->mapToScene(QPointF(onto->width() / 2, onto->height() / 2)).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, start);
    // Ten moves of 10 ms each turn the press into a drag, and card a sees the hover before the
    // release.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window.get(), start + (end - start) * step / 10, 10);
    EXPECT_TRUE(card(QStringLiteral("a.mp4"))->property("dropHover").toBool());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, end);

    // c goes to place 0 and pushes the others down: a, b, c becomes c, a, b. b moves from index 1
    // to 2 and playlistIndex follows it.
    ASSERT_EQ(engine->tracks().size(), 3);
    EXPECT_EQ(engine->tracks()[0], c);
    EXPECT_EQ(engine->tracks()[2]->fileName(), QStringLiteral("b.mp4"));
    EXPECT_EQ(engine->playlistIndex(), 2) << "b stays the current item";
    EXPECT_FALSE(card(QStringLiteral("a.mp4"))->property("dropHover").toBool());
    // The message counts places from 1, so index 0 reads "place 1".
    EXPECT_EQ(engine->message(), QStringLiteral("Moved \u201cc.mp4\u201d to place 1"));
    // Every row reads its new place; the accent stays on b.
    EXPECT_EQ(text(part(card(QStringLiteral("c.mp4")), "positionText")), QStringLiteral("1"));
    EXPECT_EQ(text(part(card(QStringLiteral("a.mp4")), "positionText")), QStringLiteral("2"));
    EXPECT_EQ(text(part(card(QStringLiteral("b.mp4")), "positionText")), QStringLiteral("3"));
    EXPECT_TRUE(part(card(QStringLiteral("b.mp4")), "stateText")->isVisible());
    EXPECT_EQ(text(part(row(QStringLiteral("c.mp4")), "positionText")), QStringLiteral("1"));
}

TEST_F(TrackCardTest, ADropOutsideAPlaylistOrOfAStrangerChangesNothing)
{
    VideoTrack *a = track(QStringLiteral("a.mp4"));
    VideoTrack *b = track(QStringLiteral("b.mp4"));
    show();
    QObject *cardA = card(QStringLiteral("a.mp4"));
    QVariant accepted;
    // dropIdentity returns whether the card takes a drop of the track with the given id text.
    QMetaObject::invokeMethod(cardA, "dropIdentity", Q_RETURN_ARG(QVariant, accepted), Q_ARG(QVariant, b->idText()));
    EXPECT_FALSE(accepted.toBool()) << "a show refuses drops";
    engine->setIsPlaylist(true);
    // In a playlist, an id text that names no track is offered to a; the order stays a, b.
    QMetaObject::invokeMethod(cardA, "dropIdentity", Q_RETURN_ARG(QVariant, accepted),
                              Q_ARG(QVariant, QStringLiteral("not a track")));
    EXPECT_EQ(engine->tracks()[0], a);
    EXPECT_EQ(engine->tracks()[1], b);
}

TEST_F(TrackCardTest, ScreensRowChipsFollowThePlaylistScreens)
{
    engine->setIsPlaylist(true);
    show();
    const OutputTarget dell = outputs.target(QStringLiteral("Screen 2"));
    // The chip's objectName is "screenChip:" plus the target id; the UTF-8 temporary lives until
    // the statement ends, long enough for part to search with it.
    QQuickItem *chip = part(QStringLiteral("screenChip:%1").arg(dell.id()).toUtf8().constData());
    // allMonitorsButton shows with the two external monitors, and the "no monitors" text hides.
    EXPECT_TRUE(part("allMonitorsButton")->isVisible()) << "two external monitors";
    EXPECT_FALSE(part("noMonitorsText")->isVisible());
    // The starting state is read first, so the check holds either way: a click flips on, and help
    // describes the new state.
    const bool onBefore = chip->property("on").toBool();
    click(chip);
    EXPECT_NE(chip->property("on").toBool(), onBefore);
    EXPECT_EQ(chip->property("help").toString(),
              chip->property("on").toBool() ? QStringLiteral("Playing on Screen 2 \u2014 click to remove")
                                            : QStringLiteral("Also play on Screen 2"));
    const QString ownId = outputs.target(QStringLiteral("This Computer")).id();
    QQuickItem *own = part(QStringLiteral("screenChip:%1").arg(ownId).toUtf8().constData());
    // The chip for the built-in screen is titled "This Computer" with "full screen here" beneath.
    EXPECT_EQ(text(part(own, "chipTitle")), QStringLiteral("This Computer"));
    EXPECT_EQ(text(part(own, "chipSubtitle")), QStringLiteral("full screen here"));
}

} // namespace
