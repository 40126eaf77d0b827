// The timeline's thumbnail strip: what it asks for, which pictures it takes and which it drops,
// with a scripted picture source; and once end to end with the real grabber on small clips.
#include "EngineFixture.h"
#include "Filmstrip.h"
#include "FrameGrabber.h"
#include "GstPtr.h"
#include "ScriptedFrameSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts the slots that hold a picture. An empty slot is a null QImage, so a slot whose picture
// could not be made counts as empty too.
int filledSlots(const Filmstrip &strip)
{
    return int(std::count_if(strip.frames().begin(), strip.frames().end(), [](const QImage &i) { return !i.isNull(); }));
}

// Each test gets a fresh scripted source and a strip fed by it. The source is declared before the
// strip, so it is built first and destroyed last, and the strip never outlives the source it
// points at.
class FilmstripTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }

    const QUrl videoA = QUrl::fromLocalFile(QStringLiteral("/videos/a.mp4"));
    const QUrl videoB = QUrl::fromLocalFile(QStringLiteral("/videos/b.mp4"));
    ScriptedFrameSource source;
    Filmstrip strip{&source};
};

// Worked numbers for 60 seconds over 120 slots: each slot spans 0.5 s and is asked for at its
// middle, (i + 0.5) × 0.5. That gives 0.25 for slot 0, 0.75 for slot 1 and 59.75 for slot 119. The
// tolerance is half a slot, 0.25, and pictures are asked to fit 192×108.
TEST_F(FilmstripTest, FirstLoadAsksForTheMiddleOfEverySlotAndFillsAsPicturesArrive)
{
    QSignalSpy changes(&strip, &Filmstrip::framesChanged);
    strip.load(videoA, 60);

    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(strip.frames().size(), 120);
    EXPECT_EQ(filledSlots(strip), 0);
    EXPECT_EQ(strip.url(), videoA);
    EXPECT_EQ(strip.duration(), 60);

    ASSERT_EQ(source.requests.size(), 1u);
    const ScriptedFrameSource::Request &request = source.requests[0];
    EXPECT_EQ(request.path, QStringLiteral("/videos/a.mp4"));
    ASSERT_EQ(request.times.size(), 120);
    EXPECT_DOUBLE_EQ(request.times.first(), 0.25);
    EXPECT_DOUBLE_EQ(request.times[1], 0.75);
    EXPECT_DOUBLE_EQ(request.times.last(), 59.75);
    EXPECT_DOUBLE_EQ(request.options.tolerance, 0.25);
    EXPECT_EQ(request.options.box, QSize(192, 108));

    // The first argument picks the request and the second the slot. Each picture that arrives
    // emits framesChanged once, so the load's signal plus these two deliveries make three.
    source.deliver(0, 7);
    source.deliver(0, 0);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_FALSE(strip.frames()[7].isNull());
    EXPECT_FALSE(strip.frames()[0].isNull());
    EXPECT_EQ(filledSlots(strip), 2);

    // A picture that could not be made leaves its slot empty.
    source.deliver(0, 8, QImage());
    // The third delivery carries a null image, so slot 8 stays empty.
    EXPECT_TRUE(strip.frames()[8].isNull());
}

// One duration and the tolerance its request must carry.
struct ToleranceCase {
    double duration;
    double tolerance;
};
class FilmstripToleranceTest : public FilmstripTest, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(FilmstripToleranceTest, ToleranceIsHalfASlotAtMostTwoSeconds)
{
    strip.load(videoA, GetParam().duration);
    ASSERT_EQ(source.requests.size(), 1u);
    EXPECT_DOUBLE_EQ(source.requests[0].options.tolerance, GetParam().tolerance);
}

// Half a slot is duration / 120 / 2. For 60 that is 0.25. For 1000 it would be about 4.17, which
// is capped to 2. For 480 it is exactly 2, the cap itself. For 6 it is 0.025.
INSTANTIATE_TEST_SUITE_P(Durations, FilmstripToleranceTest,
                         ::testing::Values(ToleranceCase{60, 0.25}, ToleranceCase{1000, 2.0}, ToleranceCase{480, 2.0},
                                           ToleranceCase{6, 0.025}));

// A reload of the URL already shown is ignored whole. It emits no signal, makes no request, leaves
// the first request running, keeps the first duration and keeps the picture already delivered.
TEST_F(FilmstripTest, SameVideoAgainChangesNothingEvenWithAnotherDuration)
{
    strip.load(videoA, 60);
    source.deliver(0, 3);
    QSignalSpy changes(&strip, &Filmstrip::framesChanged);

    strip.load(videoA, 75);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(source.requests.size(), 1u);
    EXPECT_FALSE(source.requests[0].cancelled);
    EXPECT_EQ(strip.duration(), 60);
    EXPECT_EQ(filledSlots(strip), 1);
}

// Loading another URL cancels request 0, starts request 1 and clears every slot. A picture still
// arriving for request 0 is then dropped without a signal; only request 1 can fill the new strip.
TEST_F(FilmstripTest, NewVideoReplacesTheStripAndDropsTheOldOnesPictures)
{
    strip.load(videoA, 60);
    source.deliver(0, 1);
    strip.load(videoB, 30);

    EXPECT_TRUE(source.requests[0].cancelled);
    ASSERT_EQ(source.requests.size(), 2u);
    EXPECT_EQ(source.requests[1].path, QStringLiteral("/videos/b.mp4"));
    EXPECT_EQ(strip.frames().size(), 120);
    EXPECT_EQ(filledSlots(strip), 0);
    EXPECT_EQ(strip.duration(), 30);

    QSignalSpy changes(&strip, &Filmstrip::framesChanged);
    source.deliver(0, 2); // late, from A
    EXPECT_EQ(filledSlots(strip), 0);
    EXPECT_EQ(changes.count(), 0);
    source.deliver(1, 2);
    EXPECT_EQ(filledSlots(strip), 1);
}

// An empty URL cancels the running request and leaves no slots, URL or duration. At least one
// change signal is expected. A late picture for the cancelled request must not bring slots back.
TEST_F(FilmstripTest, NoVideoEmptiesTheStripAndDropsLatePictures)
{
    strip.load(videoA, 60);
    QSignalSpy changes(&strip, &Filmstrip::framesChanged);
    strip.load(QUrl(), 0);

    EXPECT_TRUE(source.requests[0].cancelled);
    EXPECT_TRUE(strip.frames().isEmpty());
    EXPECT_TRUE(strip.url().isEmpty());
    EXPECT_EQ(strip.duration(), 0);
    EXPECT_GE(changes.count(), 1);
    source.deliver(0, 4);
    EXPECT_TRUE(strip.frames().isEmpty());
}

// With a zero duration the URL is kept but no slots are made and nothing is requested. The later
// load of the same URL is therefore not ignored as a repeat. With 12 s each slot spans 0.1 s, so
// the last middle is 119.5 × 0.1 = 11.95.
TEST_F(FilmstripTest, ZeroDurationWaitsForTheRealOneOfTheSameVideo)
{
    strip.load(videoA, 0);
    EXPECT_TRUE(strip.frames().isEmpty());
    EXPECT_TRUE(source.requests.empty());
    EXPECT_EQ(strip.url(), videoA);

    strip.load(videoA, 12);
    ASSERT_EQ(source.requests.size(), 1u);
    EXPECT_EQ(strip.frames().size(), 120);
    EXPECT_DOUBLE_EQ(source.requests[0].times.last(), 11.95);
}

// The video alone does not tell an old strip from a new one of the same file.
TEST_F(FilmstripTest, PicturesOfAnEarlierStripOfTheSameVideoAreDropped)
{
    // Requests 0 and 2 share one path, so only the request index can tell them apart. A picture
    // sent for request 0 must be dropped, and the same slot sent for request 2 must be kept.
    strip.load(videoA, 60);
    strip.load(videoB, 60);
    strip.load(videoA, 60);
    ASSERT_EQ(source.requests.size(), 3u);

    source.deliver(0, 5); // the first strip of A, late
    EXPECT_EQ(filledSlots(strip), 0);
    source.deliver(2, 5);
    EXPECT_EQ(filledSlots(strip), 1);
}

// A short clip made in-process, so the test needs no fixture: `seconds` of videotestsrc.
QString makeClip(const QString &folder, const QString &name, int width, int height, int seconds)
{
    // num-buffers is seconds × 30 at 30 frames per second, so the clip lasts `seconds`.
    // key-int-max=30 puts a key frame at each second. The sink is named so that its location can
    // be set after parsing.
    const QString path = folder + QLatin1Char('/') + name;
    const QString description =
        QStringLiteral("videotestsrc num-buffers=%1 pattern=ball ! video/x-raw,width=%2,height=%3,framerate=30/1 ! "
                       "x264enc speed-preset=ultrafast key-int-max=30 ! h264parse ! mp4mux ! filesink name=out")
            .arg(seconds * 30)
            .arg(width)
            .arg(height);
    GError *error = nullptr;
    GstPtr<GstElement> pipeline(gst_parse_launch(description.toUtf8().constData(), &error));
    // Owns whatever error the parse left, whether or not a pipeline came back.
    GErrorPtr owned(error);
    if (!pipeline)
        return {};
    // Turns the floating reference from the parse into a normal one before it is used.
    gst_object_ref_sink(pipeline.get());
    GstPtr<GstElement> out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    g_object_set(out.get(), "location", path.toUtf8().constData(), nullptr);
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // Blocks for up to 60 seconds until end of stream or an error. A timeout returns no message,
    // which counts as a failure like an error does.
    GstMiniPtr<GstMessage> end(gst_bus_timed_pop_filtered(bus.get(), 60 * GST_SECOND,
                                                          GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    const bool ok = end && GST_MESSAGE_TYPE(end.get()) == GST_MESSAGE_EOS;
    // Stops the pipeline before its references go. The empty string returned on failure is what
    // the test asserts against.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return ok ? path : QString();
}

// Both strips go through the real grabber into the 192×108 box. The 320×180 clip fits it exactly.
// The 320×240 clip is limited by height, 108 × 4/3 = 144, so 144×108. Every picture being 192×108
// therefore shows that none came from the replaced clip. qWaitFor runs the event loop while it
// waits, and a failure prints how many slots were filled.
TEST(FilmstripWithGrabberTest, FillsAllSlotsOfTheVideoShownAndNoneFromTheOneReplaced)
{
    testApplication();
    gst_init(nullptr, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString square = makeClip(folder.path(), QStringLiteral("four-three.mp4"), 320, 240, 4);
    const QString wide = makeClip(folder.path(), QStringLiteral("wide.mp4"), 320, 180, 3);
    ASSERT_FALSE(square.isEmpty());
    ASSERT_FALSE(wide.isEmpty());

    FrameGrabber grabber;
    Filmstrip strip(&grabber);
    strip.load(QUrl::fromLocalFile(square), 4.0);
    // Replaced at once: whatever the first strip still delivers must not show up.
    strip.load(QUrl::fromLocalFile(wide), 3.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filledSlots(strip) == 120; }, 60000)) << filledSlots(strip);
    for (const QImage &image : strip.frames())
        EXPECT_EQ(image.size(), QSize(192, 108)); // a 320x240 picture would be 144x108

    // Loading the first clip again is a new URL for the strip, so it is rebuilt and every slot
    // must now be 144×108.
    strip.load(QUrl::fromLocalFile(square), 4.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filledSlots(strip) == 120; }, 60000)) << filledSlots(strip);
    for (const QImage &image : strip.frames())
        EXPECT_EQ(image.size(), QSize(144, 108));
}

} // namespace
