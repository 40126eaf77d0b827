// The engine's settings: what creation and start-up read, and how bad stored values fall back.
#include "EngineFixture.h"
#include "JsonSettingsStore.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

class PlayerEngineSettingsTest : public ::testing::Test {
protected:
    EngineFixture fixture;
};

TEST_F(PlayerEngineSettingsTest, FirstLaunchTakesTheDefaultsAndStoresAFreshCode)
{
    // The fixture's settings start empty, so every getter shows its default.
    PlayerEngine &engine = fixture.make();
    EXPECT_EQ(engine.fadeSeconds(), 1.0);
    EXPECT_EQ(engine.previewCount(), 3);
    EXPECT_TRUE(engine.autoAdvance());
    EXPECT_FALSE(engine.remoteEnabled());
    EXPECT_FALSE(engine.playlistAsList());
    EXPECT_FALSE(engine.simpleMode());
    EXPECT_EQ(engine.timelineZoom(), 1.0);
    EXPECT_EQ(engine.lightButtons().size(), 16);
    EXPECT_EQ(engine.lightButtons().first(), QStringLiteral("Light 1"));
    // Of the 16 notes, button 1 gets 60 and button 16 gets 75.
    EXPECT_EQ(engine.lightNotes().first(), 60);
    EXPECT_EQ(engine.lightNotes().last(), 75);

    // The drawn code is four digits with no leading zero, between 1000 and 9999, and it is stored
    // at once.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{3}$")).match(engine.remoteCode()).hasMatch());
    EXPECT_EQ(fixture.settings.value(EngineSettings::remoteCode).toString(), engine.remoteCode());
    // Creation writes nothing else and starts nothing.
    EXPECT_EQ(fixture.settings.keys(), QStringList{EngineSettings::remoteCode});
    EXPECT_EQ(fixture.remote.starts, 0);
}

struct StoredValue {
    const char *what;
    QVariant fadeSeconds;
    double expectedFade;
};

void PrintTo(const StoredValue &c, std::ostream *out) { *out << c.what; }

class FadeSecondsSettingTest : public ::testing::TestWithParam<StoredValue> {};

TEST_P(FadeSecondsSettingTest, TakesOnlyFiniteNumbers)
{
    EngineFixture fixture;
    fixture.settings.setValue(EngineSettings::fadeSeconds, GetParam().fadeSeconds);
    EXPECT_EQ(fixture.make().fadeSeconds(), GetParam().expectedFade) << GetParam().what;
}

// Only real numbers are kept: an int 3 reads as 3.0 and zero is allowed. Numeric text, a bool,
// NaN, infinity and a list all fall back to 1.0.
INSTANTIATE_TEST_SUITE_P(Table, FadeSecondsSettingTest, ::testing::Values(
    StoredValue{"number", 2.5, 2.5},
    StoredValue{"whole number", 3, 3.0},
    StoredValue{"zero", 0.0, 0.0},
    StoredValue{"text", QStringLiteral("fast"), 1.0},
    StoredValue{"numeric text", QStringLiteral("2"), 1.0},
    StoredValue{"Bool", true, 1.0},
    StoredValue{"NaN", std::numeric_limits<double>::quiet_NaN(), 1.0},
    StoredValue{"infinity", std::numeric_limits<double>::infinity(), 1.0},
    StoredValue{"list", QVariantList{1, 2}, 1.0}));

struct CodeCase {
    QVariant stored;
    // When kept is true, the stored text is expected back unchanged. Otherwise a fresh code must
    // be drawn and written over it.
    bool kept;
};

void PrintTo(const CodeCase &c, std::ostream *out) { *out << c.stored.toString().toStdString(); }

class RemoteCodeSettingTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RemoteCodeSettingTest, KeepsExactlyFourCharactersElseDrawsAndStores)
{
    EngineFixture fixture;
    fixture.settings.setValue(EngineSettings::remoteCode, GetParam().stored);
    PlayerEngine &engine = fixture.make();
    if (GetParam().kept) {
        EXPECT_EQ(engine.remoteCode(), GetParam().stored.toString());
    } else {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{3}$")).match(engine.remoteCode()).hasMatch());
        EXPECT_EQ(fixture.settings.value(EngineSettings::remoteCode).toString(), engine.remoteCode());
    }
}

// Length is counted in characters, and any characters are accepted. Four accented letters, eight
// code units, are kept. Three or five characters, an empty string, a number or no value each lead
// to a fresh code.
INSTANTIATE_TEST_SUITE_P(Table, RemoteCodeSettingTest, ::testing::Values(
    CodeCase{QStringLiteral("4821"), true},
    CodeCase{QStringLiteral("ab!d"), true},
    CodeCase{QStringLiteral("e\u0301e\u0301e\u0301e\u0301"), true}, // four characters, eight code units
    CodeCase{QStringLiteral("123"), false},
    CodeCase{QStringLiteral("12345"), false},
    CodeCase{QString(), false},
    CodeCase{4821, false}, // not text
    CodeCase{QVariant(), false}));

TEST_F(PlayerEngineSettingsTest, CreationReadsTheStoredSwitches)
{
    fixture.settings.setValue(EngineSettings::remoteEnabled, true);
    // The switches accept loose values: the text yes and the int 1 both read as true.
    fixture.settings.setValue(EngineSettings::playlistAsList, QStringLiteral("yes"));
    fixture.settings.setValue(EngineSettings::simpleMode, 1);
    PlayerEngine &engine = fixture.make();
    EXPECT_TRUE(engine.remoteEnabled());
    EXPECT_TRUE(engine.playlistAsList());
    EXPECT_TRUE(engine.simpleMode());
    EXPECT_EQ(fixture.remote.starts, 0); // only start() starts the server
}

TEST_F(PlayerEngineSettingsTest, StartReadsTheMidiSettingsAndWritesThemBack)
{
    fixture.settings.setValue(EngineSettings::midiDestination, QStringLiteral("Network Session 1"));
    fixture.settings.setValue(EngineSettings::lightOffsetMs, -250);
    fixture.settings.setValue(EngineSettings::midiSendNoteOff, true);
    fixture.midi.names = {QStringLiteral("Network Session 1"), QStringLiteral("USB Out")};
    PlayerEngine &engine = fixture.make();
    // Creation leaves the MIDI settings unread, so the destination and offset keep their defaults
    // until start().
    EXPECT_EQ(engine.midiDestination(), QString());
    EXPECT_EQ(engine.lightOffsetMs(), 0);

    engine.start();
    EXPECT_EQ(engine.midiDestination(), QStringLiteral("Network Session 1"));
    EXPECT_EQ(fixture.midi.destination, std::optional<QString>(QStringLiteral("Network Session 1")));
    EXPECT_EQ(engine.lightOffsetMs(), -250);
    EXPECT_TRUE(engine.midiSendNoteOff());
    // The list of destinations comes straight from the names the MIDI service reports.
    EXPECT_EQ(engine.midiDestinations(), fixture.midi.names);
    EXPECT_EQ(fixture.settings.value(EngineSettings::lightOffsetMs).toDouble(), -250);
}

TEST_F(PlayerEngineSettingsTest, StartWritesBackDefaultsForAbsentOrUnreadableMidiSettings)
{
    // Each MIDI setting gets a wrong type or NaN. start() then falls back to an empty destination,
    // an offset of 0 and note-off off, assigns the destination once, and writes all three back.
    fixture.settings.setValue(EngineSettings::midiDestination, 17);
    fixture.settings.setValue(EngineSettings::lightOffsetMs, std::numeric_limits<double>::quiet_NaN());
    fixture.settings.setValue(EngineSettings::midiSendNoteOff, QStringLiteral("maybe"));
    PlayerEngine &engine = fixture.make();
    engine.start();
    EXPECT_EQ(engine.midiDestination(), QString());
    EXPECT_EQ(fixture.midi.destination, std::nullopt);
    EXPECT_EQ(fixture.midi.destinationAssignments, 1);
    EXPECT_EQ(engine.lightOffsetMs(), 0);
    EXPECT_FALSE(engine.midiSendNoteOff());
    EXPECT_EQ(fixture.settings.value(EngineSettings::midiDestination), QVariant(QString()));
    EXPECT_EQ(fixture.settings.value(EngineSettings::lightOffsetMs).toDouble(), 0);
    EXPECT_EQ(fixture.settings.value(EngineSettings::midiSendNoteOff), QVariant(false));
}

TEST_F(PlayerEngineSettingsTest, CorruptSettingsFileNeverStopsStartUp)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Vantelo.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds truncated JSON: the fade is text and the array for the code never closes.
    file.write("{\"fadeSeconds\": \"x\", \"remoteCode\": [1,2, \n garbage");
    file.close();

    JsonSettingsStore store(path);
    EngineServices services = fixture.services();
    // A real JSON store on that file takes the place of the fixture's settings, while the other
    // services stay fakes.
    services.settings = &store;
    PlayerEngine engine(services);
    engine.start();
    // Start-up still succeeds: the fade falls back to 1.0, and a fresh four-character code is
    // written into the same store.
    EXPECT_EQ(engine.fadeSeconds(), 1.0);
    EXPECT_EQ(engine.remoteCode().size(), 4);
    EXPECT_EQ(store.value(EngineSettings::remoteCode).toString(), engine.remoteCode());
    engine.shutdown();
}

} // namespace
