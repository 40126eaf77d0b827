// The session sidebar on an engine of fakes: which rows it lists, which is selected, what a click,
// the arrow keys and Return do, its context menu, the empty state and the editing gate.
#include "ControlViewFixture.h"
#include "SessionStore.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtGlobal>

namespace {

// The binding loops Qt logs while it lives; every message still reaches the handler before it.
class BindingLoopLog {
public:
    // The previous handler is saved at installation so that record can pass every message on to
    // it.
    BindingLoopLog() : m_previous(qInstallMessageHandler(&record)) { s_current = this; }
    ~BindingLoopLog()
    {
        // s_current is cleared before the old handler returns, so a message arriving during the
        // swap is not recorded into a dying log.
        s_current = nullptr;
        qInstallMessageHandler(m_previous);
    }
    // Copies are forbidden because the static s_current points to this one instance.
    BindingLoopLog(const BindingLoopLog &) = delete;
    BindingLoopLog &operator=(const BindingLoopLog &) = delete;

    // Each logged message containing "Binding loop", in the order it arrived.
    QStringList loops;

private:
    // A message is recorded only while a log is alive and its text contains "Binding loop". Every
    // message is still passed on to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        if (message.contains(QStringLiteral("Binding loop")))
            s_current->loops.append(message);
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    // There is a single static slot, so only one log can record at a time.
    static inline BindingLoopLog *s_current = nullptr;
    QtMessageHandler m_previous;
};

// Fixture for the session sidebar. Its helpers find rows by name, list the visible rows top to
// bottom, and save sessions of either kind.
class SessionSidebarTest : public ControlViewFixture {
protected:
    // The row of that name (the demo's or a saved session's) as it is shown now.
    QQuickItem *row(const QString &name) const
    {
        // Pending events are processed first so that the rows reflect the latest engine change.
        // Demo rows are searched before session rows, and the first visible match wins.
        QCoreApplication::processEvents();
        for (const char *kind : {"demoRow", "sessionRow"}) {
            for (QQuickItem *candidate : items(kind)) {
                if (candidate->isVisible() && candidate->property("name").toString() == name)
                    return candidate;
            }
        }
        return nullptr;
    }
    QStringList rowNames() const
    {
        QQuickTest::qWaitForPolish(window.get());
        // Sorting by scene y gives the on-screen order from top to bottom, whatever order items()
        // returns.
        QList<QQuickItem *> rows = items("demoRow") + items("sessionRow");
        rows.removeIf([](QQuickItem *r) { return !r->isVisible(); });
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList names;
        for (QQuickItem *r : rows)
            names << r->property("name").toString();
        return names;
    }
    // The rows that look selected: filled as the open session, or outlined (the list's cursor).
    QStringList looksSelected() const
    {
        // A row counts as selected if it is filled as the open session or has a border wider than
        // zero.
        QStringList names;
        for (const QString &name : rowNames()) {
            QQuickItem *r = row(name);
            const auto *border = r->property("border").value<QObject *>();
            if (r->property("selected").toBool() || (border && border->property("width").toReal() > 0))
                names << name;
        }
        return names;
    }
    void saveShow(const QString &name)
    {
        // The kind is set before saving so the session is stored as a show. Saving also makes it
        // the open session.
        engine->setIsPlaylist(false);
        engine->saveSession(name);
    }
    void savePlaylist(const QString &name)
    {
        engine->setIsPlaylist(true);
        engine->saveSession(name);
    }
};

TEST_F(SessionSidebarTest, ListsTheDemoAndTheSessionsOfTheOpenKind)
{
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Demo Show")});
    EXPECT_TRUE(shown("noSessionsOverlay"));
    EXPECT_EQ(text("emptySectionTitle"), QStringLiteral("Shows")) << "the title stays without rows";

    saveShow(QStringLiteral("Gala"));
    saveShow(QStringLiteral("Act 2"));
    savePlaylist(QStringLiteral("Foyer Loop"));
    engine->setIsPlaylist(false);
    // The playlist "Foyer Loop" is left out of the shows. "Act 2" comes before "Gala" even though
    // Gala was saved first.
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Demo Show"), QStringLiteral("Act 2"), QStringLiteral("Gala")}));
    EXPECT_FALSE(shown("noSessionsOverlay"));
    EXPECT_EQ(find("demoRow")->property("help").toString(),
              QStringLiteral("Built-in demo — always here, can’t be changed or deleted"));

    engine->setIsPlaylist(true);
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Demo Playlist"), QStringLiteral("Foyer Loop")}));
    EXPECT_EQ(text("sessionsSectionTitle"), QStringLiteral("Playlists"));
}

TEST_F(SessionSidebarTest, NamesThatLookLikeMarkupAreShownAsTyped)
{
    // Each name is written straight to the store, which skips the engine's cleaning, and the names
    // are then reloaded.
    for (const QString &name : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=x onerror=alert(1)>"),
                                QStringLiteral("Tom &amp; Jerry")}) {
        // As a session file written elsewhere may name itself: saving here cleans such names.
        ASSERT_TRUE(engine->store().save(Session(name, {}, false, std::nullopt, std::nullopt, std::nullopt)).ok());
        engine->reloadNames();
        QQuickItem *shownRow = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (shownRow = row(name)) != nullptr; }, 30000))
            << "waited for the row of " << name.toStdString() << "; " << engine->message().toStdString();
        auto *title = shownRow->findChild<QQuickItem *>(QStringLiteral("rowTitle"));
        ASSERT_NE(title, nullptr);
        // Drawn as markup, the text would be one bold "x", an image or "Tom & Jerry": narrower.
        const qreal typed = QFontMetricsF(title->property("font").value<QFont>()).horizontalAdvance(name);
        const qreal drawn = title->property("contentWidth").toReal();
        if (typed <= title->width())
            EXPECT_NEAR(drawn, typed, 2) << name.toStdString();
        else // cut with an ellipsis, the row full
            EXPECT_GT(drawn, title->width() - 20) << name.toStdString();
    }
}

TEST_F(SessionSidebarTest, TheOpenSessionIsSelectedAndSelectingItAgainDoesNothing)
{
    fixture.addTrack(QStringLiteral("a.mp4"));
    saveShow(QStringLiteral("Gala"));
    saveShow(QStringLiteral("Act 2")); // open now, with the same video
    fixture.addTrack(QStringLiteral("b.mp4"));  // not saved
    ASSERT_NE(row(QStringLiteral("Act 2")), nullptr);
    EXPECT_TRUE(row(QStringLiteral("Act 2"))->property("selected").toBool());
    EXPECT_FALSE(row(QStringLiteral("Gala"))->property("selected").toBool());

    click(row(QStringLiteral("Act 2")));
    // The unsaved b.mp4 is still there, so clicking the open session did not reload it from its
    // file.
    EXPECT_EQ(engine->tracks().size(), 2) << "selecting the open session does not reopen it";

    click(row(QStringLiteral("Gala")));
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala"));
    // Opening Gala loads its one saved track and drops the unsaved one.
    EXPECT_EQ(engine->tracks().size(), 1);
    EXPECT_TRUE(row(QStringLiteral("Gala"))->property("selected").toBool());

    click(row(QStringLiteral("Demo Show")));
    EXPECT_TRUE(engine->isDemo());
    EXPECT_TRUE(row(QStringLiteral("Demo Show"))->property("selected").toBool());
}

// The rows read Demo Show, Act 2, Gala. Two presses of Up go from Gala to Demo Show without
// opening it, Down goes to Act 2, and Return opens Act 2.
TEST_F(SessionSidebarTest, ArrowsMoveWithoutOpeningAndReturnOpens)
{
    saveShow(QStringLiteral("Act 2"));
    saveShow(QStringLiteral("Gala"));
    click(row(QStringLiteral("Gala")));
    ASSERT_EQ(engine->sessionName(), QStringLiteral("Gala"));
    ASSERT_TRUE(item("sessionList")->hasActiveFocus());

    QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Gala")) << "moving the cursor opens nothing";
    EXPECT_FALSE(engine->isDemo());
    QTest::keyClick(window.get(), Qt::Key_Down);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(engine->sessionName(), QStringLiteral("Act 2"));
}

// In the program's own kind of window, whose popups keep a focus scope apart from its content:
// a closing sheet gives the focus back to the list that had it, and the list shows its cursor.
class SidebarInApplicationWindowTest : public SessionSidebarTest {
protected:
    // The demo video files are created before the window opens. The QML hosts ControlView inside
    // an ApplicationWindow and passes the engine in through testEngine.
    void SetUp() override
    {
        for (const char *name : {"Demo 1 Red.mp4", "Demo 2 Blue.mp4", "Demo 3 Green.mp4"})
            fixture.videoFile(QString::fromLatin1(name));
        open(R"(
import QtQuick
import QtQuick.Controls
import Vantelo.Control
ApplicationWindow {
    id: root
    required property QtObject testEngine
    width: 1180; height: 760; visible: true
    ControlView { objectName: "controlView"; anchors.fill: parent; engine: root.testEngine }
}
)");
    }
};

TEST_F(SidebarInApplicationWindowTest, OnlyTheOpenSessionLooksSelectedAfterSaveAsNewOrDeletingIt)
{
    saveShow(QStringLiteral("Act 2"));
    saveShow(QStringLiteral("Gala"));
    click(row(QStringLiteral("Act 2")));
    ASSERT_EQ(engine->sessionName(), QStringLiteral("Act 2"));
    ASSERT_TRUE(item("sessionList")->hasActiveFocus());
    ASSERT_EQ(looksSelected(), QStringList{QStringLiteral("Act 2")});

    click("saveAsNewButton");
    QObject *sheet = find("saveSheet");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 30000));
    // The name is set on the sheet and its save is invoked directly, as if typed and confirmed.
    sheet->setProperty("name", QStringLiteral("Act 3"));
    QMetaObject::invokeMethod(sheet, "save");
    ASSERT_EQ(engine->sessionName(), QStringLiteral("Act 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 30000));
    // Focus must return to the list after the sheet closes. Otherwise the list's cursor outline
    // would not be drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("sessionList")->hasActiveFocus(); }, 30000))
        << "the list has the focus again, so its cursor shows";
    EXPECT_TRUE(QTest::qWaitFor([&] { return looksSelected() == QStringList{QStringLiteral("Act 3")}; }, 30000))
        << looksSelected().join(QStringLiteral(", ")).toStdString();

    click(row(QStringLiteral("Act 3")), Qt::RightButton);
    click(waitForMenuItem(QStringLiteral("Delete Session…")));
    QObject *confirmation = find("deleteConfirmation");
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmation->property("opened").toBool(); }, 30000));
    click("deleteSessionButton");
    // Deleting the open session leaves no session open, so afterwards no row may look selected.
    ASSERT_TRUE(engine->sessionName().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirmation->property("visible").toBool(); }, 30000));
    item("sessionList")->forceActiveFocus(); // as a click on the list would
    EXPECT_TRUE(QTest::qWaitFor([&] { return looksSelected().isEmpty(); }, 30000))
        << "no session is open: " << looksSelected().join(QStringLiteral(", ")).toStdString();
}

TEST_F(SessionSidebarTest, ContextMenuOpensAgainAndAsksToDelete)
{
    fixture.addTrack(QStringLiteral("a.mp4"));
    saveShow(QStringLiteral("Gala"));
    fixture.addTrack(QStringLiteral("b.mp4"));

    click(row(QStringLiteral("Gala")), Qt::RightButton);
    click(waitForMenuItem(QStringLiteral("Open")));
    EXPECT_EQ(engine->tracks().size(), 1) << "Open reads the open session again from its file";

    // The row the menu is for is marked while the menu stands, and only that row.
    saveShow(QStringLiteral("Matinee"));
    click(row(QStringLiteral("Gala")), Qt::RightButton);
    QQuickItem *deleteItem = waitForMenuItem(QStringLiteral("Delete Session…"));
    // Only the row the menu was opened on is marked while the menu stands.
    EXPECT_TRUE(row(QStringLiteral("Gala"))->property("menuTarget").toBool());
    EXPECT_FALSE(row(QStringLiteral("Matinee"))->property("menuTarget").toBool());
    click(deleteItem);
    // The delete item only stores the name to delete and opens a confirmation; the session is
    // removed only by the confirm button.
    EXPECT_EQ(find("controlView")->property("deleteName").toString(), QStringLiteral("Gala"));
    EXPECT_TRUE(engine->sessionNames().contains(QStringLiteral("Gala"))) << "only asked, not deleted";
    QObject *confirmation = find("deleteConfirmation");
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmation->property("opened").toBool(); }, 30000));
    click("deleteSessionButton");
    EXPECT_FALSE(engine->sessionNames().contains(QStringLiteral("Gala")));
    EXPECT_FALSE(row(QStringLiteral("Matinee"))->property("menuTarget").toBool());
    engine->deleteSession(QStringLiteral("Matinee"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("noSessionsOverlay"); }, 30000));
}

// Each case gives the modes and whether the bottom bar and the delete item should appear.
struct GateCase {
    bool simpleMode;
    bool playlist;
    bool editing; // bottom bar and "Delete Session…"
};

class SidebarGateTest : public SessionSidebarTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SidebarGateTest, BottomBarAndDeleteOnlyOutsideTheSimpleShow)
{
    savePlaylist(QStringLiteral("Foyer"));
    saveShow(QStringLiteral("Gala"));
    engine->setIsPlaylist(GetParam().playlist);
    engine->setSimpleMode(GetParam().simpleMode);
    const QString name = GetParam().playlist ? QStringLiteral("Foyer") : QStringLiteral("Gala");

    EXPECT_EQ(shown("sidebarBottomBar"), GetParam().editing);
    click(row(name), Qt::RightButton);
    ASSERT_NE(waitForMenuItem(QStringLiteral("Open")), nullptr);
    EXPECT_EQ(menuItem(QStringLiteral("Delete Session…")) != nullptr, GetParam().editing);
}

// Only the simple show hides the editing controls. A simple playlist keeps them.
INSTANTIATE_TEST_SUITE_P(Modes, SidebarGateTest,
                         ::testing::Values(GateCase{false, false, true}, GateCase{true, false, false},
                                           GateCase{false, true, true}, GateCase{true, true, true}));

TEST_F(SessionSidebarTest, BottomBarActsOnTheEngine)
{
    EXPECT_FALSE(item("exportButton")->isEnabled()) << "nothing to export without a name";
    EXPECT_EQ(find("newSessionButton")->property("help").toString(),
              QStringLiteral("Start an empty session (Ctrl+N) — the open one is saved first"));
    EXPECT_EQ(find("importButton")->property("help").toString(), QStringLiteral("Import a .hlvsession file (Ctrl+Shift+O)"));
    EXPECT_EQ(find("exportButton")->property("help").toString(),
              QStringLiteral("Export the open session to a file (Ctrl+Shift+E)"));

    click("saveAsNewButton");
    // The button only sets the engine's flag, which is cleared again so no sheet stays pending.
    EXPECT_TRUE(engine->showSaveAsSheet());
    engine->setShowSaveAsSheet(false);

    // With the demo loaded, Export becomes enabled because a named session is now open.
    engine->loadSession(QStringLiteral("Demo Show"));
    EXPECT_TRUE(item("exportButton")->isEnabled()) << "an open demo can be exported";
    click("importButton");
    EXPECT_EQ(fixture.dialogs.openPanels.size(), 1);
}

// The sidebar swaps its title, its demo row, its rows and its empty state when the kind changes,
// from the simple show view (where its bottom bar appears) or the advanced one, with and without
// saved sessions of either kind.
TEST_F(SessionSidebarTest, SwitchingKindLogsNoBindingLoop)
{
    // The switch runs twice, first with no saved sessions and then with one of each kind, in both
    // the simple and the advanced view.
    for (const bool saved : {false, true}) {
        if (saved) {
            savePlaylist(QStringLiteral("Foyer Loop"));
            saveShow(QStringLiteral("Gala"));
        }
        const QStringList playlists = saved ? QStringList{QStringLiteral("Demo Playlist"), QStringLiteral("Foyer Loop")}
                                            : QStringList{QStringLiteral("Demo Playlist")};
        const QStringList shows = saved ? QStringList{QStringLiteral("Demo Show"), QStringLiteral("Gala")}
                                        : QStringList{QStringLiteral("Demo Show")};
        for (const bool simple : {true, false}) {
            SCOPED_TRACE(std::string(saved ? "with saved sessions" : "with none") + (simple ? ", simple view" : ", advanced"));
            engine->setSimpleMode(simple);
            QQuickTest::qWaitForPolish(window.get());
            // The log starts after polish so that only loops caused by the kind switch are
            // counted. It is destroyed at the end of each pass.
            BindingLoopLog log;
            click("playlistSegment");
            ASSERT_TRUE(engine->isPlaylist());
            EXPECT_EQ(rowNames(), playlists);
            EXPECT_EQ(shown("noSessionsOverlay"), !saved);
            // The bottom bar shows for a playlist even in the simple view, as the gate cases
            // require.
            EXPECT_TRUE(shown("sidebarBottomBar"));
            click("showSegment");
            ASSERT_FALSE(engine->isPlaylist());
            EXPECT_EQ(rowNames(), shows);
            EXPECT_TRUE(log.loops.isEmpty()) << log.loops.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
