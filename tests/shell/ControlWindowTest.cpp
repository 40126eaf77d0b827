// The application's window QML with its menu bar drawn from the menu model, offscreen on an
// engine of fakes: the menus are there in order and the entries' shortcuts reach the engine.
#include "ControlWindowLoader.h"
#include "EngineFixture.h"
#include "MenuModel.h"

#include <QApplication>
#include <QPointer>
#include <QQmlError>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <functional>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

QGuiApplication &guiApplication()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        static int argc = 1;
        static char name[] = "control-window-test";
        static char *argv[] = {name, nullptr};
        // A QApplication, as the program has: with Qt Widgets linked, QTest's mouse and key
        // helpers take the application for one.
        auto *application = new QApplication(argc, argv); // kept for the whole test process
        // The pointer's hover opens submenus, as on a desktop; the offscreen platform's own hint is off.
        QGuiApplication::styleHints()->setUseHoverEffects(true);
        return application;
    }();
    return *app;
}

class ControlWindowTest : public ::testing::Test {
protected:
    ControlWindowTest()
    {
        engine = &fixture.make();
        menus = std::make_unique<MenuModel>(*engine, ControlWindowLoader::quietActions([this] { ++quits; }));
        window = ControlWindowLoader::load(qml, *engine, *menus);
    }

    void SetUp() override
    {
        ASSERT_TRUE(window);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    struct GuiFirst {
        GuiFirst() { guiApplication(); }
    } gui;
    EngineFixture fixture;
    PlayerEngine *engine = nullptr;
    int quits = 0;
    std::unique_ptr<MenuModel> menus;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(ControlWindowTest, WindowHasItsSizesAndTheMenusInOrder)
{
    EXPECT_EQ(window->title(), QStringLiteral("New Session \u2014 Vantelo"));
    engine->saveSession(QStringLiteral("Gala"));
    EXPECT_EQ(window->title(), QStringLiteral("Gala \u2014 Vantelo")) << "the title follows the open session";
    EXPECT_EQ(window->size(), QSize(1180, 760));
    EXPECT_EQ(window->minimumSize(), QSize(960, 600));
    QQmlExpression menuTitles(qmlContext(window.get()), window.get(),
                              QStringLiteral("(function() { var titles = []; for (var i = 0; i < menuBar.count; ++i) "
                                             "titles.push(menuBar.menuAt(i).title); return titles.join('|'); })()"));
    const QStringList titles = menuTitles.evaluate().toString().split(QLatin1Char('|'));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Vantelo"), QStringLiteral("File"), QStringLiteral("Playback"),
                                   QStringLiteral("Help")}));
}

TEST_F(ControlWindowTest, ShortcutsTriggerTheirEntries)
{
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(engine->loop());
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(engine->screensLive());
    engine->setCurrentTime(7);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(engine->currentTime(), 0);
    QTest::keyClick(window.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(engine->timelineZoom(), 1.5);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(engine->showSaveAsSheet());
    engine->setShowSaveAsSheet(false);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

TEST_F(ControlWindowTest, ClosingTheWindowAsksTheApplicationToQuit)
{
    QSignalSpy quitAsked(&qml, &QQmlEngine::quit);
    window->close();
    EXPECT_EQ(quitAsked.count(), 1);
}

} // namespace

namespace {

// A muted card's volume slider refuses drags and looks it: its fill loses the accent colour.
TEST_F(ControlWindowTest, AMutedCardsVolumeSliderIsDimmed)
{
    VideoTrack *track = fixture.addTrack(QStringLiteral("a.mp4"));
    track->setVolume(1.0f);
    QQuickItem *slider = nullptr;
    const std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *under) -> QQuickItem * {
        if (under->objectName() == QLatin1String("volumeSlider") && under->isVisible())
            return under;
        for (QQuickItem *child : under->childItems()) {
            if (QQuickItem *found = search(child))
                return found;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return (slider = search(window->contentItem())) != nullptr; }, 30000))
        << "the card's volume slider";
    const auto fill = [&] {
        QQuickTest::qWaitForPolish(window.get());
        const QPointF at = slider->mapToScene(QPointF(slider->width() * 0.3, slider->height() / 2));
        return window->grabWindow().pixelColor(at.toPoint());
    };
    const QColor enabled = fill();
    track->setMuted(true);
    ASSERT_FALSE(slider->isEnabled());
    const QColor disabled = fill();
    EXPECT_GT(enabled.hsvSaturation(), 120) << "the accent fill: " << enabled.name().toStdString();
    EXPECT_LT(disabled.hsvSaturation(), 60) << "the disabled fill: " << disabled.name().toStdString();
}

TEST_F(ControlWindowTest, DisabledControlsAndMenuEntriesAreDimmed)
{
    // The save sheet's Save button, disabled while no name is typed.
    engine->setShowSaveAsSheet(true);
    auto *sheet = window->findChild<QObject *>(QStringLiteral("saveSheet"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 30000));
    auto *save = window->findChild<QObject *>(QStringLiteral("saveSheetSaveButton"));
    ASSERT_NE(save, nullptr);
    ASSERT_FALSE(save->property("enabled").toBool());
    QQmlExpression buttonText(qmlContext(save), save, QStringLiteral("String(palette.buttonText)"));
    EXPECT_EQ(buttonText.evaluate().toString(), QStringLiteral("#6e6e6e"));

    // The colour each Playback entry's title is drawn in, by title; a menu makes its entries
    // when it opens.
    QQmlExpression playback(qmlContext(window.get()), window.get(), QStringLiteral("menuBar.menuAt(2)"));
    auto *menu = qvariant_cast<QObject *>(playback.evaluate());
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000)) << "the Playback menu opened";
    QQmlExpression colours(qmlContext(window.get()), window.get(),
                           QStringLiteral("(function() { var menu = menuBar.menuAt(2); var out = {};"
                                          " for (var i = 0; i < menu.count; ++i) { var item = menu.itemAt(i);"
                                          " if (item.text) out[item.text] = String(item.shownColor); } return out; })()"));
    const QVariantMap byTitle = colours.evaluate().toMap();
    ASSERT_FALSE(engine->canUndoCues());
    const QString undo = byTitle.value(QStringLiteral("Undo Cue Change   (Ctrl+Z)")).toString();
    const QString play = byTitle.value(QStringLiteral("Play   (Space)")).toString();
    ASSERT_FALSE(undo.isEmpty());
    ASSERT_FALSE(play.isEmpty());
    EXPECT_EQ(undo, QStringLiteral("#6e6e6e")) << "the theme's dimmed text";
    EXPECT_NE(undo, play) << "a disabled entry does not look like an enabled one";
}

} // namespace

namespace {

// The entries' titles of the menu bar's menu `index`, separators as "-", submenus as ">title".
QStringList menuTitles(QQuickWindow *window, int index)
{
    QQmlExpression titles(qmlContext(window), window,
                          QStringLiteral("(function() { var menu = menuBar.menuAt(%1); var out = [];"
                                         " for (var i = 0; i < menu.count; ++i) { var item = menu.itemAt(i);"
                                         " out.push(!item ? '?' : item.subMenu ? '>' + item.subMenu.title"
                                         " : item.text === undefined ? '-' : item.text); }"
                                         " return out.join('|'); })()")
                              .arg(index));
    return titles.evaluate().toString().split(QLatin1Char('|'));
}

QObject *barMenu(QQuickWindow *window, int index)
{
    QQmlExpression menu(qmlContext(window), window, QStringLiteral("menuBar.menuAt(%1)").arg(index));
    return qvariant_cast<QObject *>(menu.evaluate());
}

// Every menu keeps all its entries after any use of any of its submenus: opened by the pointer,
// an entry chosen, and the JavaScript heap collected (as it may be at any moment of a run).
TEST_F(ControlWindowTest, MenusKeepTheirEntriesAfterTheirSubmenusAreUsed)
{
    QQmlExpression count(qmlContext(window.get()), window.get(), QStringLiteral("menuBar.count"));
    const int menuCount = count.evaluate().toInt();
    ASSERT_EQ(menuCount, 4);
    int submenusUsed = 0;
    for (int index = 0; index < menuCount; ++index) {
        QObject *menu = barMenu(window.get(), index);
        ASSERT_NE(menu, nullptr);
        SCOPED_TRACE(menu->property("title").toString().toStdString());
        QMetaObject::invokeMethod(menu, "open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000));
        const QStringList before = menuTitles(window.get(), index);
        ASSERT_GT(before.size(), 1);
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000));

        for (int row = 0; row < before.size(); ++row) {
            if (!before.at(row).startsWith(QLatin1Char('>')))
                continue;
            SCOPED_TRACE(before.at(row).toStdString());
            ++submenusUsed;
            for (const bool choose : {true, false}) {
                QMetaObject::invokeMethod(menu, "open");
                ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000));
                QQuickItem *entry = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, row));
                ASSERT_NE(entry, nullptr);
                auto *submenu = entry->property("subMenu").value<QObject *>();
                ASSERT_NE(submenu, nullptr);
                // The pointer onto the submenu's entry opens it, as a hand does.
                QQuickTest::qWaitForPolish(window.get());
                const QPoint onEntry = entry->mapToScene({entry->width() / 2, entry->height() / 2}).toPoint();
                QTest::mouseMove(window.get(), onEntry - QPoint(0, int(entry->height())));
                QTest::mouseMove(window.get(), onEntry);
                ASSERT_TRUE(QTest::qWaitFor([&] { return submenu->property("opened").toBool(); }, 30000));
                if (choose) {
                    QQuickItem *last = nullptr;
                    const int entries = submenu->property("count").toInt();
                    ASSERT_GT(entries, 0);
                    QMetaObject::invokeMethod(submenu, "itemAt", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, entries - 1));
                    ASSERT_NE(last, nullptr);
                    QQuickTest::qWaitForPolish(window.get());
                    const QPoint at = last->mapToScene({last->width() / 2, last->height() / 2}).toPoint();
                    QTest::mouseMove(window.get(), at);
                    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
                } else {
                    QTest::keyClick(window.get(), Qt::Key_Escape);
                    QTest::keyClick(window.get(), Qt::Key_Escape);
                }
                ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000))
                    << "the menu closed";
                qml.collectGarbage();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

                QMetaObject::invokeMethod(menu, "open");
                ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 30000));
                EXPECT_EQ(menuTitles(window.get(), index).join(QStringLiteral(" | ")).toStdString(),
                          before.join(QStringLiteral(" | ")).toStdString())
                    << (choose ? "after a choice" : "after Esc twice");
                QMetaObject::invokeMethod(menu, "close");
                ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 30000));
            }
        }
    }
    EXPECT_GE(submenusUsed, 1) << "the Playback menu's Fade Time at least";
    EXPECT_EQ(engine->fadeSeconds(), 3) << "the last fade choice was taken";
}

} // namespace

namespace {

// The middle of the menu bar's title `index`, in the window.
QPoint titleCentre(QQuickWindow *window, int index)
{
    QQmlExpression title(qmlContext(window), window, QStringLiteral("menuBar.itemAt(%1)").arg(index));
    auto *item = qvariant_cast<QQuickItem *>(title.evaluate());
    EXPECT_NE(item, nullptr) << "title " << index;
    if (!item)
        return {};
    QQuickTest::qWaitForPolish(window);
    return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
}

// After a menu is closed with Esc while the pointer stays on its title, the bar is at rest: the
// pointer passing over the titles opens nothing, and the next click on a title opens that
// title's menu, the same title or another. While a menu is open, the pointer still moves it from
// title to title.
TEST_F(ControlWindowTest, AfterEscTheMenuBarOpensMenusOnClicksOnly)
{
    QQmlExpression count(qmlContext(window.get()), window.get(), QStringLiteral("menuBar.count"));
    const int menuCount = count.evaluate().toInt();
    ASSERT_EQ(menuCount, 4);
    const auto openMenus = [&] {
        QStringList open;
        for (int index = 0; index < menuCount; ++index) {
            QObject *menu = barMenu(window.get(), index);
            if (menu && menu->property("visible").toBool())
                open.append(menu->property("title").toString());
        }
        return open.join(QLatin1Char(' ')).toStdString();
    };
    const QPoint away(window->width() / 2, window->height() / 2);
    for (const int next : {1, 2}) {
        SCOPED_TRACE(next == 1 ? "the same title" : "another title");
        QObject *file = barMenu(window.get(), 1);
        QObject *nextMenu = barMenu(window.get(), next);
        ASSERT_TRUE(file && nextMenu);
        QTest::mouseMove(window.get(), titleCentre(window.get(), 1));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, titleCentre(window.get(), 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->property("opened").toBool(); }, 30000)) << "a click opens File";
        // While a menu is open, the pointer on another title opens that title's menu instead.
        QObject *playback = barMenu(window.get(), 2);
        QTest::mouseMove(window.get(), titleCentre(window.get(), 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return playback->property("opened").toBool(); }, 30000));
        QTest::mouseMove(window.get(), titleCentre(window.get(), 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->property("opened").toBool(); }, 30000));
        ASSERT_EQ(openMenus(), "File");
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !file->property("visible").toBool(); }, 30000)) << "Esc closes it";

        // The pointer across the other titles and back to the one it clicks next.
        for (const int index : {2, 3, 0, next}) {
            QTest::mouseMove(window.get(), titleCentre(window.get(), index));
            EXPECT_EQ(openMenus(), "") << "the pointer on title " << index;
        }
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, titleCentre(window.get(), next));
        EXPECT_TRUE(QTest::qWaitFor([&] { return nextMenu->property("opened").toBool(); }, 30000))
            << "the click opens its menu; open: " << openMenus();

        // A click on the open menu's title closes it; the pointer leaves the bar.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, titleCentre(window.get(), next));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openMenus().empty(); }, 30000));
        QTest::mouseMove(window.get(), away);
    }
}

} // namespace

namespace {

// Every visible item named `name` under `under`.
void visibleNamed(QQuickItem *under, const QString &name, QList<QQuickItem *> &into)
{
    if (!under->isVisible())
        return;
    if (under->objectName() == name)
        into.append(under);
    for (QQuickItem *child : under->childItems())
        visibleNamed(child, name, into);
}

// Removing videos from the session, by each of the window's ways, takes their cards, rows, menu
// entries and timeline away without a word in the log: no binding reads a removed video.
TEST_F(ControlWindowTest, RemovingVideosLogsNothing)
{
    QStringList warnings;
    QObject::connect(&qml, &QQmlEngine::warnings, &qml, [&](const QList<QQmlError> &list) {
        for (const QQmlError &warning : list)
            warnings.append(warning.toString());
    });
    engine->setSimpleMode(false); // the advanced show: remove buttons, the context menu, the timeline
    engine->setPreviewMode(true);
    engine->setPreviewCount(4);
    ASSERT_GE(engine->targets().size(), 4);
    QList<QPointer<VideoTrack>> tracks;
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
        VideoTrack *track = fixture.addTrack(QString::fromLatin1(name));
        engine->assign(track, engine->targets().at(tracks.size()));
        fixture.showOnScreen(track);
        tracks.append(track);
    }
    engine->setFilmstripTrackID(tracks.first()->id()); // the timeline's thumbnails come from a.mp4

    const auto shown = [&](const char *name) {
        QQuickTest::qWaitForPolish(window.get());
        QList<QQuickItem *> found;
        visibleNamed(window->contentItem(), QString::fromLatin1(name), found);
        return found;
    };
    // The card or row of a video, scrolled into the window, as a hand would.
    QObject *grid = window->findChild<QObject *>(QStringLiteral("screensGrid"));
    ASSERT_NE(grid, nullptr);
    const auto holderOf = [&](const char *kind, VideoTrack *track) -> QQuickItem * {
        const int contain = 4; // ItemView.Contain
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, int(engine->tracks().indexOf(track))),
                                  Q_ARG(int, contain));
        for (QQuickItem *holder : shown(kind)) {
            if (holder->property("track").value<QObject *>() == track)
                return holder;
        }
        return nullptr;
    };
    const auto partOf = [&](QQuickItem *holder, const char *name) -> QQuickItem * {
        QList<QQuickItem *> found;
        visibleNamed(holder, QString::fromLatin1(name), found);
        return found.isEmpty() ? nullptr : found.first();
    };
    const auto clickAt = [&](QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) {
        QQuickTest::qWaitForPolish(window.get());
        const QPoint at = target->mapToScene({target->width() / 2, target->height() / 2}).toPoint();
        QTest::mouseMove(window.get(), at);
        QTest::mouseClick(window.get(), button, {}, at);
    };
    // Gone from the engine, freed, and every view drawn again without it.
    const auto gone = [&](const QPointer<VideoTrack> &track) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return track.isNull();
        }, 30000));
        QQuickTest::qWaitForPolish(window.get());
        window->grabWindow();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackCard").size() == 4; }, 30000));
    window->grabWindow();
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();

    // The card's trash button.
    QQuickItem *card = holderOf("trackCard", tracks[0]);
    ASSERT_NE(card, nullptr);
    clickAt(partOf(card, "removeButton"));
    gone(tracks[0]);
    EXPECT_TRUE(warnings.isEmpty()) << "the trash button:\n" << warnings.join(QLatin1Char('\n')).toStdString();
    warnings.clear();

    // The card's context menu: "Remove from Session".
    card = holderOf("trackCard", tracks[1]);
    ASSERT_NE(card, nullptr);
    clickAt(partOf(card, "previewMouse"), Qt::RightButton);
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickTest::qWaitForPolish(window.get());
        const std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *under) -> QQuickItem * {
            if (!under->isVisible())
                return nullptr;
            if (under->inherits("QQuickMenuItem") && under->property("text").toString() == QStringLiteral("Remove from Session"))
                return under;
            for (QQuickItem *child : under->childItems()) {
                if (QQuickItem *found = search(child))
                    return found;
            }
            return nullptr;
        };
        return (entry = search(window->contentItem())) != nullptr;
    }, 30000));
    clickAt(entry);
    gone(tracks[1]);
    EXPECT_TRUE(warnings.isEmpty()) << "the context menu:\n" << warnings.join(QLatin1Char('\n')).toStdString();
    warnings.clear();

    // A playlist's card and a playlist's compact row, each after the question.
    engine->setIsPlaylist(true);
    fixture.dialogs.alertAnswers = {0, 0}; // Remove
    card = holderOf("trackCard", tracks[2]);
    ASSERT_NE(card, nullptr);
    clickAt(partOf(card, "removeButton"));
    ASSERT_EQ(fixture.dialogs.alerts.size(), 1) << "a playlist's trash button asks first";
    ASSERT_EQ(engine->tracks().size(), 1);
    gone(tracks[2]);
    EXPECT_TRUE(warnings.isEmpty()) << "a playlist's card:\n" << warnings.join(QLatin1Char('\n')).toStdString();
    warnings.clear();

    engine->setPlaylistAsList(true);
    QQuickItem *row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = holderOf("playlistRow", tracks[3])) != nullptr; }, 30000));
    clickAt(partOf(row, "removeButton"));
    ASSERT_EQ(fixture.dialogs.alerts.size(), 2) << "the row's trash button asks first";
    gone(tracks[3]);
    EXPECT_TRUE(warnings.isEmpty()) << "a playlist's row:\n" << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(engine->tracks().isEmpty());
}

} // namespace
