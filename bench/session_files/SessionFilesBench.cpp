// The cost of the session files at their bounds: listing the session folder, loading one file,
// saving it, and opening it in the engine with the whole control window on it (real QML drawn
// offscreen; players, windows and MIDI are the engine tests' fakes, so that only the session's
// own cost shows). Each sample runs in a process of its own and resets the peak resident size
// (VmHWM) right before its step, so the peak is that step's: the figures are the step's wall
// time, the main thread's CPU time in it (which the machine's load does not stretch), and the
// resident size before and at its peak.
//
// The files, each at a bound of SessionLimits (or beyond it, to show the refusal's cost):
//   cues          a show with N light cues, pretty-printed as the program saves it;
//   compact-cues  the same without white space, as a file made elsewhere may be (820,000 cues
//                 make 60 MB, within the size bound and far beyond the others);
//   values        a compact file whose unknown key holds N small values;
//   bytes         N videos whose paths fill the file to its size bound.
#include "BenchSupport.h"
#include "ControlWindow.h"
#include "EngineFixture.h"
#include "LightButtons.h"
#include "MediaBenchMain.h"
#include "OutputQml.h"
#include "SessionJson.h"
#include "SessionLimits.h"
#include "SessionStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

#include <time.h>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

using namespace BenchSupport;

const QString sampleName = QStringLiteral("Bound");

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sets the process's peak resident size back to its present size ("5" in clear_refs).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

Session showWithCues(qsizetype cues)
{
    Assignment video;
    video.videoPath = QStringLiteral("/videos/show.mp4");
    video.scaling = ScalingMode::fit;
    QList<LightCue> list;
    list.reserve(cues);
    for (qsizetype i = 0; i < cues; ++i)
        list.append(LightCue{QUuid::createUuid(), 0.25 * double(i), 1 + i % 16});
    return Session(sampleName, {video}, false, list, LightButtons::defaultNames(), LightButtons::defaultNotes());
}

// A show whose `videos` paths make the pretty-printed file about `bytes` long.
Session showOfBytes(qsizetype videos, qint64 bytes)
{
    const qsizetype perVideo = qsizetype(bytes / videos) - 120;
    QList<Assignment> assignments;
    for (qsizetype i = 0; i < videos; ++i) {
        Assignment video;
        video.videoPath = QStringLiteral("/videos/%1/").arg(i) + QString(perVideo, QLatin1Char('p'));
        video.scaling = ScalingMode::fit;
        assignments.append(video);
    }
    return Session(sampleName, assignments, false, QList<LightCue>{}, LightButtons::defaultNames(),
                   LightButtons::defaultNotes());
}

// N cues as the writer spells them, or without white space; the writer itself refuses more cues
// than a session may hold.
QByteArray cueList(qsizetype cues, bool compact)
{
    QByteArray list = compact ? "[" : "[\n";
    for (qsizetype i = 0; i < cues; ++i) {
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        const QByteArray time = QByteArray::number(0.25 * double(i));
        const QByteArray button = QByteArray::number(1 + i % 16);
        if (i > 0)
            list += compact ? "," : ",\n";
        list += compact ? "{\"button\":" + button + ",\"id\":\"" + id + "\",\"time\":" + time + "}"
                        : "    {\n      \"button\" : " + button + ",\n      \"id\" : \"" + id
                + "\",\n      \"time\" : " + time + "\n    }";
    }
    list += compact ? "]" : "\n  ]";
    return list;
}

// The file of a kind at `count` (cues, values or videos), in the folder.
bool makeFile(const QString &folder, const QString &kind, qsizetype count)
{
    QByteArray bytes;
    if (kind == QLatin1String("cues") || kind == QLatin1String("compact-cues")) {
        const bool compact = kind == QLatin1String("compact-cues");
        bytes = SessionJson::write(showWithCues(0)).value();
        if (compact) {
            bytes.replace("\n", "");
            bytes.replace(" : ", ":");
            bytes.replace("  ", "");
        }
        bytes.replace(compact ? "\"cues\":[]" : "\"cues\" : []",
                      (compact ? "\"cues\":" : "\"cues\" : ") + cueList(count, compact));
    } else if (kind == QLatin1String("bytes")) {
        bytes = SessionJson::write(showOfBytes(count, SessionLimits::maxFileBytes - 4096)).value();
    } else if (kind == QLatin1String("values")) {
        // Compact, as a file made elsewhere may be: two bytes a value.
        bytes = "{\"assignments\":[],\"loop\":false,\"name\":\"Bound\",\"version\":1,\"x\":[";
        bytes.reserve(bytes.size() + 2 * count + 4);
        for (qsizetype i = 0; i < count; ++i)
            bytes += i == 0 ? "0" : ",0";
        bytes += "]}";
    } else {
        return false;
    }
    QFile file(QDir(folder).filePath(SessionStore::fileName(sampleName)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Step {
    double ms = 0;
    double cpuMs = 0;
    qint64 rssBeforeKb = 0;
    qint64 peakKb = 0;
};

Step measure(const std::function<void()> &step)
{
    Step result;
    result.rssBeforeKb = statusKb(QStringLiteral("self"), "VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = threadCpuNs();
    step();
    result.cpuMs = double(threadCpuNs() - cpu) / 1e6;
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    result.peakKb = statusKb(QStringLiteral("self"), "VmHWM");
    return result;
}

QString figures(const Step &step)
{
    return QStringLiteral("ms=%1 main_cpu_ms=%2 rss_before_kb=%3 peak_kb=%4 (+%5 MB)")
        .arg(step.ms, 0, 'f', 0).arg(step.cpuMs, 0, 'f', 0).arg(step.rssBeforeKb).arg(step.peakKb)
        .arg(double(step.peakKb - step.rssBeforeKb) / 1024, 0, 'f', 1);
}

// One sample in this process: `folder` holds the file; `step` is list, load, save or open.
int runSample(const QString &folder, const QString &step)
{
    const qint64 fileBytes = QFileInfo(QDir(folder).filePath(SessionStore::fileName(sampleName))).size();
    const QString size = QStringLiteral("file_mb=%1").arg(double(fileBytes) / 1048576, 0, 'f', 1);
    SessionStore store(folder);
    if (step == QLatin1String("list")) {
        SessionStore::Listing listing;
        const Step figures_ = measure([&] { listing = store.listing(); });
        const QString outcome = listing.sessions.isEmpty()
            ? QStringLiteral("refused: %1").arg(listing.refused.isEmpty() ? QStringLiteral("?") : listing.refused.first().reason)
            : QStringLiteral("listed");
        print(QStringLiteral("list %1 %2 %3").arg(size, figures(figures_), outcome));
        return 0;
    }
    if (step == QLatin1String("load") || step == QLatin1String("save")) {
        std::optional<Result<Session>> loaded;
        const Step loading = measure([&] { loaded = store.load(sampleName); });
        if (step == QLatin1String("load")) {
            print(QStringLiteral("load %1 %2 %3").arg(size, figures(loading),
                                                   loaded->ok() ? QStringLiteral("loaded") : QStringLiteral("refused: ") + loaded->error()));
            return 0;
        }
        if (!loaded->ok()) {
            print(QStringLiteral("save: not loaded: %1").arg(loaded->error()));
            return 1;
        }
        // Into a folder of its own, so that the file measured stays as it was made.
        QTemporaryDir elsewhere;
        const SessionStore copy(elsewhere.path());
        Status saved = Done{};
        const Step saving = measure([&] { saved = copy.save(loaded->value()); });
        print(QStringLiteral("save %1 %2 %3").arg(size, figures(saving),
                                               saved.ok() ? QStringLiteral("saved") : QStringLiteral("refused: ") + saved.error()));
        return 0;
    }

    // open: the engine with the whole control window on it.
    OutputQml::registerTypes();
    EngineFixture fixture;
    EngineServices services = fixture.services();
    services.sessionsDirectory = folder;
    fixture.engine = std::make_unique<PlayerEngine>(services);
    PlayerEngine &engine = *fixture.engine;
    engine.refreshTargets();
    engine.layoutOutputs();
    QQmlEngine qml;
    const std::unique_ptr<QQuickWindow> window = openControlWindow(qml, &engine, QStringLiteral("session_files"));
    if (!window)
        return 1;
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { ++frames; });
    runFor(300);
    double callMs = 0;
    const Step opening = measure([&] {
        QElapsedTimer call;
        call.start();
        engine.loadSession(sampleName);
        callMs = double(call.nsecsElapsed()) / 1e6;
        frames = 0;
        runUntil([&] { return frames > 0; }, 120000);
    });
    const bool opened = engine.sessionName() == sampleName;
    print(QStringLiteral("open %1 %2 load_call_ms=%3 %4").arg(size, figures(opening)).arg(callMs, 0, 'f', 0)
              .arg(opened ? QStringLiteral("opened, cues=%1").arg(engine.cues().size())
                          : QStringLiteral("refused: ") + engine.message()));
    return 0;
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    useHeadlessQt();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("files"),
                      QStringLiteral("Files as kind:count (cues:N light cues, values:N small values, bytes:N videos)."),
                      QStringLiteral("list"),
                      QStringLiteral("cues:%1,cues:%2,compact-cues:820000,values:%3,bytes:%4")
                          .arg(SessionLimits::maxCues).arg(SessionLimits::maxCues + 1)
                          .arg(SessionLimits::maxValues - 6).arg(SessionLimits::maxAssignments)});
    parser.addOption({QStringLiteral("steps"), QStringLiteral("Steps: list, load, save, open."), QStringLiteral("list"),
                      QStringLiteral("list,load,save,open")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs of each sample."), QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("sample"), QStringLiteral("Internal: one sample, folder:step."), QStringLiteral("pair")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("sample"))) {
        const QString pair = parser.value(QStringLiteral("sample"));
        return runSample(pair.section(QLatin1Char(':'), 0, -2), pair.section(QLatin1Char(':'), -1));
    }

    print(QStringLiteral("session_files: listing, loading, saving and opening session files at their bounds "
                         "(%1 cues, %2 values, %3 videos, %4 MB); %5 cores, load average %6")
              .arg(SessionLimits::maxCues).arg(SessionLimits::maxValues).arg(SessionLimits::maxAssignments)
              .arg(SessionLimits::maxFileBytes / 1048576).arg(QThread::idealThreadCount()).arg(loadAverage()));
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const QStringList steps = parser.value(QStringLiteral("steps")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &file : parser.value(QStringLiteral("files")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = file.section(QLatin1Char(':'), 0, 0);
        const qsizetype count = file.section(QLatin1Char(':'), 1, 1).toLongLong();
        QTemporaryDir folder;
        if (!folder.isValid() || !makeFile(folder.path(), kind, count)) {
            print(QStringLiteral("FAIL: could not make the file %1").arg(file));
            continue;
        }
        print(QStringLiteral("%1:").arg(file));
        for (const QString &step : steps) {
            for (int run = 0; run < repeat; ++run) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--sample"), folder.path() + QLatin1Char(':') + step});
                child.waitForFinished(-1);
                const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
                print(QStringLiteral("  %1 (load %2)")
                          .arg(out.isEmpty() ? QStringLiteral("FAIL: %1 gave nothing").arg(step) : out.section(QLatin1Char('\n'), -1))
                          .arg(loadAverage()));
            }
        }
    }
    return 0;
}
