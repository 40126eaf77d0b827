// Memory against the number of videos in a session, and the main thread while sessions are
// replaced. Each sample runs in a process of its own (this program, started again with
// --sample), so that its peak resident size is its own: the engine on real GStreamer players
// (fake windows, screens and settings) opens a stored session of N videos of the 60 s 1080p
// clip, S of them on monitors, and reports the time until the shown videos are prerolled, the
// time until every other video has been inspected, and the resident size then and at its peak.
// The replacement run opens an 8-video session over another, again and again, while a 1 ms
// timer notes the longest gap of the main thread and how long the thread ran in it.
// The window samples put the whole control window (real QML, drawn offscreen) on the engine and
// open a session of one shown video plus C light cues and M videos whose files are missing, as
// a show or as a playlist shown as a compact list: the time from loadSession() until every video
// is known and a frame shows the session, the main thread's CPU time in it, the resident size
// that the session added, and the window's items then.
// The strip run (StripLateFrames) counts a shown 4K player's late frames without and with the
// thumbnail strip of the same video decoding beside it; the media samples (ShowMedia) measure
// the program itself against a bare decode.
#include "BenchSupport.h"
#include "ControlWindow.h"
#include "EngineFixture.h"
#include "FrameHub.h"
#include "GstPlayer.h"
#include "GstPlayerFactory.h"
#include "MediaBenchMain.h"
#include "MediaRuntime.h"
#include "OutputQml.h"
#include "ProgramMemory.h"
#include "SessionLimits.h"
#include "SessionStore.h"
#include "ShowMedia.h"
#include "StripLateFrames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <time.h>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

using namespace BenchSupport;

// CPU time of the calling thread: a gap in which the main thread hardly ran was the machine's
// scheduler (or a wait), not work of the program.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QList<ScreenInfo> screensWith(int monitors)
{
    QList<ScreenInfo> screens{FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900)};
    for (int n = 0; n < monitors; ++n)
        screens.append(FakeScreenProvider::screen(quint32(20 + n), QStringLiteral("Monitor %1").arg(n + 1), 1440 + 1920 * n, 1920, 1080));
    return screens;
}

// `videos` of `file`, the first `shown` on the monitors.
Session sessionOf(const QString &name, const QString &file, int videos, int shown)
{
    QList<Assignment> assignments;
    for (int i = 0; i < videos; ++i) {
        Assignment assignment;
        assignment.videoPath = file;
        if (i < shown)
            assignment.screen = ScreenKey{quint32(20 + i), QStringLiteral("Monitor %1").arg(i + 1), 1920, 1080, i};
        assignments.append(assignment);
    }
    return Session(name, assignments, false, std::nullopt, std::nullopt, std::nullopt);
}

struct Engine {
    explicit Engine(int monitors)
        : players(GstPlayer::audioDeviceAvailable() ? GstPlayer::AudioOutput::device : GstPlayer::AudioOutput::none)
    {
        fixture.screens.setScreens(screensWith(monitors));
        EngineServices services = fixture.services();
        services.players = &players;
        fixture.engine = std::make_unique<PlayerEngine>(services);
        engine().refreshTargets();
        engine().layoutOutputs();
    }
    ~Engine()
    {
        fixture.engine->shutdown();
        fixture.engine.reset();
    }
    PlayerEngine &engine() { return *fixture.engine; }

    bool shownReady()
    {
        for (VideoTrack *track : engine().tracks()) {
            MediaPlayer *player = track->player();
            if (track->display() && (!player || player->status() != MediaPlayer::Status::ready
                                     || player->frameHub()->frameCount() == 0))
                return false;
        }
        return true;
    }
    bool allKnown()
    {
        const QList<VideoTrack *> tracks = engine().tracks();
        return std::all_of(tracks.begin(), tracks.end(), [](VideoTrack *t) {
            return !t->player() || t->player()->status() != MediaPlayer::Status::unknown;
        });
    }
    int pipelines()
    {
        int count = 0;
        for (VideoTrack *track : engine().tracks()) {
            if (auto *player = qobject_cast<GstPlayer *>(track->player()))
                count += player->hasPipeline() ? 1 : 0;
        }
        return count;
    }

    EngineFixture fixture;
    GstPlayerFactory players;
};

// One sample, in this process: prints one line that the parent reads.
int runSample(const QString &file, int videos, int shown)
{
    Engine e(shown);
    e.engine().store().save(sessionOf(QStringLiteral("Sample"), file, videos, shown));
    const qint64 before = statusKb(QStringLiteral("self"), "VmRSS");
    QElapsedTimer clock;
    clock.start();
    e.engine().loadSession(QStringLiteral("Sample"));
    const bool ready = runUntil([&] { return e.shownReady(); }, 60000);
    const double readyMs = double(clock.nsecsElapsed()) / 1e6;
    const bool known = runUntil([&] { return e.allKnown(); }, 300000);
    const double knownMs = double(clock.nsecsElapsed()) / 1e6;
    runFor(2000); // players that are not needed let their pipelines go
    print(QStringLiteral("sample videos=%1 shown=%2 ready=%3 ready_ms=%4 inspected_ms=%5 pipelines=%6 rss_before_kb=%7 rss_kb=%8 peak_kb=%9")
              .arg(videos).arg(shown).arg(ready && known ? 1 : 0).arg(readyMs, 0, 'f', 0).arg(knownMs, 0, 'f', 0)
              .arg(e.pipelines()).arg(before).arg(statusKb(QStringLiteral("self"), "VmRSS")).arg(statusKb(QStringLiteral("self"), "VmHWM")));
    return 0;
}

// Sessions of 8 shown videos replace each other; the main thread's longest gap meanwhile.
int runReplace(const QString &file, int runs)
{
    constexpr int shown = 8;
    Engine e(shown);
    e.engine().store().save(sessionOf(QStringLiteral("A"), file, shown, shown));
    e.engine().store().save(sessionOf(QStringLiteral("B"), file, shown, shown));
    e.engine().loadSession(QStringLiteral("A"));
    if (!runUntil([&] { return e.shownReady(); }, 60000)) {
        print(QStringLiteral("FAIL: the first session did not get ready"));
        return 1;
    }
    print(QStringLiteral("replacing a session of %1 shown 1080p videos by another, %2 times (load average %3)")
              .arg(shown).arg(runs).arg(loadAverage()));
    Stats stall, running, call, ready;
    for (int run = 0; run < runs; ++run) {
        runFor(1000);
        QElapsedTimer gap;
        qint64 longest = 0;
        qint64 gapCpuStart = threadCpuNs();
        qint64 longestCpu = 0; // of the longest gap, the time the main thread itself ran
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 cpu = threadCpuNs();
            if (gap.nsecsElapsed() > longest) {
                longest = gap.nsecsElapsed();
                longestCpu = cpu - gapCpuStart;
            }
            gap.restart();
            gapCpuStart = cpu;
        });
        timer.start(1);
        runFor(20);
        gap.restart();
        gapCpuStart = threadCpuNs();
        QElapsedTimer clock;
        clock.start();
        e.engine().loadSession(run % 2 == 0 ? QStringLiteral("B") : QStringLiteral("A"));
        const double callMs = double(clock.nsecsElapsed()) / 1e6;
        const bool ok = runUntil([&] { return e.shownReady(); }, 60000);
        const double readyMs = double(clock.nsecsElapsed()) / 1e6;
        runFor(500); // the old pipelines going to NULL on their strands
        timer.stop();
        stall.add(double(longest) / 1e6);
        running.add(double(longestCpu) / 1e6);
        call.add(callMs);
        ready.add(readyMs);
        print(QStringLiteral("  run %1: longest main-thread gap %2 ms (running %3 ms of it), loadSession() %4 ms, shown ready after %5 ms%6")
                  .arg(run + 1).arg(double(longest) / 1e6, 0, 'f', 1).arg(double(longestCpu) / 1e6, 0, 'f', 1)
                  .arg(callMs, 0, 'f', 1).arg(readyMs, 0, 'f', 0)
                  .arg(ok ? QString() : QStringLiteral(" (NOT READY)")));
    }
    print(QStringLiteral("longest main-thread gap  %1").arg(stall.line()));
    print(QStringLiteral("  of which it ran        %1").arg(running.line()));
    print(QStringLiteral("loadSession() call       %1").arg(call.line()));
    print(QStringLiteral("until shown ready        %1").arg(ready.line()));
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    return 0;
}

int itemCount(QQuickItem *item)
{
    int count = 1;
    for (QQuickItem *child : item->childItems())
        count += itemCount(child);
    return count;
}

// One shown video of `file` (while the session has room for it), `missing` videos whose files
// do not exist and `cues` light cues; a show, or a playlist.
Session windowSessionOf(const QString &file, int cues, int missing, bool playlist)
{
    const int shown = missing < SessionLimits::maxAssignments ? 1 : 0;
    Session session = sessionOf(QStringLiteral("Window"), file, shown, shown);
    for (int i = 0; i < missing; ++i) {
        Assignment assignment;
        assignment.videoPath = QStringLiteral("/nonexistent/missing-%1.mp4").arg(i, 5, 10, QLatin1Char('0'));
        session.assignments.append(assignment);
    }
    QList<LightCue> list;
    for (int i = 0; i < cues; ++i)
        list.append(LightCue{QUuid::createUuid(), 0.5 + 55.0 * i / std::max(1, cues), 1 + i % 16});
    session.cues = list;
    if (playlist)
        session.playlist = true;
    return session;
}

// One window sample, in this process: the control window on the engine, then the session.
int runWindowSample(const QString &file, int cues, int missing, bool playlistList)
{
    OutputQml::registerTypes();
    Engine e(1);
    e.engine().store().save(windowSessionOf(file, cues, missing, playlistList));
    e.engine().setPlaylistAsList(playlistList);
    QQmlEngine qml;
    const std::unique_ptr<QQuickWindow> window = openControlWindow(qml, &e.engine(), QStringLiteral("memory"));
    if (!window)
        return 1;
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { ++frames; });
    runFor(500);
    const int itemsBefore = itemCount(window->contentItem());
    const qint64 before = statusKb(QStringLiteral("self"), "VmRSS");
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuStart = threadCpuNs();
    e.engine().loadSession(QStringLiteral("Window"));
    const double callCpuMs = double(threadCpuNs() - cpuStart) / 1e6;
    if (e.engine().tracks().size() != std::min(qsizetype(missing) + 1, SessionLimits::maxAssignments)) {
        print(QStringLiteral("FAIL: the session did not open: %1").arg(e.engine().message()));
        return 1;
    }
    const double callMs = double(clock.nsecsElapsed()) / 1e6;
    const bool known = runUntil([&] { return e.allKnown(); }, 300000);
    frames = 0;
    const bool drawn = runUntil([&] { return frames > 0; }, 60000);
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    const double openCpuMs = double(threadCpuNs() - cpuStart) / 1e6;
    runFor(1000);
    print(QStringLiteral("window %1 cues=%2 missing=%3 ready=%4 load_call_ms=%5 open_ms=%6 main_cpu_ms=%7/%8 rss_before_kb=%9 rss_kb=%10 peak_kb=%11 items=%12")
              .arg(playlistList ? QStringLiteral("playlist-list") : QStringLiteral("show"))
              .arg(cues).arg(missing).arg(known && drawn ? 1 : 0).arg(callMs, 0, 'f', 0).arg(openMs, 0, 'f', 0)
              .arg(callCpuMs, 0, 'f', 0).arg(openCpuMs, 0, 'f', 0)
              .arg(before).arg(statusKb(QStringLiteral("self"), "VmRSS")).arg(statusKb(QStringLiteral("self"), "VmHWM"))
              .arg(QStringLiteral("%1 (empty session %2)").arg(itemCount(window->contentItem())).arg(itemsBefore)));
    return 0;
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    useHeadlessQt();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.addOption({QStringLiteral("samples"), QStringLiteral("Videos:shown pairs."), QStringLiteral("list"),
                      QStringLiteral("1:1,4:1,16:1,100:1,100:4")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs of each sample."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("replace-runs"), QStringLiteral("Session replacements (0: none)."), QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("window-samples"),
                      QStringLiteral("Control window samples, cues:missing pairs (light cues, missing videos); "
                                     "cues:missing:list opens them as a playlist shown as a compact list."),
                      QStringLiteral("list"), QStringLiteral("0:0,1000:0,5000:0,0:1000,0:5000,0:1000:list,0:5000:list")});
    parser.addOption({QStringLiteral("program-samples"),
                      QStringLiteral("Samples of the program itself, videos:shown pairs (shown in preview windows)."),
                      QStringLiteral("list"), QStringLiteral("1:1,100:4")});
    parser.addOption({QStringLiteral("program"), QStringLiteral("The program of the program samples."), QStringLiteral("file"),
                      QStringLiteral(VANTELO_PROGRAM)});
    parser.addOption({QStringLiteral("settle-seconds"), QStringLiteral("How long the program plays before it is measured."),
                      QStringLiteral("s"), QStringLiteral("25")});
    parser.addOption({QStringLiteral("media-samples"),
                      QStringLiteral("The program against a bare decode of the same files: clip:videos[:report] "
                                     "(clip 1080, 4k or 8k; the videos in as many preview windows; report: the "
                                     "synchronisation report)."),
                      QStringLiteral("list"), QStringLiteral("1080:1,4k:1,4k:4,8k:1,8k:4:report")});
    parser.addOption({QStringLiteral("media-seconds"), QStringLiteral("How long each media sample is measured."),
                      QStringLiteral("s"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("media-cpu-from"), QStringLiteral("Where the media samples' CPU window starts."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("media-steady-from"),
                      QStringLiteral("Where the media samples' first minute ends and their steady CPU window starts."),
                      QStringLiteral("s"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("strip-seconds"),
                      QStringLiteral("How long a shown 4K player plays alone and with the thumbnail strip (0: not at all)."),
                      QStringLiteral("s"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("strip-spinners"),
                      QStringLiteral("Competing threads in the strip's loaded runs (0: half the cores)."), QStringLiteral("n"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("sample"), QStringLiteral("Internal: one sample, videos:shown."), QStringLiteral("pair")});
    parser.addOption({QStringLiteral("window-sample"), QStringLiteral("Internal: one window sample, cues:missing."),
                      QStringLiteral("pair")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("Internal: the replacement run.")});
    parser.process(app);
    // The 60 s 1080p clip, unless only the media samples run (they make their own clips).
    const bool onlyMedia = parser.value(QStringLiteral("samples")).isEmpty()
        && parser.value(QStringLiteral("window-samples")).isEmpty()
        && parser.value(QStringLiteral("replace-runs")).toInt() <= 0
        && parser.value(QStringLiteral("program-samples")).isEmpty();
    const QString file = onlyMedia ? QString()
                                   : benchClip(parser.value(QStringLiteral("clips")), QStringLiteral(VANTELO_MAKE_CLIPS));
    if (file.isEmpty() && !onlyMedia)
        return 1;

    if (parser.isSet(QStringLiteral("sample"))) {
        const QStringList pair = parser.value(QStringLiteral("sample")).split(QLatin1Char(':'));
        return runSample(file, pair.value(0).toInt(), pair.value(1).toInt());
    }
    if (parser.isSet(QStringLiteral("window-sample"))) {
        const QStringList pair = parser.value(QStringLiteral("window-sample")).split(QLatin1Char(':'));
        return runWindowSample(file, pair.value(0).toInt(), pair.value(1).toInt(),
                               pair.value(2) == QLatin1String("list"));
    }
    if (parser.isSet(QStringLiteral("replace")))
        return runReplace(file, std::max(1, parser.value(QStringLiteral("replace-runs")).toInt()));

    if (!onlyMedia) {
        print(QStringLiteral("memory: sessions of the 60 s 1080p clip (%1), the engine on real players with fake windows; "
                             "%2 cores, load average %3 (a shared machine: other work shows in every figure)")
                  .arg(QFileInfo(file).fileName()).arg(QThread::idealThreadCount()).arg(loadAverage()));
    }
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const auto runSamples = [&](const QString &list, const QString &flag) {
        for (const QString &pair : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            for (int run = 0; run < repeat; ++run) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--clips"), parser.value(QStringLiteral("clips")), flag, pair});
                child.waitForFinished(-1);
                const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
                print(QStringLiteral("  %1 (load %2)")
                          .arg(out.isEmpty() ? QStringLiteral("FAIL: %1 gave nothing").arg(pair) : out.section(QLatin1Char('\n'), -1))
                          .arg(loadAverage()));
            }
        }
    };
    runSamples(parser.value(QStringLiteral("samples")), QStringLiteral("--sample"));
    runSamples(parser.value(QStringLiteral("window-samples")), QStringLiteral("--window-sample"));
    if (parser.value(QStringLiteral("replace-runs")).toInt() > 0) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--clips"), parser.value(QStringLiteral("clips")), QStringLiteral("--replace"),
                     QStringLiteral("--replace-runs"), parser.value(QStringLiteral("replace-runs"))});
        child.waitForFinished(-1);
    }

    ProgramMemory::run(parser.value(QStringLiteral("program")), file,
                       parser.value(QStringLiteral("program-samples")).split(QLatin1Char(','), Qt::SkipEmptyParts), repeat,
                       std::max(1, parser.value(QStringLiteral("settle-seconds")).toInt()));
    ShowMedia::Options media;
    media.program = parser.value(QStringLiteral("program"));
    media.clips = parser.value(QStringLiteral("clips"));
    media.makeClips = QStringLiteral(VANTELO_MAKE_CLIPS);
    media.seconds = std::max(2, parser.value(QStringLiteral("media-seconds")).toInt());
    media.cpuFromSeconds = std::max(0, parser.value(QStringLiteral("media-cpu-from")).toInt());
    media.steadyFromSeconds = std::max(media.cpuFromSeconds + 1, parser.value(QStringLiteral("media-steady-from")).toInt());
    if (parser.value(QStringLiteral("strip-seconds")).toInt() > 0) {
        StripLateFrames::Options strip;
        strip.clip = ShowMedia::clipFile(media, QStringLiteral("4k"));
        strip.seconds = parser.value(QStringLiteral("strip-seconds")).toInt();
        strip.spinners = std::max(0, parser.value(QStringLiteral("strip-spinners")).toInt());
        StripLateFrames::run(strip);
    }
    ShowMedia::run(media, parser.value(QStringLiteral("media-samples")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    return 0;
}
