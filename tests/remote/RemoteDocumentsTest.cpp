// The state document, the light groups and the session list, built from an engine on fakes.
#include "RemoteDocuments.h"
#include "TransportFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Parses the JSON, records a test failure that shows the text if it doesn't parse, and returns the
// top-level object, which is empty if the document is not an object.
QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return document.object();
}

class RemoteDocumentsTest : public TransportFixture {
protected:
    QJsonObject state() { return object(RemoteDocuments::state(&engine())); }

    // A fresh id for each cue keeps cues with the same time and button distinct.
    LightCue cue(double time, qint64 button) { return LightCue{QUuid::createUuid(), time, button}; }
};

TEST_F(RemoteDocumentsTest, AShowStatesItsThirteenMembers)
{
    VideoTrack *first = shown(QStringLiteral("first.mp4"), 60, 0);
    first->setExtraResolved({screenTarget(1)});
    shown(QStringLiteral("second.mp4"), 30, 2);
    track(QStringLiteral("hidden.mp4")); // on no monitor
    engine().setCues({cue(1.5, 2), cue(4, 20)});
    engine().setLightButtonName(2, QStringLiteral("Wash"));
    engine().setBlackout(true);
    // A fractional time such as 12.25 is exactly representable, so it can be compared with ==
    // after the round trip through JSON.
    engine().setCurrentTime(12.25);
    engine().setMessage(QStringLiteral("Saved “Gig”"));

    const QByteArray json = RemoteDocuments::state(&engine());
    // Spacing is checked on the raw bytes because the parsed object can no longer show it.
    EXPECT_FALSE(json.contains('\n') || json.contains("\": ") || json.contains(", ")) << "compact";
    const QJsonObject document = object(json);
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order in which they were written.
    EXPECT_EQ(document.keys(), (QStringList{"blackout", "cues", "demo", "duration", "items", "lights", "live",
                                            "message", "playing", "playlist", "screens", "session", "time"}));
    EXPECT_EQ(document.value("session").toString(), QStringLiteral("Untitled"));
    EXPECT_FALSE(document.value("playlist").toBool());
    EXPECT_FALSE(document.value("demo").toBool());
    EXPECT_FALSE(document.value("playing").toBool());
    EXPECT_FALSE(document.value("live").toBool());
    EXPECT_TRUE(document.value("blackout").toBool());
    EXPECT_EQ(document.value("time").toDouble(), 12.25);
    EXPECT_EQ(document.value("duration").toDouble(), 60);
    EXPECT_EQ(document.value("message").toString(), QStringLiteral("Saved “Gig”"));
    // A show that is not a playlist lists no items.
    EXPECT_EQ(document.value("items").toArray(), QJsonArray());

    // Each shown track's monitor, then its extra monitors.
    const QJsonArray screens = document.value("screens").toArray();
    // Three entries: the two shown tracks and the first track's one extra target; the hidden track
    // contributes none.
    ASSERT_EQ(screens.size(), 3);
    EXPECT_EQ(screens[0].toObject(), (QJsonObject{{"name", "Screen 2"}, {"detail", "Monitor"}}));
    EXPECT_EQ(screens[1].toObject().value("name").toString(), QStringLiteral("Screen 3"));
    EXPECT_EQ(screens[2].toObject().value("name").toString(), QStringLiteral("Screen 4"));

    // A cue's name comes from its button, kept within the sixteen.
    EXPECT_EQ(document.value("cues").toArray(),
              (QJsonArray{QJsonObject{{"t", 1.5}, {"name", "Wash"}}, QJsonObject{{"t", 4}, {"name", "Light 16"}}}));
}

TEST_F(RemoteDocumentsTest, TimesThatAreNotFiniteAreWrittenAsZero)
{
    // JSON has no NaN or infinity, so both must come out as a literal 0, checked on the bytes with
    // no spacing.
    engine().setCurrentTime(std::nan(""));
    engine().setDuration(INFINITY);
    const QByteArray json = RemoteDocuments::state(&engine());
    EXPECT_TRUE(json.contains("\"time\":0")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"duration\":0")) << json.toStdString();
}

// The time is put into a document of the other members (it changes ten times a second while a
// show plays): the bytes are exactly those the writer makes of all thirteen members at once.
TEST_F(RemoteDocumentsTest, TheTimeGoesIntoTheDocumentAsTheWriterWouldPutIt)
{
    shown(QStringLiteral("first.mp4"), 60, 0);
    engine().setCues({cue(1.5, 2)});
    engine().setMessage(QStringLiteral("Saved “Gig”"));
    // The times cover repeating and long fractions, a negative, 1e21 where a number writer may
    // switch to exponent form, a large value with a fraction, and the two non-finite cases.
    for (const double time : {0.0, 12.25, 1.0 / 3.0, 60.021333333, -3.5, 1e21, 123456789.125, std::nan(""), double(INFINITY)}) {
        engine().setCurrentTime(time);
        const QByteArray json = RemoteDocuments::state(&engine());
        // Reparsing and rewriting with Qt's compact writer must give the same bytes, so the time
        // placed into the otherwise prepared document matches a full write in format and key
        // order.
        EXPECT_EQ(json.toStdString(), QJsonDocument(object(json)).toJson(QJsonDocument::Compact).toStdString()) << time;
        // A finite time must come back exactly, and a non-finite one as 0.
        EXPECT_EQ(object(json).value("time").toDouble(), std::isfinite(time) ? time : 0) << time;
    }
}

TEST_F(RemoteDocumentsTest, APlaylistListsItsItemsAndNoLights)
{
    engine().setIsPlaylist(true);
    fake(track(QStringLiteral("Opening.mp4")))->setReady(61.5);
    fake(track(QStringLiteral("night.take.2.mov")))->setReady(30);
    // This track is never made ready, so its item shows duration 0.
    track(QStringLiteral(".hidden"));
    processEvents();
    // Index 1 makes the second item the current one.
    engine().setPlaylistIndex(1);
    engine().setCues({cue(1, 1)});
    engine().setLightButtonName(5, QStringLiteral("Haze"));

    const QJsonObject document = state();
    EXPECT_TRUE(document.value("playlist").toBool());
    // In a playlist, cues and lights are both empty even though a cue and a renamed button are
    // set.
    EXPECT_EQ(document.value("cues").toArray(), QJsonArray());
    EXPECT_EQ(document.value("lights").toArray(), QJsonArray());
    // Names lose only their last extension ("night.take.2.mov" gives "night.take.2"), while
    // ".hidden" stays whole because its only dot is the first character.
    EXPECT_EQ(document.value("items").toArray(),
              (QJsonArray{QJsonObject{{"name", "Opening"}, {"current", false}, {"duration", 61.5}},
                          QJsonObject{{"name", "night.take.2"}, {"current", true}, {"duration", 30}},
                          QJsonObject{{"name", ".hidden"}, {"current", false}, {"duration", 0}}}));
}

TEST_F(RemoteDocumentsTest, NamesThatAreNotValidTextAreRepairedNotDropped)
{
    // A lone surrogate, as a file or session name that was not valid UTF-8 can leave behind.
    const QString broken = QStringLiteral("clip") + QChar(0xD800) + QStringLiteral("x");
    engine().setIsPlaylist(true);
    track(broken + QStringLiteral(".mp4"));
    engine().setSessionName(broken);
    engine().setSessionNames({broken});

    for (const QByteArray &json : {RemoteDocuments::state(&engine()), RemoteDocuments::sessions(&engine())}) {
        EXPECT_FALSE(json.contains("\\ud800")) << json.toStdString();
        EXPECT_TRUE(QUtf8StringView(json).isValidUtf8());
        EXPECT_TRUE(json.contains("clip\xef\xbf\xbdx")) << json.toStdString();
    }
}

TEST_F(RemoteDocumentsTest, TheSessionListStartsWithTheDemos)
{
    // Only "Loop" is marked as a playlist; "Gig" is absent from the kinds map and comes out as a
    // non-playlist.
    engine().setSessionNames({QStringLiteral("Gig"), QStringLiteral("Loop")});
    engine().setSessionKinds({{QStringLiteral("Loop"), true}});
    const QJsonObject list = object(RemoteDocuments::sessions(&engine()));
    EXPECT_EQ(list.value("current").toString(), QString()); // the state says "Untitled"
    // The two demos come first, then the saved names in the order given.
    EXPECT_EQ(list.value("sessions").toArray(),
              (QJsonArray{QJsonObject{{"name", "Demo Show"}, {"playlist", false}, {"demo", true}},
                          QJsonObject{{"name", "Demo Playlist"}, {"playlist", true}, {"demo", true}},
                          QJsonObject{{"name", "Gig"}, {"playlist", false}, {"demo", false}},
                          QJsonObject{{"name", "Loop"}, {"playlist", true}, {"demo", false}}}));

    engine().setSessionName(QStringLiteral("Gig"));
    // Once a session name is set, "current" reports it.
    EXPECT_EQ(object(RemoteDocuments::sessions(&engine())).value("current").toString(), QStringLiteral("Gig"));
}

TEST(RemoteDocumentsWithoutEngineTest, GiveTheFailureBodies)
{
    // Without an engine, state falls back to an empty object and sessions to an empty array.
    EXPECT_EQ(RemoteDocuments::state(nullptr), "{}");
    EXPECT_EQ(RemoteDocuments::sessions(nullptr), "[]");
}

// ---- Light groups ------------------------------------------------------------------------

struct NamedButton {
    int button;
    const char *name;
    int note;
};
struct GroupCase {
    const char *name;
    QList<NamedButton> buttons; // renamed buttons and their notes
    // Each entry becomes one cue, timed by its place in the list (0, 1, 2…).
    QList<qint64> cueButtons;
    // Notes the engine reports as on; any note not listed is off.
    QList<qint64> notesOn;
    QJsonArray expected;
};

// Runs each GroupCase row on the RemoteDocumentsTest fixture, which supplies the engine and the
// cue helper.
class LightGroupsTest : public RemoteDocumentsTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(LightGroupsTest, GroupsUsedButtonsByNote)
{
    // Renames each listed button and moves it to the given note, so buttons that share a note can
    // form one group.
    for (const NamedButton &named : GetParam().buttons) {
        engine().setLightButtonName(named.button, QString::fromUtf8(named.name));
        engine().setLightNote(named.button, named.note);
    }
    QList<LightCue> cues;
    for (const qint64 button : GetParam().cueButtons)
        cues.append(cue(double(cues.size()), button));
    engine().setCues(cues);
    QMap<qint64, bool> on;
    for (const qint64 note : GetParam().notesOn)
        on.insert(note, true);
    engine().setLightNoteOn(on);

    EXPECT_EQ(RemoteDocuments::lightGroups(engine()), GetParam().expected);
}

// Builds one expected group entry: the id of its first button, the shown name, whether it is an
// on/off pair, its on state and the subtitle.
QJsonObject light(int id, const char *name, bool toggle, bool on, const char *sub)
{
    return {{"id", id}, {"name", QString::fromUtf8(name)}, {"toggle", toggle}, {"on", on}, {"sub", QString::fromUtf8(sub)}};
}

// With nothing renamed and no cue, no group appears. Two buttons on note 90 named "Strobe ON" and
// "Strobe OFF" become one toggle under button 3, named "Strobe", with both original names joined
// by " · " as the subtitle. Names that are only the endings give "ON / OFF". Leading blanks and
// "-ON" are trimmed from the shown name but kept in the subtitle, and only the last ending of
// "Blue on ON" is removed. A single button is a "Light scene", and button 7, used by two cues,
// still appears once.
INSTANTIATE_TEST_SUITE_P(Table, LightGroupsTest, ::testing::Values(
    GroupCase{"allDefault", {}, {}, {}, QJsonArray()},
    GroupCase{"onOffPair", {{3, "Strobe ON", 90}, {4, "Strobe OFF", 90}}, {}, {90},
              QJsonArray{light(3, "Strobe", true, true, "Strobe ON · Strobe OFF")}},
    GroupCase{"onlyOnAndOff", {{3, "ON", 90}, {4, "OFF", 90}}, {}, {},
              QJsonArray{light(3, "ON / OFF", true, false, "ON · OFF")}},
    GroupCase{"dashOnAndBlanks", {{1, "\t Fog-ON", 40}, {2, "Fog stop", 40}}, {}, {},
              QJsonArray{light(1, "Fog", true, false, "\t Fog-ON · Fog stop")}},
    GroupCase{"onlyFirstEndingRemoved", {{1, "Blue on ON", 41}, {2, "Blue off", 41}}, {}, {},
              QJsonArray{light(1, "Blue on", true, false, "Blue on ON · Blue off")}},
    GroupCase{"singleAndCueOnDefault", {{5, "Haze", 100}}, {7, 7}, {66},
              QJsonArray{light(5, "Haze", false, false, "Light scene"), light(7, "Light 7", false, true, "Light scene")}},
    GroupCase{"groupedThroughACue", {{9, "Laser", 50}}, {2}, {},
              // Button 2 keeps note 61; button 9 was moved to 50: two groups, ordered by button.
              QJsonArray{light(2, "Light 2", false, false, "Light scene"), light(9, "Laser", false, false, "Light scene")}}),
    [](const ::testing::TestParamInfo<GroupCase> &row) { return std::string(row.param.name); });

} // namespace
