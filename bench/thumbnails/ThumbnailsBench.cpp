// The timeline's 120 thumbnails of a 60 s 1080p clip, with key frames every second and every
// ten seconds, for each way of taking them; and the remote's preview frames while scrubbing.
// Times are request → last picture on the main thread, which keeps running a 5 ms timer: its
// longest gap shows whether anything blocked it.
#include "BenchSupport.h"
#include "FrameGrabber.h"
#include "MediaBenchMain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>

namespace {

// Thumbnails per strip; the printed "all 120" heading hardcodes the same count. For a 60 s clip
// each thumbnail covers a 0.5 s slice.
constexpr int thumbnailCount = 120;
constexpr double clipSeconds = 60;

using BenchSupport::print;

// Collects samples and reads them back by nearest rank, from a sorted copy made on each call.
struct Stats {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double at(double q) const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // The index is q·(n−1) rounded to nearest. With 5 runs and q = 0.5 that is 2.5 truncated
        // to 2, the middle sample; q = 0 and q = 1 give the min and max.
        return sorted[size_t(q * double(sorted.size() - 1) + 0.5)];
    }
    QString line(const char *unit) const
    {
        if (values.empty())
            return QStringLiteral("-");
        return QStringLiteral("min %1  median %2  max %3 %4")
            .arg(at(0), 0, 'f', 0).arg(at(0.5), 0, 'f', 0).arg(at(1), 0, 'f', 0).arg(QLatin1String(unit));
    }
};

// Returns the one-minute load average, or "?" when getloadavg does not return exactly one sample.
QString loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? QString::number(load[0], 'f', 1) : QStringLiteral("?");
}

// The 60 s clip with a key frame every ten seconds, made like scripts/make-clips makes the
// benchmark clip apart from the key-frame distance.
bool makeLongGopClip(const QString &path)
{
    // gst-launch writes to a side name that is renamed only on success. An interrupted run then
    // leaves nothing that the existence check in benchmarkMain would take for a finished clip.
    const QString partial = path + QStringLiteral(".partial");
    // 1800 buffers at 30/1 fps make 60 s of video. key-int-max=300 frames puts a key frame at most
    // every 10 s.
    const QString pipeline =
        QStringLiteral("videotestsrc num-buffers=1800 pattern=smpte ! video/x-raw,width=1920,height=1080,framerate=30/1 "
                       "! timeoverlay time-mode=stream-time font-desc=\"Sans 40\" halignment=center valignment=center "
                       "! videoconvert ! video/x-raw,format=I420 ! x264enc speed-preset=ultrafast key-int-max=300 "
                       "threads=2 ! h264parse ! mp4mux ! filesink location=\"%1\"")
            .arg(partial);
    // splitCommand keeps the quoted font-desc and location values as single arguments.
    QStringList arguments = QProcess::splitCommand(pipeline);
    arguments.prepend(QStringLiteral("-q"));
    // Any non-zero result fails the clip: a non-zero exit code, or execute's negative results when
    // the program cannot start or crashes.
    if (QProcess::execute(QStringLiteral("gst-launch-1.0"), arguments) != 0)
        return false;
    return QFile::rename(partial, path);
}

// One strip's figures. totalMs stays 0 if the done callback never ran before the timeout.
struct Run {
    double totalMs = 0;
    double firstMs = 0;
    double longestStallMs = 0;
    int pictures = 0;
    double worstDistance = 0; // seconds between a picture and its time
    qint64 peakAddedKb = 0;   // the resident size's peak during the strip over the size before it
};

// Starts a new peak of the resident size (VmHWM) from the size now; false when the kernel
// does not let it be reset.
bool resetPeak()
{
    // Writing "5" to clear_refs resets VmHWM to the current resident size. If the open or the
    // write fails, peakAddedKb is reported as -1.
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

Run thumbnails(const QString &file, double seconds, GrabOptions::Strategy strategy, int pipelines)
{
    // Releasing freed heap pages here keeps `before` from carrying memory that earlier strips left
    // behind.
    malloc_trim(0); // what earlier strips freed is not counted against this one
    const qint64 before = BenchSupport::statusKb(QStringLiteral("self"), "VmRSS");
    const bool peakReset = resetPeak();
    FrameGrabber grabber; // fresh: the strip of a newly chosen video opens the file too
    QList<double> times;
    // Each time is the middle of one of 120 equal slices. For 60 s: 0.25, 0.75, …, 59.75.
    for (int i = 0; i < thumbnailCount; ++i)
        times.append((i + 0.5) * seconds / thumbnailCount);
    GrabOptions options;
    options.box = QSize(192, 108);
    // Half a slice, capped at 2 s. For 60 s this is 0.25 s; a 600 s clip would give 2.5 s, capped
    // to 2.0. The report in benchmarkMain recomputes this formula and must stay in step with it.
    options.tolerance = std::min(seconds / thumbnailCount * 0.5, 2.0);
    options.strategy = strategy;
    options.pipelines = pipelines;

    Run run;
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    // PreciseTimer keeps Qt from coarsening the 5 ms interval, so gaps reflect blocking rather
    // than timer slack.
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records the gap since the previous one. The 5 ms interval is not subtracted, so an
    // unblocked main thread shows about 5 ms.
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        run.longestStallMs = std::max(run.longestStallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    ticker.start(5);
    grabber.requestFrames(
        file, times, options, &loop,
        [&](const GrabbedFrame &frame) {
            // firstMs is taken at the first callback, even one whose frame failed. Failed frames
            // are then uncounted, so pictures ends as the number of good frames.
            if (run.pictures++ == 0)
                run.firstMs = double(clock.nsecsElapsed()) / 1e6;
            if (frame.ok())
                run.worstDistance = std::max(run.worstDistance, std::abs(frame.time - frame.requestedTime));
            else
                --run.pictures;
        },
        [&] {
            // The done callback stops the clock and ends the loop.
            run.totalMs = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        });
    // A 120 s cap ends the loop if done never arrives. The pictures not delivered then count as
    // missing.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    // The peak over the strip minus the resident size measured before it.
    run.peakAddedKb = peakReset ? BenchSupport::statusKb(QStringLiteral("self"), "VmHWM") - before : -1;
    return run;
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Strips per case."), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Also every forced strategy and one pipeline.")});
    parser.addOption({QStringLiteral("clip"), QStringLiteral("Also the strip of this video (a 4K one, say), of this length."),
                      QStringLiteral("file:seconds")});
    parser.process(app);
    // At least one run, so each Stats has samples when at() is called directly.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QDir clips(parser.value(QStringLiteral("clips")));

    const QString shortGop = clips.filePath(QStringLiteral("bench-1920x1080-60s.mp4"));
    const QString longGop = clips.filePath(QStringLiteral("bench-1920x1080-60s-gop10.mp4"));
    // The short-GOP clip comes from the make-clips program with --bench. The long-GOP clip is made
    // here with gst-launch.
    if (!QFileInfo::exists(shortGop)) {
        print(QStringLiteral("making %1 ...").arg(shortGop));
        if (QProcess::execute(QStringLiteral(VANTELO_MAKE_CLIPS), {clips.path(), QStringLiteral("--bench")}) != 0) {
            print(QStringLiteral("FAIL: could not make the benchmark clip"));
            return 1;
        }
    }
    if (!QFileInfo::exists(longGop)) {
        print(QStringLiteral("making %1 ...").arg(longGop));
        if (!makeLongGopClip(longGop)) {
            print(QStringLiteral("FAIL: could not make the clip with 10 s between key frames"));
            return 1;
        }
    }

    print(QStringLiteral("thumbnails: %1 of a 60 s 1080p clip, %2 runs per case, %3 cores, target ≤ 3000 ms")
              .arg(thumbnailCount).arg(runs).arg(QThread::idealThreadCount()));

    struct Case {
        const char *name;
        GrabOptions::Strategy strategy;
        int pipelines;
    };
    // Only automatic, with pipelines 0 as given, runs by default. --all adds each forced strategy
    // and the one-pipeline variants.
    std::vector<Case> cases{{"automatic", GrabOptions::Strategy::automatic, 0}};
    if (parser.isSet(QStringLiteral("all"))) {
        cases.push_back({"automatic, 1 pipeline", GrabOptions::Strategy::automatic, 1});
        cases.push_back({"seek each", GrabOptions::Strategy::seekEach, 0});
        cases.push_back({"seek each, 1 pipeline", GrabOptions::Strategy::seekEach, 1});
        cases.push_back({"one pass", GrabOptions::Strategy::onePass, 0});
        cases.push_back({"one pass, 1 pipeline", GrabOptions::Strategy::onePass, 1});
    }

    struct Strip {
        QString label;
        QString file;
        double seconds;
    };
    std::vector<Strip> strips{{QStringLiteral("key frame every 1 s"), shortGop, clipSeconds},
                              {QStringLiteral("key frame every 10 s"), longGop, clipSeconds}};
    if (parser.isSet(QStringLiteral("clip"))) {
        const QString given = parser.value(QStringLiteral("clip"));
        // Splitting at the last colon keeps colons inside the path: "/a:b/c.mp4:30" gives file
        // "/a:b/c.mp4" and 30 s. The negated comparison also rejects NaN and a missing or zero
        // length.
        const QString file = given.section(QLatin1Char(':'), 0, -2);
        const double seconds = given.section(QLatin1Char(':'), -1).toDouble();
        if (file.isEmpty() || !(seconds > 0)) {
            print(QStringLiteral("FAIL: --clip wants FILE:SECONDS"));
            return 1;
        }
        strips.push_back({QFileInfo(file).fileName(), file, seconds});
    }
    for (const Strip &strip : strips) {
        const QString &file = strip.file;
        // labelText owns the bytes that label points into, so it must outlive the cases loop.
        const QByteArray labelText = strip.label.toUtf8();
        const char *label = labelText.constData();
        for (const Case &c : cases) {
            Stats total, first, stall, peak;
            double worst = 0;
            int missing = 0;
            for (int i = 0; i < runs; ++i) {
                // Each run builds its own grabber, so every strip includes opening the file.
                const Run run = thumbnails(file, strip.seconds, c.strategy, c.pipelines);
                total.add(run.totalMs);
                first.add(run.firstMs);
                stall.add(run.longestStallMs);
                // kB to MB. A failed peak reset becomes -1/1024.
                peak.add(double(run.peakAddedKb) / 1024.0);
                worst = std::max(worst, run.worstDistance);
                // Summed over all runs, so with 5 runs up to 600 can be missing.
                missing += thumbnailCount - run.pictures;
            }
            print(QStringLiteral("%1, %2 (load average %3)%4").arg(QLatin1String(label), QLatin1String(c.name), loadAverage(),
                                                                  missing ? QStringLiteral(", %1 pictures missing").arg(missing) : QString()));
            print(QStringLiteral("  all 120            %1").arg(total.line("ms")));
            print(QStringLiteral("  first picture      %1").arg(first.line("ms")));
            print(QStringLiteral("  main thread stall  %1 (5 ms timer)").arg(stall.line("ms")));
            print(QStringLiteral("  farthest picture   %1 ms from its time (tolerance %2 ms)")
                      .arg(worst * 1000, 0, 'f', 0).arg(std::min(strip.seconds / thumbnailCount * 0.5, 2.0) * 1000, 0, 'f', 0));
            print(QStringLiteral("  peak resident      +%1 MB over the size before the strip (median; max %2)")
                      .arg(peak.at(0.5), 0, 'f', 0).arg(peak.at(1), 0, 'f', 0));
        }
    }

    // The remote's preview frames: one grabber kept across requests, like the server's queue.
    FrameGrabber grabber;
    // One grabber and one options set serve both clips and all 80 requests.
    GrabOptions preview;
    preview.box = QSize(360, 360);
    preview.tolerance = 0.5;
    // A fixed seed repeats the same 40 times on every invocation. The generator carries on into
    // the second clip, so its times differ from the first clip's.
    QRandomGenerator random(20261216);
    for (const auto &[label, file] : {std::pair{"key frame every 1 s", shortGop}, std::pair{"key frame every 10 s", longGop}}) {
        Stats latency;
        int failed = 0;
        // This unmeasured call opens the file, so opening stays out of the latency figures.
        grabber.frameNow(file, 0, preview); // opens the file
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer clock;
            clock.start();
            // Draws a time in [0, 60) seconds.
            if (!grabber.frameNow(file, random.bounded(clipSeconds), preview).ok())
                ++failed;
            // Failed requests are timed too, so their latency is in the figures.
            latency.add(double(clock.nsecsElapsed()) / 1e6);
        }
        print(QStringLiteral("preview frame 360x360, %1, 40 random times%2 (load average %3)")
                  .arg(QLatin1String(label), failed ? QStringLiteral(", %1 failed").arg(failed) : QString(), loadAverage()));
        print(QStringLiteral("  latency            %1").arg(latency.line("ms")));
    }
    return 0;
}
