// A program a benchmark starts: ended by its own PID (terminate, then kill) when this goes.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

struct ChildProgram {
    QProcess process;

    ChildProgram() = default;
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;
    ~ChildProgram() { stop(); }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

// The environment of the program on the X display `display` with a fresh profile in the folder
// `profile`: its settings, data and state there, and its cache in `cache` (one cache shared by
// several launches keeps GStreamer's registry warm) or, when that is empty, in the profile too.
inline QProcessEnvironment freshProfileEnvironment(const QString &display, const QString &profile,
                                                   const QString &cache = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = QDir(profile).filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(name), folder);
    }
    if (!cache.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    return environment;
}
