/*
 * Tests SessionJson::write and read, which turn a Session into an indented JSON document with
 * sorted keys and back. Writing is checked byte for byte, for absent versus empty lists, escaping
 * with every slash as \/, shortest round-tripping numbers and refusal of non-finite numbers.
 * Reading is checked for null optionals, ignored unknown keys and exact integers, and for errors
 * naming the first bad field by path, or bad text by line and column. Bound cases use
 * SessionLimits to check that the writer refuses exactly the sessions whose file a reader would
 * refuse.
 */
#include "LightButtons.h"
#include "SessionJson.h"
#include "SessionLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

// Failures show the session as the document it would be written as.
void PrintTo(const Session &session, std::ostream *os)
{
    // Falls back to the write error, so printing a session that cannot be written still shows why.
    const Result<QByteArray> written = SessionJson::write(session);
    *os << (written ? written->toStdString() : "<unwritable: " + written.error().toStdString() + ">");
}

namespace {

// The name is taken as UTF-8 so the tests can pass plain literals.
ScreenKey screen(quint32 displayID, const char *name, qint64 width, qint64 height, qint64 index)
{
    ScreenKey key;
    key.displayID = displayID;
    key.name = QString::fromUtf8(name);
    key.width = width;
    key.height = height;
    key.index = index;
    return key;
}

LightCue cue(const char *id, double time, qint64 button)
{
    // The lower-case ids used here are written back upper-case, as the expected document shows.
    return LightCue{QUuid::fromString(QLatin1StringView(id)), time, button};
}

// The show "Opening Night": one video on two projectors, one on no monitor, two cues.
Session openingNight()
{
    Assignment intro;
    intro.screen = screen(2, "Projector Left", 1920, 1080, 0);
    intro.videoPath = QStringLiteral("/Users/operator/Movies/intro.mov");
    intro.volume = 1;
    intro.muted = false;
    intro.scaling = ScalingMode::fill;
    // The second projector is an extra screen of the same assignment, written under extraScreens.
    intro.extraScreens = QList<ScreenKey>{screen(3, "Projector Right", 1920, 1080, 1)};

    Assignment loop;
    // This assignment has no screen and no extra screens, so neither key appears in the document.
    loop.videoPath = QStringLiteral("/Users/operator/Movies/loop.mov");
    loop.volume = 0.5;
    loop.muted = true;
    loop.scaling = ScalingMode::fit;

    // Arguments as used here: name, assignments, loop flag, cues, button names and button notes.
    return Session(QStringLiteral("Opening Night"), {intro, loop}, true,
                   QList<LightCue>{cue("5c0e6a1b-3d2f-4e8a-9b7c-1d2e3f4a5b6c", 12.5, 1),
                                   cue("8f1a2b3c-4d5e-4f60-8a1b-2c3d4e5f6a7b", 20, 1)},
                   LightButtons::defaultNames(), LightButtons::defaultNotes());
}

// Keys are sorted and indented by two spaces, with " : " between key and value, and slashes are
// escaped. version is written as 1 though openingNight never sets it.
const char *const openingNightDocument = R"({
  "assignments" : [
    {
      "extraScreens" : [
        {
          "displayID" : 3,
          "height" : 1080,
          "index" : 1,
          "name" : "Projector Right",
          "width" : 1920
        }
      ],
      "muted" : false,
      "scaling" : "fill",
      "screen" : {
        "displayID" : 2,
        "height" : 1080,
        "index" : 0,
        "name" : "Projector Left",
        "width" : 1920
      },
      "videoPath" : "\/Users\/operator\/Movies\/intro.mov",
      "volume" : 1
    },
    {
      "muted" : true,
      "scaling" : "fit",
      "videoPath" : "\/Users\/operator\/Movies\/loop.mov",
      "volume" : 0.5
    }
  ],
  "cues" : [
    {
      "button" : 1,
      "id" : "5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C",
      "time" : 12.5
    },
    {
      "button" : 1,
      "id" : "8F1A2B3C-4D5E-4F60-8A1B-2C3D4E5F6A7B",
      "time" : 20
    }
  ],
  "lightButtons" : [
    "Light 1",
    "Light 2",
    "Light 3",
    "Light 4",
    "Light 5",
    "Light 6",
    "Light 7",
    "Light 8",
    "Light 9",
    "Light 10",
    "Light 11",
    "Light 12",
    "Light 13",
    "Light 14",
    "Light 15",
    "Light 16"
  ],
  "lightNotes" : [
    60,
    61,
    62,
    63,
    64,
    65,
    66,
    67,
    68,
    69,
    70,
    71,
    72,
    73,
    74,
    75
  ],
  "loop" : true,
  "name" : "Opening Night",
  "version" : 1
})";

// Reports a write failure as a test failure but returns empty text, so the caller's comparison
// also fails rather than dereferencing an error.
std::string written(const Session &session)
{
    const Result<QByteArray> bytes = SessionJson::write(session);
    EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
    return bytes ? bytes->toStdString() : std::string();
}

// On failure, records the error together with the document and returns an empty session, so the
// test can go on.
Session readOk(const QByteArray &document)
{
    Result<Session> session = SessionJson::read(document);
    if (!session)
        ADD_FAILURE() << "read failed: " << session.error().toStdString() << "\n" << document.toStdString();
    return session ? std::move(session).value() : Session({}, {}, false, {}, {}, {});
}

// Only the video path is set, and cues, button names and notes are absent, so none of their keys
// are written.
Session minimalShow()
{
    Assignment video;
    video.videoPath = QStringLiteral("/v/a.mp4");
    return Session(QStringLiteral("Minimal"), {video}, false, std::nullopt, std::nullopt, std::nullopt);
}

// A valid document with one assignment and one cue; the placeholders are replaced by the cases.
QByteArray documentWith(const char *placeholder, const char *replacement)
{
    // The raw literal keeps its line breaks, which the case replacing "{\n" with a byte-order mark
    // relies on.
    QByteArray document = R"({
      "assignments": [{"muted": false, "videoPath": "/v/a.mp4", "volume": 1, "screen": SCREEN}],
      "cues": [{"button": BUTTON, "id": "5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C", "time": TIME}],
      "loop": true, "name": "N", "version": 1
    })";
    const char *const screenObject = R"({"displayID": 2, "name": "P", "width": 1920, "height": 1080, "index": 0})";
    // SCREEN is filled both before and after the case's replacement. Before lets a case target
    // text inside the screen object, such as "width": 1920. After fills a SCREEN that the
    // replacement itself brings in.
    document.replace("SCREEN", screenObject);
    document.replace(placeholder, replacement);
    document.replace("SCREEN", screenObject);
    // BUTTON and TIME are filled last, so a case that replaces them first puts in its own value.
    document.replace("BUTTON", "1");
    document.replace("TIME", "12.5");
    return document;
}

} // namespace

TEST(SessionJsonWrite, ExampleShowIsWrittenByteForByte)
{
    EXPECT_EQ(written(openingNight()), openingNightDocument);
}

TEST(SessionJsonWrite, ExampleDocumentReadsBackEqual)
{
    // Reading the expected document gives back openingNight, so for this show reading undoes
    // writing.
    EXPECT_EQ(readOk(openingNightDocument), openingNight());
}

TEST(SessionJsonWrite, AbsentFieldsWriteNoKeysAndReadBackEqual)
{
    const Session session = minimalShow();
    const std::string text = written(session);
    EXPECT_EQ(text, R"({
  "assignments" : [
    {
      "muted" : false,
      "videoPath" : "\/v\/a.mp4",
      "volume" : 1
    }
  ],
  "loop" : false,
  "name" : "Minimal",
  "version" : 1
})");
    // Absent optionals are left out, never written as null.
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(readOk(QByteArray::fromStdString(text)), session);
}

TEST(SessionJsonWrite, AbsentAndEmptyListsStayDistinct)
{
    Session absent = minimalShow();
    Session empty = minimalShow();
    // Empty lists are written as empty arrays, so absent and empty lists read back as different
    // sessions.
    empty.cues = QList<LightCue>{};
    empty.assignments[0].extraScreens = QList<ScreenKey>{};

    const std::string absentText = written(absent);
    const std::string emptyText = written(empty);
    EXPECT_EQ(absentText.find("\"cues\""), std::string::npos);
    EXPECT_NE(emptyText.find("\"cues\" : []"), std::string::npos);
    EXPECT_NE(emptyText.find("\"extraScreens\" : []"), std::string::npos);

    EXPECT_EQ(readOk(QByteArray::fromStdString(absentText)), absent);
    EXPECT_EQ(readOk(QByteArray::fromStdString(emptyText)), empty);
    EXPECT_FALSE(absent == empty);
}

TEST(SessionJsonWrite, PlaylistWithEveryFieldRoundTrips)
{
    Session playlist = openingNight();
    playlist.playlist = true;
    playlist.autoAdvance = false;
    // Display numbers 0 and the largest quint32, and index -1, must survive the round trip.
    playlist.playlistScreens = QList<ScreenKey>{screen(0, "Preview 1", 640, 360, 0), screen(4294967295u, "Main", 2560, 1440, -1)};
    playlist.version = 7;
    // Notes outside 0..127 stay as stored and are written unclamped.
    playlist.lightNotes = QList<qint64>{std::numeric_limits<qint64>::min(), 300, -5};
    playlist.assignments[1].extraScreens = QList<ScreenKey>{};
    playlist.assignments[1].scaling = ScalingMode::blurFill;

    const std::string text = written(playlist);
    EXPECT_NE(text.find("\"autoAdvance\" : false"), std::string::npos);
    EXPECT_NE(text.find("\"displayID\" : 4294967295"), std::string::npos);
    EXPECT_NE(text.find("-9223372036854775808"), std::string::npos);
    EXPECT_EQ(readOk(QByteArray::fromStdString(text)), playlist);
}

TEST(SessionJsonWrite, TextIsEscapedAsJsonRequiresAndSlashesAlways)
{
    Session session = minimalShow();
    session.name = QString::fromUtf8("Saal “Süd” / 🎬 \"A\\B\"\t\n\x01 end");
    session.assignments[0].videoPath = QStringLiteral("/media/show/clip.mov");
    session.lightButtons = QStringList{QString(), QStringLiteral("</script>")};

    const std::string text = written(session);
    EXPECT_NE(text.find(R"("name" : "Saal “Süd” \/ 🎬 \"A\\B\"\t\n\u0001 end")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("videoPath" : "\/media\/show\/clip.mov")"), std::string::npos);
    EXPECT_NE(text.find(R"("<\/script>")"), std::string::npos);
    // Every slash in the text must follow a backslash; the text starts with "{", so i - 1 stays in
    // range.
    for (std::size_t i = text.find('/'); i != std::string::npos; i = text.find('/', i + 1))
        EXPECT_EQ(text[i - 1], '\\') << "unescaped slash at " << i;
    EXPECT_EQ(readOk(QByteArray::fromStdString(text)), session);
}

TEST(SessionJsonWrite, FloatingPointNumbersReadBackExactly)
{
    // The values include negative zero, a subnormal, the largest double and more digits than a
    // double holds. Because -0.0 == 0.0, only equality together with signbit proves an exact round
    // trip.
    const double times[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 20.0, -12.75, 1e21, 1e-7, 5e-324,
                            std::numeric_limits<double>::max(), 123456789.123456789};
    const float volumes[] = {0.0f, 1.0f, 0.1f, 1.0f / 3.0f, 5.0f, -1.5f,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (double time : times) {
        Session session = minimalShow();
        session.cues = QList<LightCue>{cue("5c0e6a1b-3d2f-4e8a-9b7c-1d2e3f4a5b6c", time, 1)};
        const Session back = readOk(QByteArray::fromStdString(written(session)));
        ASSERT_TRUE(back.cues && back.cues->size() == 1);
        EXPECT_EQ(back.cues->at(0).time, time);
        EXPECT_EQ(std::signbit(back.cues->at(0).time), std::signbit(time));
    }
    for (float volume : volumes) {
        Session session = minimalShow();
        session.assignments[0].volume = volume;
        const Session back = readOk(QByteArray::fromStdString(written(session)));
        EXPECT_EQ(back.assignments[0].volume, volume);
    }
}

// 0.3f must be written as 0.3, the shortest text that reads back as that float, not as the digits
// of its value widened to double.
TEST(SessionJsonWrite, ShortestNumberText)
{
    Session session = minimalShow();
    session.assignments[0].volume = 0.3f;
    session.cues = QList<LightCue>{cue("5c0e6a1b-3d2f-4e8a-9b7c-1d2e3f4a5b6c", 0.1, 1)};
    const std::string text = written(session);
    EXPECT_NE(text.find("\"volume\" : 0.3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"time\" : 0.1\n"), std::string::npos) << text;
}

TEST(SessionJsonWrite, NonFiniteNumberFailsTheWholeWrite)
{
    struct Case {
        const char *path;
        void (*spoil)(Session &);
    };
    // Each case spoils one number of openingNight, and the error must name that field by its path,
    // for both assignments and both cues.
    const Case cases[] = {
        {"assignments[1].volume: not a finite number",
         [](Session &s) { s.assignments[1].volume = std::numeric_limits<float>::quiet_NaN(); }},
        {"assignments[0].volume: not a finite number",
         [](Session &s) { s.assignments[0].volume = -std::numeric_limits<float>::infinity(); }},
        {"cues[1].time: not a finite number",
         [](Session &s) { (*s.cues)[1].time = std::numeric_limits<double>::infinity(); }},
        {"cues[0].time: not a finite number",
         [](Session &s) { (*s.cues)[0].time = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Case &c : cases) {
        Session session = openingNight();
        c.spoil(session);
        const Result<QByteArray> bytes = SessionJson::write(session);
        EXPECT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().toStdString(), c.path);
    }
}

// ---- Reading: documents that read, and what they read as

TEST(SessionJsonRead, OptionalKeysMayBeNull)
{
    // Every optional key given as null reads as absent, equal to a session built with nothing
    // optional set.
    const Session session = readOk(R"({
      "assignments": [{"muted": true, "videoPath": "a", "volume": 0.5,
                       "screen": null, "scaling": null, "extraScreens": null}],
      "autoAdvance": null, "cues": null, "lightButtons": null, "lightNotes": null,
      "playlist": null, "playlistScreens": null,
      "loop": false, "name": "N", "version": 1
    })");
    Assignment video;
    video.videoPath = QStringLiteral("a");
    video.volume = 0.5;
    video.muted = true;
    EXPECT_EQ(session, Session(QStringLiteral("N"), {video}, false, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(session.playlist.has_value());
    EXPECT_FALSE(session.autoAdvance.has_value());
    EXPECT_FALSE(session.playlistScreens.has_value());
}

TEST(SessionJsonRead, UnknownKeysAreIgnoredAtEveryLevel)
{
    // "@" appears nowhere in the document, so this is the plain document.
    const Session plain = readOk(documentWith("@", ""));
    // Unknown keys are added at the top level, in an assignment, in a cue and in a screen object.
    QByteArray extra = documentWith("\"loop\"", R"("future": {"x": [1, null]}, "loop")");
    extra.replace("\"muted\"", R"("gain": 3, "muted")");
    extra.replace("\"button\"", R"("colour": "red", "button")");
    extra.replace("\"width\"", R"("scale": 2.5, "width")");
    EXPECT_EQ(readOk(extra), plain);
}

TEST(SessionJsonRead, ValuesAreKeptAsWritten)
{
    struct Case {
        const char *placeholder;
        const char *replacement;
        void (*check)(const Session &);
    };
    // Each case patches one value and checks what it reads as. Integers stay exact across the
    // whole qint64 range, 1e-400 underflows to 0, and whole numbers written with a fraction or
    // exponent count as integers. Notes and names are not normalised, a combining accent stays
    // uncomposed, and a leading UTF-8 byte-order mark is skipped.
    const Case cases[] = {
        {"\"version\": 1", "\"version\": 2", [](const Session &s) { EXPECT_EQ(s.version, 2); }},
        {"\"version\": 1", "\"version\": -7", [](const Session &s) { EXPECT_EQ(s.version, -7); }},
        {"\"displayID\": 2", "\"displayID\": 4294967295",
         [](const Session &s) { EXPECT_EQ(s.assignments[0].screen->displayID, 4294967295u); }},
        {"\"displayID\": 2", "\"displayID\": 0",
         [](const Session &s) { EXPECT_EQ(s.assignments[0].screen->displayID, 0u); }},
        {"\"width\": 1920", "\"width\": 9223372036854775807",
         [](const Session &s) { EXPECT_EQ(s.assignments[0].screen->width, std::numeric_limits<qint64>::max()); }},
        {"\"index\": 0", "\"index\": -9223372036854775808",
         [](const Session &s) { EXPECT_EQ(s.assignments[0].screen->index, std::numeric_limits<qint64>::min()); }},
        // Beyond 2^53 a double would round this to ...992.
        {"\"height\": 1080", "\"height\": 9007199254740993",
         [](const Session &s) { EXPECT_EQ(s.assignments[0].screen->height, 9007199254740993LL); }},
        {"TIME", "20", [](const Session &s) { EXPECT_EQ(s.cues->at(0), cue("5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C", 20.0, 1)); }},
        {"TIME", "-3.5e1", [](const Session &s) { EXPECT_EQ(s.cues->at(0).time, -35.0); }},
        {"TIME", "1e-400", [](const Session &s) { EXPECT_EQ(s.cues->at(0).time, 0.0); }},
        {"BUTTON", "0", [](const Session &s) { EXPECT_EQ(s.cues->at(0).button, 0); }},
        {"BUTTON", "40", [](const Session &s) { EXPECT_EQ(s.cues->at(0).button, 40); }},
        // Whole numbers spelled with a fraction or an exponent are whole numbers.
        {"BUTTON", "2.0", [](const Session &s) { EXPECT_EQ(s.cues->at(0).button, 2); }},
        {"BUTTON", "1e2", [](const Session &s) { EXPECT_EQ(s.cues->at(0).button, 100); }},
        {"BUTTON", "1500e-2", [](const Session &s) { EXPECT_EQ(s.cues->at(0).button, 15); }},
        {"\"volume\": 1", "\"volume\": 5", [](const Session &s) { EXPECT_EQ(s.assignments[0].volume, 5.0f); }},
        {"\"volume\": 1", "\"volume\": 0.1", [](const Session &s) { EXPECT_EQ(s.assignments[0].volume, 0.1f); }},
        {"\"loop\"", R"("lightNotes": [300, -1, 60], "loop")",
         [](const Session &s) { EXPECT_EQ(s.lightNotes, (QList<qint64>{300, -1, 60})); }},
        {"\"loop\"", R"("lightButtons": ["", "Strobe \u00e9 \ud83c\udfac \/"], "loop")",
         [](const Session &s) {
             EXPECT_EQ(s.lightButtons, (QStringList{QString(), QString::fromUtf8("Strobe é 🎬 /")}));
         }},
        {"\"loop\"", R"("playlist": false, "autoAdvance": true, "playlistScreens": [], "loop")",
         [](const Session &s) {
             EXPECT_EQ(s.playlist, false);
             EXPECT_EQ(s.autoAdvance, true);
             EXPECT_EQ(s.playlistScreens, QList<ScreenKey>{});
         }},
        {"\"name\": \"N\"", "\"name\": \"Caf\\u0065\\u0301\"",
         [](const Session &s) { EXPECT_EQ(s.name, QString::fromUtf8("Cafe\u0301")); }},
        {"{\n", "\xEF\xBB\xBF{\n", [](const Session &s) { EXPECT_EQ(s.name, QStringLiteral("N")); }},
    };
    for (const Case &c : cases) {
        // Names the case in any failure raised inside check.
        SCOPED_TRACE(std::string(c.placeholder) + " -> " + c.replacement);
        const QByteArray document = documentWith(c.placeholder, c.replacement);
        Result<Session> session = SessionJson::read(document);
        ASSERT_TRUE(session.ok()) << session.error().toStdString();
        c.check(*session);
    }
}

TEST(SessionJsonRead, LowerCaseIdIsWrittenBackInUpperCase)
{
    // The id is replaced by its lower-case form; it reads as the same UUID and is written back
    // upper-case.
    const Session session = readOk(documentWith("5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C", "5c0e6a1b-3d2f-4e8a-9b7c-1d2e3f4a5b6c"));
    EXPECT_EQ(session.cues->at(0).id, QUuid::fromString(QLatin1StringView("5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C")));
    EXPECT_NE(written(session).find("\"id\" : \"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\""), std::string::npos);
}

// ---- Reading: documents that fail as a whole, naming the first bad field

struct Rejection {
    const char *placeholder;
    const char *replacement;
    const char *error;
};

class SessionJsonRejects : public ::testing::TestWithParam<Rejection> {};

TEST_P(SessionJsonRejects, FailsTheWholeDocument)
{
    const Rejection &c = GetParam();
    const Result<Session> session = SessionJson::read(documentWith(c.placeholder, c.replacement));
    ASSERT_FALSE(session.ok()) << c.replacement;
    EXPECT_EQ(session.error().toStdString(), c.error);
}

// Each case breaks one field of the otherwise valid document. The error is "path: reason", naming
// array elements by index and nested objects with dots. Integers must be whole and in range for
// their field: 1.0000000000000000001 is refused although as a double it would be exactly 1, and
// displayID must lie in 0..4294967295. Booleans must be JSON true or false, and scaling names
// match case exactly. In the "cues" case the old array is kept under "old" so the text stays valid
// JSON.
INSTANTIATE_TEST_SUITE_P(Fields, SessionJsonRejects, ::testing::Values(
    Rejection{"\"version\": 1", "\"v\": 1", "version: missing"},
    Rejection{"\"version\": 1", "\"version\": null", "version: null where a value is required"},
    Rejection{"\"name\": \"N\"", "\"name\": 5", "name: expected a string"},
    Rejection{"\"loop\": true", "\"loop\": 1", "loop: expected true or false"},
    Rejection{"\"loop\": true", "\"loop\": \"true\"", "loop: expected true or false"},
    Rejection{"\"loop\"", "\"playlist\": 0, \"loop\"", "playlist: expected true or false"},
    Rejection{"\"loop\"", "\"autoAdvance\": \"yes\", \"loop\"", "autoAdvance: expected true or false"},
    Rejection{"\"version\": 1", "\"version\": 1.5", "version: not a whole number"},
    Rejection{"\"version\": 1", "\"version\": \"1\"", "version: expected an integer"},
    Rejection{"\"assignments\"", "\"x\"", "assignments: missing"},
    Rejection{"\"cues\": [", "\"cues\": {\"a\": 1}, \"old\": [", "cues: expected an array"},
    Rejection{"\"cues\": [", "\"cues\": [null, ", "cues[0]: null where a value is required"},
    Rejection{"\"cues\": [", "\"cues\": [7, ", "cues[0]: expected an object"},
    Rejection{"BUTTON", "1.5", "cues[0].button: not a whole number"},
    Rejection{"BUTTON", "1.0000000000000000001", "cues[0].button: not a whole number"},
    Rejection{"BUTTON", "9223372036854775808", "cues[0].button: out of range"},
    Rejection{"BUTTON", "-9223372036854775809", "cues[0].button: out of range"},
    Rejection{"BUTTON", "1e19", "cues[0].button: out of range"},
    Rejection{"BUTTON", "true", "cues[0].button: expected an integer"},
    Rejection{"TIME", "\"12\"", "cues[0].time: expected a number"},
    Rejection{"TIME", "1e400", "cues[0].time: out of range"},
    Rejection{"\"time\": TIME", "\"tim\": 1", "cues[0].time: missing"},
    Rejection{"\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\"", "\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6\"", "cues[0].id: not a UUID"},
    Rejection{"\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\"", "\"{5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C}\"", "cues[0].id: not a UUID"},
    Rejection{"\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\"", "\"5C0E6A1B3D2F4E8A9B7C1D2E3F4A5B6C\"", "cues[0].id: not a UUID"},
    Rejection{"\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\"", "\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6G\"", "cues[0].id: not a UUID"},
    Rejection{"\"5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C\"", "null", "cues[0].id: null where a value is required"},
    Rejection{"\"muted\": false", "\"muted\": 0", "assignments[0].muted: expected true or false"},
    Rejection{"\"volume\": 1", "\"volume\": 1e39", "assignments[0].volume: out of range"},
    Rejection{"\"volume\": 1", "\"volume\": null", "assignments[0].volume: null where a value is required"},
    Rejection{"\"videoPath\"", "\"path\"", "assignments[0].videoPath: missing"},
    Rejection{"\"muted\"", "\"scaling\": \"Fit\", \"muted\"", "assignments[0].scaling: unknown value"},
    Rejection{"\"muted\"", "\"scaling\": \"blur fill\", \"muted\"", "assignments[0].scaling: unknown value"},
    Rejection{"\"muted\"", "\"scaling\": \"FILL\", \"muted\"", "assignments[0].scaling: unknown value"},
    Rejection{"\"muted\"", "\"scaling\": 1, \"muted\"", "assignments[0].scaling: expected a string"},
    Rejection{"\"displayID\": 2", "\"displayID\": 4294967296", "assignments[0].screen.displayID: out of range"},
    Rejection{"\"displayID\": 2", "\"displayID\": -1", "assignments[0].screen.displayID: out of range"},
    Rejection{"\"width\": 1920", "\"width\": 1920.5", "assignments[0].screen.width: not a whole number"},
    Rejection{"\"name\": \"P\"", "\"name\": null", "assignments[0].screen.name: null where a value is required"},
    Rejection{"\"screen\"", "\"extraScreens\": [SCREEN, {\"displayID\": 1}], \"screen\"",
              "assignments[0].extraScreens[1].height: missing"},
    Rejection{"\"screen\"", "\"extraScreens\": SCREEN, \"screen\"", "assignments[0].extraScreens: expected an array"},
    Rejection{"\"loop\"", "\"playlistScreens\": [{\"displayID\": 1, \"height\": 1, \"index\": 0, \"name\": \"x\"}], \"loop\"",
              "playlistScreens[0].width: missing"},
    Rejection{"\"loop\"", "\"lightButtons\": [\"a\", 2], \"loop\"", "lightButtons[1]: expected a string"},
    Rejection{"\"loop\"", "\"lightButtons\": [\"a\", null], \"loop\"", "lightButtons[1]: null where a value is required"},
    Rejection{"\"loop\"", "\"lightNotes\": [60, 61.5], \"loop\"", "lightNotes[1]: not a whole number"},
    Rejection{"\"loop\"", "\"lightNotes\": \"60\", \"loop\"", "lightNotes: expected an array"},
    // The third of three assignments is named by its index.
    Rejection{"\"assignments\": [", R"("assignments": [{"muted": false, "videoPath": "b", "volume": 1},
                                       {"muted": false, "videoPath": "c", "volume": 1, "scaling": "fit"},
                                       {"muted": false, "videoPath": "d", "volume": 1, "scaling": "zoom"}, )",
              "assignments[2].scaling: unknown value"},
    // Of two bad fields the one earlier in key order is named.
    Rejection{"\"version\": 1", "\"version\": false, \"autoAdvance\": 3", "autoAdvance: expected true or false"}));

// Each pair is raw text with its full expected error. Bad JSON text is reported by line and
// column, counted from 1; valid JSON that is not an object is refused as not a session document.
class SessionJsonRejectsText : public ::testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(SessionJsonRejectsText, FailsAsNotJson)
{
    const auto &[text, error] = GetParam();
    const Result<Session> session = SessionJson::read(QByteArray(text));
    ASSERT_FALSE(session.ok()) << text;
    EXPECT_EQ(session.error().toStdString(), error) << text;
}

// Columns count characters, not bytes: in {"é": "\xFF"} the two-byte é counts once, so the bad
// byte is at column 8. An unclosed string is reported at its opening quote.
INSTANTIATE_TEST_SUITE_P(Text, SessionJsonRejectsText, ::testing::Values(
    std::pair{"", "not valid JSON: line 1, column 1: unexpected end of the document"},
    std::pair{"   \n  ", "not valid JSON: line 2, column 3: unexpected end of the document"},
    std::pair{"[]", "not a session document: the top level is not a JSON object"},
    std::pair{"\"session\"", "not a session document: the top level is not a JSON object"},
    std::pair{"null", "not a session document: the top level is not a JSON object"},
    std::pair{"{\"name\": \"N\",}", "not valid JSON: line 1, column 14: expected a key in quotation marks"},
    std::pair{"{\"a\": [1,]}", "not valid JSON: line 1, column 10: expected a value"},
    std::pair{"{\"a\": 1} x", "not valid JSON: line 1, column 10: unexpected text after the end of the document"},
    std::pair{"{\"a\": 1}{}", "not valid JSON: line 1, column 9: unexpected text after the end of the document"},
    std::pair{"{// note\n}", "not valid JSON: line 1, column 2: expected a key in quotation marks"},
    std::pair{"{'a': 1}", "not valid JSON: line 1, column 2: expected a key in quotation marks"},
    std::pair{"{\"a\" 1}", "not valid JSON: line 1, column 6: expected “:” after a key"},
    std::pair{"{\"a\": 1 \"b\": 2}", "not valid JSON: line 1, column 9: expected “,” or “}” in an object"},
    std::pair{"{\"a\": NaN}", "not valid JSON: line 1, column 7: expected a value"},
    std::pair{"{\"a\": Infinity}", "not valid JSON: line 1, column 7: expected a value"},
    std::pair{"{\"a\": tru}", "not valid JSON: line 1, column 7: expected a value"},
    std::pair{"{\"a\": 01}", "not valid JSON: line 1, column 7: a number must not start with 0"},
    std::pair{"{\"a\": +1}", "not valid JSON: line 1, column 7: expected a value"},
    std::pair{"{\"a\": 1.}", "not valid JSON: line 1, column 9: expected a digit after the decimal point"},
    std::pair{"{\"a\": .5}", "not valid JSON: line 1, column 7: expected a value"},
    std::pair{"{\"a\": 1e}", "not valid JSON: line 1, column 9: expected a digit in the exponent"},
    std::pair{"{\"a\": -}", "not valid JSON: line 1, column 8: expected a digit"},
    std::pair{"{\"a\": \"x}", "not valid JSON: line 1, column 7: a string is not closed"},
    std::pair{"{\"a\": \"x\ty\"}", "not valid JSON: line 1, column 9: a control character must be escaped in a string"},
    std::pair{"{\"a\": \"\\x\"}", "not valid JSON: line 1, column 8: unknown escape in a string"},
    std::pair{"{\"a\": \"\\u12G4\"}", "not valid JSON: line 1, column 12: expected four hexadecimal digits after \\u"},
    std::pair{"{\"a\": \"\\ud83c\"}", "not valid JSON: line 1, column 8: a \\u escape holds a high surrogate without a low one"},
    std::pair{"{\"a\": \"\\udfac\"}", "not valid JSON: line 1, column 8: a \\u escape holds a low surrogate without a high one"},
    std::pair{"{\"a\": \"\xC3\x28\"}", "not valid JSON: line 1, column 8: the text is not UTF-8"},
    std::pair{"{\"a\": \"\xC0\xAF\"}", "not valid JSON: line 1, column 8: the text is not UTF-8"},
    std::pair{"{\"a\": \"\xED\xA0\x80\"}", "not valid JSON: line 1, column 8: the text is not UTF-8"},
    std::pair{"{\"é\": \"\xFF\"}", "not valid JSON: line 1, column 8: the text is not UTF-8"}));

// The 100,000 brackets are refused at a depth limit. With the object as level one, the 256th
// bracket, at column 6 + 256 = 262, would be level 257.
TEST(SessionJsonRead, DeepNestingIsRefusedNotOverflowed)
{
    QByteArray deep = "{\"a\": ";
    deep += QByteArray(100000, '[');
    const Result<Session> session = SessionJson::read(deep);
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(session.error().toStdString(), "not valid JSON: line 1, column 262: nested more than 256 levels deep");

    // Two hundred levels under an unknown key stay within the limit, so the document reads.
    const QByteArray nested = "\"deep\": " + QByteArray(200, '[') + QByteArray(200, ']') + ", \"loop\"";
    const Result<Session> allowed = SessionJson::read(documentWith("\"loop\"", nested.constData()));
    EXPECT_TRUE(allowed.ok()) << allowed.error().toStdString();
}

TEST(SessionJsonRead, RepeatedKeyTakesTheLaterValue)
{
    // Both values parse and the later one is kept.
    const Session session = readOk(documentWith("\"name\": \"N\"", "\"name\": \"First\", \"name\": \"Second\""));
    EXPECT_EQ(session.name, QStringLiteral("Second"));
}

// ---- Bounds: the writer refuses exactly what every reader refuses

namespace {

// A minimal session around the given assignments, with every optional list absent.
Session bare(QList<Assignment> assignments)
{
    return Session(QStringLiteral("N"), std::move(assignments), false, std::nullopt, std::nullopt, std::nullopt);
}

Assignment video(const QString &path)
{
    Assignment assignment;
    assignment.videoPath = path;
    return assignment;
}

// Each case pairs a session exactly at a SessionLimits bound with two ways past it. A written
// document grown by one step must be refused by the reader as a file. A session one step over must
// be refused by the writer.
struct BoundCase {
    const char *label;
    Session atBound;
    // The written document at the bound, one step beyond it.
    QByteArray (*beyond)(const QByteArray &written);
    Session beyondBound;
    const char *fileRefusal;
    const char *sessionRefusal;
};
void PrintTo(const BoundCase &c, std::ostream *out) { *out << c.label; }

// Inserts one element at the front of the named array in the written text; the EXPECT catches a
// written form without that exact opening.
QByteArray oneMore(const QByteArray &written, const char *arrayKey, const char *element)
{
    QByteArray grown = written;
    const QByteArray opening = "\"" + QByteArray(arrayKey) + "\" : [";
    EXPECT_TRUE(grown.contains(opening));
    return grown.replace(opening, opening + element + ",");
}

Session withCues(qsizetype count)
{
    Session session = bare({video(QStringLiteral("/v.mp4"))});
    // Only the count matters here: every cue is a copy sharing one UUID.
    session.cues = QList<LightCue>(count, LightCue{QUuid::createUuid(), 1.5, 2});
    return session;
}

Session withVideos(qsizetype count)
{
    return bare(QList<Assignment>(count, video(QStringLiteral("/v.mp4"))));
}

// A text's bound is in UTF-8 bytes: "é" takes two.
Session withPathBytes(qsizetype bytes)
{
    // Half the bytes become two-byte é and an odd byte becomes p, so 7 bytes give three é and one
    // p.
    return bare({video(QString(bytes / 2, QChar(0xE9)) + QString(bytes % 2, QLatin1Char('p')))});
}

// 10 values besides the screens: the session, its three required values, the assignments, the
// one assignment with its three values, and its list of screens; six values a screen.
Session withValues(qsizetype values)
{
    Assignment shown = video(QStringLiteral("/v.mp4"));
    // (values - 10) / 6 screens bring the total to exactly `values` when it is 10 more than a
    // multiple of 6, so 250,000 gives 41,665 screens. The beyond session adds 6, one more screen.
    shown.extraScreens = QList<ScreenKey>((values - 10) / 6, ScreenKey{7, QStringLiteral("M"), 1920, 1080, 0});
    return bare({shown});
}

class SessionBoundTest : public ::testing::TestWithParam<BoundCase> {};

} // namespace

TEST_P(SessionBoundTest, AtTheBoundWritesAndReadsBackBeyondItNeither)
{
    const BoundCase &c = GetParam();
    const Result<QByteArray> written = SessionJson::write(c.atBound);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    const Result<Session> read = SessionJson::read(*written);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_TRUE(*read == c.atBound);

    // The grown document must fail with the reader's message, and SessionLimits must class that
    // message as a file refusal.
    const Result<Session> beyond = SessionJson::read(c.beyond(*written));
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().toStdString(), c.fileRefusal);
    EXPECT_TRUE(SessionLimits::isFileRefusal(beyond.error()));
    const Result<QByteArray> refused = SessionJson::write(c.beyondBound);
    ASSERT_FALSE(refused.ok()) << "a session no reader would take is not written";
    EXPECT_EQ(refused.error().toStdString(), c.sessionRefusal);
}

// For text bytes, one p is added to the path. For values, a bare 0 is added to assignments, one
// value more; the expected error is the value bound, not the bad element.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SessionBoundTest,
    ::testing::Values(
        BoundCase{"cues", withCues(SessionLimits::maxCues),
                  [](const QByteArray &w) {
                      return oneMore(w, "cues", R"({"button": 1, "id": "5C0E6A1B-3D2F-4E8A-9B7C-1D2E3F4A5B6C", "time": 0})");
                  },
                  withCues(SessionLimits::maxCues + 1), "it holds more than 20,000 light cues",
                  "the session holds more than 20,000 light cues"},
        BoundCase{"videos", withVideos(SessionLimits::maxAssignments),
                  [](const QByteArray &w) {
                      return oneMore(w, "assignments", R"({"muted": false, "videoPath": "\/w.mp4", "volume": 1})");
                  },
                  withVideos(SessionLimits::maxAssignments + 1), "it holds more than 5,000 videos",
                  "the session holds more than 5,000 videos"},
        BoundCase{"text bytes", withPathBytes(SessionLimits::maxTextBytes),
                  [](const QByteArray &w) { return QByteArray(w).replace("\"videoPath\" : \"", "\"videoPath\" : \"p"); },
                  withPathBytes(SessionLimits::maxTextBytes + 1), "it holds a text longer than 64 KB",
                  "the session holds a text longer than 64 KB"},
        BoundCase{"values", withValues(SessionLimits::maxValues),
                  [](const QByteArray &w) { return oneMore(w, "assignments", "0"); },
                  withValues(SessionLimits::maxValues + 6), "it holds more than 250,000 JSON values",
                  "the session’s file would hold more than 250,000 JSON values"}),
    [](const ::testing::TestParamInfo<BoundCase> &row) {
        std::string name = row.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A compact file within the size bound whose written form is beyond it (every "/" is written
// "\/"): it opens, but a save must not write the file that no reader would take back.
TEST(SessionJsonBounds, ASessionWhoseWrittenFormPassesTheSizeBoundIsNotWritten)
{
    // Each path is 7,000 slashes, so 5,000 paths are about 35 MB compact but about 70 MB once
    // every slash is escaped.
    const QByteArray path = "\"" + QByteArray(7000, '/') + "\"";
    QByteArray compact = "{\"loop\":false,\"name\":\"N\",\"version\":1,\"assignments\":[";
    for (qsizetype i = 0; i < SessionLimits::maxAssignments; ++i)
        compact += QByteArray(i ? "," : "") + "{\"muted\":false,\"volume\":1,\"videoPath\":" + path + "}";
    compact += "]}";
    // The compact form must be under the file bound for the read to be meaningful.
    ASSERT_LT(compact.size(), SessionLimits::maxFileBytes);

    const Result<Session> opened = SessionJson::read(compact);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    const Result<QByteArray> written = SessionJson::write(*opened);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().toStdString(), "the session’s file would be larger than 64 MB");

    // The content is just {} and spaces but one byte over the bound, and it is refused for its
    // size rather than for missing fields.
    QByteArray tooLarge(SessionLimits::maxFileBytes + 1, ' ');
    tooLarge.replace(0, 2, "{}");
    EXPECT_EQ(SessionJson::read(tooLarge).error().toStdString(), "it is larger than 64 MB");
}
