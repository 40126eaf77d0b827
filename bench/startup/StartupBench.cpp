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
// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"

#include <algorithm>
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

// The title as window managers read it (UTF-8); empty when it has none.
QString windowTitle(Display *display, ::Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data && type == utf8 && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    if (data)
        XFree(data);
    return title;
}

// Drawn: a blank window is one colour (or the few of an uncleared buffer); the drawn control
// window has text, icons and panels in many. Its sidebar (the left 230 pixels, under the menu
// bar and the toolbar) shows the open session's row selected: a line of mostly the selection's
// blue, which no other part of the sidebar has.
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
    bool selectedRow = false;
    const int sidebarWidth = std::min(230, attributes.width);
    for (int y = 80; y < attributes.height && !selectedRow; ++y) {
        int blue = 0;
        for (int x = 0; x < sidebarWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int red = int((pixel >> 16) & 0xff), b = int(pixel & 0xff);
            if (b > 120 && b - red > 80)
                ++blue;
        }
        selectedRow = blue >= 150;
    }
    XDestroyImage(image);
    return colours.size() >= 16 && selectedRow;
}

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
        if (const ::Window window = controlWindow(display, attributes)) {
            if (!launch.mappedMs)
                launch.mappedMs = double(clock.nsecsElapsed()) / 1e6;
            launch.title = windowTitle(display, window);
            if (launch.title == wanted && looksDrawn(display, window, attributes)) {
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
