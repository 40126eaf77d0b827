// Automated runs of the built program, as a test rig or CI script makes them: real players on
// real videos in preview windows on a virtual X display, each run on a fresh profile (its own
// home, settings and session folder), the synchronisation report read from the file it writes.
#include "JsonSettingsStore.h"
#include "SessionStore.h"
#include "../ProgramScheduling.h"
#include "../XvfbServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <signal.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// After the X11 headers, whose macros clash with names in Qt and GoogleTest.
#include "ControlWindowOnScreen.h"

namespace {

// A run writes its report 10 s after launching and quits; this bounds a hang, not the speed.
constexpr int runLimitMs = 90000;
// Bounds on a program that runs until it is told to quit: coming up, and ending after a signal.
constexpr int launchLimitMs = 60000;
constexpr int quitLimitMs = 60000;

const QString demoDir = QStringLiteral(VANTELO_DEMO_DIR);
const QString clipsDir = QStringLiteral(VANTELO_CLIPS_DIR);

QString demoVideo(int number)
{
    static const char *const names[] = {"1 Red", "2 Blue", "3 Green", "4 Orange", "5 Purple", "6 Teal"};
    return demoDir + QStringLiteral("/Demo ") + QLatin1String(names[number - 1]) + QStringLiteral(".mp4");
}

// A fresh home for one run: settings, sessions and caches of its own, no session bus and no
// MIDI server of the machine's, and the virtual display.
class Profile {
public:
    explicit Profile(const QString &display)
    {
        const QString root = m_folder.path();
        for (const char *sub : {"config", "data", "cache", "runtime"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                     | QFileDevice::ExeOwner);

        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.insert(QStringLiteral("HOME"), root);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        // An address with nothing behind it keeps libdbus from starting a bus of its own.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root
                                                                             + QStringLiteral("/no-bus"));
        m_environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                             QStringLiteral("vantelo-absent-%1").arg(QCoreApplication::applicationPid()));
        m_environment.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString sessionsFolder() const { return path(QStringLiteral("data/Halvora Data/Sessions")); }
    QString settingsFile() const { return path(QStringLiteral("config/Vantelo/Vantelo.json")); }
    const QProcessEnvironment &environment() const { return m_environment; }

private:
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
};

struct Outcome {
    bool finished = false; // ended by itself within the limit
    bool crashed = false;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QByteArray errors;
};

// One launch of the program; several may run at once.
class Launch {
public:
    Launch(const Profile &profile, const QStringList &arguments, const QString &workingFolder = {})
    {
        m_process.setProcessEnvironment(profile.environment());
        m_process.setProgram(QStringLiteral(VANTELO_PROGRAM));
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(workingFolder.isEmpty() ? profile.path(QString()) : workingFolder);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        ProgramScheduling::raise(m_process);
        m_clock.start();
        m_process.start();
        m_process.waitForStarted(10000);
    }

    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until `limitMs` after the launch.
    Outcome wait(int limitMs = runLimitMs)
    {
        Outcome outcome;
        const qint64 left = std::max<qint64>(1000, limitMs - m_clock.elapsed());
        if (!m_process.waitForFinished(int(left)))
            return outcome;
        outcome.finished = true;
        outcome.crashed = m_process.exitStatus() != QProcess::NormalExit;
        outcome.exitCode = m_process.exitCode();
        outcome.elapsedMs = m_clock.elapsed();
        outcome.errors = m_process.readAllStandardError();
        return outcome;
    }

    qint64 pid() const { return m_process.processId(); }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
};

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The titles of the X windows of the display (mapped or not).
QString windowTree(const QString &display)
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                            QStringLiteral("-tree")});
    tree.waitForFinished(10000);
    return QString::fromUtf8(tree.readAllStandardOutput());
}

// The control window ("… — Vantelo") once the X server shows it; 0 until then.
::Window shownControlWindow(Display *display)
{
    XWindowAttributes attributes;
    const ::Window window = ControlWindowOnScreen::find(display, attributes);
    return window && ControlWindowOnScreen::title(display, window).endsWith(QStringLiteral(" Vantelo")) ? window : 0;
}

// A press and release of the space bar, sent to the window as the X server would deliver them.
void pressSpace(Display *display, ::Window window)
{
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_space);
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent *>(&key));
    }
    XFlush(display);
}

std::string describe(const Outcome &run)
{
    return "finished=" + std::to_string(run.finished) + " crashed=" + std::to_string(run.crashed)
        + " exit=" + std::to_string(run.exitCode) + " after " + std::to_string(run.elapsedMs) + " ms; stderr:\n"
        + run.errors.toStdString();
}

class AutomatedRunTest : public ::testing::Test {
protected:
    // One screen: no external monitor.
    static void SetUpTestSuite() { xvfb = std::make_unique<XvfbServer>(QStringList{QStringLiteral("1280x720x24")}); }
    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(xvfb->display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(QFileInfo::exists(demoVideo(2))) << "the demo videos are not built";
    }

    static std::unique_ptr<XvfbServer> xvfb;
};

std::unique_ptr<XvfbServer> AutomatedRunTest::xvfb;

// The run's whole timeline: nothing plays, so both reports are exact.
TEST_F(AutomatedRunTest, PausedRunWritesBothReportsAndEndsByItself)
{
    Profile profile(xvfb->display());
    const QString report = profile.path(QStringLiteral("report.txt"));
    // Relative paths with spaces, from the demo folder as the working folder.
    Launch launch(profile,
                  {QStringLiteral("--preview"), QStringLiteral("2"), QStringLiteral("--videos"),
                   QStringLiteral("Demo 1 Red.mp4"), QStringLiteral("Demo 2 Blue.mp4"), QStringLiteral("--sync-report"),
                   report},
                  demoDir);
    const Outcome run = launch.wait();
    ASSERT_TRUE(run.finished) << "the run did not end by itself";
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_GE(run.elapsedMs, 9500) << "the second report comes 10 s after launching";

    EXPECT_EQ(readText(report).toStdString(),
              "playing=false currentTime=0.000 duration=20.000\n"
              "Window 1\tDemo 1 Red.mp4\t0.000\trate=0.0\n"
              "Window 2\tDemo 2 Blue.mp4\t0.000\trate=0.0\n"
              "spread_ms=0.0\n"
              "after seek to 12 (+2s):\n"
              "playing=false currentTime=12.000 duration=20.000\n"
              "Window 1\tDemo 1 Red.mp4\t12.000\trate=0.0\n"
              "Window 2\tDemo 2 Blue.mp4\t12.000\trate=0.0\n"
              "spread_ms=0.0\n"
              "ALLDONE");
    // Written under a temporary name and renamed: nothing else is left beside it.
    EXPECT_EQ(QDir(profile.path(QString())).entryList({QStringLiteral("report*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.txt")});
}

// Started 2 s in, the players run together; the seek at 8 s restarts them together at 12 s.
TEST_F(AutomatedRunTest, PlayingRunReportsPlayersRunningInStep)
{
    Profile profile(xvfb->display());
    const QString report = profile.path(QStringLiteral("report.txt"));
    Launch launch(profile, {QStringLiteral("--sync-report"), report, QStringLiteral("--play"),
                            QStringLiteral("--videos"), demoVideo(1), demoVideo(2), QStringLiteral("--preview"),
                            QStringLiteral("2")});
    const Outcome run = launch.wait();
    ASSERT_TRUE(run.finished) << "the run did not end by itself";
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, 0) << describe(run);

    const QStringList lines = readText(report).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10) << readText(report).toStdString();
    EXPECT_EQ(lines.at(4), QStringLiteral("after seek to 12 (+2s):"));
    EXPECT_EQ(lines.at(9), QStringLiteral("ALLDONE"));

    // Generous bounds: a start waits for the players' preroll, and CI machines are busy. At 8 s
    // the players have run for up to 6 s; at 10 s they run on from 12 s, or, on a slow machine,
    // still stand at 12 s waiting for their restart.
    struct Block {
        int first;
        double low, high;
        const char *rates;
    };
    for (const Block block : {Block{0, 0.1, 6.5, "1\\.0"}, Block{5, 12.0, 14.5, "1\\.0|0\\.0"}}) {
        SCOPED_TRACE("report from line " + std::to_string(block.first + 1));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^playing=true currentTime=\\d+\\.\\d{3} duration=20\\.000$"))
                        .match(lines.at(block.first))
                        .hasMatch())
            << lines.at(block.first).toStdString();
        QStringList rates;
        for (int window = 1; window <= 2; ++window) {
            const QString pattern = QStringLiteral("^Window %1\\tDemo %1 (Red|Blue)\\.mp4\\t(\\d+\\.\\d{3})\\trate=(%2)$");
            const QRegularExpressionMatch line = QRegularExpression(pattern.arg(window).arg(QLatin1String(block.rates)))
                                                     .match(lines.at(block.first + window));
            ASSERT_TRUE(line.hasMatch()) << lines.at(block.first + window).toStdString();
            const double time = line.captured(2).toDouble();
            EXPECT_GE(time, block.low);
            EXPECT_LE(time, block.high);
            rates << line.captured(3);
        }
        EXPECT_EQ(rates.first(), rates.last()) << "one player runs, the other does not";
        const QRegularExpressionMatch spread =
            QRegularExpression(QStringLiteral("^spread_ms=(\\d+\\.\\d)$")).match(lines.at(block.first + 3));
        ASSERT_TRUE(spread.hasMatch()) << lines.at(block.first + 3).toStdString();
        EXPECT_LT(spread.captured(1).toDouble(), 150.0) << "the players did not start together";
    }
}

// Space pressed the moment the control window appears, while the session's players still open
// (they do after the window's first frame): the start waits for all four and sets them running
// at one instant.
TEST_F(AutomatedRunTest, StartAskedAsTheWindowAppearsRunsPlayersInStep)
{
    Profile profile(xvfb->display());
    const QString report = profile.path(QStringLiteral("report.txt"));
    std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(qPrintable(xvfb->display())), XCloseDisplay);
    ASSERT_TRUE(display) << "cannot open " << xvfb->display().toStdString();
    // The program's short-lived windows may go between listing them and reading them: the error
    // that brings is no fault, where Xlib's default handler would end the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Launch launch(profile, {QStringLiteral("--preview"), QStringLiteral("4"), QStringLiteral("--videos"), demoVideo(1),
                            demoVideo(2), demoVideo(3), demoVideo(4), QStringLiteral("--sync-report"), report});

    // Checked often: the players open within a fraction of a second of the window's mapping.
    ::Window window = 0;
    while (!(window = shownControlWindow(display.get())) && launch.elapsedMs() < launchLimitMs && launch.running())
        QThread::msleep(2);
    ASSERT_NE(window, 0u) << "no control window within " << launchLimitMs / 1000 << " s: " << describe(launch.wait());
    pressSpace(display.get(), window);

    const Outcome run = launch.wait();
    ASSERT_TRUE(run.finished) << "the run did not end by itself";
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, 0) << describe(run);

    // The first report, 8 s after the players opened: all of them running since the start (on a
    // machine busy enough, the start may only just have come).
    const QString text = readText(report);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 14) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^playing=true currentTime=\\d+\\.\\d{3} duration=20\\.000$"))
                    .match(lines.at(0))
                    .hasMatch())
        << text.toStdString();
    for (int number = 1; number <= 4; ++number) {
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^Window %1\\tDemo %1 \\w+\\.mp4\\t(\\d+\\.\\d{3})\\trate=1\\.0$").arg(number))
                .match(lines.at(number));
        ASSERT_TRUE(line.hasMatch()) << "window " << number << " is not playing:\n" << text.toStdString();
        EXPECT_GT(line.captured(1).toDouble(), 0.0) << "window " << number << " has not moved:\n" << text.toStdString();
    }
    const QRegularExpressionMatch spread = QRegularExpression(QStringLiteral("^spread_ms=(\\d+\\.\\d)$")).match(lines.at(5));
    ASSERT_TRUE(spread.hasMatch()) << text.toStdString();
    // In the XML output, for the figures over many runs.
    RecordProperty("spread_ms", spread.captured(1).toStdString());
    // Started at one instant they read the same position to a fraction of a millisecond, busy
    // machine or not; players started one by one as they opened were 16 ms to a second apart.
    EXPECT_LT(spread.captured(1).toDouble(), 10.0) << "the players did not start together:\n" << text.toStdString();
}

// Three runs at once: the preview count clamped at both ends, and a report that cannot be
// written, which still ends the run and says why.
TEST_F(AutomatedRunTest, ArgumentEdgeCases)
{
    Profile tenProfile(xvfb->display());
    Profile zeroProfile(xvfb->display());
    Profile missingProfile(xvfb->display());
    const QString tenReport = tenProfile.path(QStringLiteral("report.txt"));
    const QString zeroReport = zeroProfile.path(QStringLiteral("report.txt"));
    const QString missingReport = missingProfile.path(QStringLiteral("missing/report.txt"));

    QStringList seven = {QStringLiteral("--preview"), QStringLiteral("10"), QStringLiteral("--videos")};
    for (int number = 1; number <= 6; ++number)
        seven << demoVideo(number);
    seven << clipsDir + QStringLiteral("/sd-640x480-3s.mp4") << QStringLiteral("--sync-report") << tenReport;
    Launch ten(tenProfile, seven);
    Launch zero(zeroProfile, {QStringLiteral("--preview"), QStringLiteral("0"), QStringLiteral("--videos"),
                              clipsDir + QStringLiteral("/name #1 100% done.mp4"),
                              clipsDir + QStringLiteral("/silent-640x480-2s.mp4"), QStringLiteral("--sync-report"),
                              zeroReport});
    Launch missing(missingProfile, {QStringLiteral("--preview"), QStringLiteral("1"), QStringLiteral("--videos"),
                                    demoVideo(1), QStringLiteral("--sync-report"), missingReport});

    const QRegularExpression windowLine(QStringLiteral("^(Window \\d+)\\t([^\\t]+)\\t"),
                                        QRegularExpression::MultilineOption);
    const auto shown = [&windowLine](const QString &report) {
        QStringList found;
        for (auto it = windowLine.globalMatch(report); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            found << match.captured(1) + QLatin1Char(' ') + match.captured(2);
        }
        return found;
    };

    {
        SCOPED_TRACE("--preview 10");
        const Outcome run = ten.wait();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        const QString report = readText(tenReport);
        EXPECT_TRUE(report.endsWith(QStringLiteral("\nALLDONE"))) << report.toStdString();
        QStringList sixWindows;
        for (int number = 1; number <= 6; ++number)
            sixWindows << QStringLiteral("Window %1 ").arg(number) + QFileInfo(demoVideo(number)).fileName();
        // Six windows at most: the seventh video has none.
        EXPECT_EQ(shown(report), sixWindows + sixWindows) << report.toStdString();
    }
    {
        SCOPED_TRACE("--preview 0");
        const Outcome run = zero.wait();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        const QString report = readText(zeroReport);
        EXPECT_TRUE(report.endsWith(QStringLiteral("\nALLDONE"))) << report.toStdString();
        const QString only = QStringLiteral("Window 1 name #1 100% done.mp4");
        EXPECT_EQ(shown(report), (QStringList{only, only})) << report.toStdString();
    }
    {
        SCOPED_TRACE("report in a missing folder");
        const Outcome run = missing.wait();
        ASSERT_TRUE(run.finished) << "the run must end even when its report cannot be written";
        EXPECT_FALSE(run.crashed) << describe(run);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_GE(run.elapsedMs, 9500);
        EXPECT_FALSE(QFileInfo::exists(missingProfile.path(QStringLiteral("missing"))));
        EXPECT_TRUE(run.errors.contains("couldn’t write the synchronisation report to " + missingReport.toUtf8()))
            << run.errors.toStdString();
    }
}

// SIGTERM, as a service manager or `kill` sends it, takes the Quit command's way: the open
// named session is saved before the program ends.
TEST_F(AutomatedRunTest, SigtermSavesTheNamedSession)
{
    Profile profile(xvfb->display());
    Assignment video;
    video.videoPath = demoVideo(3);
    ASSERT_TRUE(SessionStore(profile.sessionsFolder())
                    .save(Session(QStringLiteral("Stage Left"), {video}, false, std::nullopt, std::nullopt, std::nullopt))
                    .ok());
    JsonSettingsStore(profile.settingsFile()).setValue(QStringLiteral("lastSession"), QStringLiteral("Stage Left"));
    const QString sessionFile = profile.sessionsFolder() + QStringLiteral("/Stage Left.json");
    // An old time on the file: the save on quit gives it a new one.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile session(sessionFile);
        ASSERT_TRUE(session.open(QIODevice::ReadWrite));
        ASSERT_TRUE(session.setFileTime(old, QFileDevice::FileModificationTime));
    }

    Launch launch(profile, {});
    // The launch steps have reopened the session once the engine's start wrote the settings
    // it mirrors (the light offset among them); the control window is up before them.
    QElapsedTimer waiting;
    waiting.start();
    const auto launched = [&] {
        return windowTree(xvfb->display()).contains(QStringLiteral(" Vantelo\""))
            && readText(profile.settingsFile()).contains(QStringLiteral("\"lightOffsetMs\""));
    };
    while (!launched() && waiting.elapsed() < launchLimitMs && launch.running())
        QThread::msleep(100);
    ASSERT_TRUE(launch.running()) << "the program ended before its launch steps ran: " << describe(launch.wait());
    ASSERT_TRUE(launched()) << "waited " << launchLimitMs / 1000 << " s for the window \"… — Vantelo\" and the launch steps";
    ASSERT_EQ(::kill(pid_t(launch.pid()), SIGTERM), 0);

    const Outcome run = launch.wait(int(launch.elapsedMs()) + quitLimitMs);
    ASSERT_TRUE(run.finished) << "SIGTERM did not end the program within " << quitLimitMs / 1000 << " s";
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    const QFileInfo saved(sessionFile);
    EXPECT_GT(saved.lastModified(), old.addDays(1)) << "the open session was not saved on quit";
    EXPECT_TRUE(readText(sessionFile).contains(QStringLiteral("Demo 3 Green.mp4")));
}

} // namespace
