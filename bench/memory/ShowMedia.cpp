#include "ShowMedia.h"

#include "BenchSupport.h"
#include "ChildProgram.h"
#include "DecoderThreads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"
#include "ProgramWindows.h"

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::statusKb;

struct ClipKind {
    QString name;      // as a sample names it
    QString file;      // in the clips folder
    QString makeFlag;  // scripts/make-clips' flag that makes it
    QString describe;
    QSize size;
};

const std::vector<ClipKind> &clipKinds()
{
    static const std::vector<ClipKind> kinds{
        {QStringLiteral("1080"), QStringLiteral("bench-1920x1080-60s.mp4"), QStringLiteral("--bench"),
         QStringLiteral("60 s 1920×1080 30 fps H.264"), QSize(1920, 1080)},
        // A show's video: moving, High profile with B-frames at 40 Mb/s. A still picture decodes at
        // a fraction of that cost and hides what the frames cost after the decoder.
        {QStringLiteral("4k"), QStringLiteral("show-3840x2160-40s.mp4"), QStringLiteral("--bench-4k"),
         QStringLiteral("40 s 3840×2160 30 fps H.264 High, B-frames, 40 Mb/s, moving"), QSize(3840, 2160)},
        // The same kind of picture at 8K, short so that it is made in reasonable time.
        {QStringLiteral("8k"), QStringLiteral("show-7680x4320-6s.mp4"), QStringLiteral("--bench-8k"),
         QStringLiteral("6 s 7680×4320 30 fps H.264 High, B-frames, 100 Mb/s, moving"), QSize(7680, 4320)},
    };
    return kinds;
}

// The clip of `kind` in `clips`, made there on first use; empty, with the failure printed.
QString clipOf(const ClipKind &kind, const ShowMedia::Options &options)
{
    const QString file = QDir(options.clips).filePath(kind.file);
    if (QFileInfo::exists(file))
        return file;
    print(QStringLiteral("making %1 (a large clip takes minutes) ...").arg(file));
    if (QProcess::execute(options.makeClips, {options.clips, kind.makeFlag}) != 0 || !QFileInfo::exists(file)) {
        print(QStringLiteral("FAIL: could not make %1").arg(file));
        return {};
    }
    return file;
}

// CPU time (user + system) of a process in clock ticks; -1 when it cannot be read.
qint64 cpuTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // The command name is in parentheses and may hold spaces: the fields follow the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime, stime (fields 14, 15)
}

int threadCount(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

struct Sample {
    double seconds = 0; // since the start of the process
    qint64 rssKb = 0;
    qint64 peakKb = 0;
    qint64 ticks = 0;
    int threads = 0;
};

// What a process did while measured: one sample every 250 ms until it ended or the time was up.
struct Run {
    std::vector<Sample> samples;
    bool ended = false; // before the time was up
    QString failure;

    // Cores used from the first sample at or after `from` to the last at or before `to`; negative
    // when less than a second lies between them.
    double cores(double from, double to) const
    {
        const auto first = std::find_if(samples.begin(), samples.end(), [&](const Sample &s) { return s.seconds >= from; });
        const auto last = std::find_if(samples.rbegin(), samples.rend(), [&](const Sample &s) { return s.seconds <= to; });
        if (first == samples.end() || last == samples.rend() || last->seconds - first->seconds < 1)
            return -1;
        return double(last->ticks - first->ticks) / double(sysconf(_SC_CLK_TCK)) / (last->seconds - first->seconds);
    }

    // The CPU of the first minute (from `cpuFromSeconds`, once running, to `steadyFromSeconds`)
    // and, apart, the steady figure after it, when the run lasted that long; else the CPU from
    // `cpuFromSeconds` to the end (the whole run when it was shorter).
    QString figures(int cpuFromSeconds, int steadyFromSeconds) const
    {
        if (samples.empty())
            return QStringLiteral("FAIL: %1").arg(failure.isEmpty() ? QStringLiteral("no sample") : failure);
        const Sample &last = samples.back();
        QString cpu;
        if (last.seconds >= steadyFromSeconds + 5) {
            cpu = QStringLiteral("cpu_cores first minute=%1 (%2–%3 s) steady=%4 (%3–%5 s)")
                      .arg(cores(cpuFromSeconds, steadyFromSeconds), 0, 'f', 2).arg(cpuFromSeconds).arg(steadyFromSeconds)
                      .arg(cores(steadyFromSeconds, last.seconds), 0, 'f', 2).arg(last.seconds, 0, 'f', 0);
        } else {
            const double from = last.seconds > cpuFromSeconds + 1 ? cpuFromSeconds : 0;
            cpu = QStringLiteral("cpu_cores=%1 (%2–%3 s)").arg(cores(from, last.seconds), 0, 'f', 2).arg(from, 0, 'f', 0)
                      .arg(last.seconds, 0, 'f', 0);
        }
        const int threads = std::max_element(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) {
                                return a.threads < b.threads;
                            })->threads;
        QStringList every2s;
        double next = 0;
        for (const Sample &s : samples) {
            if (s.seconds + 0.125 >= next) {
                every2s << QString::number(s.rssKb / 1024);
                next += 2;
            }
        }
        return QStringLiteral("%1 peak_mb=%2 settled_mb=%3 (at %4 s%5) threads_max=%6; rss_mb every 2 s: %7")
            .arg(cpu).arg(last.peakKb / 1024).arg(last.rssKb / 1024).arg(last.seconds, 0, 'f', 1)
            .arg(ended ? QStringLiteral(", ended") : QString()).arg(threads).arg(every2s.join(QLatin1Char(' ')));
    }
};

// Starts `process`, samples it for `seconds` or until it ends, and leaves it running; `tick`,
// when given, runs after each sample with the seconds since the start.
Run measure(QProcess &process, int seconds, const std::function<void(double)> &tick = {})
{
    Run run;
    process.start();
    if (!process.waitForStarted(10000)) {
        run.failure = QStringLiteral("%1 did not start").arg(process.program());
        return run;
    }
    const qint64 pid = process.processId();
    const QString pidText = QString::number(pid);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        Sample sample;
        sample.seconds = double(clock.elapsed()) / 1000.0;
        sample.rssKb = statusKb(pidText, "VmRSS");
        sample.peakKb = statusKb(pidText, "VmHWM");
        sample.ticks = cpuTicks(pid);
        sample.threads = threadCount(pid);
        if (process.state() == QProcess::NotRunning || sample.rssKb < 0 || sample.ticks < 0) {
            run.ended = true; // the last whole sample stands
            break;
        }
        run.samples.push_back(sample);
        if (tick)
            tick(sample.seconds);
        process.waitForFinished(250);
    }
    if (run.samples.empty() && run.failure.isEmpty())
        run.failure = QStringLiteral("%1 ended at once (exit code %2)").arg(process.program()).arg(process.exitCode());
    return run;
}

// GStreamer alone: `videos` decodes of `clip` in one pipeline, each at its rate, nothing shown,
// each decoder with the threads the program gives it.
Run bareDecode(const QString &clip, int videos, int seconds, int threads)
{
    QStringList arguments{QStringLiteral("-q")};
    for (int i = 0; i < videos; ++i) {
        arguments << QStringLiteral("filesrc") << QStringLiteral("location=%1").arg(clip) << QStringLiteral("!")
                  << QStringLiteral("qtdemux") << QStringLiteral("!") << QStringLiteral("h264parse") << QStringLiteral("!")
                  << QStringLiteral("avdec_h264") << QStringLiteral("max-threads=%1").arg(threads) << QStringLiteral("!")
                  << QStringLiteral("fakesink")
                  << QStringLiteral("sync=true");
    }
    ChildProgram child;
    child.process.setProgram(QStringLiteral("gst-launch-1.0"));
    child.process.setArguments(arguments);
    child.process.setStandardOutputFile(QProcess::nullDevice());
    child.process.setStandardErrorFile(QProcess::nullDevice());
    return measure(child.process, seconds);
}

struct ProgramRun {
    Run run;
    QString report;   // the synchronisation report, when asked for
    double liveAt = -1; // seconds after launch; negative: the screens never went live
    int liveWindows = 0;
    // Frames a player's sink left out as later than their moment (GStreamer's performance log
    // says each), before and after the steady window starts.
    int lateEarly = 0;
    int lateSteady = 0;
};

// GStreamer's log lines start with the time since it started: "0:01:02.345678901 ...".
double logSeconds(const QString &line)
{
    const QStringList parts = line.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    return parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
}

ProgramRun programPlaying(const ShowMedia::Options &options, const QString &clip, int videos, bool report)
{
    ProgramRun result;
    VirtualDisplay display;
    if (!display.start(300 + int(QCoreApplication::applicationPid() % 100), 500, QStringLiteral("1920x1080x24"))) {
        result.run.failure = QStringLiteral("no virtual display at %1").arg(display.name());
        return result;
    }
    QTemporaryDir profile;
    // Copies by name: the program takes every video as a video of its own.
    QStringList arguments{QStringLiteral("--preview"), QString::number(videos), QStringLiteral("--videos")};
    for (int i = 1; i <= videos; ++i) {
        const QString link = QDir(profile.path()).filePath(QStringLiteral("video-%1.mp4").arg(i));
        if (!QFile::link(clip, link)) {
            result.run.failure = QStringLiteral("could not link %1").arg(link);
            return result;
        }
        arguments << link;
    }
    arguments << QStringLiteral("--scaling") << QStringLiteral("fit") << QStringLiteral("--play");
    const QString reportFile = QDir(profile.path()).filePath(QStringLiteral("sync-report.txt"));
    if (report)
        arguments << QStringLiteral("--sync-report") << reportFile;

    ChildProgram child;
    QProcessEnvironment environment = freshProfileEnvironment(display.name(), profile.path());
    // Each frame a sink leaves out as too late is logged, with the time.
    environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_PERFORMANCE:5"));
    environment.insert(QStringLiteral("GST_DEBUG_NO_COLOR"), QStringLiteral("1"));
    child.process.setProcessEnvironment(environment);
    child.process.setProgram(options.program);
    child.process.setArguments(arguments);
    child.process.setStandardOutputFile(QProcess::nullDevice());
    child.process.setStandardErrorFile(QDir(profile.path()).filePath(QStringLiteral("program.log")));
    // The screens go live as an operator takes them (the preview windows show only then):
    // Ctrl+Return, again every 10 s until the windows show.
    const int windows = std::min(videos, 6);
    double lastPress = -100;
    result.run = measure(child.process, options.seconds, [&](double seconds) {
        if (result.liveAt >= 0)
            return;
        result.liveWindows = int(ProgramWindows::previewWindows(display.display()).size());
        if (result.liveWindows >= windows) {
            result.liveAt = seconds;
        } else if (result.liveWindows == 0 && seconds - lastPress >= 10
                   && ProgramWindows::typeKeys(display.display(), display.name(), {QStringLiteral("ctrl+Return")})) {
            lastPress = seconds;
        }
    });
    child.stop();
    if (report) {
        QFile file(reportFile);
        result.report = file.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(file.readAll()).trimmed()
            : QStringLiteral("(no report: the program did not write it within %1 s)").arg(options.seconds);
    }
    // The program's own words (a video's trouble, a failed write), without the MIDI and audio
    // back ends' complaints about the servers this display lacks.
    QFile log(QDir(profile.path()).filePath(QStringLiteral("program.log")));
    if (log.open(QIODevice::ReadOnly)) {
        static const QStringList noise{QStringLiteral("ALSA"), QStringLiteral("Jack"), QStringLiteral("jack"),
                                       QStringLiteral("JACK"), QStringLiteral("Midi"), QStringLiteral("QStandardPaths"),
                                       QStringLiteral("Cannot connect to server"), QStringLiteral("GST_PERFORMANCE")};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("buffer is too late")))
                ++(logSeconds(line) < options.steadyFromSeconds ? result.lateEarly : result.lateSteady);
            const bool quiet = line.trimmed().isEmpty()
                || std::any_of(noise.begin(), noise.end(), [&](const QString &word) { return line.contains(word); });
            if (!quiet && lines.size() < 10)
                lines << QStringLiteral("program's log: ") + line.left(300);
        }
        if (!lines.isEmpty())
            result.report += (result.report.isEmpty() ? QString() : QStringLiteral("\n")) + lines.join(QLatin1Char('\n'));
    }
    return result;
}

} // namespace

QString ShowMedia::clipFile(const Options &options, const QString &name)
{
    const auto kind = std::find_if(clipKinds().begin(), clipKinds().end(), [&](const ClipKind &k) { return k.name == name; });
    return kind == clipKinds().end() ? QString() : clipOf(*kind, options);
}

void ShowMedia::run(const Options &options, const QStringList &samples)
{
    if (samples.isEmpty())
        return;
    print(QStringLiteral("show media: the program (%1, fresh profile, --preview N --videos … --scaling fit --play, the "
                         "screens taken live with Ctrl+Return; the show plays its clip once) against gst-launch-1.0 "
                         "filesrc ! qtdemux ! h264parse ! avdec_h264 max-threads=T ! fakesink sync=true × N, T the "
                         "program's own thread count for the clip; each measured for %2 s, CPU from %3 s, the first "
                         "minute and the steady figure from %4 s apart; %5 cores, load average %6")
              .arg(options.program).arg(options.seconds).arg(options.cpuFromSeconds).arg(options.steadyFromSeconds)
              .arg(QThread::idealThreadCount()).arg(loadAverage()));
    for (const QString &sample : samples) {
        const QStringList parts = sample.split(QLatin1Char(':'));
        const auto kind = std::find_if(clipKinds().begin(), clipKinds().end(),
                                       [&](const ClipKind &k) { return k.name == parts.value(0).toLower(); });
        const int videos = std::clamp(parts.value(1, QStringLiteral("1")).toInt(), 1, 6);
        const bool report = parts.value(2) == QLatin1String("report");
        if (kind == clipKinds().end()) {
            print(QStringLiteral("FAIL: %1: no clip of that name (1080, 4k, 8k)").arg(sample));
            continue;
        }
        const QString clip = clipOf(*kind, options);
        if (clip.isEmpty())
            continue;
        const int threads =
            DecoderThreads::forStream(kind->size.width(), kind->size.height(), 30, QThread::idealThreadCount());
        print(QStringLiteral("%1: %2 (%3), %4 cop%5 in %4 preview window%6, %7 decoder threads each%8")
                  .arg(sample, kind->file, kind->describe).arg(videos).arg(videos == 1 ? "y" : "ies")
                  .arg(videos == 1 ? "" : "s").arg(threads)
                  .arg(report ? QStringLiteral(", with the synchronisation report") : QString()));
        const QString programLoad = loadAverage();
        const ProgramRun program = programPlaying(options, clip, videos, report);
        print(QStringLiteral("  program: %1 (load %2 → %3)")
                  .arg(program.run.figures(options.cpuFromSeconds, options.steadyFromSeconds), programLoad, loadAverage()));
        if (program.liveAt >= 0) {
            print(QStringLiteral("    live at %1 s; late_frames=%2 (%3 in the first %4 s, %5 after)")
                      .arg(program.liveAt, 0, 'f', 1).arg(program.lateEarly + program.lateSteady).arg(program.lateEarly)
                      .arg(options.steadyFromSeconds).arg(program.lateSteady));
        } else if (!program.run.samples.empty()) {
            print(QStringLiteral("    FAIL: the screens did not go live (%1 of %2 preview windows shown)")
                      .arg(program.liveWindows).arg(std::min(videos, 6)));
        }
        if (program.lateEarly + program.lateSteady > 0) {
            print(QStringLiteral("    FAIL: the program fell behind: its players left out %1 frames as too late")
                      .arg(program.lateEarly + program.lateSteady));
        }
        if (!program.report.isEmpty()) {
            for (const QString &line : program.report.split(QLatin1Char('\n')))
                print(QStringLiteral("    %1").arg(line));
        }
        const QString bareLoad = loadAverage();
        const Run bare = bareDecode(clip, videos, options.seconds, threads);
        print(QStringLiteral("  bare decode: %1 (load %2 → %3)")
                  .arg(bare.figures(options.cpuFromSeconds, options.steadyFromSeconds), bareLoad, loadAverage()));
    }
}
