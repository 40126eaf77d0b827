// Frames of a real player through its hub: one decode shown by several sinks, rotation applied.
#include "FrameHub.h"
#include "GstPlayer.h"
#include "MediaTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QVideoSink>

#include <algorithm>
#include <cstdlib>

using namespace MediaTest;

namespace {

// Opens the clip with no audio output and checks with EXPECT, not ASSERT, so the player is
// returned even when it is not ready and the caller's later waits fail on their own; waitForStatus
// only waits for the status to leave unknown.
std::unique_ptr<GstPlayer> openReady(const QString &name)
{
    auto player = std::make_unique<GstPlayer>(clip(name), GstPlayer::Options{GstPlayer::AudioOutput::none});
    EXPECT_TRUE(waitForStatus(*player));
    EXPECT_EQ(player->status(), MediaPlayer::Status::ready);
    return player;
}

} // namespace

TEST_F(MediaFixture, OneDecodeFeedsEverySink)
{
    auto player = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    QVideoSink a, b, c;
    for (QVideoSink *sink : {&a, &b, &c})
        player->frameHub()->addSink(sink);
    QSignalSpy aSpy(&a, &QVideoSink::videoFrameChanged);
    QSignalSpy cSpy(&c, &QVideoSink::videoFrameChanged);

    // The wait needs the seek's callback to report done and at least one frame on a and on c, so
    // the frame comparisons below never run against an empty sink; b is checked only through its
    // equality with a.
    bool sought = false;
    player->seekTo(1.0, [&](bool done) { sought = done; });
    ASSERT_TRUE(waitFor([&] { return sought && aSpy.count() > 0 && cSpy.count() > 0; }, 10000));
    EXPECT_EQ(a.videoFrame(), b.videoFrame());
    EXPECT_EQ(a.videoFrame(), c.videoFrame());
    EXPECT_EQ(a.videoFrame().size(), QSize(640, 480));
    // startTime is in microseconds, so dividing by 1e6 gives seconds; the shown frame must lie
    // within one frame (1/30 s, about 0.033 s) of the 1.0 s target.
    EXPECT_NEAR(a.videoFrame().startTime() / 1e6, 1.0, frameSeconds);

    // Playing decodes each frame once, at the clip's rate, whatever the number of sinks.
    const quint64 before = player->frameHub()->frameCount();
    // Started before play() so the elapsed time covers every frame counted after `before`.
    QElapsedTimer elapsed;
    elapsed.start();
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->frameHub()->frameCount() - before >= 15; }))
        << "waited for 15 frames played";
    player->pause();
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    const quint64 decoded = player->frameHub()->frameCount() - before;
    // Bounds the hub's count by what 30 frames per second allow plus 3 of slack: 15 frames in 0.5
    // s gives a limit of 18, and a count that grew once per sink, here three times as fast, would
    // exceed it.
    EXPECT_LE(double(decoded), seconds * 30.0 + 3.0);
    // After pause the sinks may still be taking the last frame, so their equality is waited for
    // rather than checked at once.
    ASSERT_TRUE(waitFor([&] { return a.videoFrame() == c.videoFrame() && a.videoFrame() == b.videoFrame(); }))
        << "waited for the sinks to show the same frame";
}

TEST_F(MediaFixture, CurrentImageIsTheShownPicture)
{
    auto plain = openReady(QStringLiteral("sd-640x480-3s.mp4"));
    auto rotated = openReady(QStringLiteral("rotated-640x360-90.mp4"));
    // currentImage() stays null until a first frame has arrived, so both players are waited on
    // before any pixel is read.
    ASSERT_TRUE(waitFor([&] {
        return !plain->frameHub()->currentImage().isNull() && !rotated->frameHub()->currentImage().isNull();
    }, 5000));
    const QImage image = plain->frameHub()->currentImage();
    EXPECT_EQ(image.size(), QSize(640, 480));
    // videotestsrc's SMPTE bars start with grey-white on the left, blue on the right third.
    const QColor left = image.pixelColor(20, 20);
    EXPECT_GT(left.red(), 150);
    EXPECT_GT(left.green(), 150);
    EXPECT_GT(left.blue(), 150);
    // The rotated clip is 640x360 turned by 90 degrees, so the image shows as 360x640, proving
    // currentImage() applies the rotation.
    EXPECT_EQ(rotated->frameHub()->currentImage().size(), QSize(360, 640));
}

TEST_F(MediaFixture, PreviewSinksGetSmallFramesOfTheSameMoment)
{
    auto wide = openReady(QStringLiteral("fhd-1920x1080-2s.mp4"));
    auto rotated = openReady(QStringLiteral("rotated-640x360-90.mp4"));
    QVideoSink full, preview, rotatedPreview;
    wide->frameHub()->addSink(&full);
    wide->frameHub()->addSink(&preview, FrameHub::Size::preview);
    rotated->frameHub()->addSink(&rotatedPreview, FrameHub::Size::preview);

    bool sought = false;
    wide->seekTo(1.0, [&](bool done) { sought = done; });
    // 1920x1080 scaled to the preview size gives 640x360; the preview must also carry the output's
    // frame, its start time within 1000 us of the full sink's.
    ASSERT_TRUE(waitFor([&] {
        return sought && preview.videoFrame().size() == QSize(640, 360)
            && std::abs(preview.videoFrame().startTime() - full.videoFrame().startTime()) < 1000;
    }, 10000)) << "waited 10 s for a 640x360 preview of the output's frame after the seek: "
               << preview.videoFrame().size().width() << "x" << preview.videoFrame().size().height() << " at "
               << preview.videoFrame().startTime() << " us, output at " << full.videoFrame().startTime() << " us";
    EXPECT_TRUE(wide->frameHub()->hasPreviewStream());
    EXPECT_EQ(full.videoFrame().size(), QSize(1920, 1080)) << "the output windows keep full frames";
    EXPECT_NEAR(preview.videoFrame().startTime() / 1e6, 1.0, frameSeconds);
    // Scaled as shown: the turned picture stays upright and within the preview size.
    ASSERT_TRUE(waitFor([&] { return rotatedPreview.videoFrame().isValid(); }, 5000));
    const QSize turned = rotatedPreview.videoFrame().size();
    // The turned picture stays taller than wide and no taller than 640, the preview's bound.
    EXPECT_LE(turned.height(), 640);
    EXPECT_GT(turned.height(), turned.width());

    // Played on, then paused: the card shows the output's frame, also when the preview branch
    // prerolled on another one (its sink pauses a moment apart, or its thread runs late).
    QSignalSpy arrived(wide->frameHub(), &FrameHub::frameArrived);
    wide->play();
    ASSERT_TRUE(waitFor([&] { return full.videoFrame().startTime() / 1e6 > 1.0 + frameSeconds; }, 10000))
        << "waited 10 s for a played frame past 1 s";
    wide->pause();
    // Looks for any frameArrived emission whose second argument is true, which this test takes as
    // the frame shown while paused.
    const auto pausedFrameArrived = [&arrived] {
        return std::any_of(arrived.cbegin(), arrived.cend(),
                           [](const QList<QVariant> &args) { return args.at(1).toBool(); });
    };
    ASSERT_TRUE(waitFor(pausedFrameArrived, 10000)) << "waited 10 s for the frame shown while paused";
    // EXPECT rather than ASSERT: the final check, so a failure still reports the two start times.
    EXPECT_TRUE(waitFor([&] {
        return std::abs(preview.videoFrame().startTime() - full.videoFrame().startTime()) < 1000;
    }, 10000)) << "waited 10 s for the paused preview to show the output's moment: preview at "
               << preview.videoFrame().startTime() << " us, output at " << full.videoFrame().startTime() << " us";
}
