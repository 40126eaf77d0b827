// The GStreamer player on generated clips: opening and refusing files, players without a pipeline
// (what they learn by inspection and how they come back), exact seeks and their
// completions, the end of the stream, a file changed while it plays, and starting several
// players at one clock time.
#include "FrameHub.h"
#include "GstPlayer.h"
#include "GstPlayerFactory.h"
#include "MediaTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoFrame>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace MediaTest;
using Status = MediaPlayer::Status;

namespace {

const QString cannotPlay = QStringLiteral("This format can\u2019t be played");

std::unique_ptr<GstPlayer> open(const QString &path)
{
    return std::make_unique<GstPlayer>(path, GstPlayer::Options{GstPlayer::AudioOutput::none});
}

std::unique_ptr<GstPlayer> openReady(const QString &name)
{
    auto player = open(clip(name));
    EXPECT_TRUE(waitForStatus(*player)) << name.toStdString();
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    return player;
}

// Seeks and waits for the completion; gives what the completion said.
bool seekAndWait(MediaPlayer &player, double seconds)
{
    int calls = 0;
    bool finished = false;
    player.seekTo(seconds, [&](bool done) {
        ++calls;
        finished = done;
    });
    EXPECT_TRUE(waitFor([&] { return calls > 0; }, 10000));
    EXPECT_EQ(calls, 1);
    return finished;
}

double frameSecondsOf(const QVideoFrame &frame)
{
    return double(frame.startTime()) / 1e6;
}

// Counts, while it lives, the player's warnings that GStreamer left a step unanswered until
// the step limit ended it: what came after such a step may still look fine.
class UnansweredSteps {
public:
    UnansweredSteps()
    {
        s_count.store(0);
        s_previous = qInstallMessageHandler(&UnansweredSteps::handle);
    }
    ~UnansweredSteps() { qInstallMessageHandler(s_previous); }
    UnansweredSteps(const UnansweredSteps &) = delete;
    UnansweredSteps &operator=(const UnansweredSteps &) = delete;
    int count() const { return s_count.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.startsWith(QLatin1String("no answer from GStreamer")))
            s_count.fetch_add(1);
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

struct OpenCase {
    const char *file;
    Status status;
    const char *problem; // empty when ready
    double duration;
    QSize size;
};

void PrintTo(const OpenCase &c, std::ostream *out)
{
    *out << c.file;
}

class GstPlayerOpenTest : public MediaFixture, public ::testing::WithParamInterface<OpenCase> {};

// Waits for the player's status and checks what it reports against the case.
void expectFacts(GstPlayer &player, const OpenCase &c)
{
    QSignalSpy statusSpy(&player, &MediaPlayer::statusChanged);
    ASSERT_TRUE(waitForStatus(player));
    EXPECT_EQ(player.status(), c.status);
    EXPECT_EQ(player.errorText().toStdString(), std::string(c.problem));
    EXPECT_NEAR(player.duration(), c.duration, 0.05);
    EXPECT_EQ(player.presentationSize(), c.size);
    // Observers that connect right after construction are told too.
    ASSERT_TRUE(waitFor([&] { return statusSpy.count() > 0; }, 2000));
    EXPECT_EQ(statusSpy.last().at(0).value<Status>(), c.status);
}

TEST_P(GstPlayerOpenTest, ReportsStatusDurationAndShownSize)
{
    auto player = open(clip(QString::fromUtf8(GetParam().file)));
    expectFacts(*player, GetParam());
}

const OpenCase openCases[] = {
    OpenCase{"sd-640x480-3s.mp4", Status::ready, "", 3.0, QSize(640, 480)},
    OpenCase{"hd-1280x720-4s-bframes.mp4", Status::ready, "", 4.0, QSize(1280, 720)},
    OpenCase{"silent-640x480-2s.mp4", Status::ready, "", 2.0, QSize(640, 480)},
    // Stored 640x360 with a rotate-90 matrix: shown portrait.
    OpenCase{"rotated-640x360-90.mp4", Status::ready, "", 2.0, QSize(360, 640)},
    OpenCase{"name #1 100% done.mp4", Status::ready, "", 2.0, QSize(640, 480)},
    // A video lasts as long as the picture and the sound that play, where the file tells their
    // lengths: a longer subtitle track (to 6 s) or unchosen second sound (to 5 s) has no say.
    OpenCase{"subtitle-longer-320x180-2s.mp4", Status::ready, "", 2.0, QSize(320, 180)},
    OpenCase{"second-sound-longer-320x180-2s.mp4", Status::ready, "", 2.0, QSize(320, 180)},
    // A sound that runs on past the picture does: it plays.
    OpenCase{"sound-longer-320x180-2s.mp4", Status::ready, "", 3.0, QSize(320, 180)},
    OpenCase{"sound-3s-longer-320x180-2s.mp4", Status::ready, "", 5.0, QSize(320, 180)},
    // Containers that tell no stream's length: their own duration.
    OpenCase{"transport-320x180-2s.ts", Status::ready, "", 2.0, QSize(320, 180)},
    OpenCase{"no-default-durations-320x180-2s.mkv", Status::ready, "", 2.0, QSize(320, 180)},
    OpenCase{"truncated.mp4", Status::failed, "This format can\u2019t be played", 0.0, QSize()},
    OpenCase{"not-a-video.mp4", Status::failed, "This format can\u2019t be played", 0.0, QSize()},
    OpenCase{"no such clip.mp4", Status::failed, "File not found", 0.0, QSize()},
};

std::string openCaseName(const ::testing::TestParamInfo<OpenCase> &param)
{
    std::string name;
    for (const char *c = param.param.file; *c && *c != '.'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerOpenTest, ::testing::ValuesIn(openCases), openCaseName);

// ---- A player that is not needed keeps no pipeline -----------------------------------------

namespace {

std::unique_ptr<GstPlayer> standby(const QString &name)
{
    return std::make_unique<GstPlayer>(clip(name), GstPlayer::Options{GstPlayer::AudioOutput::none, false});
}

std::unique_ptr<GstPlayer> standbyReady(const QString &name)
{
    auto player = standby(name);
    EXPECT_TRUE(waitForStatus(*player)) << name.toStdString();
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    return player;
}

} // namespace

class GstPlayerStandbyOpenTest : public MediaFixture, public ::testing::WithParamInterface<OpenCase> {};

// The facts an opened player reports, learnt from inspecting the file, without a pipeline.
TEST_P(GstPlayerStandbyOpenTest, LearnsWhatAnOpenedPlayerWouldAndShowsASmallStill)
{
    const OpenCase &c = GetParam();
    auto player = standby(QString::fromUtf8(c.file));
    expectFacts(*player, c);
    EXPECT_FALSE(player->hasPipeline());

    const QImage still = player->frameHub()->currentImage();
    if (c.status == Status::ready) {
        ASSERT_FALSE(still.isNull());
        EXPECT_LE(still.width(), GstPlayer::stillBox.width());
        EXPECT_LE(still.height(), GstPlayer::stillBox.height());
        // Upright, in the shown aspect.
        EXPECT_NEAR(double(still.width()) / still.height(), double(c.size.width()) / c.size.height(), 0.02);
    } else {
        EXPECT_TRUE(still.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerStandbyOpenTest, ::testing::ValuesIn(openCases), openCaseName);

TEST_F(MediaFixture, ANeededPlayerComesBackWhereItStoodAndLetsItsPipelineGoWhenNoLongerNeeded)
{
    auto player = standbyReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));

    // Without a pipeline a seek only moves the position.
    bool finished = false;
    player->seekTo(1.5, [&](bool done) { finished = done; });
    ASSERT_TRUE(waitFor([&] { return finished; }, 2000));
    EXPECT_FALSE(player->hasPipeline());
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);

    player->setNeeded(true);
    EXPECT_TRUE(player->hasPipeline());
    ASSERT_TRUE(waitFor([&] { return std::abs(frameSecondsOf(player->frameHub()->currentFrame()) - 1.5) < frameSeconds; }))
        << "shown frame at " << frameSecondsOf(player->frameHub()->currentFrame());
    bool prerolled = false;
    player->preroll([&](bool done) { prerolled = done; });
    ASSERT_TRUE(waitFor([&] { return prerolled; }, 5000));
    EXPECT_NEAR(player->currentTime(), 1.5, frameSeconds);

    player->setNeeded(false);
    ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
    EXPECT_NEAR(player->currentTime(), 1.5, frameSeconds);
    EXPECT_EQ(player->status(), Status::ready);
    // The decoder's full-size frame gives way to a small copy of it.
    ASSERT_TRUE(waitFor([&] { return player->frameHub()->currentImage().width() <= GstPlayer::stillBox.width(); }, 5000));
    EXPECT_FALSE(player->frameHub()->currentImage().isNull());
}

TEST_F(MediaFixture, PrerollAndAStartBringThePipelineBackAndPausingLetsItGo)
{
    auto player = standbyReady(QStringLiteral("sd-640x480-3s.mp4"));
    player->seekTo(1.0);
    bool prerolled = false;
    player->preroll([&](bool done) { prerolled = done; });
    EXPECT_TRUE(player->hasPipeline());
    ASSERT_TRUE(waitFor([&] { return prerolled; }));
    EXPECT_NEAR(frameSecondsOf(player->frameHub()->currentFrame()), 1.0, frameSeconds);

    player->startAt(player->clockNow() + 100'000'000);
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 1.3; }, 5000));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->hasPipeline());

    // Nobody said it is needed: once paused, it keeps its position and lets the pipeline go.
    player->pause();
    const double stoppedAt = player->currentTime();
    ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
    EXPECT_NEAR(player->currentTime(), stoppedAt, 2 * frameSeconds);
}

// A factory made held (the program's launch, until its window is drawn): its players start no
// GStreamer work at all, a shown one not even its pipeline; once opened, what was asked meanwhile
// happens: the shown player stands at the asked 0 (exactly, not at the clip's first frame time,
// 0.067 s with B-frames), the other prerolls at its seek.
TEST_F(MediaFixture, HeldPlayersWaitUntilOpenedThenDoWhatWasAskedMeanwhile)
{
    GstPlayerFactory factory(GstPlayer::AudioOutput::none, GstPlayerFactory::Start::held);
    std::unique_ptr<MediaPlayer> shown = factory.create(clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")));
    std::unique_ptr<MediaPlayer> other = factory.create(clip(QStringLiteral("sd-640x480-3s.mp4")));
    auto &shownPlayer = static_cast<GstPlayer &>(*shown);
    auto &otherPlayer = static_cast<GstPlayer &>(*other);
    shown->setNeeded(true);
    shown->seekTo(0);
    other->seekTo(1.0);
    bool prerolled = false;
    other->preroll([&](bool done) { prerolled = done; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(shownPlayer.hasPipeline()) << "a held player opened its pipeline";
    EXPECT_FALSE(otherPlayer.hasPipeline());
    EXPECT_EQ(shown->status(), Status::unknown);
    EXPECT_FALSE(prerolled);

    factory.openHeld();
    ASSERT_TRUE(waitFor([&] { return shownPlayer.hasPipeline(); }));
    bool shownPrerolled = false;
    shown->preroll([&](bool done) { shownPrerolled = done; });
    ASSERT_TRUE(waitFor([&] { return shownPrerolled && prerolled; }));
    EXPECT_NEAR(shown->currentTime(), 0.0, 0.01);
    EXPECT_NEAR(other->currentTime(), 1.0, frameSeconds);

    // From now on the factory's players begin at once.
    std::unique_ptr<MediaPlayer> later = factory.create(clip(QStringLiteral("sd-640x480-3s.mp4")));
    EXPECT_TRUE(waitForStatus(*later));
}

TEST_F(MediaFixture, RefusesFifoAndDirectoryWithoutOpeningThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.mp4"));
    ASSERT_TRUE(QDir().mkpath(folder));

    for (const QString &path : {fifo, folder}) {
        // Decided in the constructor: nothing ever opens the FIFO, so nothing can block on it.
        auto player = open(path);
        EXPECT_EQ(player->status(), Status::failed) << path.toStdString();
        EXPECT_EQ(player->errorText(), cannotPlay);
        EXPECT_EQ(player->duration(), 0.0);

        int calls = 0;
        bool finished = true;
        player->seekTo(1.0, [&](bool done) { ++calls; finished = done; });
        player->preroll([&](bool done) { ++calls; finished = finished && done; });
        player->play();
        EXPECT_TRUE(waitFor([&] { return calls == 2; }, 2000));
        EXPECT_FALSE(finished);
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(MediaFixture, PausedExactSeekShowsTheFrameAtTheTarget)
{
    // B-frames and a one-second GOP: targets between key frames need decoding up to them.
    auto player = openReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));
    for (double target : {1.5, 2.0, 0.0, 3.71, 0.52}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(seekAndWait(*player, target));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_NEAR(player->currentTime(), target, frameSeconds);
        ASSERT_TRUE(waitFor([&] {
            return std::abs(frameSecondsOf(player->frameHub()->currentFrame()) - target) < frameSeconds;
        }, 5000)) << "shown frame at " << frameSecondsOf(player->frameHub()->currentFrame());
    }
}

TEST_F(MediaFixture, SeekRightAfterPauseCompletesOnlyOnceTheTargetIsShown)
{
    // Going from PLAYING to PAUSED finishes asynchronously; its ASYNC_DONE must not pass for
    // the end of the seek that follows. The pause itself completes whatever the cards' preview
    // branch has on its way: at 60 frames a second its gate passes one frame in six, so that a
    // pause often comes when none is, and the pauses fall on a different moment of the frame
    // each time.
    const UnansweredSteps unanswered;
    for (const char *name : {"hd-1280x720-4s-bframes.mp4", "sd-640x360-4s-60fps.mp4"}) {
        SCOPED_TRACE(name);
        auto player = openReady(QString::fromUtf8(name));
        int round = 0;
        for (double target : {2.5, 0.7, 3.2, 1.4, 0.3, 2.1}) {
            SCOPED_TRACE(target);
            player->play();
            QTest::qWait(150 + 23 * round++);
            player->pause();
            double shownAtCompletion = -1;
            bool finished = false;
            player->seekTo(target, [&](bool done) {
                finished = done;
                shownAtCompletion = frameSecondsOf(player->frameHub()->currentFrame());
            });
            ASSERT_TRUE(waitFor([&] { return shownAtCompletion >= 0; }, 10000));
            ASSERT_EQ(unanswered.count(), 0);
            EXPECT_TRUE(finished);
            EXPECT_NEAR(shownAtCompletion, target, frameSeconds);
        }
    }
}

TEST_F(MediaFixture, MergedSeeksEachCompleteOnceAndTheLastLands)
{
    auto player = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    std::vector<int> calls(3, 0);
    std::vector<bool> finished(3, false);
    const double targets[] = {0.5, 1.2, 2.4};
    for (int i = 0; i < 3; ++i)
        player->seekTo(targets[i], [&, i](bool done) { ++calls[i]; finished[i] = done; });
    // While the seeks are out, the player reports the newest target.
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.4);

    ASSERT_TRUE(waitFor([&] { return calls[0] && calls[1] && calls[2]; }, 10000));
    QTest::qWait(200); // no second call comes later
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(finished[0]);
    EXPECT_FALSE(finished[1]);
    EXPECT_TRUE(finished[2]);
    EXPECT_NEAR(player->currentTime(), 2.4, frameSeconds);
}

TEST_F(MediaFixture, SeekAndPrerollBeforeReadyCompleteOnceReady)
{
    auto player = open(clip(QStringLiteral("sd-640x480-3s.mp4")));
    ASSERT_EQ(player->status(), Status::unknown);
    bool seekDone = false, prerollDone = false;
    player->seekTo(1.0, [&](bool done) { seekDone = done; });
    player->preroll([&](bool done) { prerollDone = done; });
    ASSERT_TRUE(waitFor([&] { return seekDone && prerollDone; }));
    EXPECT_EQ(player->status(), Status::ready);
    EXPECT_NEAR(player->currentTime(), 1.0, frameSeconds);
}

TEST_F(MediaFixture, DestroyingAPlayerStillCompletesItsSeek)
{
    auto player = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    int calls = 0;
    bool finished = true;
    player->seekTo(2.0, [&](bool done) { ++calls; finished = done; });
    player.reset();
    ASSERT_TRUE(waitFor([&] { return calls > 0; }, 2000));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finished);
}

TEST_F(MediaFixture, EndOfStreamPausesAndIsReportedOnce)
{
    auto player = openReady(QStringLiteral("silent-640x480-2s.mp4"));
    QSignalSpy endSpy(player.get(), &MediaPlayer::endOfStream);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(seekAndWait(*player, 1.6));
        player->play();
        EXPECT_TRUE(player->isPlaying());
        ASSERT_TRUE(waitFor([&] { return endSpy.count() == round; }, 5000));
        EXPECT_FALSE(player->isPlaying());
        QTest::qWait(300);
        EXPECT_EQ(endSpy.count(), round);
        EXPECT_NEAR(player->currentTime(), player->duration(), frameSeconds);
        // It stays at the end: no frame rendered after the report.
        const quint64 frames = player->frameHub()->frameCount();
        QTest::qWait(200);
        EXPECT_EQ(player->frameHub()->frameCount(), frames);
    }
}

namespace {

// What happens to a playing file: cut to a quarter of its bytes, or written over in place (as
// `cp` does) with a clip of a fraction of its size.
struct FileChange {
    const char *name;
    bool (*apply)(const QString &path);
    // What the player of a file whose data ran out says: the text opening it now would give.
    const char *problem = "This format can\u2019t be played";
};

void PrintTo(const FileChange &change, std::ostream *out)
{
    *out << change.name;
}

bool truncateToAQuarter(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && ::truncate(native.constData(), info.st_size / 4) == 0;
}

bool overwriteWithASmallerClip(const QString &path)
{
    QFile small(clip(QStringLiteral("silent-640x480-2s.mp4")));
    QFile target(path);
    if (!small.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = small.readAll();
    return target.write(bytes) == bytes.size() && target.flush();
}

bool truncateAndDelete(const QString &path)
{
    return truncateToAQuarter(path) && QFile::remove(path);
}

class GstPlayerFileChangeTest : public MediaFixture, public ::testing::WithParamInterface<FileChange> {};

} // namespace

// Not an end of the video: the player fails as one whose file cannot be played, and a player of
// another file plays on.
TEST_P(GstPlayerFileChangeTest, AFileChangedWhilePlayingFailsItsPlayerAndNoOther)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("playing.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")), path));
    auto changed = open(path);
    auto other = openReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));
    ASSERT_TRUE(waitForStatus(*changed));
    ASSERT_EQ(changed->status(), Status::ready);
    QSignalSpy ends(changed.get(), &MediaPlayer::endOfStream);
    QSignalSpy otherEnds(other.get(), &MediaPlayer::endOfStream);

    const qint64 startAt = changed->clockNow() + 100'000'000;
    changed->startAt(startAt);
    other->startAt(startAt);
    ASSERT_TRUE(waitFor([&] { return changed->currentTime() > 0.1; }, 10000)) << "waited for the player to run";
    ASSERT_TRUE(GetParam().apply(path));

    ASSERT_TRUE(waitFor([&] { return changed->status() == Status::failed; }, 15000))
        << "waited for the player of the changed file to fail; ends reported: " << ends.count();
    EXPECT_EQ(changed->errorText().toStdString(), GetParam().problem);
    EXPECT_EQ(ends.count(), 0);
    EXPECT_FALSE(changed->isPlaying());

    // The other player was not disturbed: it runs to its own end.
    EXPECT_TRUE(other->isPlaying() || otherEnds.count() == 1);
    ASSERT_TRUE(waitFor([&] { return otherEnds.count() == 1; }, 15000)) << "waited for the other player's end";
    EXPECT_NEAR(other->currentTime(), other->duration(), frameSeconds);
    EXPECT_EQ(other->status(), Status::ready);
}

INSTANTIATE_TEST_SUITE_P(Changes, GstPlayerFileChangeTest, ::testing::Values(
    FileChange{"truncated", truncateToAQuarter}, FileChange{"overwritten", overwriteWithASmallerClip},
    FileChange{"truncatedAndDeleted", truncateAndDelete, "File not found"}),
    [](const ::testing::TestParamInfo<FileChange> &row) { return std::string(row.param.name); });

namespace {

struct RemovedAtOpening {
    const char *name;
    bool needed;         // opens its pipeline at once; else it is inspected
    bool inspectedFirst; // the file goes when the pipeline of an inspected player opens it
};

void PrintTo(const RemovedAtOpening &row, std::ostream *out)
{
    *out << row.name;
}

class GstPlayerRemovedAtOpeningTest : public MediaFixture, public ::testing::WithParamInterface<RemovedAtOpening> {};

} // namespace

// A file that goes away after the player was made, just as GStreamer opens it, is not found, as
// one that goes while it plays: not a file that cannot be played.
TEST_P(GstPlayerRemovedAtOpeningTest, AFileRemovedWhileItsPlayerOpensIsNotFound)
{
    const RemovedAtOpening &row = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("opening.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("sd-640x480-3s.mp4")), path));
    std::unique_ptr<GstPlayer> player;
    std::optional<AtFileOpening> removal;
    if (row.inspectedFirst) {
        player = std::make_unique<GstPlayer>(path, GstPlayer::Options{GstPlayer::AudioOutput::none, false});
        ASSERT_TRUE(waitForStatus(*player));
        ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
        removal.emplace(path, AtFileOpening::Action::remove);
        player->setNeeded(true);
    } else {
        removal.emplace(path, AtFileOpening::Action::remove);
        player = std::make_unique<GstPlayer>(path, GstPlayer::Options{GstPlayer::AudioOutput::none, row.needed});
    }

    ASSERT_TRUE(waitFor([&] { return player->status() == Status::failed; })) << "status " << int(player->status());
    EXPECT_EQ(player->errorText().toStdString(), "File not found");
    EXPECT_GE(removal->openings(), 1); // a bin whose source failed tries it again
    EXPECT_FALSE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Openings, GstPlayerRemovedAtOpeningTest, ::testing::Values(
    RemovedAtOpening{"pipeline", true, false}, RemovedAtOpening{"inspection", false, false},
    RemovedAtOpening{"pipelineAfterInspection", false, true}),
    [](const ::testing::TestParamInfo<RemovedAtOpening> &row) { return std::string(row.param.name); });

// An end where the file says it ends is an end, even when the file was replaced by a rename
// meanwhile: the player reads on in the file it opened.
TEST_F(MediaFixture, AFileReplacedByARenamePlaysOnToItsEnd)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("playing.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("silent-640x480-2s.mp4")), path));
    auto player = open(path);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready);
    QSignalSpy ends(player.get(), &MediaPlayer::endOfStream);
    ASSERT_TRUE(seekAndWait(*player, 1.0));
    player->play();

    const QString replacement = folder.filePath(QStringLiteral("replacement.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("sd-640x480-3s.mp4")), replacement));
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(waitFor([&] { return ends.count() == 1 || player->status() == Status::failed; }, 15000));
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    EXPECT_EQ(ends.count(), 1);
}

namespace {

bool touch(const QString &path)
{
    // An hour back: a time the file cannot have had when it was opened.
    timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool replaceByARename(const QString &path)
{
    const QString replacement = path + QStringLiteral(".new");
    return QFile::copy(path, replacement)
        && ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0;
}

class GstPlayerNaturalEndTest : public MediaFixture, public ::testing::WithParamInterface<FileChange> {};

} // namespace

// The sound of this clip runs a second past its last picture, where the file's duration ends: a
// stream that stops there reached the end, whatever happened to the file's name or times while
// it played.
TEST_P(GstPlayerNaturalEndTest, ASoundLongerThanThePictureEndsAtTheDurationAfterAChangeOfTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("playing.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("sound-longer-320x180-2s.mp4")), path));
    auto player = open(path);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    ASSERT_NEAR(player->duration(), 3.0, 0.1);
    QSignalSpy ends(player.get(), &MediaPlayer::endOfStream);
    ASSERT_TRUE(seekAndWait(*player, 1.5));
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 1.6; }, 10000)) << "waited for the player to run";
    ASSERT_TRUE(GetParam().apply(path));

    ASSERT_TRUE(waitFor([&] { return ends.count() == 1 || player->status() == Status::failed; }, 15000));
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    EXPECT_EQ(ends.count(), 1);
    EXPECT_NEAR(player->currentTime(), player->duration(), frameSeconds);
}

INSTANTIATE_TEST_SUITE_P(Changes, GstPlayerNaturalEndTest, ::testing::Values(
    FileChange{"touched", touch}, FileChange{"replacedByARename", replaceByARename}),
    [](const ::testing::TestParamInfo<FileChange> &row) { return std::string(row.param.name); });

namespace {

// A clip played from `from` until its stream stops: at its end, or well before it.
struct StreamStop {
    const char *file;
    double from;
    bool ends; // false: its data stops short of the duration the file announces
};

void PrintTo(const StreamStop &row, std::ostream *out)
{
    *out << row.file;
}

class GstPlayerStreamStopTest : public MediaFixture, public ::testing::WithParamInterface<StreamStop> {};

} // namespace

// A stream that stops where its file says it ends is the end of the video; one that stops seconds
// before (a copy cut short, whose index at the front announces more than its data holds) is the
// failure of that video, never reported as an end.
TEST_P(GstPlayerStreamStopTest, AStreamEndsAtItsDurationAndFailsWhenItsDataStopsShort)
{
    auto player = openReady(QString::fromUtf8(GetParam().file));
    ASSERT_EQ(player->status(), Status::ready);
    const double duration = player->duration();
    QSignalSpy ends(player.get(), &MediaPlayer::endOfStream);
    ASSERT_TRUE(seekAndWait(*player, GetParam().from));
    player->play();

    ASSERT_TRUE(waitFor([&] { return ends.count() > 0 || player->status() == Status::failed; }, 20000))
        << "waited for the stream to stop";
    EXPECT_FALSE(player->isPlaying());
    if (GetParam().ends) {
        EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
        EXPECT_EQ(ends.count(), 1);
        EXPECT_NEAR(player->currentTime(), duration, frameSeconds);
    } else {
        EXPECT_EQ(player->status(), Status::failed);
        EXPECT_EQ(player->errorText(), cannotPlay);
        EXPECT_EQ(ends.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerStreamStopTest, ::testing::Values(
    // Announces 6 s; its data ends after about 2.
    StreamStop{"cut-short-faststart-6s.mp4", 0.5, false},
    StreamStop{"silent-640x480-2s.mp4", 1.0, true},
    StreamStop{"hd-1280x720-4s-bframes.mp4", 3.0, true},
    // The sound runs a second past the last picture, to the duration.
    StreamStop{"sound-longer-320x180-2s.mp4", 1.5, true},
    // Sought past the end of the sound, and past the last picture.
    StreamStop{"picture-3s-longer-320x180-5s.mp4", 3.5, true},
    StreamStop{"sound-3s-longer-320x180-2s.mp4", 3.0, true}),
    [](const ::testing::TestParamInfo<StreamStop> &row) {
        std::string name;
        for (const char *c = row.param.file; *c && *c != '.'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

namespace {

std::string clipCaseName(const char *file)
{
    std::string name;
    for (const char *c = file; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Keeps every core of the machine busy while it lives (and never longer than a minute): the
// players of a show on a machine that has too little for them.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this, until] {
                volatile std::uint64_t sink = 0;
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
                    for (int spin = 0; spin < 100000; ++spin)
                        sink = sink + spin;
            });
    }
    ~BusyCores()
    {
        m_stop.store(true);
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Whole files whose tracks, container or length are unusual; every one is played to its end.
const char *const wholeFiles[] = {
    "subtitle-longer-320x180-2s.mp4",      // a subtitle track to 6 s: the file lasts 6 s
    "second-sound-longer-320x180-2s.mp4",  // an unchosen second sound track to 5 s
    "sound-3s-longer-320x180-2s.mp4",      // the sound runs 3 s past the picture
    "picture-3s-longer-320x180-5s.mp4",    // the picture runs 3 s past the sound
    "variable-rate-320x180-3s.mp4",        // frames of unequal lengths
    "transport-320x180-2s.ts",             // MPEG-TS: an estimated length
    "program-320x180-2s.mpg",              // MPEG-PS: likewise
    "no-default-durations-320x180-2s.mkv", // Matroska, no block says how long it lasts
    "short-320x180-0.4s.mp4",
    "one-frame-320x180.mp4",
    "still-being-written-320x180.mp4", // the first half of a recording's fragments: no length told
};

class GstPlayerWholeFileTest : public MediaFixture, public ::testing::WithParamInterface<const char *> {};

// Plays from the start until the player reports the end or fails; gives whether it ended.
::testing::AssertionResult playsToItsEnd(GstPlayer &player, QSignalSpy &ends, int timeoutMs)
{
    const qsizetype before = ends.count();
    if (!seekAndWait(player, 0.0))
        return ::testing::AssertionFailure() << "the seek to 0 did not land";
    player.play();
    if (!waitFor([&] { return ends.count() > before || player.status() == Status::failed; }, timeoutMs))
        return ::testing::AssertionFailure() << "neither an end nor a failure came";
    if (player.status() == Status::failed)
        return ::testing::AssertionFailure() << "failed: " << player.errorText().toStdString();
    if (ends.count() != before + 1)
        return ::testing::AssertionFailure() << ends.count() - before << " ends reported";
    return ::testing::AssertionSuccess();
}

} // namespace

// A whole file plays to its end and, sought back to its start, to its end again (a loop), as a
// whole file: longer tracks that do not play, an estimated length or a very short video are no
// sign of data that ran out.
TEST_P(GstPlayerWholeFileTest, PlaysToItsEndAndAgainFromTheStart)
{
    auto player = openReady(QString::fromUtf8(GetParam()));
    ASSERT_EQ(player->status(), Status::ready);
    QSignalSpy ends(player.get(), &MediaPlayer::endOfStream);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(playsToItsEnd(*player, ends, 20000));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->status(), Status::ready);
        EXPECT_TRUE(player->errorText().isEmpty()) << player->errorText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerWholeFileTest, ::testing::ValuesIn(wholeFiles),
                         [](const ::testing::TestParamInfo<const char *> &row) { return clipCaseName(row.param); });

// Frames dropped as late, a decoder that falls behind: where the data stopped does not depend on
// them. Four players (one of a large picture) loop together while every core is busy.
TEST_F(MediaFixture, WholeFilesEndAsWholeWhileEveryCoreIsBusy)
{
    const char *const files[] = {"subtitle-longer-320x180-2s.mp4", "second-sound-longer-320x180-2s.mp4",
                                 "fhd-1920x1080-2s.mp4", "sd-640x480-3s.mp4"};
    std::vector<std::unique_ptr<GstPlayer>> players;
    std::vector<std::unique_ptr<QSignalSpy>> ends;
    for (const char *file : files) {
        players.push_back(openReady(QString::fromUtf8(file)));
        ASSERT_EQ(players.back()->status(), Status::ready) << file;
        ends.push_back(std::make_unique<QSignalSpy>(players.back().get(), &MediaPlayer::endOfStream));
    }
    BusyCores busy;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        int landed = 0;
        for (auto &player : players)
            player->seekTo(0.0, [&](bool) { ++landed; });
        ASSERT_TRUE(waitFor([&] { return landed == int(players.size()); }, 30000));
        const qint64 startAt = players.front()->clockNow() + 200'000'000;
        for (auto &player : players)
            player->startAt(startAt);
        for (std::size_t i = 0; i < players.size(); ++i) {
            GstPlayer &player = *players[i];
            ASSERT_TRUE(waitFor([&] { return ends[i]->count() == round || player.status() == Status::failed; }, 40000))
                << files[i];
            EXPECT_EQ(player.status(), Status::ready) << files[i] << ": " << player.errorText().toStdString();
        }
    }
}

// A file deleted while it plays is read on from its open descriptor: it ends as it would have,
// or says the file is gone; the player of another file is not held up.
TEST_F(MediaFixture, AFileDeletedWhilePlayingNeverStallsAnother)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("playing.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")), path));
    auto deleted = open(path);
    auto other = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    ASSERT_TRUE(waitForStatus(*deleted));
    ASSERT_EQ(deleted->status(), Status::ready);
    QSignalSpy ends(deleted.get(), &MediaPlayer::endOfStream);
    QSignalSpy otherEnds(other.get(), &MediaPlayer::endOfStream);

    const qint64 startAt = deleted->clockNow() + 100'000'000;
    deleted->startAt(startAt);
    other->startAt(startAt);
    ASSERT_TRUE(waitFor([&] { return deleted->currentTime() > 0.1; }, 10000)) << "waited for the player to run";
    ASSERT_TRUE(QFile::remove(path));

    ASSERT_TRUE(waitFor([&] { return ends.count() == 1 || deleted->status() == Status::failed; }, 15000));
    if (deleted->status() == Status::failed) {
        EXPECT_EQ(deleted->errorText().toStdString(), "File not found");
    }
    ASSERT_TRUE(waitFor([&] { return otherEnds.count() == 1; }, 15000)) << "waited for the other player's end";
    EXPECT_EQ(other->status(), Status::ready) << other->errorText().toStdString();
}

// While the sound runs on past the last picture the player is in step: it shows where its sound
// is, not the last picture's time, so nobody takes it for a player that cannot keep up.
TEST_F(MediaFixture, PastTheLastPictureThePlayerShowsWhereItsSoundIs)
{
    auto player = openReady(QStringLiteral("sound-3s-longer-320x180-2s.mp4"));
    ASSERT_NEAR(player->duration(), 5.0, 0.1);
    ASSERT_TRUE(seekAndWait(*player, 1.0));
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 1.3; }, 10000));
    // While the picture runs, shown and played agree too.
    EXPECT_NEAR(player->shownTime(), player->currentTime(), 0.5);
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 3.0 || !player->isPlaying(); }, 10000));
    ASSERT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->shownTime(), player->currentTime(), 0.3);
}

TEST_F(MediaFixture, PauseStopsAndPlayGoesOnFromThere)
{
    auto player = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    ASSERT_TRUE(seekAndWait(*player, 0.5));
    player->play();
    QTest::qWait(400);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    const double pausedAt = player->currentTime();
    EXPECT_GT(pausedAt, 0.6);
    EXPECT_LT(pausedAt, 2.0);
    QTest::qWait(300);
    EXPECT_NEAR(player->currentTime(), pausedAt, frameSeconds);

    player->play();
    QTest::qWait(300);
    // Playing on from the paused frame, not jumping ahead by the pause.
    EXPECT_GT(player->currentTime(), pausedAt + 0.15);
    EXPECT_LT(player->currentTime(), pausedAt + 0.9);
}

TEST_F(MediaFixture, SeekWhilePlayingGoesOnFromTheTarget)
{
    auto player = openReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));
    player->play();
    QTest::qWait(300);
    ASSERT_TRUE(seekAndWait(*player, 2.5));
    EXPECT_TRUE(player->isPlaying());
    QTest::qWait(400);
    EXPECT_GT(player->currentTime(), 2.6);
    EXPECT_LT(player->currentTime(), 3.5);

    // Prerolling is for paused players: a running one says so at once.
    bool answered = false, finished = true;
    player->preroll([&](bool done) { answered = true; finished = done; });
    ASSERT_TRUE(waitFor([&] { return answered; }, 2000));
    EXPECT_FALSE(finished);
}

TEST_F(MediaFixture, PlayBeforeReadyStartsOnceReady)
{
    auto player = open(clip(QStringLiteral("sd-640x480-3s.mp4")));
    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.3; }, 5000));
    // At normal speed, not as fast as it decodes.
    EXPECT_LT(player->currentTime(), 1.5);
}

TEST_F(MediaFixture, PlayersStartedAtOneClockTimeShowTheirFirstFramesTogether)
{
    auto first = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    auto second = openReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));
    std::vector<GstPlayer *> players{first.get(), second.get()};

    int ready = 0;
    for (GstPlayer *player : players)
        player->seekTo(1.0, [&](bool) { ++ready; });
    ASSERT_TRUE(waitFor([&] { return ready == 2; }, 10000));
    for (GstPlayer *player : players)
        player->preroll([&](bool) { ++ready; });
    ASSERT_TRUE(waitFor([&] { return ready == 4; }, 10000));

    // The second player is told 60 ms after the first: only the common clock time can bring
    // their first frames together.
    const qint64 startAt = first->clockNow() + 200'000'000;
    first->startAt(startAt);
    QThread::msleep(60);
    second->startAt(startAt);
    ASSERT_TRUE(waitFor([&] {
        return first->frameHub()->firstPlayedFrameTime() >= 0 && second->frameHub()->firstPlayedFrameTime() >= 0;
    }, 5000));
    const qint64 firstFrame[] = {first->frameHub()->firstPlayedFrameTime(),
                                 second->frameHub()->firstPlayedFrameTime()};

    // Not before the instant, and together (the tight figure is the benchmark's business).
    for (qint64 at : firstFrame) {
        EXPECT_GE(at, startAt - 1'000'000);
        EXPECT_LT(at, startAt + 250'000'000);
    }
    EXPECT_LT(std::abs(firstFrame[0] - firstFrame[1]), 30'000'000);
    QTest::qWait(300);
    EXPECT_LT(std::abs(first->currentTime() - second->currentTime()), 0.1);
}

TEST_F(MediaFixture, VolumeAndMuteAreKeptOnEveryPlayer)
{
    auto missing = open(clip(QStringLiteral("no such clip.mp4")));
    auto ready = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    for (GstPlayer *player : {missing.get(), ready.get()}) {
        player->setVolume(0.25f);
        player->setMuted(true);
        EXPECT_FLOAT_EQ(player->volume(), 0.25f);
        EXPECT_TRUE(player->isMuted());
        player->setVolume(7.0f);
        EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    }
}

// ---- The sound output fails, the picture plays on ----------------------------------------------

namespace {

// A player whose sound sink fails after `buffers` buffers, as an unplugged audio interface does;
// `made` counts the sinks its pipelines asked for.
std::unique_ptr<GstPlayer> openWithFailingSound(const QString &name, int buffers, int *made)
{
    GstPlayer::Options options{GstPlayer::AudioOutput::none};
    options.makeAudioSink = [buffers, made] {
        ++*made;
        const QByteArray description = "identity error-after=" + QByteArray::number(buffers) + " ! fakesink sync=true";
        GError *error = nullptr;
        GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        GErrorPtr owned(error);
        return GstPtr<GstElement>(bin ? GST_ELEMENT(gst_object_ref_sink(bin)) : nullptr);
    };
    return std::make_unique<GstPlayer>(clip(name), options);
}

} // namespace

class GstPlayerSoundFailureTest : public MediaFixture, public ::testing::WithParamInterface<int> {};

TEST_P(GstPlayerSoundFailureTest, ThePicturePlaysOnToTheEndAndTheFailureIsReportedOnce)
{
    int made = 0;
    auto player = openWithFailingSound(QStringLiteral("sd-640x480-3s.mp4"), GetParam(), &made);
    QSignalSpy soundSpy(player.get(), &MediaPlayer::audioOutputFailed);
    QSignalSpy endSpy(player.get(), &MediaPlayer::endOfStream);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    player->play();
    ASSERT_TRUE(waitFor([&] { return soundSpy.count() > 0; }, 10000));

    // Frames keep coming and the position moves on after the failure.
    FrameHub *hub = player->frameHub();
    const quint64 frames = hub->frameCount();
    const double position = player->currentTime();
    EXPECT_TRUE(waitFor([&] { return hub->frameCount() >= frames + 10 && player->currentTime() > position + 0.2; },
                        10000));
    ASSERT_TRUE(waitFor([&] { return endSpy.count() > 0; }, 10000));
    EXPECT_EQ(player->status(), Status::ready);
    EXPECT_NEAR(player->currentTime(), player->duration(), frameSeconds);
    QTest::qWait(200);
    EXPECT_EQ(endSpy.count(), 1);
    EXPECT_EQ(soundSpy.count(), 1);

    // The silent sink holds up no seek and takes its part in the end of the stream.
    ASSERT_TRUE(seekAndWait(*player, 2.5));
    player->play();
    ASSERT_TRUE(waitFor([&] { return endSpy.count() == 2; }, 5000));
    EXPECT_EQ(soundSpy.count(), 1);

    // A pipeline built again tries the sound sink again.
    player->setNeeded(false);
    ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
    player->setNeeded(true);
    int prerolls = 0;
    bool prerolled = false;
    player->preroll([&](bool finished) {
        ++prerolls;
        prerolled = finished;
    });
    ASSERT_TRUE(waitFor([&] { return prerolls > 0; }, 10000));
    EXPECT_TRUE(prerolled);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(player->status(), Status::ready);
}

// The first buffer fails while the pipeline opens; later ones while it plays.
INSTANTIATE_TEST_SUITE_P(Buffers, GstPlayerSoundFailureTest, ::testing::Values(1, 30),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 1 ? std::string("WhileOpening") : std::string("WhilePlaying");
                         });

// A sound sink that cannot even be opened (its device or sound server does not answer) costs the
// sound and nothing else: the clip opens, plays to its end, seeks and opens again as any other.
// Only a clip with sound has a sound output to lose and says so, once per pipeline.
struct UnopenedSoundCase {
    const char *file;
    int reports; // of two pipelines
    friend void PrintTo(const UnopenedSoundCase &c, std::ostream *out) { *out << c.file; }
};

class GstPlayerUnopenedSoundTest : public MediaFixture, public ::testing::WithParamInterface<UnopenedSoundCase> {};

TEST_P(GstPlayerUnopenedSoundTest, ThePicturePlaysAndOnlySoundThatWasThereIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray unwritable = QFile::encodeName(dir.filePath(QStringLiteral("no such folder/sound.raw")));
    int made = 0;
    GstPlayer::Options options{GstPlayer::AudioOutput::none};
    options.makeAudioSink = [&made, unwritable] {
        ++made;
        GstElement *sink = gst_element_factory_make("filesink", nullptr);
        if (sink)
            g_object_set(sink, "location", unwritable.constData(), nullptr);
        return GstPtr<GstElement>(sink ? GST_ELEMENT(gst_object_ref_sink(sink)) : nullptr);
    };
    auto player = std::make_unique<GstPlayer>(clip(QString::fromUtf8(GetParam().file)), options);
    QSignalSpy soundSpy(player.get(), &MediaPlayer::audioOutputFailed);
    QSignalSpy endSpy(player.get(), &MediaPlayer::endOfStream);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();

    player->play();
    ASSERT_TRUE(waitFor([&] { return endSpy.count() > 0 || player->status() == Status::failed; }, 10000));
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    EXPECT_NEAR(player->currentTime(), player->duration(), frameSeconds);
    ASSERT_TRUE(seekAndWait(*player, 1.0));

    // A pipeline built again makes a new sink, with the same outcome.
    player->setNeeded(false);
    ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
    player->setNeeded(true);
    int prerolls = 0;
    bool prerolled = false;
    player->preroll([&](bool finished) {
        ++prerolls;
        prerolled = finished;
    });
    ASSERT_TRUE(waitFor([&] { return prerolls > 0; }, 10000));
    EXPECT_TRUE(prerolled);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    EXPECT_TRUE(waitFor([&] { return soundSpy.count() >= GetParam().reports; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(soundSpy.count(), GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerUnopenedSoundTest,
                         ::testing::Values(UnopenedSoundCase{"silent-640x480-2s.mp4", 0},
                                           UnopenedSoundCase{"sd-640x480-3s.mp4", 2}),
                         [](const ::testing::TestParamInfo<UnopenedSoundCase> &param) {
                             return param.param.reports == 0 ? std::string("WithoutSound") : std::string("WithSound");
                         });
