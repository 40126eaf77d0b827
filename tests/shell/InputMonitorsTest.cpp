// The keyboard map and the click rule on a real Qt Quick window (offscreen), with an engine of
// fakes: keys reach the engine unless a field is being edited or a sheet has them.
#include "EngineFixture.h"
#include "InputMonitors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QGuiApplication &guiApplication()
{
    // Built on the first call only, then the same application is returned to every later test; the
    // pointer is never deleted, so the application lives until the process ends.
    static QGuiApplication *app = [] {
        // The environment has to be set before the application is constructed, because Qt reads
        // the platform plugin and the Quick backend when the application starts.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        // Static because Qt requires argc and argv to stay valid for as long as the application
        // object exists, and this one outlives the lambda.
        static int argc = 1;
        static char name[] = "input-monitors-test";
        static char *argv[] = {name, nullptr};
        // A QApplication, as the program has: with Qt Widgets linked, QTest's mouse and key
        // helpers take the application for one.
        return new QApplication(argc, argv); // kept for the whole test process
    }();
    return *app;
}

// Geometry the tests rely on: the field covers x 10 to 160 and y 10 to 40, so its centre is (85,
// 25). The rectangle named elsewhere has its centre at (270, 220), clear of both the field and the
// sheet. The sheet closes on Escape only. The last test sets sheetOpen to say that a sheet is open
// without any popup.
constexpr char windowQml[] = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 400; height: 300; visible: true
    property bool sheetOpen: false
    TextField { objectName: "field"; x: 10; y: 10; width: 150; height: 30 }
    Rectangle { objectName: "elsewhere"; x: 250; y: 200; width: 40; height: 40 }
    Popup {
        objectName: "sheet"; x: 10; y: 100; width: 200; height: 90
        focus: true; closePolicy: Popup.CloseOnEscape
        TextField { objectName: "sheetField"; width: 150; height: 30 }
    }
}
)";

// Members are built in declaration order: the application, the fixture, the engine pointer, the
// monitors, the QML engine, then the window. They are destroyed in reverse, so the window goes
// before the QML engine that made it, and the monitors go before the fixture that owns their
// engine.
class InputMonitorsTest : public ::testing::Test {
protected:
    // A missing window is recorded here with ADD_FAILURE, and SetUp then stops the test with
    // ASSERT_TRUE before any key or click uses the null window.
    InputMonitorsTest()
    {
        engine = &fixture.make();
        monitors = std::make_unique<InputMonitors>(*engine);
        QQmlComponent component(&qml);
        // setData compiles the inline text; the URL only gives the component a name and a base for
        // relative imports, so no file has to exist at that path.
        component.setData(windowQml, QUrl::fromLocalFile(QStringLiteral("/input-monitors-test/InputWindow.qml")));
        // qobject_cast yields null if the root object is not a QQuickWindow, and unique_ptr takes
        // ownership of whatever create returned.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window)
            ADD_FAILURE() << component.errorString().toStdString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(window);
        // The window is activated and the test waits until it is exposed, so that the key and
        // mouse events sent by each test reach a window that is shown and focused.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Looks up by objectName and returns null when no child of that name and type exists. The
    // sheet test looks the popup up as a QObject, because a Popup is not a QQuickItem.
    template <typename T = QQuickItem>
    T *item(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), k, modifiers);
    }

    void click(QQuickItem *target)
    {
        // Scene coordinates of a Quick item are window coordinates, so the field is clicked at
        // (85, 25).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The GUI application has to come before the fixture, which would make a plain one.
    struct GuiFirst {
        // Declared as the first member only so that its constructor runs before EngineFixture's.
        GuiFirst() { guiApplication(); }
    } gui;
    EngineFixture fixture;
    PlayerEngine *engine = nullptr;
    std::unique_ptr<InputMonitors> monitors;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

// Traced: Right seeks +5 to 5, Shift+Right +30 to 35, and Shift+Left −30 back to 5. Plus zooms
// from 1 to 1.5, and keypad Minus zooms back to 1. B turns blackout on, and Alt+B turns it off
// again. Space, with no videos loaded, only sets the message.
TEST_F(InputMonitorsTest, KeysOfTheMapReachTheEngine)
{
    key(Qt::Key_Space);
    EXPECT_EQ(engine->message(), QStringLiteral("Add videos first")) << "Space asked to play";
    key(Qt::Key_Right);
    EXPECT_EQ(engine->currentTime(), 5);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(engine->currentTime(), 35);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(engine->currentTime(), 5);
    key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(engine->timelineZoom(), 1.5);
    key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(engine->timelineZoom(), 1);
    key(Qt::Key_B);
    EXPECT_TRUE(engine->blackout());
    key(Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(engine->blackout()) << "Alt does not stop a key of the map";
}

TEST_F(InputMonitorsTest, ShiftedDigitFiresTheLightAndCtrlDigitDoesNot)
{
    // A US layout sends Key_Exclam for Shift+1; the expectation is light 1 all the same, and the 0
    // key is light 10.
    key(Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(engine->lastFired(), std::optional<qint64>(1));
    key(Qt::Key_0);
    EXPECT_EQ(engine->lastFired(), std::optional<qint64>(10));
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(engine->lastFired(), std::optional<qint64>(10));
    key(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(engine->lastFired(), std::optional<qint64>(10)) << "keypad digits are no light keys";
}

TEST_F(InputMonitorsTest, FieldBeingEditedKeepsItsKeysUntilEscape)
{
    auto *field = item("field");
    field->forceActiveFocus();
    key(Qt::Key_Space);
    key(Qt::Key_B);
    // The text " b" shows that both Space and B went into the field rather than to the engine.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral(" b"));
    EXPECT_TRUE(engine->message().isEmpty());
    EXPECT_FALSE(engine->blackout());

    key(Qt::Key_Escape);
    EXPECT_FALSE(field->hasActiveFocus());
    key(Qt::Key_B);
    EXPECT_TRUE(engine->blackout());
}

// Two cues are added, so the counts are traced as 2 → 1 (undo with nothing typed) → 1 (undo takes
// back the typed x) → 2 (redo returns to the cue history).
TEST_F(InputMonitorsTest, CtrlZUndoesCuesUnlessTheFieldHasTypingToUndo)
{
    engine->addCueAtPlayhead(1);
    engine->addCueAtPlayhead(2);
    auto *field = item("field");
    field->forceActiveFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(engine->cues().size(), 1) << "nothing typed: the cue edit is undone";
    key(Qt::Key_X);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(engine->cues().size(), 1);
    EXPECT_TRUE(field->property("text").toString().isEmpty()) << "the typing was undone";
    // The field has nothing left to undo, so redo goes to the cue history again.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(engine->cues().size(), 2);
    EXPECT_TRUE(field->property("text").toString().isEmpty());
}

TEST_F(InputMonitorsTest, ClickOutsideTheFieldEndsEditingAndClickInsideKeepsIt)
{
    auto *field = item("field");
    field->forceActiveFocus();
    // Clicking inside the field while it is being edited must leave its focus alone; only the
    // click on the rectangle outside it ends the editing.
    click(field);
    EXPECT_TRUE(field->hasActiveFocus());
    click(item("elsewhere"));
    EXPECT_FALSE(field->hasActiveFocus());
}

TEST_F(InputMonitorsTest, SheetKeepsTheKeysAndOneEscapeInItsFieldClosesIt)
{
    auto *sheet = window->findChild<QObject *>(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    // The popup opens through its open method, and opened only becomes true once its opening has
    // finished, so the test polls for it for up to 30 s.
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 30000));
    key(Qt::Key_Space);
    EXPECT_TRUE(engine->message().isEmpty()) << "a sheet has the keys";

    auto *field = item("sheetField");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    // One Escape must both end the field's editing and close the sheet; a second press is never
    // sent.
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 30000))
        << "one Escape closes the sheet while its field is being edited";

    // No popup is open at this point; only the window's sheetOpen property holds the keys back.
    window->setProperty("sheetOpen", true);
    key(Qt::Key_Space);
    EXPECT_TRUE(engine->message().isEmpty()) << "the window says a sheet is open";
}

} // namespace
