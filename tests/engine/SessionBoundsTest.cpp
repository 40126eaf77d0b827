// The bounds of a session hold when an edit is made: the edit that would pass one is refused
// with the bound's own words and changes nothing else, so that saving never meets the bound.
#include "SessionFixture.h"
#include "SessionLimits.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

struct BoundCase {
    const char *label;
    // Brings the open session to the edge of the bound.
    std::function<void(SessionFixture &)> fill;
    std::function<void(PlayerEngine &)> edit;
    // What the bound counts, before and after the edit.
    std::function<qsizetype(const PlayerEngine &)> count;
    qsizetype countAfter;
    std::function<QString()> message;
    bool undoStep = false; // the edit can be undone
};

void PrintTo(const BoundCase &c, std::ostream *out)
{
    *out << c.label;
}

QList<LightCue> cues(qsizetype count)
{
    QList<LightCue> list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        list.append(LightCue{QUuid::createUuid(), double(i) / 10, 1 + i % 16});
    return list;
}

std::function<void(SessionFixture &)> withCues(qsizetype count)
{
    return [count](SessionFixture &f) {
        f.engine().setCues(cues(count));
        f.engine().setRecordCues(true);
    };
}

// Videos whose folder is gone: tracks without a player, as a session of missing files opens.
std::function<void(SessionFixture &)> withVideos(qsizetype count)
{
    return [count](SessionFixture &f) {
        QList<VideoTrack *> tracks;
        for (qsizetype i = 0; i < count; ++i) {
            tracks.append(new VideoTrack(QUrl::fromLocalFile(f.missing(QStringLiteral("v%1.mp4").arg(i))),
                                         f.base.players, &f.engine(), true));
        }
        f.engine().setTracks(tracks);
    };
}

qsizetype cueCount(const PlayerEngine &engine)
{
    return engine.cues().size();
}

qsizetype videoCount(const PlayerEngine &engine)
{
    return engine.tracks().size();
}

qsizetype thirdNameBytes(const PlayerEngine &engine)
{
    return engine.lightButtons().at(2).toUtf8().size();
}

QUrl videoAt(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// "ö" is two bytes in UTF-8: a name of that many bytes, in half as many characters.
QString nameOfBytes(qsizetype bytes)
{
    return QString(bytes / 2, QChar(0x00F6)) + (bytes % 2 ? QStringLiteral("x") : QString());
}

const QString unchanged = QStringLiteral("unchanged");

class SessionBoundsTest : public ::testing::TestWithParam<BoundCase> {
protected:
    SessionFixture f;
};

TEST_P(SessionBoundsTest, TheEditThatWouldPassABoundIsRefusedAndTheSessionStillSaves)
{
    const BoundCase &c = GetParam();
    PlayerEngine &engine = f.make(Monitors::withExternals(1));
    c.fill(f);
    engine.setMessage(unchanged);

    c.edit(engine);
    EXPECT_EQ(c.count(engine), c.countAfter);
    EXPECT_EQ(engine.message(), c.message());
    EXPECT_EQ(engine.canUndoCues(), c.undoStep);

    engine.saveSession(QStringLiteral("Full"));
    EXPECT_TRUE(engine.message().startsWith(QStringLiteral("Saved “Full”"))) << engine.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SessionBoundsTest,
    ::testing::Values(
        BoundCase{"a light key recording the 20,001st cue", withCues(20'000),
                  [](PlayerEngine &e) { e.lightKey(2); }, cueCount, 20'000, SessionLimits::cuesFull},
        BoundCase{"a cue added at the playhead to 20,000", withCues(20'000),
                  [](PlayerEngine &e) { e.addCueAtPlayhead(5); }, cueCount, 20'000, SessionLimits::cuesFull},
        BoundCase{"a light key recording the 20,000th cue", withCues(19'999),
                  [](PlayerEngine &e) { e.lightKey(2); }, cueCount, 20'000,
                  [] { return QStringLiteral("Cue 0:00.0 → Light 2"); }, true},
        BoundCase{"a video added to 5,000", withVideos(5'000),
                  [](PlayerEngine &e) { e.addVideos({videoAt(QStringLiteral("/media/extra.mp4"))}); }, videoCount,
                  5'000, SessionLimits::videosFull},
        BoundCase{"three videos added to 4,999", withVideos(4'999),
                  [](PlayerEngine &e) {
                      e.addVideos({videoAt(QStringLiteral("/media/a.mp4")), videoAt(QStringLiteral("/media/b.mp4")),
                                   videoAt(QStringLiteral("/media/c.mp4"))});
                  },
                  videoCount, 5'000,
                  [] {
                      return QStringLiteral("Added 1 video · 4999 without a monitor · ")
                          + SessionLimits::videosFull();
                  }},
        BoundCase{"a video whose path is longer than 64 KB", withVideos(0),
                  [](PlayerEngine &e) {
                      e.addVideos({videoAt(QStringLiteral("/media/") + QString(64 * 1024, QLatin1Char('v'))
                                           + QStringLiteral(".mp4"))});
                  },
                  videoCount, 0, [] { return QStringLiteral("These are not video files"); }},
        BoundCase{"a light button's name one byte longer than 64 KB", withCues(0),
                  [](PlayerEngine &e) { e.setLightButtonName(3, nameOfBytes(64 * 1024 + 1)); }, thirdNameBytes,
                  QStringLiteral("Light 3").size(), SessionLimits::textTooLongToKeep},
        BoundCase{"a light button's name of 64 KB", withCues(0),
                  [](PlayerEngine &e) { e.setLightButtonName(3, nameOfBytes(64 * 1024)); }, thirdNameBytes,
                  64 * 1024, [] { return unchanged; }}),
    [](const ::testing::TestParamInfo<BoundCase> &row) {
        std::string name = row.param.label;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The light key is the operator's hand on the lights: a full cue list refuses the recording,
// never the light.
TEST(SessionBounds, AFullCueListStillFiresTheLight)
{
    SessionFixture f;
    PlayerEngine &engine = f.make();
    engine.setCues(cues(SessionLimits::maxCues));
    engine.setRecordCues(true);
    engine.lightKey(4);
    EXPECT_EQ(f.base.midi.presses.size(), 1);
    EXPECT_EQ(engine.lastFired(), std::optional<qint64>(4));
}

// The field that was pasted into shows the name kept once the engine refuses the longer one.
TEST(SessionBounds, ARefusedNameIsToldToTheViewsAgain)
{
    SessionFixture f;
    PlayerEngine &engine = f.make();
    int told = 0;
    QObject::connect(&engine, &PlayerEngine::lightButtonsChanged, [&told] { ++told; });
    engine.setLightButtonName(1, nameOfBytes(SessionLimits::maxTextBytes + 1));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(engine.lightButtons().at(0), QStringLiteral("Light 1"));
}

} // namespace
