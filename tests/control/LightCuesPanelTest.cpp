// The Lights panel in a real window: the offset shows a stored value as it is, the names editor
// writes names and notes, a preset asks first, the light buttons and the cue rows act on the
// engine, and Clear All can be undone.
#include "LightPanelFormat.h"
#include "QmlWindowFixture.h"
#include "SessionLimits.h"

#include <QClipboard>
#include <QQmlError>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <limits>
#include <string>

// Registers the statically linked QML plugin so that "import Vantelo.Control" resolves in the
// windows below.
Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

// The window holds only the panel, 980 px wide. testEngine is required, so the window can be
// created only with the engine supplied.
constexpr char windowQml[] = R"(
import QtQuick
import QtQuick.Controls
import Vantelo.Control
ApplicationWindow {
    id: root
    required property QtObject testEngine
    width: 1000; height: 760; visible: true
    LightCuesPanel { objectName: "panel"; x: 10; y: 10; width: 980; engine: root.testEngine }
}
)";

class LightCuesPanelTest : public QmlWindowFixture {
protected:
    void SetUp() override
    {
        // Advanced mode is set before the window opens, so the panel starts out in its advanced
        // form.
        engine->setSimpleMode(false);
        open(windowQml);
        // The panel is kept so tests can measure other items against its width.
        panel = item(QStringLiteral("panel"));
    }

    QString offsetText() const
    {
        // findChild searches all of the stepper's descendants by objectName.
        return find(QStringLiteral("offsetStepper"))->findChild<QObject *>(QStringLiteral("stepperLabel"))->property("text").toString();
    }
    QQuickItem *offsetButton(const char *name) const
    {
        return find(QStringLiteral("offsetStepper"))->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    QQuickItem *panel = nullptr;
};

TEST_F(LightCuesPanelTest, TheOffsetShowsAStoredValueAsItIsAndOnlyAStepWrites)
{
    // 2500 is above the offset's top. It is shown as it is, and the short wait lets any binding
    // that might write back run first.
    engine->setLightOffsetMs(2500);
    EXPECT_EQ(offsetText(), QStringLiteral("Offset 2500 ms"));
    QTest::qWait(50);
    EXPECT_EQ(engine->lightOffsetMs(), 2500) << "showing it wrote nothing";
    // At 2500 increase is disabled. One step down lands on 2000, the top of the range, rather than
    // 2450.
    EXPECT_FALSE(offsetButton("increaseButton")->isEnabled());
    click(offsetButton("decreaseButton"));
    EXPECT_EQ(engine->lightOffsetMs(), 2000);

    engine->setLightOffsetMs(125.5);
    // The label drops the fraction (125.5 shows as 125), but the stored value keeps it.
    EXPECT_EQ(offsetText(), QStringLiteral("Offset 125 ms"));
    EXPECT_EQ(engine->lightOffsetMs(), 125.5);
    // One step up adds 50 and keeps the fraction: 125.5 + 50 = 175.5, shown as 175.
    click(offsetButton("increaseButton"));
    EXPECT_EQ(engine->lightOffsetMs(), 175.5);
    EXPECT_EQ(offsetText(), QStringLiteral("Offset 175 ms"));

    engine->setLightOffsetMs(-1980);
    // A step down from -1980 would reach -2030. It stops at -2000, the bottom, where decrease
    // becomes disabled.
    click(offsetButton("decreaseButton"));
    EXPECT_EQ(engine->lightOffsetMs(), -2000);
    EXPECT_EQ(offsetText(), QStringLiteral("Offset -2000 ms"));
    EXPECT_FALSE(offsetButton("decreaseButton")->isEnabled());
}

TEST_F(LightCuesPanelTest, ADamagedOffsetShowsTheValueInEffectAndPushesNothingOut)
{
    auto *label = qobject_cast<QQuickItem *>(find(QStringLiteral("offsetStepper"))->findChild<QObject *>(QStringLiteral("stepperLabel")));
    ASSERT_NE(label, nullptr);
    engine->setLightOffsetMs(-2000);
    // -2000 gives the widest in-range label. Its width is the reference for the damaged values
    // below.
    const qreal inRange = label->width();
    EXPECT_FALSE(label->property("truncated").toBool()) << "every offset in range is shown whole";

    // Values only a damaged settings file holds, which the engine uses as they are.
    for (const double damaged : {1e300, -std::numeric_limits<double>::max(), -99999999.0}) {
        SCOPED_TRACE(damaged);
        engine->setLightOffsetMs(damaged);
        EXPECT_EQ(engine->lightOffsetMs(), damaged) << "the value stays as stored";
        // The label shows exactly what LightPanelFormat::offsetLabel gives for the value.
        EXPECT_EQ(offsetText(), LightPanelFormat::offsetLabel(damaged));
        EXPECT_FALSE(label->property("truncated").toBool()) << "shown whole: " << offsetText().toStdString();
        // The label may grow by at most half of its in-range width.
        EXPECT_LE(label->width(), inRange * 1.5);
        // The Rec button and the last light button must still end within the panel's width, so
        // nothing is pushed out of it.
        QQuickItem *rec = item(QStringLiteral("recButton"));
        EXPECT_LE(rec->mapToItem(panel, QPointF(rec->width(), 0)).x(), panel->width());
        QQuickItem *lastLight = item(QStringLiteral("lightButton16"));
        EXPECT_LE(lastLight->mapToItem(panel, QPointF(lastLight->width(), 0)).x(), panel->width());
    }
    engine->setLightOffsetMs(1e300);
    // 1e300 is shown in exponent form.
    EXPECT_EQ(offsetText(), QStringLiteral("Offset 1e+300 ms"));
}

TEST_F(LightCuesPanelTest, TheNamesEditorWritesNamesAndNotes)
{
    EXPECT_FALSE(item(QStringLiteral("namesEditor"))->isVisible());
    click(item(QStringLiteral("editButtonsButton")));
    ASSERT_TRUE(item(QStringLiteral("namesEditor"))->isVisible());
    EXPECT_EQ(find(QStringLiteral("editButtonsButton"))->property("text").toString(), QStringLiteral("Done"));

    // Fields are numbered from 1, so nameField3 writes entry 2 of lightButtons. Ctrl+A selects the
    // old name, so the typed keys replace it.
    auto *field = item(QStringLiteral("nameField3"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    for (char key : std::string("Stage ON"))
        QTest::keyClick(window.get(), key);
    // The name is already stored before Return is pressed, and the light button shows it.
    EXPECT_EQ(engine->lightButtons().at(2), QStringLiteral("Stage ON")) << "every edit is written at once";
    EXPECT_EQ(item(QStringLiteral("lightButton3"))->findChild<QObject *>(QStringLiteral("lightButtonName"))->property("text").toString(),
              QStringLiteral("Stage ON"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Return only takes focus from the field; the name is already stored.
    EXPECT_FALSE(field->hasActiveFocus()) << "Return ends the editing";

    // Note stepper 3 edits entry 2 of lightNotes. One step up gives 63, shown with its note name
    // "D#4".
    QObject *stepper = find(QStringLiteral("noteStepper3"));
    auto *up = stepper->findChild<QQuickItem *>(QStringLiteral("increaseButton"));
    auto *down = stepper->findChild<QQuickItem *>(QStringLiteral("decreaseButton"));
    click(up);
    EXPECT_EQ(engine->lightNotes().at(2), 63);
    EXPECT_EQ(stepper->findChild<QObject *>(QStringLiteral("stepperLabel"))->property("text").toString(), QStringLiteral("63 D#4"));
    // 127 disables up and 0 disables down. A step up from 0 gives 1.
    engine->setLightNote(3, 127);
    EXPECT_FALSE(up->isEnabled());
    engine->setLightNote(3, 0);
    EXPECT_FALSE(down->isEnabled());
    click(up);
    EXPECT_EQ(engine->lightNotes().at(2), 1);

    // The same button, now labelled "Done", closes the editor.
    click(item(QStringLiteral("editButtonsButton")));
    EXPECT_FALSE(item(QStringLiteral("namesEditor"))->isVisible());
}

// The field holds more than the session's bound on a text, so whatever is typed or pasted is
// either kept whole or refused with the bound's message, never cut short without a word.
struct LongName {
    // Each case has a label for the trace, the text to paste, and whether it should be kept.
    const char *label;
    QString text;
    bool kept;
};

TEST_F(LightCuesPanelTest, ANameIsKeptWholeOrRefusedWithTheBoundsMessage)
{
    // The 33,000 "é" characters are fewer characters than the bound but take 66,000 bytes in
    // UTF-8, so they are refused. The bound is counted in bytes, not characters.
    const QList<LongName> names{
        {"40,000 characters, within the bound", QString(40'000, QLatin1Char('x')), true},
        {"65,536 characters, the bound exactly", QString(SessionLimits::maxTextBytes, QLatin1Char('x')), true},
        {"200,000 characters", QString(200'000, QLatin1Char('x')), false},
        {"33,000 two-byte characters, past the bound in bytes", QString(33'000, QChar(0xe9)), false},
    };
    click(item(QStringLiteral("editButtonsButton")));
    auto *field = item(QStringLiteral("nameField2"));
    ASSERT_NE(field, nullptr);
    for (const LongName &name : names) {
        SCOPED_TRACE(name.label);
        // Each case starts from the same name and an empty message, so a refusal shows as "Stage
        // OFF" kept together with the bound's message.
        engine->setLightButtonName(2, QStringLiteral("Stage OFF"));
        engine->setMessage(QString());
        field->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        // The text arrives by paste over the selected name, which tests input that no
        // keystroke-by-keystroke limit would see.
        QGuiApplication::clipboard()->setText(name.text);
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);

        const QString kept = name.kept ? name.text : QStringLiteral("Stage OFF");
        // The sizes are compared first, and the texts only through EXPECT_TRUE. That way a failure
        // does not print strings of up to 200,000 characters.
        EXPECT_EQ(engine->lightButtons().at(1).size(), kept.size());
        EXPECT_TRUE(engine->lightButtons().at(1) == kept);
        EXPECT_TRUE(field->property("text").toString() == kept) << "the field shows the name kept";
        // A kept name leaves the message empty. A refused one shows
        // SessionLimits::textTooLongToKeep().
        EXPECT_EQ(engine->message(), name.kept ? QString() : SessionLimits::textTooLongToKeep());
    }
}

TEST_F(LightCuesPanelTest, APresetAsksThroughTheAlertServiceAndAppliesOnlyOnApply)
{
    click(item(QStringLiteral("editButtonsButton")));
    // The names are saved first, to show that cancelling changes nothing.
    const QStringList names = engine->lightButtons();

    fixture.dialogs.alertAnswers = {1}; // Cancel (Esc answers the last button too)
    click(item(QStringLiteral("presetsButton")));
    // The menu's entries are created after it opens, so the entry is waited for.
    click(waitForMenuItem(QStringLiteral("LightKey \u2014 16 triggers (Note On + Off)")));
    ASSERT_EQ(fixture.dialogs.alerts.size(), 1);
    EXPECT_EQ(fixture.dialogs.alerts[0].message, QStringLiteral("Replace button names and MIDI notes?"));
    EXPECT_EQ(fixture.dialogs.alerts[0].buttons, (QStringList{QStringLiteral("Apply Preset"), QStringLiteral("Cancel")}))
        << "Return answers the first button";
    EXPECT_EQ(engine->lightButtons(), names);
    // Cancelling also leaves the Note Off setting that the LightKey preset would switch on.
    EXPECT_FALSE(engine->midiSendNoteOff());
    // The preset menu must be closed by the time the question has been asked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find(QStringLiteral("presetsMenu"))->property("visible").toBool(); }, 30000))
        << "the menu closed before the question";

    // Answer 0 applies the ShowXpress preset: ON and OFF pairs for each light, with the second
    // entry on note 60.
    fixture.dialogs.alertAnswers = {0}; // Apply Preset
    click(item(QStringLiteral("presetsButton")));
    click(waitForMenuItem(QStringLiteral("ShowXpress \u2014 8 lights, ON + OFF pairs")));
    ASSERT_EQ(fixture.dialogs.alerts.size(), 2);
    EXPECT_EQ(engine->lightButtons().at(0), QStringLiteral("Light 1 ON"));
    EXPECT_EQ(engine->lightButtons().at(1), QStringLiteral("Light 1 OFF"));
    EXPECT_EQ(engine->lightNotes().at(1), 60);
    EXPECT_EQ(engine->message(), QStringLiteral("Light preset applied \u2014 now Learn the buttons in your lighting app"));
}

TEST_F(LightCuesPanelTest, LightButtonsRecordWhileRecAndTheirMenuOnlyFires)
{
    engine->setLightNote(12, 71);
    // The help text names the note and its pitch. lightButton10 also shows a key before the note.
    EXPECT_EQ(find(QStringLiteral("lightButton12"))->property("help").toString(), QStringLiteral("MIDI note 71 (B4)"));
    EXPECT_EQ(find(QStringLiteral("lightButton10"))->property("help").toString(), QStringLiteral("Key 0 \u00b7 MIDI note 69 (A4)"));

    // A click without Rec sends one MIDI press but records no cue, and that button becomes the lit
    // one.
    click(item(QStringLiteral("lightButton2")));
    EXPECT_TRUE(engine->cues().isEmpty());
    EXPECT_EQ(fixture.midi.presses.size(), 1);
    EXPECT_TRUE(find(QStringLiteral("lightButton2"))->property("lit").toBool()) << "the last one fired is lit";

    click(item(QStringLiteral("recButton")));
    EXPECT_TRUE(engine->recordCues());
    // While Rec is on, the panel's frame border is 2 px wide.
    EXPECT_EQ(find(QStringLiteral("panelFrame"))->property("border").value<QObject *>()->property("width").toInt(), 2);
    engine->setCurrentTime(12);
    // With Rec on, a click records a cue for button 4 at the current time, 12 s.
    click(item(QStringLiteral("lightButton4")));
    ASSERT_EQ(engine->cues().size(), 1);
    EXPECT_EQ(engine->cues().first().button, 4);
    EXPECT_DOUBLE_EQ(engine->cues().first().time, 12);

    click(item(QStringLiteral("lightButton5")), Qt::RightButton);
    click(waitForMenuItem(QStringLiteral("Fire Now")));
    EXPECT_EQ(engine->cues().size(), 1) << "Fire Now records nothing, even while Rec is on";
    // Presses go from 1 to 3: one from the recorded click on light 4 and one from Fire Now.
    EXPECT_EQ(fixture.midi.presses.size(), 3);

    click(item(QStringLiteral("lightButton5")), Qt::RightButton);
    // Rename opens the names editor.
    click(waitForMenuItem(QStringLiteral("Rename\u2026")));
    EXPECT_TRUE(item(QStringLiteral("namesEditor"))->isVisible());
}

TEST_F(LightCuesPanelTest, CueRowsEditTheirCueAndClearAllCanBeUndone)
{
    // With no cues, the title counts 0, the hint shows and Clear All is hidden.
    EXPECT_EQ(find(QStringLiteral("cuesTitle"))->property("text").toString(), QStringLiteral("Cues (0)"));
    EXPECT_TRUE(item(QStringLiteral("cuesHint"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("clearAllCuesButton"))->isVisible());

    engine->setDuration(60);
    const QList<LightCue> cues{{QUuid::createUuid(), 1.2, 1}, {QUuid::createUuid(), 10, 2}};
    // Two cues: one at 1.2 s on button 1 and one at 10 s on button 2.
    engine->setCues(cues);
    EXPECT_EQ(find(QStringLiteral("cuesTitle"))->property("text").toString(), QStringLiteral("Cues (2)"));
    EXPECT_FALSE(item(QStringLiteral("cuesHint"))->isVisible());

    const auto rowButton = [&](int row, const char *name) -> QQuickItem * {
        // The list makes its rows in its next layout pass, and new rows stand at the top until
        // then.
        QList<QQuickItem *> rows;
        const auto laidOut = [&] {
            // Deferred deletes are flushed first, so rows of a discarded list drop out of all().
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of an older list
            rows.clear();
            for (QQuickItem *candidate : all(QStringLiteral("cueRow"))) {
                if (candidate->isVisible())
                    rows.append(candidate);
            }
            // The rows count as laid out when the visible rows match the number of cues and the
            // first two stand at different heights.
            return rows.size() == engine->cues().size() && (rows.size() < 2 || rows.at(0)->y() != rows.at(1)->y());
        };
        if (!QTest::qWaitFor(laidOut, 30000))
            ADD_FAILURE() << "the rows were not laid out";
        // Rows are sorted by height, so the index means screen order.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows.value(row) ? rows.value(row)->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    };
    // Go back on the 10 s cue gives 7, three seconds before the cue. On the 1.2 s cue it gives 0,
    // not -1.8.
    click(rowButton(1, "cueGoBackButton"));
    EXPECT_DOUBLE_EQ(engine->currentTime(), 7);
    click(rowButton(0, "cueGoBackButton"));
    EXPECT_DOUBLE_EQ(engine->currentTime(), 0);

    // Later moves the cue by 0.1 s: 10 becomes 10.1.
    click(rowButton(1, "cueLaterButton"));
    EXPECT_NEAR(engine->cues().at(1).time, 10.1, 1e-9);
    QTest::qWait(0); // the rebuilt rows
    // The button picker reassigns the second cue to light 5.
    click(rowButton(1, "cueButtonPicker"));
    click(waitForMenuItem(QStringLiteral("5 \u00b7 Light 5")));
    EXPECT_EQ(engine->cues().at(1).button, 5);

    // Firing the first cue (button 1) sends note 60.
    click(rowButton(0, "cueFireButton"));
    EXPECT_EQ(fixture.midi.presses.size(), 1);
    EXPECT_EQ(fixture.midi.presses.first().note, 60);

    const QList<LightCue> before = engine->cues();
    // Clear All empties the list, and undoCues brings back the same cues in the same order.
    click(item(QStringLiteral("clearAllCuesButton")));
    EXPECT_TRUE(engine->cues().isEmpty());
    engine->undoCues();
    EXPECT_EQ(engine->cues(), before) << "the same list in the same order";

    // Deleting the top row leaves the cue that was second.
    click(rowButton(0, "cueDeleteButton"));
    ASSERT_EQ(engine->cues().size(), 1);
    EXPECT_DOUBLE_EQ(engine->cues().first().time, before.at(1).time);
}

TEST_F(LightCuesPanelTest, TheMidiPickerStoresTheChoiceAndShowsNoTitleForAGoneDevice)
{
    // Each destination is offered with a "+ " prefix. The stored choice is the bare name.
    engine->setMidiDestinations({QStringLiteral("Network Session 1"), QStringLiteral("USB MIDI")});
    QObject *picker = find(QStringLiteral("midiPicker"));
    EXPECT_EQ(picker->property("label").toString(), QStringLiteral("Virtual port \u201cVantelo\u201d"));
    click(item(QStringLiteral("midiPicker")));
    click(waitForMenuItem(QStringLiteral("+ USB MIDI")));
    EXPECT_EQ(engine->midiDestination(), QStringLiteral("USB MIDI"));
    EXPECT_EQ(picker->property("label").toString(), QStringLiteral("+ USB MIDI"));
    click(item(QStringLiteral("midiPicker")));
    // The virtual port is stored as an empty string.
    click(waitForMenuItem(QStringLiteral("Virtual port \u201cVantelo\u201d")));
    EXPECT_EQ(engine->midiDestination(), QString());

    // A destination that is not in the list shows no title, and the setting is left as it is.
    engine->setMidiDestination(QStringLiteral("Gone Device"));
    EXPECT_EQ(picker->property("label").toString(), QString());
    EXPECT_EQ(engine->midiDestination(), QStringLiteral("Gone Device")) << "the panel keeps the setting";
}

class LightCuesPanelWithoutMidiTest : public LightCuesPanelTest {
protected:
    void SetUp() override
    {
        // MIDI is marked not ready before the base SetUp opens the window, so the panel starts out
        // in that state.
        fixture.midi.ready = false; // as when the MIDI system refused the output
        LightCuesPanelTest::SetUp();
    }
};

TEST_F(LightCuesPanelWithoutMidiTest, TheHeaderSaysMidiCannotSendAndNamesNoDestination)
{
    // The header says that MIDI could not start. The picker and the rescan button are hidden.
    EXPECT_EQ(find(QStringLiteral("midiStateText"))->property("text").toString(),
              QStringLiteral("MIDI couldn’t start — no notes leave"));
    EXPECT_FALSE(item(QStringLiteral("midiPicker"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("rescanMidiButton"))->isVisible());
}

} // namespace

namespace {

// The panel inside a scrolled view, as the screens area places it below the cards.
constexpr char scrolledQml[] = R"(
import QtQuick
import QtQuick.Controls
import Vantelo.Control
ApplicationWindow {
    id: root
    required property QtObject testEngine
    width: 1000; height: 500; visible: true
    Flickable {
        id: grid
        objectName: "grid"
        anchors.fill: parent
        contentHeight: panel.y + panel.height
        LightCuesPanel { id: panel; objectName: "panel"; y: 300; width: 980; engine: root.testEngine; viewport: grid }
    }
}
)";

// Only the mode is set here. Each test opens the window itself, so it can attach to the engine's
// warnings first.
class LightCuesPanelScrolledTest : public QmlWindowFixture {
protected:
    void SetUp() override { engine->setSimpleMode(false); }
};

// The cue list makes rows for the places the view shows: adding and removing cues and scrolling
// over the list move those places without a binding that feeds itself.
TEST_F(LightCuesPanelScrolledTest, TheVisibleCuesFollowTheViewWithoutABindingLoop)
{
    QStringList loops;
    // Binding-loop warnings from the QML engine are collected. The connection is made before
    // open(), so warnings during creation are caught too.
    QObject::connect(&qmlEngine, &QQmlEngine::warnings, &qmlEngine, [&](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            if (warning.description().contains(QStringLiteral("Binding loop")))
                loops.append(warning.toString());
        }
    });
    open(scrolledQml);
    auto *grid = item(QStringLiteral("grid"));
    engine->setDuration(600);
    // cueList makes cues 2 s apart, with buttons cycling 1 to 16.
    const auto cueList = [](int count) {
        QList<LightCue> cues;
        for (int i = 0; i < count; ++i)
            cues.append({QUuid::createUuid(), i * 2.0, 1 + i % 16});
        return cues;
    };
    // Counts the visible cue rows once the layout has been polished.
    const auto shownRows = [&] {
        QQuickTest::qWaitForPolish(window.get());
        int shown = 0;
        for (QQuickItem *row : all(QStringLiteral("cueRow")))
            shown += row->isVisible() ? 1 : 0;
        return shown;
    };
    // With 200 cues, fewer than 40 rows are visible, so only the rows in view are made.
    engine->setCues(cueList(200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownRows() > 0; }, 30000));
    EXPECT_LT(shownRows(), 40) << "only the rows the view shows are made";
    // The scroll positions jump forward and back, ending at the top. Each one must show rows.
    for (const qreal y : {900.0, 3000.0, 6000.0, 1500.0, 0.0}) {
        grid->setProperty("contentY", y);
        EXPECT_GT(shownRows(), 0) << "at " << y;
    }
    // The list shrinks to 3 cues and then grows to 120 before scrolling again.
    engine->setCues(cueList(3));
    engine->setCues(cueList(120));
    grid->setProperty("contentY", 2000.0);
    EXPECT_GT(shownRows(), 0);
    // The collected binding-loop warnings are printed in the failure message.
    EXPECT_TRUE(loops.isEmpty()) << loops.join(QLatin1Char('\n')).toStdString();
}

} // namespace
