// The transport on real GStreamer players and generated clips: a synchronised start of two
// different clips, also asked before the players have opened (held, as at the launch, and told
// until they run), a paused seek past the end of the shorter one, also asked while the players
// are held, a file cut short while the show plays or before it opened, a show or a playlist item
// whose only video fails, a player that falls behind the others (also when the show ends) and one
// whose sound runs on past its picture, and a whole clip with a longer subtitle track looping in
// a show, leaving a longer clip to lead a show, and moving a playlist on.
#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "FrameHub.h"
#include "GstPlayerFactory.h"
#include "MediaTestSupport.h"
#include "RecordingPlayer.h"
#include "SystemClock.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <unistd.h>

namespace {

// Generous: CI runs on two loaded cores.
constexpr int openTimeoutMs = 20000;

class TransportMediaTest : public MediaTest::MediaFixture {
protected:
    explicit TransportMediaTest(GstPlayerFactory::Start start = GstPlayerFactory::Start::now)
        : gstPlayers(GstPlayer::AudioOutput::none, start)
    {
    }

    void SetUp() override
    {
        EngineServices services = fixture.services();
        services.players = &players;
        services.clock = &clock;
        fixture.engine = std::make_unique<PlayerEngine>(services);
    }

    void TearDown() override
    {
        fixture.engine->shutdown();
        fixture.engine.reset();
    }

    PlayerEngine &engine() { return *fixture.engine; }

    static OutputTarget screenTarget(int screen)
    {
        OutputTarget target;
        target.key = ScreenKey{quint32(20 + screen), QStringLiteral("Monitor"), 1920, 1080, screen};
        target.shortTitle = QStringLiteral("Screen %1").arg(screen + 2);
        target.frame = QRect(1440 + 1920 * screen, 0, 1920, 1080);
        return target;
    }

    // The clip, listed last, on no monitor.
    VideoTrack *add(const QString &clip)
    {
        VideoTrack *track = EngineTestAccess::makeTrack(engine(), QUrl::fromLocalFile(MediaTest::clip(clip)));
        engine().appendTrack(track);
        return track;
    }

    // Shows the clip on monitor `screen` ("Screen <screen + 2>").
    VideoTrack *show(const QString &clip, int screen)
    {
        VideoTrack *track = add(clip);
        const OutputTarget target = screenTarget(screen);
        fixture.showOnScreen(track, target.frame)->setPlayer(track->player());
        track->setResolved(target);
        return track;
    }

    // Two clips of different length and size, the longer one with B-frames.
    void showTwoClips()
    {
        shorter = show(QStringLiteral("sd-640x480-3s.mp4"), 0);
        longer = show(QStringLiteral("hd-1280x720-4s-bframes.mp4"), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shorter->duration() > 0 && longer->duration() > 0; }, openTimeoutMs));
        ASSERT_EQ(engine().duration(), longer->duration());
    }

    GstPlayerFactory gstPlayers;
    RecordingPlayerFactory players{gstPlayers};
    SystemClock clock;
    EngineFixture fixture;
    VideoTrack *shorter = nullptr;
    VideoTrack *longer = nullptr;
};

TEST_F(TransportMediaTest, TwoClipsStartedTogetherRunInStep)
{
    showTwoClips();
    engine().seekTo(0.5);
    engine().play();
    EXPECT_TRUE(engine().busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));

    // Both at one instant of the one clock, neither by a plain play.
    ASSERT_EQ(players.made.size(), 2);
    ASSERT_EQ(players.made[0]->startTimes.size(), 1);
    ASSERT_EQ(players.made[1]->startTimes.size(), 1);
    EXPECT_EQ(players.made[0]->startTimes.first(), players.made[1]->startTimes.first());
    EXPECT_EQ(players.made[0]->plainPlays + players.made[1]->plainPlays, 0);

    QTest::qWait(600);
    const qint64 first = players.made[0]->frameHub()->firstPlayedFrameTime();
    const qint64 second = players.made[1]->frameHub()->firstPlayedFrameTime();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(std::abs(first - second), 50'000'000);

    const QStringList lines = engine().syncReport().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << engine().syncReport().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("playing=true currentTime="))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Screen 2\tsd-640x480-3s.mp4\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Screen 3\thd-1280x720-4s-bframes.mp4\t"))) << lines[2].toStdString();
    for (int i : {1, 2}) {
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("\trate=1.0"))) << lines[i].toStdString();
        const double time = lines[i].section(QLatin1Char('\t'), 2, 2).toDouble();
        EXPECT_GT(time, 0.9) << lines[i].toStdString();
        EXPECT_LT(time, 2.5) << lines[i].toStdString();
    }
    ASSERT_TRUE(lines[3].startsWith(QStringLiteral("spread_ms="))) << lines[3].toStdString();
    EXPECT_LT(lines[3].mid(10).toDouble(), 60.0) << lines[3].toStdString();

    engine().pause();
    QTest::qWait(100);
    EXPECT_TRUE(engine().syncReport().contains(QStringLiteral("\trate=0.0")));
    EXPECT_FALSE(engine().syncReport().contains(QStringLiteral("\trate=1.0")));
}

// Players made as the launch makes them: held until the window's first frame is drawn.
class HeldTransportMediaTest : public TransportMediaTest {
protected:
    HeldTransportMediaTest() : TransportMediaTest(GstPlayerFactory::Start::held) {}
};

// A start asked while the players have not opened yet (the operator's first Space, a phone's
// first tap, --play): it waits for them, and both start at the one instant, not each by itself
// whenever it opens.
TEST_F(HeldTransportMediaTest, AStartAskedBeforeThePlayersOpenedStartsThemAtOneInstant)
{
    shorter = show(QStringLiteral("sd-640x480-3s.mp4"), 0);
    longer = show(QStringLiteral("hd-1280x720-4s-bframes.mp4"), 1);
    ASSERT_EQ(shorter->player()->status(), MediaPlayer::Status::unknown);
    ASSERT_EQ(longer->player()->status(), MediaPlayer::Status::unknown);
    ASSERT_EQ(players.made.size(), 2);
    // What each player shows when it is set running: the frame at the start position, prerolled.
    QList<double> shownAtStart;
    for (RecordingPlayer *player : std::as_const(players.made)) {
        player->beforeStart = [&shownAtStart](RecordingPlayer &started) {
            shownAtStart.append(started.status() == MediaPlayer::Status::ready
                                    ? double(started.frameHub()->currentTimeUs()) / 1e6 : -1.0);
        };
    }
    engine().seekTo(1.0);
    engine().play();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine().busy());
    EXPECT_FALSE(engine().isPlaying()) << "playing over screens that show nothing yet";

    gstPlayers.openHeld(); // the window's first frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 60000));
    EXPECT_EQ(players.made[0]->plainPlays + players.made[1]->plainPlays, 0);
    ASSERT_EQ(players.made[0]->startTimes.size(), 1);
    ASSERT_EQ(players.made[1]->startTimes.size(), 1);
    EXPECT_EQ(players.made[0]->startTimes.first(), players.made[1]->startTimes.first());
    ASSERT_EQ(shownAtStart.size(), 2);
    for (double shown : std::as_const(shownAtStart))
        EXPECT_NEAR(shown, 1.0, MediaTest::frameSeconds / 2);
}

// The line that says what the start waits for stays until the players are set running, not only
// until they have opened: their seeks and prerolls come after that.
TEST_F(HeldTransportMediaTest, TheStartsWaitingLineStaysUntilThePlayersRun)
{
    show(QStringLiteral("sd-640x480-3s.mp4"), 0);
    show(QStringLiteral("hd-1280x720-4s-bframes.mp4"), 1);
    engine().setMessage(QStringLiteral("Opened “Gig”"));
    engine().play();
    QCoreApplication::processEvents();
    ASSERT_EQ(engine().message(), QStringLiteral("Starting when 2 videos have opened"));
    QList<bool> startingWhenChanged;
    QObject::connect(&engine(), &PlayerEngine::messageChanged, engine().trackModel(),
                     [&] { startingWhenChanged.append(engine().busy()); });

    gstPlayers.openHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 60000));
    EXPECT_EQ(engine().message(), QStringLiteral("Opened “Gig”"));
    ASSERT_FALSE(startingWhenChanged.isEmpty());
    EXPECT_FALSE(startingWhenChanged.last()) << "the line went while the start still sought and prerolled";
}

// A paused seek asked while the players are held goes, once each knows its length, where it
// would have gone on open players: each stops short of its own end, and shows the frame there.
TEST_F(HeldTransportMediaTest, ASeekAskedWhileHeldStopsShortOfEachVideosEnd)
{
    shorter = show(QStringLiteral("sd-640x480-3s.mp4"), 0);
    longer = show(QStringLiteral("hd-1280x720-4s-bframes.mp4"), 1);
    engine().seekTo(60);
    gstPlayers.openHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shorter->duration() > 0 && longer->duration() > 0; }, openTimeoutMs));

    constexpr double frame = MediaTest::frameSeconds;
    for (VideoTrack *track : {shorter, longer}) {
        const double target = track->duration() - 0.05;
        FrameHub *hub = track->player()->frameHub();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::abs(track->player()->currentTime() - target) <= frame
                && std::abs(double(hub->currentTimeUs()) / 1e6 - target) <= frame;
        }, 30000)) << track->fileName().toStdString() << " stands at " << track->player()->currentTime()
                   << ", shows " << double(hub->currentTimeUs()) / 1e6 << ", not near " << target;
    }
}

TEST_F(TransportMediaTest, PausedSeekMovesEveryPlayerToTheCappedTime)
{
    showTwoClips();
    engine().seekTo(60);
    EXPECT_EQ(engine().currentTime(), engine().duration());

    const double shorterTarget = shorter->duration() - 0.05;
    const double longerTarget = longer->duration() - 0.05;
    // A frame either side: the position of an exact seek is the frame shown there.
    constexpr double frame = MediaTest::frameSeconds;
    QTest::qWait(300);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::abs(shorter->player()->currentTime() - shorterTarget) <= frame
            && std::abs(longer->player()->currentTime() - longerTarget) <= frame;
    }, 30000)) << shorter->player()->currentTime() << " " << longer->player()->currentTime();
    QTest::qWait(300);
    EXPECT_NEAR(shorter->player()->currentTime(), shorterTarget, frame);
    EXPECT_NEAR(longer->player()->currentTime(), longerTarget, frame);
    EXPECT_FALSE(shorter->player()->isPlaying());
    EXPECT_FALSE(longer->player()->isPlaying());

    // Play at the end starts the show again from the beginning.
    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    EXPECT_EQ(engine().currentTime(), 0);
    QTest::qWait(300);
    EXPECT_LT(longer->player()->currentTime(), 1.5);
}

// The longer video's file is cut short while the show plays: its track shows why it cannot play,
// and the show plays on, led by the other video, whose player runs undisturbed to its end.
TEST_F(TransportMediaTest, AFileCutShortWhileTheShowPlaysIsAProblemNotTheEndOfTheShow)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("cut short.mp4"));
    ASSERT_TRUE(QFile::copy(MediaTest::clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")), copy));
    shorter = show(QStringLiteral("sd-640x480-3s.mp4"), 0);
    longer = show(copy, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shorter->duration() > 0 && longer->duration() > 0; }, openTimeoutMs));
    ASSERT_EQ(engine().duration(), longer->duration());
    QSignalSpy shorterEnds(shorter->player(), &MediaPlayer::endOfStream);

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return longer->player()->currentTime() > 0.1; }, 30000))
        << "waited for the players to run";
    const QByteArray native = QFile::encodeName(copy);
    ASSERT_EQ(::truncate(native.constData(), QFileInfo(copy).size() / 4), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return longer->problem().has_value(); }, 30000))
        << "waited for the cut-short video to show its problem";
    EXPECT_EQ(longer->problemText(), QStringLiteral("This format can’t be played"));
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(engine().duration(), shorter->duration());

    ASSERT_TRUE(QTest::qWaitFor([&] { return shorterEnds.count() == 1; }, 30000))
        << "waited for the other video to play to its end";
    EXPECT_NEAR(shorter->player()->currentTime(), shorter->duration(), MediaTest::frameSeconds);
    engine().tick();
    EXPECT_EQ(engine().currentTime(), shorter->player()->currentTime());
}

// A player whose picture stands still while the show's clock runs on (it starts 1.5 s after the
// others, as one that cannot keep up falls behind): its card says so, until the pause.
TEST_F(TransportMediaTest, APlayerWhosePictureFallsBehindSaysSoOnItsCard)
{
    showTwoClips();
    ASSERT_EQ(players.made.size(), 2);
    players.made[0]->startDelayNs = 1'500'000'000;

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        engine().tick();
        return !shorter->problemText().isEmpty() || !engine().isPlaying();
    }, 30000)) << "waited for the late player's card to tell";
    EXPECT_TRUE(shorter->problemText().startsWith(QStringLiteral("Can’t keep up: "))) << shorter->problemText().toStdString();
    EXPECT_TRUE(shorter->problemText().endsWith(QStringLiteral(" s behind"))) << shorter->problemText().toStdString();
    EXPECT_FALSE(shorter->problem().has_value());

    engine().pause();
    engine().tick();
    EXPECT_EQ(shorter->problemText(), QString());
}

// The same late player when the longer clip ends the show: it has not reached its own end, and
// stands at its last frame as the show stops instead of playing on (a starved player would stay
// frozen where its picture stood).
TEST_F(TransportMediaTest, APlayerBehindWhenTheShowEndsStandsAtItsLastFrame)
{
    showTwoClips();
    players.made[0]->startDelayNs = 1'500'000'000;
    QObject::connect(longer->player(), &MediaPlayer::endOfStream, engine().trackModel(),
                     [this] { EngineTestAccess::itemEnded(engine(), longer->player()); });
    std::optional<bool> playingOnAtTheEnd;
    QObject::connect(&engine(), &PlayerEngine::isPlayingChanged, engine().trackModel(), [&] {
        if (!engine().isPlaying())
            playingOnAtTheEnd = shorter->player()->isPlaying();
    });

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playingOnAtTheEnd.has_value(); }, 60000)) << "waited for the show's end";
    EXPECT_FALSE(*playingOnAtTheEnd);
    EXPECT_NEAR(engine().currentTime(), longer->duration(), 0.1);
    const double last = shorter->duration() - 0.05;
    FrameHub *hub = shorter->player()->frameHub();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(double(hub->currentTimeUs()) / 1e6 - last) <= MediaTest::frameSeconds; },
                                30000))
        << "shows " << double(hub->currentTimeUs()) / 1e6 << ", not its last frame at " << last;
}

// A copy cut short before it was opened: its index promises 6 s, so it leads the show, but its
// data ends after about 2. That is the video's failure, told on its track and left out of the
// report's spread; the show plays on, led by the other video, and ends with that one.
TEST_F(TransportMediaTest, AVideoWhoseDataStopsEarlyNeverEndsTheShow)
{
    shorter = show(QStringLiteral("sd-640x480-3s.mp4"), 0);
    longer = show(QStringLiteral("cut-short-faststart-6s.mp4"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shorter->duration() > 0 && longer->duration() > 0; }, openTimeoutMs));
    ASSERT_GT(longer->duration(), 5.5);
    ASSERT_EQ(engine().masterTrack(), longer);
    QSignalSpy shorterEnds(shorter->player(), &MediaPlayer::endOfStream);
    // The ends reach the engine as they do once it has started.
    for (VideoTrack *track : {shorter, longer}) {
        QObject::connect(track->player(), &MediaPlayer::endOfStream, engine().trackModel(),
                         [this, player = track->player()] { EngineTestAccess::itemEnded(engine(), player); });
    }

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().isPlaying() || longer->problem().has_value(); }, 30000))
        << "waited for the cut-short video to stop";
    EXPECT_EQ(longer->problemText().toStdString(), "This format can’t be played");
    const QStringList lines = engine().syncReport().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << engine().syncReport().toStdString();
    EXPECT_EQ(lines[3].toStdString(), "spread_ms=0.0"); // the other player alone

    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().isPlaying(); }, 30000)) << "waited for the show's end";
    EXPECT_EQ(shorterEnds.count(), 1);
    EXPECT_EQ(engine().duration(), shorter->duration());
    EXPECT_EQ(engine().currentTime(), shorter->duration());
}

// The same copy cut short, shown alone: once its data stops, nothing of the show plays. The show
// stops and says why, and neither then nor while it played does it report playing with no length.
TEST_F(TransportMediaTest, AShowWhoseOnlyVideoFailsStopsAndSaysWhy)
{
    VideoTrack *cut = show(QStringLiteral("cut-short-faststart-6s.mp4"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cut->duration() > 0; }, openTimeoutMs));
    const auto state = [this] { return engine().syncReport().section(QLatin1Char('\n'), 0, 0); };

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().busy(); }, 30000)) << "waited for the start";
    QString untrue;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        engine().tick();
        const QString line = state();
        if (line.startsWith(QStringLiteral("playing=true")) && line.endsWith(QStringLiteral(" duration=0.000")))
            untrue = line;
        return !engine().isPlaying() && cut->problem().has_value();
    }, 30000)) << "waited for the show to stop; it reads " << state().toStdString();
    EXPECT_TRUE(untrue.isEmpty()) << untrue.toStdString();
    EXPECT_EQ(cut->problemText().toStdString(), "This format can’t be played");
    EXPECT_EQ(engine().message().toStdString(), "“cut-short-faststart-6s.mp4” can’t be played");
    EXPECT_EQ(state().toStdString(), "playing=false currentTime=0.000 duration=0.000");

    // Play again: it says why at once, and nothing waits.
    engine().setMessage(QString());
    engine().play();
    EXPECT_FALSE(engine().busy());
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(engine().message().toStdString(), "“cut-short-faststart-6s.mp4” can’t be played");
}

// A playlist of the cut copy and a whole clip, Auto-advance on: the cut item fails about 2 s into
// playing, says so, and the whole one is taken on the same monitor and plays.
TEST_F(TransportMediaTest, APlaylistItemThatFailsWhilePlayingGoesOnToTheNext)
{
    const OutputTarget target = screenTarget(0);
    engine().setIsPlaylist(true);
    engine().setPlaylistScreens({target.key});
    engine().setAutoAdvance(true);
    VideoTrack *cut = show(QStringLiteral("cut-short-faststart-6s.mp4"), 0);
    VideoTrack *whole = add(QStringLiteral("sd-640x480-3s.mp4"));
    EngineTestAccess::applyPlaylistAssignments(engine());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cut->duration() > 0 && whole->duration() > 0; }, openTimeoutMs));

    engine().playItem(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return engine().playlistIndex() == 1 && engine().isPlaying() && whole->player()->currentTime() > 0.5;
    }, 60000)) << "waited for the second item to play; the status line says " << engine().message().toStdString()
               << ", the report " << engine().syncReport().toStdString();
    EXPECT_EQ(cut->problemText().toStdString(), "This format can’t be played");
    EXPECT_EQ(engine().message().toStdString(),
              "“cut-short-faststart-6s.mp4” can’t be played · ▶︎ 2/2 · sd-640x480-3s.mp4");
    EXPECT_NE(whole->display(), nullptr);
    EXPECT_EQ(cut->display(), nullptr);
}

// A playlist whose first item's file is missing, Auto-advance on: the take onto it says so, and
// the whole clip after it is taken on the same monitor and plays.
TEST_F(TransportMediaTest, APlaylistItemWhoseFileIsMissingGoesOnToTheNext)
{
    const OutputTarget target = screenTarget(0);
    engine().setIsPlaylist(true);
    engine().setPlaylistScreens({target.key});
    engine().setAutoAdvance(true);
    VideoTrack *missing = show(QStringLiteral("no-such-clip.mp4"), 0);
    VideoTrack *whole = add(QStringLiteral("sd-640x480-3s.mp4"));
    EngineTestAccess::applyPlaylistAssignments(engine());
    ASSERT_EQ(missing->player(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whole->duration() > 0; }, openTimeoutMs));

    engine().playItem(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return engine().playlistIndex() == 1 && engine().isPlaying() && whole->player()->currentTime() > 0.5;
    }, 60000)) << "waited for the second item to play; the status line says " << engine().message().toStdString()
               << ", the report " << engine().syncReport().toStdString();
    EXPECT_EQ(missing->problemText().toStdString(), "File not found");
    EXPECT_EQ(engine().message().toStdString(), "“no-such-clip.mp4” can’t be found · ▶︎ 2/2 · sd-640x480-3s.mp4");
    EXPECT_NE(whole->display(), nullptr);
    EXPECT_EQ(missing->display(), nullptr);
}

// The sound of this clip runs 3 s past its last picture: the player is in step all along, and
// its card never says that it cannot keep up.
TEST_F(TransportMediaTest, ASoundRunningOnPastTheLastPictureIsNotFallingBehind)
{
    VideoTrack *track = show(QStringLiteral("sound-3s-longer-320x180-2s.mp4"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->duration() > 4.5; }, openTimeoutMs));

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    QStringList told;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        engine().tick();
        if (!track->problemText().isEmpty() && !told.contains(track->problemText()))
            told.append(track->problemText());
        return track->player()->currentTime() > 4.0 || !track->player()->isPlaying();
    }, 30000)) << "waited for the sound to run on past the picture";
    EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
}

// The ends of the players reach the engine as they do once it has started.
void passEndsToTheEngine(PlayerEngine &engine, VideoTrack *track)
{
    QObject::connect(track->player(), &MediaPlayer::endOfStream, engine.trackModel(),
                     [&engine, player = track->player()] { EngineTestAccess::itemEnded(engine, player); });
}

// A whole 2 s clip whose file also holds a subtitle track to 6 s: a looping show of it plays it
// to its end and from the start again, as a whole video.
TEST_F(TransportMediaTest, ALoopingShowOfAClipWithALongerSubtitleTrackLoops)
{
    VideoTrack *track = show(QStringLiteral("subtitle-longer-320x180-2s.mp4"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->duration() > 0; }, openTimeoutMs));
    passEndsToTheEngine(engine(), track);
    QSignalSpy ends(track->player(), &MediaPlayer::endOfStream);
    engine().setLoop(true);

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.count() >= 2 || track->problem().has_value(); }, 60000))
        << "waited for the clip to end twice";
    EXPECT_FALSE(track->problem().has_value()) << track->problemText().toStdString();
    EXPECT_TRUE(engine().isPlaying());
}

// The same clip in a show with a 4 s clip: it lasts 2 s, as long as what of it plays, so the 4 s
// clip leads the show, which ends with that clip's last picture and not when the 2 s one ends.
TEST_F(TransportMediaTest, AShowWithAClipWithALongerSubtitleTrackPlaysTheLongestPictureToItsEnd)
{
    VideoTrack *subtitled = show(QStringLiteral("subtitle-longer-320x180-2s.mp4"), 0);
    VideoTrack *four = show(QStringLiteral("hd-1280x720-4s-bframes.mp4"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return subtitled->duration() > 0 && four->duration() > 0; }, openTimeoutMs));
    EXPECT_NEAR(subtitled->duration(), 2.0, 0.05);
    EXPECT_EQ(engine().masterTrack(), four);
    EXPECT_EQ(engine().duration(), four->duration());
    for (VideoTrack *track : {subtitled, four})
        passEndsToTheEngine(engine(), track);
    QSignalSpy fourEnds(four->player(), &MediaPlayer::endOfStream);

    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().isPlaying(); }, 60000)) << "waited for the show's end";
    EXPECT_EQ(fourEnds.count(), 1);
    EXPECT_NEAR(four->player()->currentTime(), four->duration(), 0.1);
    EXPECT_NEAR(engine().currentTime(), 4.0, 0.1);
    for (VideoTrack *track : {subtitled, four})
        EXPECT_FALSE(track->problem().has_value()) << track->problemText().toStdString();
}

// An MPEG-TS clip of 2 s of picture and 5 s of sound tells no length of its own: its container's
// estimate is about 2.2 s. The show plays all of it, its time (the bar, the phone, the report)
// never reads past the show's length, and at its end the video and the show last what played.
TEST_F(TransportMediaTest, AVideoWhoseLengthWasAnEstimateLastsWhatPlayed)
{
    VideoTrack *track = show(QStringLiteral("containers/ts/sound-longer.ts"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->duration() > 0; }, openTimeoutMs));
    passEndsToTheEngine(engine(), track);

    double furthestPast = 0;
    double reportPast = 0;
    const auto sample = [&] {
        furthestPast = std::max(furthestPast, engine().currentTime() - engine().duration());
        const QString first = engine().syncReport().section(QLatin1Char('\n'), 0, 0);
        const double time = first.section(QStringLiteral("currentTime="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
        reportPast = std::max(reportPast, time - first.section(QStringLiteral("duration="), 1).toDouble());
    };
    engine().play();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sample();
        return engine().isPlaying() && !engine().busy();
    }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sample();
        return !engine().isPlaying() || track->problem().has_value();
    }, 60000)) << "waited for the show's end";
    EXPECT_FALSE(track->problem().has_value()) << track->problemText().toStdString();
    EXPECT_LE(furthestPast, 1e-9) << "the show's time read past its length";
    EXPECT_LE(reportPast, 0.0005) << "the report's time read past its length";
    EXPECT_NEAR(track->duration(), 5.0, 0.2);
    EXPECT_EQ(engine().duration(), track->duration());
    EXPECT_NEAR(engine().currentTime(), track->duration(), 0.1);
}

// The same clip as the first item of a playlist with Auto-advance: its end takes the next item.
TEST_F(TransportMediaTest, APlaylistMovesOnFromAClipWithALongerSubtitleTrack)
{
    engine().setIsPlaylist(true);
    const QRect frame(1440, 0, 1920, 1080);
    OutputTarget target;
    target.key = ScreenKey{20, QStringLiteral("Monitor"), 1920, 1080, 0};
    target.shortTitle = QStringLiteral("Screen 2");
    target.frame = frame;
    engine().setPlaylistScreens({target.key});
    QList<VideoTrack *> items;
    for (const QString &clip : {QStringLiteral("subtitle-longer-320x180-2s.mp4"), QStringLiteral("sd-640x480-3s.mp4")}) {
        items.append(EngineTestAccess::makeTrack(engine(), QUrl::fromLocalFile(MediaTest::clip(clip))));
        engine().appendTrack(items.last());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return items[0]->duration() > 0 && items[1]->duration() > 0; }, openTimeoutMs));
    fixture.showOnScreen(items[0], frame)->setPlayer(items[0]->player());
    items[0]->setResolved(target);
    EngineTestAccess::applyPlaylistAssignments(engine());
    EngineTestAccess::recomputeDuration(engine());
    for (VideoTrack *item : items)
        passEndsToTheEngine(engine(), item);
    engine().setAutoAdvance(true);

    engine().playItem(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().playlistIndex() == 1 || items[0]->problem().has_value(); }, 60000))
        << "waited for the next item";
    EXPECT_FALSE(items[0]->problem().has_value()) << items[0]->problemText().toStdString();
    EXPECT_EQ(engine().playlistIndex(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying(); }, 30000)) << "waited for the next item to play";
}

} // namespace

// Pause and Play right after a start that waited for the players: every output runs again, each
// player set running with the others from the playhead, none left standing where it was paused.
// A player runs when its picture moves on, or when it has run to its end: the 2 s clip has less
// than half a second left in the last round, and a machine too busy for it leaves its late frames
// out, as the players do by design (its card says so once it falls further behind).
TEST_F(HeldTransportMediaTest, PauseAndPlayRightAfterAnEarlyStartSetEveryPlayerRunningAgain)
{
    const QStringList clips{QStringLiteral("hd-1280x720-4s-bframes.mp4"), QStringLiteral("sd-640x480-3s.mp4"),
                            QStringLiteral("colours-320x180-3s.mp4"), QStringLiteral("fhd-1920x1080-2s.mp4")};
    QList<VideoTrack *> shown;
    for (int i = 0; i < clips.size(); ++i)
        shown.append(show(clips[i], i));
    ASSERT_EQ(players.made.size(), clips.size());
    // The frame each player shows when it is set running.
    QList<double> shownAtStart(clips.size(), -1.0);
    for (int i = 0; i < clips.size(); ++i) {
        players.made[i]->beforeStart = [&shownAtStart, i](RecordingPlayer &started) {
            shownAtStart[i] = double(started.frameHub()->currentTimeUs()) / 1e6;
        };
    }
    engine().play();
    gstPlayers.openHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 60000));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        MediaPlayer *master = engine().master();
        const double from = master->currentTime();
        ASSERT_TRUE(QTest::qWaitFor([&] { return master->currentTime() > from + 0.3; }, 30000));
        engine().pause();
        engine().tick();
        const double playhead = engine().currentTime();
        QList<qsizetype> startsBefore;
        for (RecordingPlayer *player : std::as_const(players.made))
            startsBefore.append(player->startTimes.size());
        shownAtStart.fill(-1.0);
        engine().play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine().isPlaying() && !engine().busy(); }, 30000));
        for (int i = 0; i < clips.size(); ++i) {
            VideoTrack *track = shown[i];
            RecordingPlayer *player = players.made[i];
            const std::string name = track->fileName().toStdString();
            const double target = std::min(playhead, track->duration() - 0.05);
            // Set running once, at the one instant, from the frame at the playhead.
            ASSERT_EQ(player->startTimes.size(), startsBefore[i] + 1) << name;
            EXPECT_EQ(player->startTimes.last(), players.made[0]->startTimes.last()) << name;
            EXPECT_EQ(player->plainPlays, 0) << name;
            EXPECT_NEAR(shownAtStart[i], target, MediaTest::frameSeconds) << name;
            // Then it runs.
            const double goal = std::min(target + 0.2, track->duration() - 0.1);
            FrameHub *hub = player->frameHub();
            const auto shows = [hub] { return double(hub->currentTimeUs()) / 1e6; };
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows() >= goal || !player->isPlaying(); }, 30000))
                << name << " shows " << shows() << ", restarted at " << target << ", stands at "
                << player->currentTime();
            if (shows() < goal) {
                EXPECT_NEAR(player->currentTime(), track->duration(), MediaTest::frameSeconds)
                    << name << " stopped before its end, showing " << shows() << ", restarted at " << target;
            }
        }
    }
}
