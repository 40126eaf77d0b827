// What every benchmark needs around its measurement: a headless Qt, the benchmark clip, waiting
// on the event loop, percentiles of a series of figures, and printing them at once so that a
// long run shows its progress.
#pragma once

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace BenchSupport {

// Runs the event loop until `done` holds or `timeoutMs` passes; polls every millisecond so that
// the moment it holds is not blurred by the poll.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Stats {
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    // The value at quantile `q` (0 the least, 1 the greatest); 0 without values.
    double at(double q) const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5))];
    }
    // "min … median … p95 … max … ms", each figure right-aligned in `width` characters.
    QString line(int width = 8) const
    {
        return QStringLiteral("min %1  median %2  p95 %3  max %4 ms")
            .arg(at(0), width, 'f', 3).arg(at(0.5), width, 'f', 3).arg(at(0.95), width, 'f', 3).arg(at(1), width, 'f', 3);
    }
};

inline void print(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Before the application is made: the benchmarks draw nothing. Variables already set are kept.
inline void useHeadlessQt()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// The 60 s 1080p clip in `clips`, made there by `makeClips` (scripts/make-clips) on first use;
// empty, with the failure printed, when it could not be made.
inline QString benchClip(const QString &clips, const QString &makeClips)
{
    const QString file = QDir(clips).filePath(QStringLiteral("bench-1920x1080-60s.mp4"));
    if (QFileInfo::exists(file))
        return file;
    print(QStringLiteral("making %1 ...").arg(file));
    if (QProcess::execute(makeClips, {clips, QStringLiteral("--bench")}) != 0) {
        print(QStringLiteral("FAIL: could not make the benchmark clip"));
        return {};
    }
    return file;
}

// Kilobytes of a line ("VmRSS", "VmHWM") of a process's status: `process` is a PID or "self".
// -1 when it cannot be read.
inline qint64 statusKb(const QString &process, const char *field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Other work on the machine shows in every figure; the load says how much there was.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

// The whole control window at 1600 × 1100 on the engine given as its `engine`.
inline constexpr char controlWindowQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject engine
    width: 1600; height: 1100; visible: true
    ControlView { anchors.fill: parent; engine: root.engine }
}
)";

} // namespace BenchSupport
