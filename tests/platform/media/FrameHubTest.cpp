// The frame hub without a pipeline: fan-out to sinks that come and go, newest frame only.
#include "FrameHub.h"
#include "GstPtr.h"
#include "MediaRuntime.h"
#include "MediaTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gst/gst.h>

#include <cstdlib>
#include <memory>

using namespace MediaTest;

namespace {

QVideoFrame solidFrame(QRgb colour, qint64 startUs)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(16, 8), QVideoFrameFormat::Format_BGRX8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int y = 0; y < frame.height(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
            for (int x = 0; x < frame.width(); ++x)
                row[x] = colour;
        }
        frame.unmap();
    }
    frame.setStartTime(startUs);
    return frame;
}

} // namespace

TEST_F(MediaFixture, HubGivesEverySinkTheSameFrame)
{
    FrameHub hub;
    QVideoSink left, right;
    QSignalSpy leftSpy(&left, &QVideoSink::videoFrameChanged);
    QSignalSpy rightSpy(&right, &QVideoSink::videoFrameChanged);
    hub.addSink(&left);
    hub.addSink(&right);
    hub.addSink(&left); // once only
    EXPECT_EQ(hub.sinkCount(), 2);

    hub.publish(solidFrame(0xff3366cc, 1000));
    ASSERT_TRUE(waitFor([&] { return leftSpy.count() == 1 && rightSpy.count() == 1; }, 2000));
    EXPECT_EQ(left.videoFrame(), right.videoFrame()); // one shared frame, not two copies
    EXPECT_EQ(left.videoFrame().startTime(), 1000);
    EXPECT_EQ(hub.currentImage().pixel(3, 3), 0xff3366cc);
}

TEST_F(MediaFixture, HubDeliversOnlyTheNewestFrame)
{
    FrameHub hub;
    QVideoSink sink;
    QSignalSpy sinkSpy(&sink, &QVideoSink::videoFrameChanged);
    QSignalSpy arrivedSpy(&hub, &FrameHub::frameArrived);
    hub.addSink(&sink);

    // A burst from a producer thread while the main thread is busy: no backlog builds up.
    std::unique_ptr<QThread> producer(QThread::create([&hub] {
        for (int i = 1; i <= 50; ++i)
            hub.publish(solidFrame(0xff000000u | quint32(i), i), i, false);
    }));
    producer->start();
    ASSERT_TRUE(producer->wait(30000));
    EXPECT_EQ(hub.frameCount(), 50u);

    ASSERT_TRUE(waitFor([&] { return arrivedSpy.count() > 0; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(sinkSpy.count(), 1);
    EXPECT_EQ(arrivedSpy.count(), 1);
    EXPECT_EQ(sink.videoFrame().startTime(), 50);
    EXPECT_EQ(arrivedSpy.first().at(0).toLongLong(), 50);
    // What the deliveries coalesce, the start time does not.
    EXPECT_EQ(hub.firstPlayedFrameTime(), 1);
    hub.resetFirstPlayedFrameTime();
    hub.publish(solidFrame(0xff000000, 60), 60, true);
    EXPECT_EQ(hub.firstPlayedFrameTime(), -1); // a prerolled frame was not played
}

TEST_F(MediaFixture, SinksComeAndGoWithoutDisturbingTheOthers)
{
    FrameHub hub;
    QVideoSink kept;
    QSignalSpy keptSpy(&kept, &QVideoSink::videoFrameChanged);
    hub.addSink(&kept);
    auto leaving = std::make_unique<QVideoSink>();
    hub.addSink(leaving.get());
    QVideoSink removed;
    hub.addSink(&removed);
    hub.removeSink(&removed);
    QSignalSpy removedSpy(&removed, &QVideoSink::videoFrameChanged);

    hub.publish(solidFrame(0xff102030, 1));
    leaving.reset(); // destroyed while its frame is on the way
    ASSERT_TRUE(waitFor([&] { return keptSpy.count() == 1; }, 2000));
    EXPECT_EQ(hub.sinkCount(), 1);
    EXPECT_EQ(removedSpy.count(), 0);

    // A sink that comes later shows the current frame at once.
    QVideoSink late;
    hub.addSink(&late);
    EXPECT_EQ(late.videoFrame().startTime(), 1);

    hub.clear();
    EXPECT_TRUE(hub.currentImage().isNull());
    EXPECT_FALSE(hub.currentFrame().isValid());
}

// A BGRx sample as an appsink hands it over, `width` by 2 pixels at `seconds`.
GstMiniPtr<GstSample> sample(int width, int seconds)
{
    GstMiniPtr<GstCaps> caps(gst_caps_from_string(
        QStringLiteral("video/x-raw,format=BGRx,width=%1,height=2,framerate=30/1").arg(width).toUtf8().constData()));
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, gsize(width) * 2 * 4, nullptr);
    gst_buffer_memset(buffer, 0, 0x80, gsize(width) * 2 * 4);
    GST_BUFFER_PTS(buffer) = GstClockTime(seconds) * GST_SECOND;
    GstMiniPtr<GstSample> made(gst_sample_new(buffer, caps.get(), nullptr, nullptr));
    gst_buffer_unref(buffer);
    return made;
}

TEST_F(MediaFixture, PreviewSinksTakeFullFramesUntilAPreviewStreamExists)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    FrameHub hub;
    QVideoSink full, preview;
    hub.addSink(&full);
    hub.addSink(&preview, FrameHub::Size::preview);

    // A producer without a preview stream: everyone sees its frames.
    hub.publishSample(sample(16, 1).get(), 1, false);
    ASSERT_TRUE(waitFor([&] { return preview.videoFrame().width() == 16; }, 2000));
    EXPECT_EQ(full.videoFrame(), preview.videoFrame());
    EXPECT_FALSE(hub.hasPreviewStream());

    // Once preview frames come, preview sinks take only those and full sinks never do.
    hub.publishPreviewSample(sample(4, 2).get(), MediaRuntime::clockNow(), false);
    ASSERT_TRUE(waitFor([&] { return preview.videoFrame().width() == 4; }, 2000));
    EXPECT_TRUE(hub.hasPreviewStream());
    hub.publishSample(sample(16, 3).get(), 3, false);
    ASSERT_TRUE(waitFor([&] { return full.videoFrame().startTime() == 3000000; }, 2000));
    EXPECT_EQ(preview.videoFrame().width(), 4) << "no full frame reaches a preview sink any more";
    EXPECT_EQ(hub.currentImage().width(), 16) << "the current image stays the full frame";

    // A sink that comes later gets the newest frame of its size at once.
    QVideoSink latePreview;
    hub.addSink(&latePreview, FrameHub::Size::preview);
    EXPECT_EQ(latePreview.videoFrame().width(), 4);

    // A plain frame (a still picture of a player without a live pipeline) reaches both sizes.
    hub.publish(solidFrame(0xff445566, 5));
    ASSERT_TRUE(waitFor([&] { return preview.videoFrame().startTime() == 5 && full.videoFrame().startTime() == 5; },
                        2000));
}

TEST_F(MediaFixture, PreviewFramesComeOncePerSlotAndTheLastOneWhenTheStreamStops)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    FrameHub hub;
    QVideoSink preview;
    hub.addSink(&preview, FrameHub::Size::preview);
    QList<int> shown; // the widths the card was given, in order
    QObject::connect(&preview, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &frame) {
        if (frame.isValid())
            shown.append(frame.width());
    });
    // Arrival times in slots that are over, so the last sample counts as settled.
    const qint64 period = FrameHub::previewPeriodNs;
    const qint64 slot = (MediaRuntime::clockNow() / period - 20) * period;
    const qint64 ms = 1'000'000;

    // Three frames in one slot: the first is shown, the next two wait; the newest of them is
    // shown once no frame follows (a pause), the middle one never.
    hub.publishPreviewSample(sample(4, 0).get(), slot + 1 * ms, false);
    ASSERT_TRUE(waitFor([&] { return shown == QList<int>{4}; }, 2000));
    hub.publishPreviewSample(sample(5, 0).get(), slot + 34 * ms, false);
    QCoreApplication::processEvents(); // where a delivery of it would run
    EXPECT_EQ(shown, QList<int>{4}) << "a second frame in one slot reached the card at once";
    hub.publishPreviewSample(sample(6, 0).get(), slot + 67 * ms, false);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 2; }, 5000)) << "the held-back frame never came";
    EXPECT_EQ(shown, (QList<int>{4, 6}));

    // The next slot's first frame at once; a prerolled frame (after a seek) even in the same slot.
    hub.publishPreviewSample(sample(7, 0).get(), slot + period + 1 * ms, false);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 3; }, 2000));
    hub.publishPreviewSample(sample(8, 0).get(), slot + period + 2 * ms, true);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 4; }, 2000));
    EXPECT_EQ(shown, (QList<int>{4, 6, 7, 8}));
}

// Until the hub has handed on what was published (its queued delivery) and a preview sample it
// held back would have been shown (its settle timer, a preview period after that delivery).
void letTheHubSettle(FrameHub &hub)
{
    bool delivered = false;
    QMetaObject::invokeMethod(&hub, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return delivered; }, 30000));
    QTimer settled;
    settled.setSingleShot(true);
    settled.setTimerType(Qt::PreciseTimer);
    settled.start(int(2 * FrameHub::previewPeriodNs / 1'000'000));
    ASSERT_TRUE(waitFor([&] { return !settled.isActive(); }, 30000));
}

// Paused, the cards show the output windows' moment, whichever branch prerolls first and even
// when the preview branch stopped on an earlier frame; while playing each size keeps its own.
TEST_F(MediaFixture, PausedPreviewSinksShowTheMomentOfTheFullFrame)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    FrameHub hub;
    QVideoSink full, preview;
    hub.addSink(&full);
    hub.addSink(&preview, FrameHub::Size::preview);
    const auto shows = [&preview](int width, int seconds) {
        return waitFor([&] {
            return preview.videoFrame().width() == width && preview.videoFrame().startTime() == seconds * 1000000LL;
        }, 2000);
    };
    const auto describe = [&preview] {
        return "the preview sink shows " + std::to_string(preview.videoFrame().width()) + " pixels wide at "
            + std::to_string(preview.videoFrame().startTime()) + " us";
    };

    hub.publishPreviewSample(sample(4, 1).get(), -1, false);
    hub.publishSample(sample(16, 1).get(), 1, false);
    ASSERT_TRUE(shows(4, 1)) << describe();

    // The pause: the preview branch prerolls on the frame before the main branch's.
    hub.publishPreviewSample(sample(4, 2).get(), -1, true);
    hub.publishSample(sample(16, 3).get(), 3, true);
    ASSERT_TRUE(shows(16, 3)) << "paused on the output's frame of 3 s; " << describe();
    // Arriving in the other order changes nothing.
    hub.publishSample(sample(16, 4).get(), 4, true);
    ASSERT_TRUE(waitFor([&] { return full.videoFrame().startTime() == 4000000; }, 2000));
    hub.publishPreviewSample(sample(4, 3).get(), -1, true);
    letTheHubSettle(hub);
    EXPECT_TRUE(shows(16, 4)) << describe();

    // A paused seek: the small frame of the output's moment, whichever comes first.
    hub.publishSample(sample(16, 5).get(), 5, true);
    hub.publishPreviewSample(sample(4, 5).get(), -1, true);
    EXPECT_TRUE(shows(4, 5)) << describe();
    hub.publishPreviewSample(sample(4, 6).get(), -1, true);
    hub.publishSample(sample(16, 6).get(), 6, true);
    EXPECT_TRUE(shows(4, 6)) << describe();
    // A late stale preview frame does not replace the small frame of the output's moment.
    hub.publishPreviewSample(sample(4, 2).get(), -1, true);
    letTheHubSettle(hub);
    EXPECT_TRUE(shows(4, 6)) << describe();

    // Playing again, the preview frames run on their own.
    hub.publishSample(sample(16, 8).get(), 8, false);
    hub.publishPreviewSample(sample(4, 7).get(), -1, false);
    EXPECT_TRUE(shows(4, 7)) << describe();
    QVideoSink late;
    hub.addSink(&late, FrameHub::Size::preview);
    EXPECT_EQ(late.videoFrame().width(), 4);
}

namespace {

// One frame of a solid colour in `format`, as GStreamer's own test source and converter make it.
GstMiniPtr<GstSample> solidSample(const char *format, quint32 argb, int seconds)
{
    const QByteArray description = QStringLiteral(
        "videotestsrc num-buffers=1 pattern=solid-color foreground-color=%1 ! videoconvert ! "
        "video/x-raw,format=%2,width=64,height=36 ! appsink name=out")
                                       .arg(argb).arg(QString::fromLatin1(format)).toUtf8();
    GError *error = nullptr;
    GstPtr<GstElement> pipeline(gst_parse_launch(description.constData(), &error));
    GErrorPtr owned(error);
    if (!pipeline)
        return {};
    GstPtr<GstElement> out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstMiniPtr<GstSample> pulled;
    g_signal_emit_by_name(out.get(), "pull-sample", &pulled);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!pulled)
        return {};
    // A writable copy of the buffer carries the wanted time.
    GstBuffer *buffer = gst_buffer_copy(gst_sample_get_buffer(pulled.get()));
    GST_BUFFER_PTS(buffer) = GstClockTime(seconds) * GST_SECOND;
    GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
    GstMiniPtr<GstSample> made(gst_sample_new(buffer, gst_sample_get_caps(pulled.get()), nullptr, nullptr));
    gst_buffer_unref(buffer);
    return made;
}

bool closeTo(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) <= 8 && std::abs(qGreen(actual) - qGreen(expected)) <= 8
        && std::abs(qBlue(actual) - qBlue(expected)) <= 8 && qAlpha(actual) == qAlpha(expected);
}

} // namespace

// The full frames come as decoded; the hub hands the views packed BGRx (BGRA with alpha) of the
// same picture and time, whether it converted the frame ahead or when it was published.
TEST_F(MediaFixture, DecodedFramesOfEveryFormatReachTheViewsAsTheSamePicture)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    struct Case {
        const char *format;
        QVideoFrameFormat::PixelFormat shown;
    };
    const Case cases[] = {
        {"I420", QVideoFrameFormat::Format_BGRX8888}, {"NV12", QVideoFrameFormat::Format_BGRX8888},
        {"Y444", QVideoFrameFormat::Format_BGRX8888}, {"YUY2", QVideoFrameFormat::Format_BGRX8888},
        {"I420_10LE", QVideoFrameFormat::Format_BGRX8888}, {"BGRx", QVideoFrameFormat::Format_BGRX8888},
        {"A420", QVideoFrameFormat::Format_BGRA8888}, {"BGRA", QVideoFrameFormat::Format_BGRA8888},
    };
    const QRgb colour = qRgb(0x30, 0x90, 0xc0);
    int seconds = 0;
    for (const Case &c : cases) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(std::string(c.format) + (ahead ? ", converted ahead" : ", converted when published"));
            GstMiniPtr<GstSample> decoded = solidSample(c.format, colour, ++seconds);
            ASSERT_TRUE(decoded);
            FrameHub hub;
            QVideoSink sink;
            hub.addSink(&sink);
            if (ahead)
                hub.prepareFrame(gst_sample_get_buffer(decoded.get()), gst_sample_get_caps(decoded.get()));
            hub.publishSample(decoded.get(), 1, false);
            ASSERT_TRUE(waitFor([&] { return sink.videoFrame().isValid(); }, 30000));
            const QVideoFrame shown = sink.videoFrame();
            EXPECT_EQ(shown.pixelFormat(), c.shown);
            EXPECT_EQ(shown.size(), QSize(64, 36));
            EXPECT_EQ(shown.startTime(), qint64(seconds) * 1000000);
            const QImage image = hub.currentImage();
            ASSERT_EQ(image.size(), QSize(64, 36));
            EXPECT_TRUE(closeTo(image.pixel(0, 0), colour) && closeTo(image.pixel(63, 35), colour))
                << std::hex << image.pixel(0, 0) << " " << image.pixel(63, 35);
        }
    }
}

// A frame converted ahead is handed on only for its own buffer: one that never came (a flushing
// seek dropped it) leaves nothing for the next.
TEST_F(MediaFixture, AFrameConvertedAheadIsOnlyShownForItsOwnBuffer)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    GstMiniPtr<GstSample> dropped = solidSample("I420", qRgb(0xff, 0, 0), 1);
    GstMiniPtr<GstSample> next = solidSample("I420", qRgb(0, 0, 0xff), 2);
    ASSERT_TRUE(dropped && next);
    FrameHub hub;
    QVideoSink sink;
    hub.addSink(&sink);
    hub.prepareFrame(gst_sample_get_buffer(dropped.get()), gst_sample_get_caps(dropped.get()));
    hub.publishSample(next.get(), 1, false);
    ASSERT_TRUE(waitFor([&] { return sink.videoFrame().isValid(); }, 30000));
    EXPECT_EQ(sink.videoFrame().startTime(), 2000000);
    EXPECT_TRUE(closeTo(hub.currentImage().pixel(10, 10), qRgb(0, 0, 0xff)));
}

struct FrameSizeCase {
    const char *what;
    QSize decoded;
    QList<FrameHub::Fit> fits;
    QSize expected;
};

// The size a frame is converted to: the smallest that shows it in full detail in each view.
TEST(FrameSize, FollowsTheLargestViewAndNeverGrowsThePicture)
{
    using Fit = FrameHub::Fit;
    const QSize uhd(3840, 2160);
    const FrameSizeCase cases[] = {
        {"no views", uhd, {}, uhd},
        {"a view of unknown size", uhd, {Fit{QSize(384, 216)}, Fit{}}, uhd},
        {"fitted into a preview window", uhd, {Fit{QSize(384, 216)}}, QSize(384, 216)},
        {"fitted into a taller box: the width decides", uhd, {Fit{QSize(960, 1000)}}, QSize(960, 540)},
        {"cropped to a taller box: the height decides", uhd, {Fit{QSize(960, 1000), true}}, QSize(1778, 1000)},
        {"the largest of several views", uhd, {Fit{QSize(384, 216)}, Fit{QSize(1920, 1080)}}, QSize(1920, 1080)},
        {"a view larger than the picture", QSize(640, 360), {Fit{QSize(1920, 1080)}}, QSize(640, 360)},
        {"a view not laid out yet", uhd, {Fit{QSize(0, 0)}}, QSize(1, 1)},
        {"rounded up, never a pixel short", QSize(1000, 1000), {Fit{QSize(333, 333)}}, QSize(333, 333)},
    };
    for (const FrameSizeCase &c : cases)
        EXPECT_EQ(FrameHub::frameSize(c.decoded, c.fits), c.expected) << c.what;
}

// A decoded frame larger than its views reaches them at their size, colours kept; a view that
// grows while paused gets the held frame again at its new size; a card paused on the output's
// moment gets that frame at the card's size, never the full one.
TEST_F(MediaFixture, FramesReachTheViewsAtTheSizeTheyAreShown)
{
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    const QRgb colour = qRgb(0x30, 0x90, 0xc0);
    GstMiniPtr<GstSample> decoded = solidSample("I420", colour, 1); // 64 × 36
    ASSERT_TRUE(decoded);
    FrameHub hub;
    QVideoSink window, backdrop;
    hub.addSink(&window, FrameHub::Size::full, FrameHub::Fit{QSize(16, 9)});
    hub.addSink(&backdrop, FrameHub::Size::full, FrameHub::Fit{QSize(6, 6), true});

    hub.prepareFrame(gst_sample_get_buffer(decoded.get()), gst_sample_get_caps(decoded.get()));
    hub.publishSample(decoded.get(), 1, true);
    ASSERT_TRUE(waitFor([&] { return window.videoFrame().isValid(); }, 30000));
    EXPECT_EQ(window.videoFrame().size(), QSize(16, 9));
    EXPECT_EQ(window.videoFrame(), backdrop.videoFrame()) << "one conversion for both views";
    QImage image = window.videoFrame().toImage();
    EXPECT_TRUE(closeTo(image.pixel(0, 0), colour) && closeTo(image.pixel(15, 8), colour))
        << std::hex << image.pixel(0, 0) << " " << image.pixel(15, 8);
    EXPECT_EQ(hub.currentImage(QSize(8, 8)).size(), QSize(8, 5));

    // The window grows while paused: no new frame comes, the held one is shown larger.
    hub.addSink(&window, FrameHub::Size::full, FrameHub::Fit{QSize(32, 18)});
    ASSERT_TRUE(waitFor([&] { return backdrop.videoFrame().size() == QSize(32, 18); }, 5000))
        << backdrop.videoFrame().width();
    EXPECT_EQ(window.videoFrame().size(), QSize(32, 18));
    EXPECT_EQ(window.videoFrame().startTime(), 1000000);
    image = window.videoFrame().toImage();
    EXPECT_TRUE(closeTo(image.pixel(31, 17), colour)) << std::hex << image.pixel(31, 17);

    // A card: the preview stream stopped on another moment, so it takes the output's frame, at
    // its own size.
    QVideoSink card;
    hub.addSink(&card, FrameHub::Size::preview, FrameHub::Fit{QSize(8, 8)});
    hub.publishPreviewSample(sample(4, 0).get(), -1, true);
    ASSERT_TRUE(waitFor([&] { return card.videoFrame().size() == QSize(8, 5); }, 5000))
        << card.videoFrame().width();
    EXPECT_EQ(card.videoFrame().startTime(), 1000000);
}
