/*
 * Measures how many frames a shown player's sink drops as late, with and without a thumbnail strip
 * decoding the same file, and with and without busy threads competing for the cores. run()
 * installs countLate as GStreamer's log function, so performance messages about late buffers bump
 * the shared lateFrames counter, then opens one player and calls play() four times. play() seeks
 * and prerolls through completes(), attaches a QVideoSink through the frame hub, starts the player
 * on its own clock, samples the picture's lag every 100 ms and gathers the counts into a Result.
 * Because play() resets lateFrames before each run, runs must not overlap; run() restores the
 * default log function at its end.
 */
#include "StripLateFrames.h"

#include "BenchSupport.h"
#include "Filmstrip.h"
#include "FrameGrabber.h"
#include "FrameHub.h"
#include "GstPlayerFactory.h"
#include "MediaRuntime.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace BenchSupport;

// Frames a sink left out because they came later than their moment allows. A sink says so in
// GStreamer's performance log ("buffer is too late"), which only the player's own sink can
// say here: the strip's sink does not keep time.
std::atomic<int> lateFrames{0};

// Runs on whichever thread logs. GST_PERFORMANCE messages are consumed here and never reach the
// default handler; every other category is passed to gst_debug_log_default, so normal logging
// keeps working while that handler is removed from the list.
void countLate(GstDebugCategory *category, GstDebugLevel level, const gchar *file, const gchar *function, gint line,
               GObject *object, GstDebugMessage *message, gpointer)
{
    if (std::strcmp(gst_debug_category_get_name(category), "GST_PERFORMANCE") == 0) {
        const gchar *text = gst_debug_message_get(message);
        // Only messages containing this phrase are counted; other performance messages are dropped
        // silently.
        if (text && std::strstr(text, "buffer is too late"))
            lateFrames.fetch_add(1);
        return;
    }
    gst_debug_log_default(category, level, file, function, line, object, message, nullptr);
}

// Threads at the players' priority that want every core, for as long as they live.
class Spinners {
public:
    // Each thread busy-loops on a volatile counter, so the loop is not optimised away, and polls
    // m_stop with relaxed ordering. A count of 0 starts no threads.
    explicit Spinners(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                volatile unsigned long sink = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    sink = sink + 1;
            });
        }
    }
    // Setting the flag and then joining ties the threads' life to this object, which here is the
    // scope of one play() call.
    ~Spinners()
    {
        m_stop.store(true);
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    // Declared before m_threads, so it is initialised before any thread that reads it starts.
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// started stays false when the seek or preroll fails. thumbnails stays -1 when the run has no
// strip.
struct Result {
    bool started = false;
    int late = 0;
    int shown = 0;
    double expected = 0;
    double worstLagMs = 0;
    int thumbnails = -1; // -1: no strip
};

// Turns a callback-style step into a blocking call: the completion stores the outcome, and
// runUntil pumps events until it is set. Returns false when 60 s pass first or when the step
// reports failure.
bool completes(const std::function<void(MediaPlayer::Completion)> &step)
{
    std::optional<bool> finished;
    step([&finished](bool ok) { finished = ok; });
    return runUntil([&] { return finished.has_value(); }, 60000) && *finished;
}

Result play(MediaPlayer &player, const QString &clip, int seconds, bool withStrip, int spinners)
{
    Result result;
    // The seek to 0 must finish before the preroll. If either fails, the function returns early,
    // nothing is measured and started stays false.
    if (!completes([&](MediaPlayer::Completion done) { player.seekTo(0, std::move(done)); })
        || !completes([&](MediaPlayer::Completion done) { player.preroll(std::move(done)); }))
        return result;

    QVideoSink view;
    int shown = 0;
    QObject::connect(&view, &QVideoSink::videoFrameChanged, &view, [&shown] { ++shown; });
    // A monitor's worth: the hub converts each frame to the size its views need, as it does for
    // an output window.
    player.frameHub()->addSink(&view, FrameHub::Size::full, FrameHub::Fit{QSize(1920, 1080), false});
    // The grabber is declared before the strip that holds its pointer, so it is destroyed after
    // it. The spinners are destroyed first of the three.
    std::unique_ptr<FrameGrabber> grabber;
    std::unique_ptr<Filmstrip> strip;
    Spinners competing(spinners);
    if (withStrip) {
        grabber = std::make_unique<FrameGrabber>();
        strip = std::make_unique<Filmstrip>(grabber.get());
        strip->load(QUrl::fromLocalFile(clip), player.duration());
    }
    runFor(200); // the view's first frame (the prerolled one) is not counted
    // Both counters are reset only after the 200 ms wait, so they cover just the timed run.
    shown = 0;
    lateFrames.store(0);
    // clockNow is in nanoseconds (see the /1e9 below), so the start is 200 ms after now. That
    // gives the pipeline time before its first frame is due.
    const qint64 origin = player.clockNow() + 200'000'000;
    player.startAt(origin);
    result.started = true;
    QElapsedTimer clock;
    clock.start();
    // The extra 200 ms matches the start delay. With 20 seconds, the loop runs 20.2 s of wall
    // time, about 20 s of playback.
    while (clock.elapsed() < qint64(seconds) * 1000 + 200) {
        runFor(100);
        const double due = double(player.clockNow() - origin) / 1e9;
        // The lag is sampled only after the first second, to skip start-up. For example, due 5.0 s
        // and shownTime 4.95 s give 50 ms.
        if (due > 1.0)
            result.worstLagMs = std::max(result.worstLagMs, (due - player.shownTime()) * 1000.0);
    }
    // Playing time is taken from the player's clock. For example, 20.0 s gives an expected count
    // of 600 frames at 30 per second.
    const double played = double(player.clockNow() - origin) / 1e9;
    player.pause();
    result.late = lateFrames.load();
    result.shown = shown;
    result.expected = played * 30.0;
    if (strip) {
        const QList<QImage> &frames = strip->frames();
        // Only thumbnails that are not null count as made.
        result.thumbnails = int(std::count_if(frames.begin(), frames.end(), [](const QImage &i) { return !i.isNull(); }));
    }
    // The sink is removed before the local view is destroyed on return.
    player.frameHub()->removeSink(&view);
    return result;
}

} // namespace

void StripLateFrames::run(const Options &options)
{
    // With no positive duration or no clip, nothing is printed or measured.
    if (options.seconds <= 0 || options.clip.isEmpty())
        return;
    if (!MediaRuntime::ensureInitialized()) {
        print(QStringLiteral("FAIL: GStreamer did not start"));
        return;
    }
    // The default handler is removed first, so each message is printed once, through countLate.
    // The threshold is then raised so that performance debug messages are emitted at all.
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(&countLate, nullptr, nullptr);
    gst_debug_set_threshold_for_name("GST_PERFORMANCE", GST_LEVEL_DEBUG);

    const int cores = QThread::idealThreadCount();
    // Half the cores: a 4K player still fits beside them, with little to spare.
    const int spinners = options.spinners > 0 ? options.spinners : std::max(1, cores / 2);
    print(QStringLiteral("a shown player and the thumbnail strip: one player of %1 (no sound device), %2 s from the start, "
                         "alone and with the strip of the same file; as the machine is and with %3 competing threads "
                         "at the players' priority; %4 cores, load average %5")
              .arg(QFileInfo(options.clip).fileName()).arg(options.seconds).arg(spinners).arg(cores).arg(loadAverage()));
    GstPlayerFactory factory(GstPlayer::AudioOutput::none);
    std::unique_ptr<MediaPlayer> player = factory.create(options.clip);
    player->setNeeded(true);
    // Waits up to 60 s for the status to leave unknown. Any status other than ready then counts as
    // failing to open.
    if (!runUntil([&] { return player->status() != MediaPlayer::Status::unknown; }, 60000)
        || player->status() != MediaPlayer::Status::ready) {
        print(QStringLiteral("FAIL: the player did not open %1: %2").arg(options.clip, player->errorText()));
        return;
    }
    // Order: the machine as it is first, then loaded; within each, the player alone, then with the
    // strip. The same player is reused, and play() seeks it back to 0 each time.
    for (const int competing : {0, spinners}) {
        for (const bool withStrip : {false, true}) {
            // Taken before the run, so the line can print the load average before → after.
            const QString load = loadAverage();
            const Result r = play(*player, options.clip, options.seconds, withStrip, competing);
            const QString what = QStringLiteral("%1, %2").arg(withStrip ? QStringLiteral("with the strip") : QStringLiteral("alone"),
                competing ? QStringLiteral("%1 competing threads").arg(competing) : QStringLiteral("the machine as it is"));
            if (!r.started) {
                print(QStringLiteral("  %1: FAIL: the player did not get ready to start").arg(what));
                continue;
            }
            print(QStringLiteral("  %1: late_frames=%2 shown_frames=%3 of %4 worst_lag_ms=%5%6 (load %7 → %8)")
                      .arg(what).arg(r.late).arg(r.shown).arg(r.expected, 0, 'f', 0).arg(r.worstLagMs, 0, 'f', 0)
                      .arg(r.thumbnails >= 0 ? QStringLiteral(" thumbnails=%1 of %2").arg(r.thumbnails).arg(Filmstrip::thumbnailCount)
                                             : QString())
                      .arg(load, loadAverage()));
        }
    }
    // Undoes the setup in reverse order, so the default handler is back in place.
    gst_debug_unset_threshold_for_name("GST_PERFORMANCE");
    gst_debug_remove_log_function(&countLate);
    gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
}
