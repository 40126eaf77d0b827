// How soon the program shows a drawn control window: the program itself, started again and again
// on a fresh profile (so each launch opens the demo show) on a virtual X display of the
// benchmark's own. For each launch: start → the control window mapped, and start → its first
// drawn picture (the window's pixels show many colours). The launches share one cache folder,
// so GStreamer's registry is warm: a first launch that is not counted makes it.
//
//   build/bench/bin/startup [--runs 7] [--program FILE]
#include "BenchSupport.h"
#include "ChildProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"

#include <memory>
#include <optional>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::Stats;


// The program's control window: its largest viewable top-level window of at least 400 × 300.
::Window controlWindow(Display *display, XWindowAttributes &found)
{
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, largest = 0;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    int largestArea = 400 * 300 - 1;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width * attributes.height > largestArea) {
            largestArea = attributes.width * attributes.height;
            largest = children[i];
            found = attributes;
        }
    }
    if (children)
        XFree(children);
    return largest;
}

// Drawn: a blank window is one colour (or the few of an uncleared buffer); the drawn control
// window has text, icons and panels in many.
bool looksDrawn(Display *display, ::Window window, const XWindowAttributes &attributes)
{
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    QSet<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() < 16; y += 7)
        for (int x = 0; x < attributes.width && colours.size() < 16; x += 7)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return colours.size() >= 16;
}

// Windows come and go while the program starts: one gone between listing it and reading it is
// no failure of the benchmark.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

struct Launch {
    std::optional<double> mappedMs;
    std::optional<double> drawnMs;
};

Launch launchOnce(const QString &program, const QString &displayName, Display *display, const QString &cache,
                  int limitMs)
{
    QTemporaryDir profile;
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
        if (const ::Window window = controlWindow(display, attributes)) {
            if (!launch.mappedMs)
                launch.mappedMs = double(clock.nsecsElapsed()) / 1e6;
            if (looksDrawn(display, window, attributes)) {
                launch.drawnMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
        QThread::msleep(5);
    }
    child.stop();
    return launch;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Launches measured."), QStringLiteral("n"), QStringLiteral("7")});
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
    launchOnce(program, displayName, display, cache.path(), limitMs); // warms the registry and the disk cache
    print(QStringLiteral("startup: %1, fresh profile (the demo show), %2 launches, %3 cores, load average %4")
              .arg(program).arg(runs).arg(QThread::idealThreadCount()).arg(loadAverage()));
    Stats mapped, drawn;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        const Launch launch = launchOnce(program, displayName, display, cache.path(), limitMs);
        if (launch.mappedMs)
            mapped.add(*launch.mappedMs);
        if (launch.drawnMs)
            drawn.add(*launch.drawnMs);
        else
            ++failed;
        print(QStringLiteral("  launch %1: mapped %2 ms, drawn %3 ms, load average %4")
                  .arg(run + 1)
                  .arg(launch.mappedMs ? QString::number(*launch.mappedMs, 'f', 0) : QStringLiteral("never"))
                  .arg(launch.drawnMs ? QString::number(*launch.drawnMs, 'f', 0) : QStringLiteral("never"))
                  .arg(loadAverage()));
    }
    print(QStringLiteral("launch → control window mapped: %1").arg(mapped.line()));
    print(QStringLiteral("launch → control window drawn:  %1  (%2 never drawn within %3 s)")
              .arg(drawn.line()).arg(failed).arg(limitMs / 1000));
    print(QStringLiteral("goal (drawn median ≤ 1000 ms): %1, load average %2")
              .arg(failed == 0 && drawn.at(0.5) <= 1000 ? QStringLiteral("met") : QStringLiteral("NOT met"), loadAverage()));
    return 0;
}
