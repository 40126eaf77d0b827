// Still pictures of the generated clips: each picture is found among every frame of a plain
// reference decode, so its time is checked against the clip itself, not against the grabber's
// own idea of it.
#include "FrameGrabber.h"
#include "GstPtr.h"
#include "ImageOrientation.h"
#include "JpegEncoder.h"
#include "MediaTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <thread>

using namespace MediaTest;

namespace {

// The message the grabber is expected to give for data it cannot decode. It is compared exactly,
// including the typographic apostrophe U+2019.
const QString cannotPlay = QStringLiteral("This format can\u2019t be played");

// The part of a frame that changes from one frame to the next: the burned-in time.
QImage timeRegion(const QImage &frame)
{
    // A central band half the width and a fifth of the height, starting a quarter in and two
    // fifths down. For 640x480 that is a 320x96 rectangle at (160, 192). Converting to RGB32 gives
    // every compared region one layout that meanDifference can read as QRgb.
    const QRect middle(frame.width() / 4, frame.height() * 2 / 5, frame.width() / 2, frame.height() / 5);
    return frame.copy(middle).convertToFormat(QImage::Format_RGB32);
}

double meanDifference(const QImage &a, const QImage &b)
{
    // Regions of different sizes count as infinitely different, so identify never picks one.
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading scan lines as QRgb relies on both images being 32-bit, which timeRegion
        // guarantees.
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    // Sums the red, green and blue differences and divides by 3 × pixel count, giving 0 to 255.
    // For example, a 320x96 region off by 6 in one channel of every pixel gives 6·30720 /
    // (3·30720) = 2.
    return double(sum) / (3.0 * a.width() * a.height());
}

// One decoded frame: start and end in seconds of stream time, with end = start + the buffer's
// duration, plus the frame's timeRegion.
struct ReferenceFrame {
    double start = 0;
    double end = 0;
    QImage region;
};

// Every frame of a clip, decoded straight through by a pipeline of its own.
std::vector<ReferenceFrame> decodeAllNow(const QString &path, bool upright)
{
    std::vector<ReferenceFrame> frames;
    GError *error = nullptr;
    // decodebin chooses the decoder. When upright is asked, videoflip with video-direction=auto
    // turns the frames by the clip's orientation tag. BGRx lets each plane be read as
    // Format_RGB32. sync=false lets appsink take frames as fast as they decode, not at playback
    // speed.
    const QString description = QStringLiteral("filesrc name=src ! decodebin ! %1 videoconvert ! "
                                               "video/x-raw,format=BGRx ! appsink name=sink sync=false")
                                    .arg(upright ? QStringLiteral("videoflip video-direction=auto !") : QString());
    GstPtr<GstElement> pipeline(gst_parse_launch(description.toUtf8().constData(), &error));
    GErrorPtr owned(error);
    // A description that fails to parse yields an empty list, which callers catch with their size
    // assertions.
    if (!pipeline)
        return frames;
    gst_object_ref_sink(pipeline.get());
    GstPtr<GstElement> source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "src"));
    GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
    g_object_set(source.get(), "location", QFile::encodeName(path).constData(), nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // try_pull_sample returns null at end of stream or after 10 s with no sample, and either one
    // ends the loop.
    while (GstMiniPtr<GstSample> sample{gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND)}) {
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()));
        GstBuffer *buffer = gst_sample_get_buffer(sample.get());
        GstVideoFrame frame;
        // A frame that cannot be mapped ends the decode, keeping the frames gathered so far.
        if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
            break;
        // The QImage wraps the mapped plane with its stride and does not copy it. timeRegion
        // copies the band before unmap, so no stored region points into the buffer.
        const QImage image(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), info.width, info.height,
                           GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
        const GstSegment *segment = gst_sample_get_segment(sample.get());
        // The timestamp is turned into stream time through the sample's segment, the same kind of
        // time the grabber's frame.time is checked against within 2 ms.
        const double start =
            double(gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))) / GST_SECOND;
        frames.push_back({start, start + double(GST_BUFFER_DURATION(buffer)) / GST_SECOND, timeRegion(image)});
        gst_video_frame_unmap(&frame);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return frames;
}

// Decoded once per test run: several cases use the same clip.
const std::vector<ReferenceFrame> &decodeAll(const QString &path, bool upright)
{
    // Keyed by path and orientation, so a clip decoded turned and unturned is kept twice.
    // try_emplace adds an empty entry only on first use. An empty result from a failed decode
    // stays cached as well.
    static std::map<std::pair<QString, bool>, std::vector<ReferenceFrame>> decoded;
    auto [it, added] = decoded.try_emplace({path, upright});
    if (added)
        it->second = decodeAllNow(path, upright);
    return it->second;
}

// The reference frame a picture shows; -1 when none matches.
int identify(const std::vector<ReferenceFrame> &reference, const QImage &picture)
{
    const QImage region = timeRegion(picture);
    int best = -1;
    // Regions averaging 2 or more apart match nothing, and -1 is returned. Among closer frames the
    // least different one wins, and the earlier one wins on ties.
    double bestDifference = 2.0; // decoding is deterministic: the match is near exact
    for (size_t i = 0; i < reference.size(); ++i) {
        const double difference = meanDifference(reference[i].region, region);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = int(i);
        }
    }
    return best;
}

// The frame on screen at `seconds`: the one covering it, else the first one after it.
int frameShownAt(const std::vector<ReferenceFrame> &reference, double seconds)
{
    for (size_t i = 0; i < reference.size(); ++i) {
        // The first frame whose end lies more than a microsecond past the time is the one showing,
        // so a time exactly on a boundary goes to the later frame. With frames 1/30 s long, 0.9 s
        // gives index 27, because frame 26 ends at exactly 0.9.
        if (reference[i].end > seconds + 1e-6)
            return int(i);
    }
    // A time past the last frame's end names the last frame.
    return int(reference.size()) - 1;
}

class FrameGrabberTest : public MediaFixture {
protected:
    static void SetUpTestSuite()
    {
        MediaFixture::SetUpTestSuite();
        // Initialised once for the suite, before any test builds a reference pipeline.
        gst_init(nullptr, nullptr);
    }

    // Runs one request to its end on the event loop.
    std::vector<GrabbedFrame> grab(const QString &path, const QList<double> &times, const GrabOptions &options)
    {
        std::vector<GrabbedFrame> frames;
        bool done = false;
        QObject context;
        // Frames are collected until the done callback runs. The local context outlives the wait.
        grabber.requestFrames(
            path, times, options, &context, [&](const GrabbedFrame &frame) { frames.push_back(frame); },
            [&] { done = true; });
        // Waits up to 60 s. On a timeout the test fails, but whatever frames arrived are still
        // returned.
        EXPECT_TRUE(waitFor([&] { return done; }, 60000)) << path.toStdString();
        // Sorting by index lets callers line each frame up with times[index], whatever order the
        // frames came in.
        std::sort(frames.begin(), frames.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
        return frames;
    }

    // A fresh grabber for each test, with the fixture's default construction.
    FrameGrabber grabber;
};

struct TimingCase {
    const char *clip;
    GrabOptions::Strategy strategy;
    // Zero asks for the exact frame. A positive value lets the grabber pick a nearby frame within
    // that many seconds.
    double tolerance;
};

class FrameGrabberTimingTest : public FrameGrabberTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(FrameGrabberTimingTest, EveryPictureComesFromWithinTheToleranceOfItsTime)
{
    const TimingCase &c = GetParam();
    const QString path = clip(QString::fromLatin1(c.clip));
    const std::vector<ReferenceFrame> &reference = decodeAll(path, false);
    // More than 60 frames, so the requested times fall on many distinct frames.
    ASSERT_GT(reference.size(), 60u);
    const double end = reference.back().end;

    // Unsorted, with a repeat, a time before the start and one past the end.
    const QList<double> times{2.5, 0.0, 1.2, 0.4, 1.75, 1.2, end - 0.01, -1.0, end + 10.0, 0.9, 2.04, 0.03};
    GrabOptions options;
    options.strategy = c.strategy;
    options.tolerance = c.tolerance;
    const std::vector<GrabbedFrame> frames = grab(path, times, options);
    // One picture per requested time, with the repeat and the out-of-range times included: 12 in
    // all.
    ASSERT_EQ(frames.size(), size_t(times.size()));

    for (const GrabbedFrame &frame : frames) {
        SCOPED_TRACE(testing::Message() << "requested " << frame.requestedTime);
        // The repeated 1.2 occupies two indexes, and each must report its own requested time.
        EXPECT_EQ(frame.requestedTime, times[frame.index]);
        ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
        const int shown = identify(reference, frame.image);
        ASSERT_GE(shown, 0) << "the picture matches no frame of the clip";
        // The reported time must be the start of the frame actually returned, within 2 ms.
        EXPECT_NEAR(frame.time, reference[size_t(shown)].start, 0.002);

        // With no frame that near (before the first one), the frame shown at the time will do.
        const double wanted = std::clamp(frame.requestedTime, 0.0, end);
        // The request is clamped into [0, end], so -1 becomes 0 and end + 10 becomes end. It is
        // then capped at the last frame's start, so any time in or past the last frame names that
        // frame.
        const int exact = frameShownAt(reference, std::min(wanted, reference.back().start));
        // Exact cases must show that frame. Tolerant cases may show any frame starting within the
        // tolerance plus 2 ms of the clamped time. With 0.25, a request at 1.75 accepts frames
        // starting from 1.498 to 2.002.
        if (c.tolerance == 0 || shown == exact)
            EXPECT_EQ(shown, exact);
        else
            EXPECT_LE(std::abs(reference[size_t(shown)].start - wanted), c.tolerance + 0.002)
                << "shows " << reference[size_t(shown)].start;
    }
}

using Strategy = GrabOptions::Strategy;

std::string timingCaseName(const ::testing::TestParamInfo<TimingCase> &info)
{
    // Indexed by the strategy's integer value, so this array must stay in the enum's order. A clip
    // name starting with 's' is the SD one. An example name is hd_onePass_tolerant.
    static const char *const strategies[] = {"automatic", "seekEach", "onePass"};
    return std::string(info.param.clip[0] == 's' ? "sd_" : "hd_") + strategies[int(info.param.strategy)] +
           (info.param.tolerance > 0 ? "_tolerant" : "_exact");
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FrameGrabberTimingTest,
    ::testing::Values(TimingCase{"sd-640x480-3s.mp4", Strategy::automatic, 0.25},
                      TimingCase{"sd-640x480-3s.mp4", Strategy::seekEach, 0.0},
                      TimingCase{"sd-640x480-3s.mp4", Strategy::onePass, 0.0},
                      TimingCase{"hd-1280x720-4s-bframes.mp4", Strategy::automatic, 0.1},
                      TimingCase{"hd-1280x720-4s-bframes.mp4", Strategy::seekEach, 0.0},
                      TimingCase{"hd-1280x720-4s-bframes.mp4", Strategy::onePass, 0.05}),
    timingCaseName);

TEST_F(FrameGrabberTest, SidewaysRecordingGivesAnUprightPortraitPicture)
{
    const QString path = clip(QStringLiteral("rotated-640x360-90.mp4"));
    // Reference frames here are turned by videoflip, so only a picture the grabber turned the same
    // way can match one.
    const std::vector<ReferenceFrame> &upright = decodeAll(path, true);
    ASSERT_FALSE(upright.empty());

    GrabOptions options;
    const std::vector<GrabbedFrame> frames = grab(path, {1.0}, options);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].ok()) << frames[0].error.toStdString();
    // A 640x360 recording turned 90 degrees is upright at 360 wide by 640 tall.
    EXPECT_EQ(frames[0].image.size(), QSize(360, 640));
    const int shown = identify(upright, frames[0].image);
    ASSERT_GE(shown, 0) << "not turned the way the clip asks";
    // Default options: the matched frame must start within 40 ms of the 1 s asked for.
    EXPECT_NEAR(upright[size_t(shown)].start, 1.0, 0.04);
}

struct BoxCase {
    const char *clip;
    QSize box;
    QSize expected;
};

std::string boxCaseName(const ::testing::TestParamInfo<BoxCase> &info)
{
    // The index keeps names unique, since the same box is used with several clips.
    return std::to_string(info.index) + "_" + std::to_string(info.param.box.width()) + "x" +
           std::to_string(info.param.box.height());
}

class FrameGrabberBoxTest : public FrameGrabberTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FrameGrabberBoxTest, PictureIsScaledDownToFitTheBoxKeepingItsAspect)
{
    const BoxCase &c = GetParam();
    GrabOptions options;
    options.box = c.box;
    // The tolerance lets the grabber take a nearby frame, because only sizes are checked.
    options.tolerance = 0.5;
    const std::vector<GrabbedFrame> frames = grab(clip(QString::fromLatin1(c.clip)), {0.5, 1.5}, options);
    ASSERT_EQ(frames.size(), 2u);
    for (const GrabbedFrame &frame : frames) {
        ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
        // One pixel of slack allows for rounding of the scaled side.
        EXPECT_NEAR(frame.image.width(), c.expected.width(), 1);
        EXPECT_NEAR(frame.image.height(), c.expected.height(), 1);
        EXPECT_LE(frame.image.width(), c.box.width());
        EXPECT_LE(frame.image.height(), c.box.height());
    }
}

// Each case is worked as the limiting side's ratio. 640x480 into 192x108 scales by 108/480 =
// 0.225, giving 144 wide. The upright 360x640 into 360x360 scales by 0.5625, giving 202.5,
// expected as 203. A 1000x1000 box leaves 640x480 unscaled.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FrameGrabberBoxTest,
    ::testing::Values(BoxCase{"fhd-1920x1080-2s.mp4", {192, 108}, {192, 108}},
                      BoxCase{"sd-640x480-3s.mp4", {192, 108}, {144, 108}},
                      BoxCase{"sd-640x480-3s.mp4", {360, 360}, {360, 270}},
                      BoxCase{"rotated-640x360-90.mp4", {192, 108}, {61, 108}},
                      BoxCase{"rotated-640x360-90.mp4", {360, 360}, {203, 360}},
                      BoxCase{"sd-640x480-3s.mp4", {1000, 1000}, {640, 480}}),
    boxCaseName);

TEST_F(FrameGrabberTest, UnusableFilesGiveErrorsWithoutHanging)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    // A FIFO named like a video. Opening it for reading blocks while there is no writer, so the
    // grabber must give up on it rather than wait.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Only the missing file has its own message. A non-video, a truncated clip, the FIFO and a
    // directory all report cannotPlay, for every requested time.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.mp4")), QStringLiteral("File not found")},
        {clip(QStringLiteral("not-a-video.mp4")), cannotPlay},
        {clip(QStringLiteral("truncated.mp4")), cannotPlay},
        {fifo, cannotPlay},
        {dir.path(), cannotPlay},
    };
    GrabOptions options;
    options.tolerance = 0.5;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::vector<GrabbedFrame> frames = grab(c.path, {0.0, 1.0}, options);
        ASSERT_EQ(frames.size(), 2u);
        for (const GrabbedFrame &frame : frames) {
            EXPECT_FALSE(frame.ok());
            EXPECT_EQ(frame.error, c.error);
        }
        // The blocking frameNow must fail on the same inputs.
        EXPECT_FALSE(grabber.frameNow(c.path, 0.5, options).ok());
    }
}

TEST_F(FrameGrabberTest, EmptyListFinishesWithoutPictures)
{
    // An empty list must still run the done callback, or grab would time out.
    const std::vector<GrabbedFrame> frames = grab(clip(QStringLiteral("sd-640x480-3s.mp4")), {}, GrabOptions{});
    EXPECT_TRUE(frames.empty());
}

TEST_F(FrameGrabberTest, FileNamesWithUriCharactersOpen)
{
    GrabOptions options;
    options.tolerance = 0.5;
    // '#' and '%' have special meanings in URIs, yet the file must open under its plain name.
    const std::vector<GrabbedFrame> frames = grab(clip(QStringLiteral("name #1 100% done.mp4")), {1.0}, options);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].ok()) << frames[0].error.toStdString();
}

TEST_F(FrameGrabberTest, CancelledRequestDeliversNothingFurther)
{
    QList<double> times;
    // 120 times spaced 1/30 s apart across 0 to 4 s.
    for (int i = 0; i < 120; ++i)
        times.append(i * 4.0 / 120);
    GrabOptions options; // exact pictures: plenty of work left when the first one arrives
    options.strategy = GrabOptions::Strategy::seekEach;

    int delivered = 0;
    int afterCancel = 0;
    bool done = false;
    bool cancelled = false;
    quint64 request = 0;
    QObject context;
    // The first delivery cancels using request, so it must arrive only after requestFrames has
    // returned the id.
    request = grabber.requestFrames(
        clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")), times, options, &context,
        [&](const GrabbedFrame &) {
            ++delivered;
            if (cancelled) {
                ++afterCancel;
            } else {
                // The request is cancelled from inside its own delivery callback. Any later
                // delivery is counted in afterCancel.
                grabber.cancel(request);
                cancelled = true;
            }
        },
        [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return cancelled; }, 30000));

    // A second request on the same file is served promptly: the cancelled one stopped early.
    bool secondDone = false;
    grabber.requestFrames(clip(QStringLiteral("hd-1280x720-4s-bframes.mp4")), {2.0}, GrabOptions{}, &context,
                          [](const GrabbedFrame &) {}, [&] { secondDone = true; });
    ASSERT_TRUE(waitFor([&] { return secondDone; }, 30000));
    // The extra 300 ms gives any delivery still queued for the cancelled request a chance to show
    // up.
    QTest::qWait(300);
    EXPECT_EQ(afterCancel, 0);
    // A cancelled request never runs its done callback.
    EXPECT_FALSE(done);
    EXPECT_LT(delivered, 120);
}

TEST_F(FrameGrabberTest, DestroyedContextReceivesNothing)
{
    int delivered = 0;
    auto context = std::make_unique<QObject>();
    QList<double> times{0.5, 1.0, 1.5, 2.0};
    grabber.requestFrames(clip(QStringLiteral("sd-640x480-3s.mp4")), times, GrabOptions{}, context.get(),
                          [&](const GrabbedFrame &) { ++delivered; });
    // The context is destroyed right after the request is made, so none of that request's
    // callbacks may run.
    context.reset();
    bool later = false;
    QObject other;
    grabber.requestFrames(clip(QStringLiteral("sd-640x480-3s.mp4")), {2.5}, GrabOptions{}, &other,
                          [](const GrabbedFrame &) {}, [&] { later = true; });
    // Waiting for a later request to finish gives the first one time to deliver, if it were going
    // to.
    ASSERT_TRUE(waitFor([&] { return later; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(delivered, 0);
}

TEST_F(FrameGrabberTest, BlockingGrabOnAnotherThreadGivesJpegReadyPicture)
{
    GrabOptions options;
    options.box = QSize(360, 360);
    options.tolerance = 0.5;
    GrabbedFrame frame;
    // frameNow is called off the event-loop thread, and the result is read only after join.
    std::thread worker([&] { frame = grabber.frameNow(clip(QStringLiteral("fhd-1920x1080-2s.mp4")), 1.0, options); });
    worker.join();
    ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
    EXPECT_LE(std::abs(frame.time - 1.0), 0.5);
    EXPECT_EQ(frame.image.width(), 360);
    // 1920x1080 fitted into 360x360 scales by 0.1875, giving 360 by 202.5, hence 203 ± 1.
    EXPECT_NEAR(frame.image.height(), 203, 1);

    const QByteArray jpeg = JpegEncoder::encode(frame.image, 60);
    ASSERT_GT(jpeg.size(), 2);
    EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8"));
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    // The encoded bytes must read back as a JPEG of the same size.
    EXPECT_EQ(reader.read().size(), frame.image.size());
    // A null image encodes to an empty array.
    EXPECT_TRUE(JpegEncoder::encode(QImage(), 60).isEmpty());
}

TEST_F(FrameGrabberTest, FileReplacedUnderTheSameNameIsOpenedAfresh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("sd-640x480-3s.mp4")), path));
    GrabOptions options;
    options.tolerance = 0.5;
    EXPECT_EQ(grabber.frameNow(path, 1.0, options).image.size(), QSize(640, 480));
    // The first grab leaves one cached pipeline for the path.
    EXPECT_EQ(grabber.cachedPipelineCount(), 1);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(clip(QStringLiteral("fhd-1920x1080-2s.mp4")), path));
    // The new size shows the replaced file was opened afresh. The count staying at 1 shows the old
    // pipeline was replaced, not kept beside the new one.
    EXPECT_EQ(grabber.frameNow(path, 1.0, options).image.size(), QSize(1920, 1080));
    EXPECT_EQ(grabber.cachedPipelineCount(), 1);
}

struct OrientationCase {
    const char *tag;
    int degrees;
    bool flipped;
    // Degrees are clockwise. flipped means mirrored left to right before turning.
    QSize shownSize;   // of a 3x2 picture
    QPoint firstPixel; // where the top-left pixel ends up
};

std::string orientationCaseName(const ::testing::TestParamInfo<OrientationCase> &info)
{
    // An empty tag is named "none", and dashes become underscores, because test names take only
    // letters, digits and underscores.
    std::string name = info.param.tag[0] ? info.param.tag : "none";
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class ImageOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ImageOrientationTest, TagTurnsThePictureUpright)
{
    const OrientationCase &c = GetParam();
    // Tags are GStreamer image-orientation strings such as rotate-90 and flip-rotate-0.
    const ImageOrientation::Orientation orientation = ImageOrientation::fromTag(QString::fromLatin1(c.tag));
    EXPECT_EQ(orientation.clockwiseDegrees, c.degrees);
    EXPECT_EQ(orientation.flipped, c.flipped);

    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // The red top-left pixel shows where the transform moves it. For example, rotate-90 turns 3x2
    // into 2x3 and moves it to (1, 0).
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage shown = ImageOrientation::apply(picture, orientation);
    ASSERT_EQ(shown.size(), c.shownSize);
    EXPECT_EQ(shown.pixel(c.firstPixel), qRgb(255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Tags, ImageOrientationTest,
                         ::testing::Values(OrientationCase{"rotate-0", 0, false, {3, 2}, {0, 0}},
                                           OrientationCase{"rotate-90", 90, false, {2, 3}, {1, 0}},
                                           OrientationCase{"rotate-180", 180, false, {3, 2}, {2, 1}},
                                           OrientationCase{"rotate-270", 270, false, {2, 3}, {0, 2}},
                                           OrientationCase{"flip-rotate-0", 0, true, {3, 2}, {2, 0}},
                                           OrientationCase{"flip-rotate-90", 90, true, {2, 3}, {1, 2}},
                                           OrientationCase{"rotate-45", 0, false, {3, 2}, {0, 0}},
                                           OrientationCase{"", 0, false, {3, 2}, {0, 0}}),
                         orientationCaseName);

} // namespace

// A kept pipeline holds its decoded frames; one that nobody asked for again goes, after a
// request on the event loop and after a blocking grab alike.
TEST_F(FrameGrabberTest, AnUnusedPipelineIsLetGoAfterTheIdleTime)
{
    // A grabber of its own, built with settings other than the fixture's, whose cache is watched
    // emptying.
    FrameGrabber idle(nullptr, 3, 300);
    GrabOptions options;
    options.tolerance = 0.5;
    bool done = false;
    QObject context;
    idle.requestFrames(clip(QStringLiteral("sd-640x480-3s.mp4")), {1.0}, options, &context,
                       [](const GrabbedFrame &) {}, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000)) << "the request's end";
    // Right after the request ends, its pipeline is still kept.
    EXPECT_EQ(idle.cachedPipelineCount(), 1);
    EXPECT_TRUE(waitFor([&] { return idle.cachedPipelineCount() == 0; }, 30000))
        << "waited 30 s for the idle pipeline to go";

    // A blocking grab likewise keeps one pipeline, which must go once it is left unused.
    EXPECT_TRUE(idle.frameNow(clip(QStringLiteral("fhd-1920x1080-2s.mp4")), 1.0, options).ok());
    EXPECT_EQ(idle.cachedPipelineCount(), 1);
    EXPECT_TRUE(waitFor([&] { return idle.cachedPipelineCount() == 0; }, 30000))
        << "waited 30 s for the pipeline of the blocking grab to go";
}
