// How soon the program shows the session it opens: the program itself, started again and again
// on a virtual X display of the benchmark's own, on a fresh profile (which opens the demo show)
// and on a profile whose last session "C" holds three videos. For each launch: start → the
// control window mapped, and start → the window as the user waits for it: the opening session's
// name in its title ("C — Vantelo") and its pixels drawn, the sidebar with the open session's row
// selected. The launches share one cache folder, so GStreamer's registry is warm: a first launch
// that is not counted makes it.
//
//   build/bench/bin/startup [--runs 7] [--program FILE]
#include "BenchSupport.h"
#include "ChildProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// After the X11 headers, whose macros clash with names in Qt and GoogleTest.
#include "ControlWindowOnScreen.h"
// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::Stats;


// Windows come and go while the program starts: one gone between listing it and reading it is
// no failure of the benchmark.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// A JSON string of `text`.
QString jsonString(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The last session "C" of a profile: three videos of the program's demo folder (files that are
// not there make cards all the same).
void writeSavedSession(const QString &profile, const QString &program)
{
    const QDir sessions(QDir(profile).filePath(QStringLiteral("XDG_DATA_HOME/Halvora Data/Sessions")));
    const QDir config(QDir(profile).filePath(QStringLiteral("XDG_CONFIG_HOME/Vantelo")));
    QDir().mkpath(sessions.path());
    QDir().mkpath(config.path());
    const QDir demo(QFileInfo(program).dir().filePath(QStringLiteral("Demo")));
    QStringList videos;
    for (const char *name : {"Demo 1 Red.mp4", "Demo 2 Blue.mp4", "Demo 3 Green.mp4"})
        videos << QStringLiteral("{\"videoPath\": %1, \"volume\": 1, \"muted\": false}")
                      .arg(jsonString(demo.filePath(QString::fromLatin1(name))));
    QFile session(sessions.filePath(QStringLiteral("C.json")));
    if (session.open(QIODevice::WriteOnly))
        session.write(QStringLiteral("{\"version\": 1, \"name\": \"C\", \"loop\": false, \"assignments\": [%1]}")
                          .arg(videos.join(QStringLiteral(", ")))
                          .toUtf8());
    QFile settings(config.filePath(QStringLiteral("Vantelo.json")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("{\"lastSession\": \"C\"}");
}

struct Launch {
    std::optional<double> mappedMs;
    std::optional<double> shownMs; // the session's name in the title, the window drawn with it
    QString title;                 // the last title read
};

Launch launchOnce(const QString &program, const QString &displayName, Display *display, const QString &cache,
                  bool savedSession, int limitMs)
{
    QTemporaryDir profile;
    if (savedSession)
        writeSavedSession(profile.path(), program);
    const QString wanted = (savedSession ? QStringLiteral("C") : QStringLiteral("Demo Show")) + QStringLiteral(" — Vantelo");
    ChildProgram child;
    // One cache for every launch: it holds GStreamer's registry, warm after the first launch.
    child.process.setProcessEnvironment(freshProfileEnvironment(displayName, profile.path(), cache));
    child.process.setProgram(program);
    child.process.setStandardOutputFile(QProcess::nullDevice());
    child.process.setStandardErrorFile(QProcess::nullDevice());

    Launch launch;
    QElapsedTimer clock;
    clock.start();
    child.process.start();
    while (clock.elapsed() < limitMs && child.process.state() != QProcess::NotRunning) {
        XWindowAttributes attributes{};
        if (const ::Window window = ControlWindowOnScreen::find(display, attributes)) {
            if (!launch.mappedMs)
                launch.mappedMs = double(clock.nsecsElapsed()) / 1e6;
            launch.title = ControlWindowOnScreen::title(display, window);
            const auto shown = [&] {
                const ControlWindowOnScreen::Pixels pixels = ControlWindowOnScreen::look(display, window, attributes);
                return pixels.drawn && pixels.rowSelected;
            };
            // The pixels are read only once the title is the session's.
            if (launch.title == wanted && shown()) {
                launch.shownMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
        QThread::msleep(5);
    }
    child.stop();
    return launch;
}

QString milliseconds(const std::optional<double> &ms)
{
    return ms ? QString::number(*ms, 'f', 0) + QStringLiteral(" ms") : QStringLiteral("never");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Launches measured of each profile."), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("program"), QStringLiteral("The program to launch."), QStringLiteral("file"),
                      QStringLiteral(VANTELO_PROGRAM)});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QString program = parser.value(QStringLiteral("program"));
    if (!QFileInfo(program).isExecutable()) {
        print(QStringLiteral("FAIL: %1 is no program").arg(program));
        return 1;
    }

    // A virtual display of our own, on a number nobody uses.
    VirtualDisplay xvfb;
    if (!xvfb.start(600 + int(QCoreApplication::applicationPid() % 300), 1000, QStringLiteral("1920x1200x24"))) {
        print(QStringLiteral("FAIL: Xvfb did not start on %1").arg(xvfb.name()));
        return 1;
    }
    const QString displayName = xvfb.name();
    Display *display = xvfb.display();
    XSetErrorHandler(ignoreXError);

    constexpr int limitMs = 30000;
    QTemporaryDir cache;
    launchOnce(program, displayName, display, cache.path(), false, limitMs); // warms the registry and the disk cache
    print(QStringLiteral("startup: %1, %2 launches of each profile, %3 cores, load average %4")
              .arg(program).arg(runs).arg(QThread::idealThreadCount()).arg(loadAverage()));
    Stats shownAll;
    int failedAll = 0;
    for (const bool savedSession : {false, true}) {
        print(savedSession ? QStringLiteral("last session “C”, 3 videos:") : QStringLiteral("fresh profile, the demo show:"));
        Stats mapped, shown;
        int failed = 0;
        for (int run = 0; run < runs; ++run) {
            const Launch launch = launchOnce(program, displayName, display, cache.path(), savedSession, limitMs);
            if (launch.mappedMs)
                mapped.add(*launch.mappedMs);
            if (launch.shownMs) {
                shown.add(*launch.shownMs);
                shownAll.add(*launch.shownMs);
            } else {
                ++failed;
            }
            print(QStringLiteral("  launch %1: mapped %2, session shown %3 (title “%4”), load average %5")
                      .arg(run + 1)
                      .arg(milliseconds(launch.mappedMs), milliseconds(launch.shownMs), launch.title, loadAverage()));
        }
        failedAll += failed;
        print(QStringLiteral("  launch → control window mapped:                %1").arg(mapped.line()));
        print(QStringLiteral("  launch → session's name in the title, drawn:  %1  (%2 not within %3 s)")
                  .arg(shown.line()).arg(failed).arg(limitMs / 1000));
    }
    print(QStringLiteral("goal (session shown, median of all launches ≤ 1000 ms): %1, load average %2")
              .arg(failedAll == 0 && shownAll.at(0.5) <= 1000 ? QStringLiteral("met") : QStringLiteral("NOT met"),
                   loadAverage()));
    return 0;
}
