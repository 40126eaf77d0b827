/*
 * Launches the program on its own virtual X display with a fresh temporary profile, gives it
 * several symbolic links to one clip, and lets it play for a set time. It then reads the child's
 * resident size, peak and thread count from /proc and prints them. run turns each "videos:shown"
 * sample into repeated launches, all sharing one cache folder.
 */
#include "ProgramMemory.h"

#include "BenchSupport.h"
#include "ChildProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

// After Qt's headers, like X11's own: its macros clash with Qt's names.
#include "VirtualDisplay.h"

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::statusKb;

// Returns one result line, or a line starting "FAIL:" when the display, a link, the start or the
// program's survival fails.
QString runOnce(const QString &program, const QString &clip, int videos, int shown, int settleSeconds,
                const QString &cache)
{
    VirtualDisplay display;
    if (!display.start(300, 400, QStringLiteral("1920x1080x24")))
        return QStringLiteral("FAIL: no virtual display at %1").arg(display.name());
    QTemporaryDir profile;
    // Copies by name: the program takes every video as a video of its own.
    QStringList arguments{QStringLiteral("--preview"), QString::number(shown), QStringLiteral("--videos")};
    for (int i = 1; i <= videos; ++i) {
        // Numbers are zero-padded to three digits, so 7 gives video-007.mp4 and the names sort in
        // order.
        const QString link = QDir(profile.path()).filePath(QStringLiteral("video-%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::link(clip, link))
            return QStringLiteral("FAIL: could not link %1").arg(link);
        arguments << link;
    }
    arguments << QStringLiteral("--scaling") << QStringLiteral("fit") << QStringLiteral("--play");

    ChildProgram child;
    child.process.setProcessEnvironment(freshProfileEnvironment(display.name(), profile.path(), cache));
    child.process.setProgram(program);
    child.process.setArguments(arguments);
    child.process.setStandardOutputFile(QProcess::nullDevice());
    child.process.setStandardErrorFile(QProcess::nullDevice());
    child.process.start();
    if (!child.process.waitForStarted(10000))
        return QStringLiteral("FAIL: %1 did not start").arg(program);

    QElapsedTimer running;
    running.start();
    // Polling every 200 ms turns an early exit into a failure instead of a figure; settleSeconds
    // 30 means up to 150 checks.
    while (running.elapsed() < qint64(settleSeconds) * 1000) {
        if (child.process.state() == QProcess::NotRunning)
            return QStringLiteral("FAIL: the program ended after %1 ms").arg(running.elapsed());
        QThread::msleep(200);
    }
    const QString pid = QString::number(child.process.processId());
    const qint64 rss = statusKb(pid, "VmRSS");
    const qint64 peak = statusKb(pid, "VmHWM");
    // Each entry under /proc/<pid>/task is one thread, so counting the folders gives the thread
    // count.
    const int threads = int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return QStringLiteral("program videos=%1 shown=%2 after_s=%3 rss_kb=%4 peak_kb=%5 threads=%6")
        .arg(videos).arg(shown).arg(settleSeconds).arg(rss).arg(peak).arg(threads);
}

} // namespace

void ProgramMemory::run(const QString &program, const QString &clip, const QStringList &samples, int repeat,
                        int settleSeconds)
{
    if (samples.isEmpty())
        return;
    print(QStringLiteral("the program itself: %1, fresh profile, the videos playing, %2 s after launch; load average %3")
              .arg(program).arg(settleSeconds).arg(loadAverage()));
    // One cache for every launch, so GStreamer's registry is made once, not in the figures.
    QTemporaryDir cache;
    for (const QString &pair : samples) {
        // "8:2" gives 8 videos with 2 shown; a missing or non-numeric part reads as 0.
        const QStringList numbers = pair.split(QLatin1Char(':'));
        // Each repeat is a separate launch with a new display and profile, printed with the load
        // average at that moment.
        for (int run = 0; run < repeat; ++run) {
            const QString line = runOnce(program, clip, numbers.value(0).toInt(), numbers.value(1).toInt(),
                                         settleSeconds, cache.path());
            print(QStringLiteral("  %1 (load %2)").arg(line, loadAverage()));
        }
    }
}
