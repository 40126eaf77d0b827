// Light keys, firing by hand, recording, the cue edits with their clamps, and the presets.
#include "CueShow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

namespace {

using Press = FakeMidiPort::Press;

class LightCuesTest : public ::testing::Test {
protected:
    PlayerEngine &engine() { return *show.engine; }
    const QList<Press> &presses() { return show.fixture.midi.presses; }

    CueShow show;
};

// With recording off, a light key only sends MIDI: no cue is stored, no undo snapshot is taken and
// the message keeps its earlier text. Key 2 maps to note 61, one above button 1's note 60, and
// that note is now marked on.
TEST_F(LightCuesTest, ALightKeyWithRecordingOffOnlyFires)
{
    engine().setMessage(QStringLiteral("before"));
    engine().lightKey(2);
    EXPECT_TRUE(engine().cues().isEmpty());
    EXPECT_FALSE(engine().canUndoCues());
    EXPECT_EQ(engine().message(), QStringLiteral("before"));
    EXPECT_EQ(presses(), (QList<Press>{{61, 1, false}}));
    EXPECT_EQ(engine().lightNoteOn(), (QMap<qint64, bool>{{61, true}}));
}

// The master player reports -0.02 s. The recorded time is raised to 0, so both the stored cue and
// the message text read 0:00.0. The key still fires, which gives exactly one MIDI press.
TEST_F(LightCuesTest, RecordingTakesTheMasterTimeRaisedToZero)
{
    show.player->setCurrentTime(-0.02);
    engine().setRecordCues(true);
    engine().lightKey(1);
    ASSERT_EQ(engine().cues().size(), 1);
    EXPECT_EQ(engine().cues()[0].time, 0.0);
    EXPECT_EQ(engine().cues()[0].button, 1);
    EXPECT_EQ(engine().message(), QStringLiteral("Cue 0:00.0 → Light 1"));
    EXPECT_TRUE(engine().canUndoCues());
    EXPECT_EQ(presses().size(), 1);
}

// A NaN master time is not usable, so the engine's own playhead of 61.5 is recorded and printed as
// 1:01.5. The second engine is made straight from a fixture rather than the CueShow, so
// show.player plays no part in it. Its 7.25 is stored exactly but printed rounded to 0:07.3.
TEST_F(LightCuesTest, RecordingWithoutAUsableMasterTimeTakesThePlayhead)
{
    engine().setRecordCues(true);
    engine().setCurrentTime(61.5);
    show.player->setCurrentTime(std::numeric_limits<double>::quiet_NaN());
    engine().lightKey(3);
    EngineFixture bare;
    PlayerEngine &empty = bare.make();
    empty.setRecordCues(true);
    empty.setCurrentTime(7.25);
    empty.lightKey(16);
    ASSERT_EQ(engine().cues().size(), 1);
    EXPECT_EQ(engine().cues()[0].time, 61.5);
    EXPECT_EQ(engine().message(), QStringLiteral("Cue 1:01.5 → Light 3"));
    ASSERT_EQ(empty.cues().size(), 1);
    EXPECT_EQ(empty.cues()[0].time, 7.25);
    EXPECT_EQ(empty.message(), QStringLiteral("Cue 0:07.3 → Light 16"));
}

// The two preset cues at 1 and 5 bracket two recordings at 3. The new cues go between them, after
// any cue with an equal time, and each one gets its own id.
TEST_F(LightCuesTest, RecordedCuesStayInTimeOrderWithEqualTimesInRecordingOrder)
{
    engine().setCues({cueAt(1, 9), cueAt(5, 9)});
    engine().setRecordCues(true);
    show.player->setCurrentTime(3);
    engine().lightKey(1);
    engine().lightKey(1);
    const QList<LightCue> &cues = engine().cues();
    ASSERT_EQ(cues.size(), 4);
    EXPECT_EQ(cues[0].time, 1);
    EXPECT_EQ(cues[1].time, 3);
    EXPECT_EQ(cues[2].time, 3);
    EXPECT_EQ(cues[3].time, 5);
    EXPECT_NE(cues[1].id, cues[2].id);
    // The two presses toggled the light on and off.
    EXPECT_EQ(engine().lightNoteOn().value(60), false);
}

// A name set for button 4 replaces the default "Light 4" in the message. addCueAtPlayhead uses the
// engine's playhead, still 0 here, and not the master time of 2, which is why the second message
// reads 0:00.0.
TEST_F(LightCuesTest, RecordingNamesTheButtonFromTheNamesList)
{
    engine().setLightButtonName(4, QStringLiteral("Strobe"));
    engine().setRecordCues(true);
    show.player->setCurrentTime(2);
    engine().lightKey(4);
    EXPECT_EQ(engine().message(), QStringLiteral("Cue 0:02.0 → Strobe"));
    engine().addCueAtPlayhead(4);
    EXPECT_EQ(engine().message(), QStringLiteral("Cue 0:00.0 → Strobe"));
}

// Adding at the playhead stores the cue and an undo snapshot but sends nothing to the MIDI port.
TEST_F(LightCuesTest, AddingAtThePlayheadRecordsWithoutFiring)
{
    engine().setCurrentTime(12.5);
    engine().addCueAtPlayhead(2);
    ASSERT_EQ(engine().cues().size(), 1);
    EXPECT_EQ(engine().cues()[0].time, 12.5);
    EXPECT_EQ(engine().cues()[0].button, 2);
    EXPECT_TRUE(engine().canUndoCues());
    EXPECT_TRUE(presses().isEmpty());
    EXPECT_EQ(engine().message(), QStringLiteral("Cue 0:12.5 → Light 2"));
}

// On/off state is kept per note, not per button. After setLightNote(2, 60), buttons 1 and 2 flip
// the same entry: on, then off; two more presses of button 1 give on, then off.
TEST_F(LightCuesTest, FiringTogglesTheLightOfTheNoteSharedByItsButtons)
{
    engine().setLightNote(2, 60);
    engine().fireLight(1);
    EXPECT_EQ(engine().lightNoteOn().value(60), true);
    engine().fireLight(2);
    EXPECT_EQ(engine().lightNoteOn().value(60), false);
    engine().fireLight(1);
    engine().fireLight(1);
    EXPECT_EQ(engine().lightNoteOn().value(60), false);
    // Out-of-range buttons use the nearest button's note.
    engine().fireLight(40);
    // Button 40 falls back to button 16, whose default note is 75.
    EXPECT_EQ(presses().last(), (Press{75, 1, false}));
}

// Button 5 uses note 64. The press's third field follows the note-off setting in force at the
// moment of firing.
TEST_F(LightCuesTest, FiringSendsTheNoteOffRequestWhenChosen)
{
    engine().setMidiSendNoteOff(true);
    engine().fireLight(5);
    engine().setMidiSendNoteOff(false);
    engine().fireLight(5);
    EXPECT_EQ(presses(), (QList<Press>{{64, 1, true}, {64, 1, false}}));
}

// The flash window is measured from the newest firing. Button 5 fired at 0.2 s, so it stays lit
// until 0.6 s. At 0.5 s the first firing's end (0.4 s) has passed, but lastFired is still 5; by
// 0.61 s it has cleared.
TEST_F(LightCuesTest, TheFlashLastsFourTenthsAfterTheNewestFiring)
{
    FakeClock &clock = show.fixture.clock;
    engine().fireLight(3);
    clock.advance(0.2);
    engine().fireLight(5);
    EXPECT_EQ(engine().lastFired(), 5);
    clock.advance(0.3); // the first flash's end passes by
    EXPECT_EQ(engine().lastFired(), 5);
    clock.advance(0.11);
    EXPECT_EQ(engine().lastFired(), std::nullopt);
}

// The engine is built with a null MIDI port. Firing still toggles note 60 and still sets the
// flash.
TEST_F(LightCuesTest, WithoutMidiTheLightStillChanges)
{
    EngineFixture fixture;
    EngineServices services = fixture.services();
    services.midi = nullptr;
    PlayerEngine engine(services);
    engine.fireLight(1);
    EXPECT_EQ(engine.lightNoteOn().value(60), true);
    EXPECT_EQ(engine.lastFired(), 1);
}

// ---- Recording while a show plays with a light offset ------------------------------------

TEST(LightCueRecordingTest, ARecordedCueDoesNotSilenceCuesWaitingBehindAPositiveOffset)
{
    // A +500 ms offset delays cue 1 (at 1.0) until 1.5 s. At 1.2 s the key fires at once and
    // records a cue at 1.2, which would become due at 1.7 s.
    CueShow show;
    show.engine->setLightOffsetMs(500);
    show.engine->setCues({cueAt(1.0, 1)});
    show.runFrom(0);
    show.run(1.2); // cue 1 waits for 1.5
    show.engine->setRecordCues(true);
    show.engine->lightKey(2);
    show.collect();
    show.run(1.0);
    // Cue 1 still leaves; the recorded cue (due at 1.7) has fired by hand and does not again.
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(2), 1.2}, {noteOf(1), 1.5}}));
}

TEST(LightCueRecordingTest, ARecordedCueFiresOnceWithANegativeOffset)
{
    CueShow show;
    show.engine->setLightOffsetMs(-500);
    show.engine->setCues({cueAt(2.8, 1), cueAt(4.0, 3)});
    show.runFrom(2);
    show.run(1.0); // cue 1 left at 2.3; the watermark lies at 2.36
    show.engine->setRecordCues(true);
    show.engine->lightKey(2); // at 3.0, due at 2.5: above the watermark
    show.collect();
    show.run(1.0);
    EXPECT_TRUE(sameFirings(show.fired, {{noteOf(1), 2.3}, {noteOf(2), 3.0}, {noteOf(3), 3.5}}));
}

// ---- Edits -------------------------------------------------------------------------------

struct EditCase {
    // Printed by PrintTo, so each table row is reported under this text.
    const char *name;
    // Passed to setDuration. The row with 0 shows that no known length leaves the upper bound
    // open.
    double duration;
    // Receives the engine and the id of the cue at 10 s. Rows that test unknown ids ignore the id
    // and use unknownID instead.
    std::function<void(PlayerEngine &, const QUuid &)> edit; // on the cue at 10 s
    QList<double> times;                                      // afterwards, in list order
    // Whether canUndoCues must be true afterwards, i.e. whether the edit took an undo snapshot.
    bool snapshot;
};

// Lets GoogleTest print a failing parameter as its name instead of raw bytes.
void PrintTo(const EditCase &c, std::ostream *out) { *out << c.name; }

class CueEditTest : public ::testing::TestWithParam<EditCase> {};

// The cues start at 5, 10 and 20 s on buttons 2, 1 and 3. Times are read back in list order, so
// each row checks the sorting as well as the clamping. The message must stay "before", because
// edits do not report.
TEST_P(CueEditTest, ClampsSortsAndSnapshots)
{
    const EditCase &c = GetParam();
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    engine.setDuration(c.duration);
    const LightCue edited = cueAt(10, 1);
    engine.setCues({cueAt(5, 2), edited, cueAt(20, 3)});
    engine.setMessage(QStringLiteral("before"));
    c.edit(engine, edited.id);
    QList<double> times;
    for (const LightCue &cue : engine.cues())
        times.append(cue.time);
    EXPECT_EQ(times, c.times);
    EXPECT_EQ(engine.canUndoCues(), c.snapshot);
    EXPECT_EQ(engine.message(), QStringLiteral("before"));
}

// A freshly generated id, which the cues built by cueAt in these tests do not share.
const QUuid unknownID = QUuid::createUuid();

// Worked rows: -5 clamps to 0 and sorts first; 99 clamps to the 60 s duration; with duration 0,
// 500 is kept; NaN and a nudge to infinity both give 0, not the duration; a nudge of +12.5 moves
// 10 to 22.5, past 20; a nudge of -11 reaches -1 and is raised to 0. Unknown ids leave the list
// alone, and only delete still snapshots.
INSTANTIATE_TEST_SUITE_P(Table, CueEditTest, ::testing::Values(
    EditCase{"move to -5 gives 0", 60, [](PlayerEngine &e, const QUuid &id) { e.moveCue(id, -5); }, {0, 5, 20}, true},
    EditCase{"move beyond the duration gives the duration", 60,
             [](PlayerEngine &e, const QUuid &id) { e.moveCue(id, 99); }, {5, 20, 60}, true},
    EditCase{"without videos only negatives are raised", 0,
             [](PlayerEngine &e, const QUuid &id) { e.moveCue(id, 500); }, {5, 20, 500}, true},
    EditCase{"a non-finite time gives 0", 60,
             [](PlayerEngine &e, const QUuid &id) { e.moveCue(id, std::numeric_limits<double>::quiet_NaN()); },
             {0, 5, 20}, true},
    EditCase{"nudge sorts", 60, [](PlayerEngine &e, const QUuid &id) { e.nudgeCue(id, 12.5); }, {5, 20, 22.5}, true},
    EditCase{"nudge is clamped", 60, [](PlayerEngine &e, const QUuid &id) { e.nudgeCue(id, -11); }, {0, 5, 20}, true},
    EditCase{"nudge to infinity gives 0", 60,
             [](PlayerEngine &e, const QUuid &id) { e.nudgeCue(id, std::numeric_limits<double>::infinity()); },
             {0, 5, 20}, true},
    EditCase{"unknown id: no move, no snapshot", 60,
             [](PlayerEngine &e, const QUuid &) { e.moveCue(unknownID, 1); }, {5, 10, 20}, false},
    EditCase{"unknown id: no nudge, no snapshot", 60,
             [](PlayerEngine &e, const QUuid &) { e.nudgeCue(unknownID, 1); }, {5, 10, 20}, false},
    EditCase{"unknown id: no button change, no snapshot", 60,
             [](PlayerEngine &e, const QUuid &) { e.setCueButton(unknownID, 2); }, {5, 10, 20}, false},
    EditCase{"unknown id: deleting still snapshots", 60,
             [](PlayerEngine &e, const QUuid &) { e.deleteCue(unknownID); }, {5, 10, 20}, true},
    EditCase{"delete keeps the others' order", 60, [](PlayerEngine &e, const QUuid &id) { e.deleteCue(id); },
             {5, 20}, true},
    EditCase{"clear", 60, [](PlayerEngine &e, const QUuid &) { e.clearCues(); }, {}, true}));

// setCues keeps the given order of 3 then 1. setCueButton accepts 99, beyond the 16 buttons, and
// the list stays unsorted.
TEST(CueEditTest, ButtonChangesAreNotClampedNorSorted)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    const LightCue first = cueAt(3, 1);
    engine.setCues({first, cueAt(1, 2)}); // assigning does not sort
    engine.setCueButton(first.id, 99);
    ASSERT_EQ(engine.cues().size(), 2);
    EXPECT_EQ(engine.cues()[0].button, 99);
    EXPECT_EQ(engine.cues()[0].time, 3);
}

// The same cue is put in twice. One delete drops both copies and keeps the button-2 cue.
TEST(CueEditTest, DeletingRemovesEveryCueWithTheID)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    const LightCue twice = cueAt(3, 1);
    engine.setCues({twice, cueAt(4, 2), twice});
    engine.deleteCue(twice.id);
    ASSERT_EQ(engine.cues().size(), 1);
    EXPECT_EQ(engine.cues()[0].button, 2);
}

// ---- Presets -----------------------------------------------------------------------------

struct PresetCase {
    // The preset passed to applyLightPreset and to lightPresetTitle.
    PlayerEngine::LightPreset preset;
    const char *title;
    // Only the first four of the sixteen names are compared.
    QStringList firstNames; // buttons 1 to 4
    QString lastName;       // button 16
    // All sixteen notes, button 1 first.
    QList<qint64> notes;
    // The expected note-off setting. The test starts from its opposite, so the preset must really
    // set it.
    bool noteOff;
};

void PrintTo(const PresetCase &c, std::ostream *out) { *out << c.title; }

class LightPresetTest : public ::testing::TestWithParam<PresetCase> {};

// Before the preset is applied, a cue, a lit note 60 and an undo snapshot are set up. These let
// the test show that a preset touches only names, notes and the note-off setting. The setting is
// also written to the fixture's settings store.
TEST_P(LightPresetTest, ReplacesNamesNotesAndTheNoteOffSetting)
{
    const PresetCase &c = GetParam();
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    engine.setMidiSendNoteOff(!c.noteOff);
    const QList<LightCue> cues = {cueAt(1, 1)};
    engine.setCues(cues);
    engine.fireLight(1);
    engine.recordUndo();

    engine.applyLightPreset(c.preset);
    EXPECT_EQ(PlayerEngine::lightPresetTitle(c.preset), QString::fromUtf8(c.title));
    ASSERT_EQ(engine.lightButtons().size(), 16);
    EXPECT_EQ(engine.lightButtons().mid(0, 4), c.firstNames);
    EXPECT_EQ(engine.lightButtons().last(), c.lastName);
    EXPECT_EQ(engine.lightNotes(), c.notes);
    EXPECT_EQ(engine.midiSendNoteOff(), c.noteOff);
    EXPECT_EQ(fixture.settings.value(EngineSettings::midiSendNoteOff), QVariant(c.noteOff));
    EXPECT_EQ(engine.message(), QStringLiteral("Light preset applied — now Learn the buttons in your lighting app"));
    // Cues, light states and the undo history are left as they were.
    EXPECT_EQ(engine.cues(), cues);
    EXPECT_EQ(engine.lightNoteOn().value(60), true);
    EXPECT_TRUE(engine.canUndoCues());
}

// Builds the sixteen notes 60 to 75, one per button in order.
QList<qint64> notesFrom60()
{
    QList<qint64> notes;
    for (qint64 n = 60; n <= 75; ++n)
        notes.append(n);
    return notes;
}

// onOffPairs gives two buttons to each of 8 lights, so each note from 60 to 67 appears twice. Only
// the triggers preset turns note-off on.
INSTANTIATE_TEST_SUITE_P(Table, LightPresetTest, ::testing::Values(
    PresetCase{PlayerEngine::LightPreset::onOffPairs, "ShowXpress — 8 lights, ON + OFF pairs",
               {"Light 1 ON", "Light 1 OFF", "Light 2 ON", "Light 2 OFF"}, "Light 8 OFF",
               {60, 60, 61, 61, 62, 62, 63, 63, 64, 64, 65, 65, 66, 66, 67, 67}, false},
    PresetCase{PlayerEngine::LightPreset::toggles, "ShowXpress — 16 toggle buttons",
               {"Light 1", "Light 2", "Light 3", "Light 4"}, "Light 16", notesFrom60(), false},
    PresetCase{PlayerEngine::LightPreset::triggers, "LightKey — 16 triggers (Note On + Off)",
               {"Cue 1", "Cue 2", "Cue 3", "Cue 4"}, "Cue 16", notesFrom60(), true}));

// ---- MIDI at start-up --------------------------------------------------------------------

TEST(MidiStartTest, MidiThatCannotSendIsSaidOnceAtStartUp)
{
    // With a MIDI port that is not ready, start() sets the warning. Later firings leave that
    // message in place instead of replacing it.
    EngineFixture fixture;
    fixture.midi.ready = false;
    PlayerEngine &engine = fixture.make();
    QSignalSpy messages(&engine, &PlayerEngine::messageChanged);
    engine.start();
    EXPECT_EQ(engine.message(), QStringLiteral("MIDI couldn’t start · lights won’t reach the lighting program"));
    engine.fireLight(1);
    engine.fireLight(1);
    EXPECT_EQ(engine.message(), QStringLiteral("MIDI couldn’t start · lights won’t reach the lighting program"));
    engine.shutdown();

    // A second, working fixture: its start-up message must not be the MIDI warning.
    EngineFixture working;
    PlayerEngine &fine = working.make();
    fine.start();
    EXPECT_FALSE(fine.message().startsWith(QStringLiteral("MIDI")));
    fine.shutdown();
}

} // namespace
