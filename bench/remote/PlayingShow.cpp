/*
 * Starts the program as a child process on a virtual display of its own, with a fresh profile
 * whose settings switch on the remote with a known code. It waits, through the remote's API, until
 * the program reports playing and then live, and then runs ClosingClients twice, against the state
 * and against the page. It returns the state run's figures, or nullopt when the port is taken, the
 * display or settings fail, the program never reaches those states, or either load run fails.
 */
#include "PlayingShow.h"

#include "BenchSupport.h"
#include "ChildProgram.h"
#include "ClosingClients.h"
#include "RawHttp.h"
#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace PlayingShow {

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;

constexpr quint16 port = 8090;
const QByteArray code = "1234";


// Any reply other than 200 gives an empty array, so waitForState treats errors as "not yet".
QByteArray body(const QByteArray &target)
{
    const RawHttp::Reply reply =
        RawHttp::exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0, 5000);
    return reply.bytes.startsWith("HTTP/1.1 200") ? RawHttp::body(reply.bytes) : QByteArray();
}

bool waitForState(const QByteArray &member, const ChildProgram &child, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 200 ms and gives up early if the child process exits.
    while (clock.elapsed() < limitMs && child.process.state() != QProcess::NotRunning) {
        if (body("/api/state?code=" + code).contains(member))
            return true;
        QThread::msleep(200);
    }
    return false;
}

} // namespace

std::optional<ClosingLoad> measure(const QString &program, const QString &clip, int connections, double seconds)
{
    print(QStringLiteral("the program playing a show: %1").arg(program));
    // A connection that succeeds means something already listens on the port. It is closed and the
    // measurement is skipped.
    const int taken = RawHttp::connectLoopback(port, 1000);
    if (taken >= 0) {
        ::close(taken);
        print(QStringLiteral("  skipped: port %1 is taken by another program").arg(port));
        return std::nullopt;
    }
    VirtualDisplay xvfb;
    // The display number is 90 plus the process id modulo 400, so it lies in 90..489. For example,
    // pid 12345 gives 435.
    if (!xvfb.start(90 + int(QCoreApplication::applicationPid() % 400), 600, QStringLiteral("1920x1080x24"))) {
        print(QStringLiteral("  FAIL: Xvfb did not start on %1").arg(xvfb.name()));
        return std::nullopt;
    }

    // A fresh profile with the remote switched on and a known code.
    QTemporaryDir profile;
    QProcessEnvironment environment = freshProfileEnvironment(xvfb.name(), profile.path());
    const QString settings = QDir(profile.path()).filePath(QStringLiteral("XDG_CONFIG_HOME/Vantelo"));
    QDir().mkpath(settings);
    QFile file(QDir(settings).filePath(QStringLiteral("Vantelo.json")));
    // If the settings file cannot be written, the function returns without printing a reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"remoteEnabled": true, "remoteCode": ")" + code + "\"}") < 0)
        return std::nullopt;
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
    const QString log = QDir(profile.path()).filePath(QStringLiteral("program.log"));
    ChildProgram child;
    child.process.setProcessEnvironment(environment);
    child.process.setProgram(program);
    child.process.setArguments({QStringLiteral("--preview"), QStringLiteral("2"), QStringLiteral("--videos"), clip, clip,
                                QStringLiteral("--play")});
    child.process.setStandardOutputFile(log);
    // Both output streams go to one log; stderr is appended so it does not truncate stdout's
    // output.
    child.process.setStandardErrorFile(log, QIODevice::Append);
    child.process.start();

    // Playing, then live (through the remote), with the preview windows drawing.
    if (!waitForState(R"("playing":true)", child, 120'000)) {
        print(QStringLiteral("  FAIL: the program did not play within 120 s; its log is %1").arg(log));
        // The profile is kept on failure so the log named above still exists.
        profile.setAutoRemove(false);
        return std::nullopt;
    }
    // The command's reply is ignored; success is judged by the state that follows.
    body("/api/cmd?a=live&code=" + code);
    if (!waitForState(R"("live":true)", child, 30'000)) {
        print(QStringLiteral("  FAIL: the program's monitors did not go live; its log is %1").arg(log));
        profile.setAutoRemove(false);
        return std::nullopt;
    }
    QThread::msleep(2000);

    print(QStringLiteral("  two videos of %1 playing live in preview windows on Xvfb %2, %3 closing clients, %4 s; "
                         "%5 processors")
              .arg(QFileInfo(clip).fileName(), xvfb.name()).arg(connections).arg(seconds)
              .arg(QThread::idealThreadCount()));
    std::optional<ClosingLoad> state;
    // The state runs first and the page second, under the same load. The -23 field width
    // left-aligns the label.
    for (const auto &[what, target] : {std::pair{"/api/state", "/api/state?code=" + code},
                                       std::pair{"/ (the page, no engine)", QByteArray("/")}}) {
        const QString before = loadAverage();
        const ClosingLoad load = ClosingClients::run(port, target, connections, seconds);
        print(QStringLiteral("  %1: %2  load average %3 → %4")
                  .arg(QLatin1String(what), -23).arg(ClosingClients::line(load), before, loadAverage()));
        // A failure in either run discards everything, including the state figures already taken.
        if (!load.failure.isEmpty())
            return std::nullopt;
        // Only the first run, the state, is returned.
        if (!state)
            state = load;
    }
    return state;
}

} // namespace PlayingShow
