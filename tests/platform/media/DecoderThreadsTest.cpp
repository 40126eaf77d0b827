// The thread bound of software decoders: the count for a stream's pixel rate, and that a real
// decoder bounded before it runs starts no more threads than that.
#include "DecoderThreads.h"
#include "GstPtr.h"
#include "MediaRuntime.h"
#include "MediaTestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gst/gst.h>

#include <ostream>

using namespace MediaTest;

struct ThreadsCase {
    int width;
    int height;
    double fps;
    int cores;
    int threads;
};

void PrintTo(const ThreadsCase &c, std::ostream *out)
{
    *out << c.width << "x" << c.height << "@" << c.fps << " on " << c.cores << " cores";
}

class DecoderThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(DecoderThreadsTest, FollowsThePixelRateUpToTheCores)
{
    const ThreadsCase &c = GetParam();
    EXPECT_EQ(DecoderThreads::forStream(c.width, c.height, c.fps, c.cores), c.threads);
}

INSTANTIATE_TEST_SUITE_P(Table, DecoderThreadsTest, ::testing::Values(
    ThreadsCase{1920, 1080, 30, 8, 2},   // the reference: two threads
    ThreadsCase{1920, 1080, 29.97, 8, 2},
    ThreadsCase{640, 480, 30, 8, 2},     // small streams keep the floor
    ThreadsCase{1920, 1080, 0, 8, 2},    // no frame rate in the caps: counted as 30
    ThreadsCase{1920, 1080, 60, 8, 4},
    ThreadsCase{1920, 1080, 120, 6, 6},  // never more than the cores
    ThreadsCase{3840, 2160, 30, 8, 4},   // large pictures: fewer threads, each keeps more
    ThreadsCase{3840, 2160, 60, 32, 4},
    ThreadsCase{2560, 1440, 60, 32, 8},
    ThreadsCase{7680, 4320, 30, 8, 2},
    ThreadsCase{1920, 1080, 30, 1, 1},   // one core: one thread
    ThreadsCase{0, 0, 30, 8, 2},         // size unknown
    ThreadsCase{1920, 1080, 30, 0, 1})); // cores unknown

namespace {

int processThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// The bound has to reach the decoder before it opens its codec on the stream's format; set any
// later it changes nothing, and a 1080p stream would start a thread per core.
TEST_F(MediaFixture, ABoundDecoderStartsOnlyItsShareOfThreads)
{
    if (QThread::idealThreadCount() < 6)
        GTEST_SKIP() << "too few cores to tell a bounded decoder from an unbounded one";
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    GError *error = nullptr;
    const QByteArray description = "filesrc name=source ! qtdemux ! h264parse ! avdec_h264 name=decoder ! fakesink";
    GstPtr<GstElement> pipeline(gst_parse_launch(description.constData(), &error));
    GErrorPtr owned(error);
    ASSERT_TRUE(pipeline) << (error ? error->message : "no pipeline");
    GstPtr<GstElement> source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "source"));
    GstPtr<GstElement> decoder(gst_bin_get_by_name(GST_BIN(pipeline.get()), "decoder"));
    g_object_set(source.get(), "location", QFile::encodeName(clip(QStringLiteral("fhd-1920x1080-2s.mp4"))).constData(),
                 nullptr);
    DecoderThreads::bound(decoder.get());

    const int before = processThreads();
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    GstState state = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn prerolled = gst_element_get_state(pipeline.get(), &state, nullptr, 60 * GST_SECOND);
    const int started = processThreads() - before;
    gint threads = 0;
    g_object_get(decoder.get(), "max-threads", &threads, nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);

    ASSERT_EQ(prerolled, GST_STATE_CHANGE_SUCCESS) << "the pipeline did not preroll";
    EXPECT_EQ(threads, 2);
    // The demuxer's task and the decoder's two threads; unbounded, the decoder alone starts one
    // per core.
    EXPECT_LE(started, 4) << "threads started by prerolling a bounded 1080p decoder";
}
