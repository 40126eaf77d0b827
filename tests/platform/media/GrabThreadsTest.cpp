// The still-picture decode gives way to the players: while it decodes, every streaming thread it
// started runs at the background priority, read from /proc as the kernel schedules it; and a
// player-like pipeline made after it still streams on threads at the normal priority, so no
// lowered thread ever comes back to GStreamer's shared pool for a player to run on.
#include "BackgroundTaskPool.h"
#include "GrabPipeline.h"
#include "GstPtr.h"
#include "MediaTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

using namespace MediaTest;

namespace {

struct ThreadState {
    int id = 0;
    QString name;
    int nice = -100;
};

// The threads of this process as /proc tells them.
QList<ThreadState> threadsNow()
{
    QList<ThreadState> threads;
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        // The fields after the name start with the third (the state); the nice value is the 19th.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || close < open || fields.size() < 39)
            continue;
        threads.append({id.toInt(), QString::fromUtf8(line.mid(open + 1, close - open - 1)), fields.at(16).toInt()});
    }
    return threads;
}

// On a streaming thread: notes the nice value of the first thread that passes data here.
GstPadProbeReturn noteNice(GstPad *, GstPadProbeInfo *, gpointer data)
{
    int expected = -100;
    const int nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    static_cast<std::atomic<int> *>(data)->compare_exchange_strong(expected, nice);
    return GST_PAD_PROBE_OK;
}

TEST(GrabThreadsTest, StillPicturesDecodeAtTheBackgroundPriorityAndPlayersStreamAtTheNormalOne)
{
    ensureApp();
    const int own = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    const int lowered = std::max(own, BackgroundTaskPool::niceValue);
    const QString file = clip(QStringLiteral("fhd-1920x1080-2s.mp4"));
    QSet<int> before;
    for (const ThreadState &thread : threadsNow())
        before.insert(thread.id);

    QString error;
    std::unique_ptr<GrabPipeline> pipeline = GrabPipeline::open(file, QSize(192, 108), {}, &error);
    ASSERT_TRUE(pipeline) << error.toStdString();
    // GStreamer names a task's thread after its pad ("qtdemux0:sink", "multiqueue0:src_0").
    QHash<int, ThreadState> streaming;
    int delivered = 0;
    pipeline->framesAt({0.25, 0.75, 1.25, 1.75}, {}, [&](int, const GrabPipeline::Picture &picture) {
        delivered += picture.ok() ? 1 : 0;
        for (const ThreadState &thread : threadsNow()) {
            if (!before.contains(thread.id) && thread.name.contains(QLatin1Char(':')))
                streaming.insert(thread.id, thread);
        }
    });
    EXPECT_EQ(delivered, 4);
    QStringList names;
    for (const ThreadState &thread : std::as_const(streaming)) {
        names << thread.name;
        EXPECT_EQ(thread.nice, lowered) << thread.name.toStdString() << " runs at nice " << thread.nice;
    }
    EXPECT_TRUE(names.join(QLatin1Char(' ')).contains(QStringLiteral("demux"))) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.join(QLatin1Char(' ')).contains(QStringLiteral("multiqueue"))) << names.join(QLatin1Char(' ')).toStdString();
    pipeline.reset();

    // A player's pipeline after it: the demuxer's thread feeds the queue, the queue's feeds the sink.
    GstPtr<GstElement> player(gst_parse_launch("filesrc name=source ! qtdemux ! queue name=queue ! fakesink name=sink sync=false", nullptr));
    ASSERT_TRUE(player);
    gst_object_ref_sink(player.get());
    GstPtr<GstElement> source(gst_bin_get_by_name(GST_BIN(player.get()), "source"));
    g_object_set(source.get(), "location", QFile::encodeName(file).constData(), nullptr);
    std::atomic<int> demuxerNice{-100};
    std::atomic<int> queueNice{-100};
    GstPtr<GstElement> queue(gst_bin_get_by_name(GST_BIN(player.get()), "queue"));
    GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(player.get()), "sink"));
    GstPtr<GstPad> queueInput(gst_element_get_static_pad(queue.get(), "sink"));
    GstPtr<GstPad> sinkInput(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(queueInput.get(), GST_PAD_PROBE_TYPE_BUFFER, &noteNice, &demuxerNice, nullptr);
    gst_pad_add_probe(sinkInput.get(), GST_PAD_PROBE_TYPE_BUFFER, &noteNice, &queueNice, nullptr);
    ASSERT_NE(gst_element_set_state(player.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    const bool streamed = waitFor([&] { return demuxerNice.load() != -100 && queueNice.load() != -100; });
    gst_element_set_state(player.get(), GST_STATE_NULL);
    ASSERT_TRUE(streamed) << "no data reached the player's sink";
    EXPECT_EQ(demuxerNice.load(), own);
    EXPECT_EQ(queueNice.load(), own);
}

} // namespace
