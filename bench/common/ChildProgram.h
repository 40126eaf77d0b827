// A program a benchmark starts: ended by its own PID (terminate, then kill) when this goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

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

// Xvfb in `server`, on a display number it picks itself, made this process's DISPLAY; false when
// it gave none within 10 s.
inline bool startOwnDisplay(ChildProgram &server)
{
    QTemporaryFile number;
    if (!number.open())
        return false;
    server.process.setProgram(QStringLiteral("sh"));
    server.process.setArguments({QStringLiteral("-c"),
                                 QStringLiteral("exec Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1200x24 3>\"$1\""),
                                 QStringLiteral("sh"), number.fileName()});
    server.process.setStandardOutputFile(QProcess::nullDevice());
    server.process.setStandardErrorFile(QProcess::nullDevice());
    server.process.start();
    for (int attempt = 0; attempt < 200; ++attempt) {
        QThread::msleep(50);
        QFile file(number.fileName());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray display = file.readAll().trimmed();
            if (!display.isEmpty()) {
                qputenv("DISPLAY", ":" + display);
                return true;
            }
        }
    }
    return false;
}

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
