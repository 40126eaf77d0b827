// A GStreamer player that is not needed keeps no pipeline: what it learns from inspecting its
// file, what a seek does meanwhile, and how it gets its pipeline back where it stood.
#include "FrameHub.h"
#include "GstPlayer.h"
#include "MediaTestSupport.h"

#include <QSignalSpy>
#include <QVideoFrame>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>

using namespace MediaTest;
using Status = MediaPlayer::Status;

namespace {

// The second option is false: the player is not needed, so it only inspects its file and builds no
// pipeline.
std::unique_ptr<GstPlayer> standby(const QString &name)
{
    return std::make_unique<GstPlayer>(clip(name), GstPlayer::Options{GstPlayer::AudioOutput::none, false});
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function that returns
// a value, so a failure here still hands back the player and the test goes on.
std::unique_ptr<GstPlayer> standbyReady(const QString &name)
{
    auto player = standby(name);
    EXPECT_TRUE(waitForStatus(*player)) << name.toStdString();
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    return player;
}

double shownSeconds(GstPlayer &player)
{
    // The frame's start time is in microseconds, so 1'500'000 gives 1.5 seconds.
    return double(player.frameHub()->currentFrame().startTime()) / 1e6;
}

} // namespace

struct StandbyCase {
    const char *file;
    Status status;
    const char *problem; // empty when ready
    double duration;
    QSize size;
};

// Lets gtest name a failing case by its file instead of dumping the struct's bytes.
void PrintTo(const StandbyCase &c, std::ostream *out)
{
    *out << c.file;
}

class GstPlayerStandbyOpenTest : public MediaFixture, public ::testing::WithParamInterface<StandbyCase> {};

// The same facts as an opened player reports (GstPlayerOpenTest), without ever building a pipeline.
TEST_P(GstPlayerStandbyOpenTest, LearnsWhatAnOpenedPlayerWouldAndShowsASmallStill)
{
    const StandbyCase &c = GetParam();
    auto player = standby(QString::fromUtf8(c.file));
    QSignalSpy statusSpy(player.get(), &MediaPlayer::statusChanged);
    ASSERT_TRUE(waitForStatus(*player));
    EXPECT_FALSE(player->hasPipeline());
    EXPECT_EQ(player->status(), c.status);
    EXPECT_EQ(player->errorText().toStdString(), std::string(c.problem));
    EXPECT_NEAR(player->duration(), c.duration, 0.05);
    EXPECT_EQ(player->presentationSize(), c.size);
    // The spy was connected right after construction, so this checks that a status found before
    // any observer existed is still signalled, with the final value last.
    ASSERT_TRUE(waitFor([&] { return statusSpy.count() > 0; }, 2000));
    EXPECT_EQ(statusSpy.last().at(0).value<Status>(), c.status);

    const QImage still = player->frameHub()->currentImage();
    if (c.status == Status::ready) {
        ASSERT_FALSE(still.isNull());
        // Still within stillBox on both sides, so no full-size decoded frame is kept without a
        // pipeline.
        EXPECT_LE(still.width(), GstPlayer::stillBox.width());
        EXPECT_LE(still.height(), GstPlayer::stillBox.height());
        // Upright, in the shown aspect.
        EXPECT_NEAR(double(still.width()) / still.height(), double(c.size.width()) / c.size.height(), 0.02);
    } else {
        // A failed file, missing or unplayable, leaves no still at all.
        EXPECT_TRUE(still.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GstPlayerStandbyOpenTest, ::testing::Values(
    StandbyCase{"sd-640x480-3s.mp4", Status::ready, "", 3.0, QSize(640, 480)},
    StandbyCase{"fhd-1920x1080-2s.mp4", Status::ready, "", 2.0, QSize(1920, 1080)},
    StandbyCase{"rotated-640x360-90.mp4", Status::ready, "", 2.0, QSize(360, 640)},
    StandbyCase{"truncated.mp4", Status::failed, "This format can\u2019t be played", 0.0, QSize()},
    StandbyCase{"not-a-video.mp4", Status::failed, "This format can\u2019t be played", 0.0, QSize()},
    StandbyCase{"no such clip.mp4", Status::failed, "File not found", 0.0, QSize()}),
    [](const ::testing::TestParamInfo<StandbyCase> &param) {
        // Keeps the file name up to its first dot and turns anything not alphanumeric into an
        // underscore, as gtest names require: "no such clip.mp4" becomes "no_such_clip".
        std::string name;
        for (const char *c = param.param.file; *c && *c != '.'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(MediaFixture, ANeededPlayerComesBackWhereItStoodAndLetsItsPipelineGoWhenNoLongerNeeded)
{
    auto player = standbyReady(QStringLiteral("hd-1280x720-4s-bframes.mp4"));

    // Without a pipeline a seek only moves the position.
    bool finished = false;
    // With no pipeline the completion can only report true once the position is stored.
    player->seekTo(1.5, [&](bool done) { finished = done; });
    ASSERT_TRUE(waitFor([&] { return finished; }, 2000));
    EXPECT_FALSE(player->hasPipeline());
    // Exact rather than near: nothing was decoded, so the position is the asked value itself.
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);

    player->setNeeded(true);
    // Checked at once, with no wait: setNeeded(true) builds the pipeline before it returns.
    EXPECT_TRUE(player->hasPipeline());
    // The pipeline must resume at the stored 1.5, not at the clip's start, and show the decoded
    // frame there.
    ASSERT_TRUE(waitFor([&] { return std::abs(shownSeconds(*player) - 1.5) < frameSeconds; }))
        << "shown frame at " << shownSeconds(*player);
    bool prerolled = false;
    player->preroll([&](bool done) { prerolled = done; });
    ASSERT_TRUE(waitFor([&] { return prerolled; }, 5000));
    EXPECT_NEAR(player->currentTime(), 1.5, frameSeconds);

    player->setNeeded(false);
    // Letting the pipeline go happens later, not within setNeeded(false), hence the wait.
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
    // No completion is passed; the preroll that follows is what the test waits on.
    player->seekTo(1.0);
    bool prerolled = false;
    player->preroll([&](bool done) { prerolled = done; });
    // Preroll alone brings the pipeline back, and does so before it returns.
    EXPECT_TRUE(player->hasPipeline());
    ASSERT_TRUE(waitFor([&] { return prerolled; }));
    EXPECT_NEAR(shownSeconds(*player), 1.0, frameSeconds);

    // Starting at a clock time a little ahead leaves the prerolled pipeline time to begin on
    // schedule.
    player->startAt(player->clockNow() + 100'000'000);
    // Past 1.3 only if it really ran from 1.0.
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 1.3; }, 5000));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->hasPipeline());

    // Nobody said it is needed: once paused, it keeps its position and lets the pipeline go.
    player->pause();
    // Read right after pause, before the pipeline is let go, so the later reading is compared with
    // where it stopped.
    const double stoppedAt = player->currentTime();
    ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
    // Two frames of slack, since the last frame may still land while the pause settles.
    EXPECT_NEAR(player->currentTime(), stoppedAt, 2 * frameSeconds);
}
