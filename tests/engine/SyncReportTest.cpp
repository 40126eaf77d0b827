// The synchronisation report that automated runs write: its exact lines.
#include "TransportFixture.h"

#include <QLocale>

#include <clocale>

namespace {

class SyncReportTest : public TransportFixture {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        // The report is read by scripts: a decimal comma must never get in.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }
};

TEST_F(SyncReportTest, WithNothingShownGivesTheStateLineOnly)
{
    track(QStringLiteral("a.mp4"));
    engine().seekTo(12.3456);
    EXPECT_EQ(engine().syncReport(), QStringLiteral("playing=false currentTime=12.346 duration=0.000"));
}

// The paused player is listed with its rate, and left out of the spread as one that does not play.
TEST_F(SyncReportTest, GivesOneLinePerShownTrackAndTheSpread)
{
    VideoTrack *first = shown(QStringLiteral("left side.mp4"), 61.5);
    VideoTrack *second = shown(QStringLiteral("right.mov"), 30, 1);
    VideoTrack *unresolved = shown(QStringLiteral("lost.mp4"), 20, 2);
    unresolved->setResolved(std::nullopt);
    track(QStringLiteral("not shown.mp4"));
    engine().play();
    settle();
    fake(first)->setCurrentTime(12.0004);
    fake(second)->setCurrentTime(11.9881);
    fake(unresolved)->setCurrentTime(12.0126);
    fake(unresolved)->pause();
    engine().tick();

    EXPECT_EQ(engine().syncReport(), QStringLiteral("playing=true currentTime=12.000 duration=61.500\n"
                                                   "Screen 2\tleft side.mp4\t12.000\trate=1.0\n"
                                                   "Screen 3\tright.mov\t11.988\trate=1.0\n"
                                                   "?\tlost.mp4\t12.013\trate=0.0\n"
                                                   "spread_ms=12.3"));
}

// A failed video keeps its line where it stopped, but a spread of seconds between a player that
// stopped and the ones that play says nothing about how well they play together.
TEST_F(SyncReportTest, LeavesFailedPlayersOutOfTheSpread)
{
    VideoTrack *first = shown(QStringLiteral("a.mp4"), 60);
    VideoTrack *second = shown(QStringLiteral("b.mp4"), 60, 1);
    VideoTrack *broken = shown(QStringLiteral("broken.mp4"), 60, 2);
    engine().play();
    settle();
    fake(first)->setCurrentTime(12.0004);
    fake(second)->setCurrentTime(11.9881);
    fake(broken)->setCurrentTime(6.079);
    fake(broken)->setStatus(MediaPlayer::Status::failed);
    fake(broken)->pause(); // a failed player stops
    engine().tick();

    EXPECT_EQ(engine().syncReport(), QStringLiteral("playing=true currentTime=12.000 duration=60.000\n"
                                                   "Screen 2\ta.mp4\t12.000\trate=1.0\n"
                                                   "Screen 3\tb.mp4\t11.988\trate=1.0\n"
                                                   "Screen 4\tbroken.mp4\t6.079\trate=0.0\n"
                                                   "spread_ms=12.3"));

    // With no player left to compare, the report keeps its last line.
    fake(first)->setStatus(MediaPlayer::Status::failed);
    fake(second)->setStatus(MediaPlayer::Status::failed);
    const QStringList lines = engine().syncReport().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.last(), QStringLiteral("spread_ms=0.0"));
}

// A shorter video that reached its end stands at its last picture while the others play on: the
// seconds between them are no measure of how well the playing ones run together.
TEST_F(SyncReportTest, LeavesVideosThatEndedOutOfTheSpread)
{
    VideoTrack *first = shown(QStringLiteral("a.mp4"), 60);
    VideoTrack *shorter = shown(QStringLiteral("short.mp4"), 2, 1);
    VideoTrack *second = shown(QStringLiteral("b.mp4"), 60, 2);
    engine().play();
    settle();
    fake(shorter)->reachEnd();
    fake(first)->setCurrentTime(13.8004);
    fake(second)->setCurrentTime(13.7881);
    engine().tick();

    EXPECT_EQ(engine().syncReport(), QStringLiteral("playing=true currentTime=13.800 duration=60.000\n"
                                                   "Screen 2\ta.mp4\t13.800\trate=1.0\n"
                                                   "Screen 3\tshort.mp4\t2.000\trate=0.0\n"
                                                   "Screen 4\tb.mp4\t13.788\trate=1.0\n"
                                                   "spread_ms=12.3"));

    // Paused, nothing plays: no spread to speak of.
    engine().pause();
    EXPECT_TRUE(engine().syncReport().endsWith(QStringLiteral("\nspread_ms=0.0")));
}

} // namespace
