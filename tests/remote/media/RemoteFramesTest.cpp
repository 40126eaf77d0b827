// Preview frames of real clips: JPEG within 360 by 360 pixels, the time rules, and 404 without
// a picture.
#include "FrameGrabber.h"
#include "MediaTestSupport.h"
#include "PreviewFrames.h"
#include "RemoteServerFixture.h"

#include <QImage>

namespace {

class RemoteFramesTest : public MediaTest::MediaFixture {
protected:
    // The engine's first video is the clip; the server answers a frame request of `query`.
    QByteArray frameAnswer(const QString &clip, const QByteArray &query)
    {
        const QUrl url = QUrl::fromLocalFile(MediaTest::clip(clip));
        // Replaces the engine's tracks with one track of the clip, so the frame request sees that
        // clip as the first video; the track's parent is the engine.
        remote.engine().setTracks({new VideoTrack(url, remote.fixture.players, &remote.engine())});
        return remote.api("/api/frame" + query);
    }

    static QImage decoded(const QByteArray &answer)
    {
        // Status and JPEG type are checked together, and a mismatch prints the status line; a body
        // that is no JPEG decodes to a null image.
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n")) << RawHttp::statusLine(answer).toStdString();
        return QImage::fromData(RawHttp::body(answer), "JPEG");
    }

    RemoteServerFixture remote;
};

TEST_F(RemoteFramesTest, AFrameIsAJpegWithinThePreviewBox)
{
    const QImage frame = decoded(frameAnswer(QStringLiteral("sd-640x480-3s.mp4"), "?t=1.5"));
    // 640 by 480 fitted into the 360 box keeps 4:3: 360 wide, 360 × 480 / 640 = 270 high.
    EXPECT_EQ(frame.size(), QSize(360, 270));
}

TEST_F(RemoteFramesTest, ASidewaysVideoIsShownUpright)
{
    const QImage frame = decoded(frameAnswer(QStringLiteral("rotated-640x360-90.mp4"), "?t=0.5"));
    EXPECT_EQ(frame.height(), 360);
    // A 640 by 360 clip turned 90 degrees stands 360 by 640; fitted, the height is 360 and the
    // width 360 × 360 / 640 = 202.5, hence 203 within one.
    EXPECT_NEAR(frame.width(), 203, 1);
}

TEST_F(RemoteFramesTest, TimesThatAreNoNumberOrNegativeGiveTheFirstFrame)
{
    // The empty query asks with no t at all.
    for (const QByteArray &query : {QByteArray("?t=-5"), QByteArray("?t=abc"), QByteArray("?t=nan"), QByteArray("")})
        EXPECT_EQ(decoded(frameAnswer(QStringLiteral("sd-640x480-3s.mp4"), query)).size(), QSize(360, 270)) << query.constData();
}

TEST_F(RemoteFramesTest, NoPictureIsAnEmptyNotFound)
{
    const QByteArray notFound = RawHttp::answer("404 Not Found", "text/plain", "");
    // No frameAnswer call has run yet, so the engine has no video.
    EXPECT_EQ(remote.api("/api/frame?t=1"), notFound); // no video at all
    EXPECT_EQ(frameAnswer(QStringLiteral("not-a-video.mp4"), "?t=1"), notFound);
    EXPECT_EQ(frameAnswer(QStringLiteral("no-such-file.mp4"), "?t=1"), notFound);
}

TEST_F(RemoteFramesTest, OneDecoderIsKeptForTheVideoLastAskedFor)
{
    // No server here: two clips through one grabber leave one pipeline, the second clip's.
    FrameGrabber frames(nullptr, PreviewFrames::cachedFiles);
    ASSERT_TRUE(PreviewFrames::jpeg(frames, MediaTest::clip(QStringLiteral("sd-640x480-3s.mp4")), 1));
    ASSERT_TRUE(PreviewFrames::jpeg(frames, MediaTest::clip(QStringLiteral("silent-640x480-2s.mp4")), 1));
    EXPECT_EQ(frames.cachedPipelineCount(), 1);
}

} // namespace
