// The built program started as an operator starts it, on a virtual X display with a profile of
// its own: its window "Matinee — Vantelo" comes up at 1180 by 760 without a QML warning, and SIGINT,
// SIGHUP and an early SIGTERM end it through the quit step that saves the open named session. The
// window shows the session that opens from its first frame on: its name in the title, its row
// selected in the sidebar.
#include "JsonSettingsStore.h"
#include "LightButtons.h"
#include "Session.h"
#include "SessionJson.h"
#include "SessionLimits.h"
#include "SessionStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "ProgramScheduling.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// After the X11 headers, whose macros clash with names in Qt and GoogleTest.
#include "ControlWindowOnScreen.h"

#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Bounds on a busy machine: the window and the launch steps coming up, and quitting.
constexpr int launchLimitMs = 60000;
constexpr int quitLimitMs = 60000;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "app-launch-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One X screen the size of a laptop's, on a display number Xvfb picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() : m_server(QStringList{QStringLiteral("1280x800x24")}) {}

    const QString &name() const { return m_server.display(); } // empty when Xvfb did not come up

    // The sizes of the windows whose title starts with `first` and ends with `last`, as the
    // window tree lists them ("1180x760"); what stands between is left to the tree's encoding.
    QStringList windowSizes(const QString &first, const QString &last) const
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), name(), QStringLiteral("-root"),
                                                QStringLiteral("-tree")});
        if (!info.waitForFinished(10000))
            return {};
        QStringList sizes;
        const QRegularExpression size(QStringLiteral("\\s(\\d+x\\d+)[+-]"));
        for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1Char('"') + first) && line.contains(last + QLatin1Char('"')))
                sizes << size.match(line).captured(1);
        }
        return sizes;
    }

private:
    XvfbServer m_server;
};

struct SignalCase {
    int number;
    const char *name;
};

void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << c.name;
}

// Cases of one kind that share one virtual display.
template <typename Case>
class OnVirtualDisplay : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        application();
        display = std::make_unique<VirtualDisplay>();
    }
    static void TearDownTestSuite() { display.reset(); }

    static inline std::unique_ptr<VirtualDisplay> display;
};

class AppLaunchTest : public OnVirtualDisplay<SignalCase> {};

// A profile of its own in a temporary home: by default a saved show "Matinee" without videos,
// reopened at start because the settings name it, its file three days old. A profile with an empty
// `lastSession` is a fresh one: nothing saved, so the demo show opens.
class Profile {
public:
    explicit Profile(const QString &lastSession = QStringLiteral("Matinee"), const QList<Assignment> &videos = {})
    {
        for (const char *sub : {"config", "data", "cache", "runtime"})
            QDir(m_home.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        JsonSettingsStore settings(m_home.filePath(QStringLiteral("config/Vantelo/Vantelo.json")));
        // A launch without arguments asks the update server after 5 s: here only this computer,
        // where nothing answers.
        settings.setValue(QStringLiteral("updateFeedURL"), QStringLiteral("http://127.0.0.1:9/update.json"));
        if (lastSession.isEmpty()) {
            m_ready = true;
            return;
        }
        const QString sessions = m_home.filePath(QStringLiteral("data/Halvora Data/Sessions"));
        m_ready = SessionStore(sessions)
                      .save(Session(lastSession, videos, true, std::nullopt, std::nullopt, std::nullopt))
                      .ok();
        settings.setValue(QStringLiteral("lastSession"), lastSession);
        m_sessionFile = sessions + QLatin1Char('/') + SessionStore::fileName(lastSession);
        QFile session(m_sessionFile);
        m_ready = m_ready && session.open(QIODevice::ReadWrite) && session.setFileTime(old(), QFileDevice::FileModificationTime);
    }

    bool isReady() const { return m_home.isValid() && m_ready; }

    // The built program on this profile and that display.
    bool start(QProcess &program, const QString &display) const
    {
        program.setProcessEnvironment(environment(display));
        program.setProgram(QStringLiteral(VANTELO_PROGRAM));
        // Started as from a desktop: not one more process among the test runner's busy ones.
        ProgramScheduling::raise(program);
        program.start();
        return program.waitForStarted(10000);
    }
    static QDateTime old() { return QDateTime::currentDateTime().addDays(-3).addSecs(-60); }
    // The engine's start writes the settings it mirrors (the light offset among them) before it
    // reopens the last session, in the launch steps that run once the event loop does.
    bool launchStepsRan() const
    {
        QFile settings(m_home.filePath(QStringLiteral("config/Vantelo/Vantelo.json")));
        return settings.open(QIODevice::ReadOnly) && settings.readAll().contains("\"lightOffsetMs\"");
    }
    bool sessionSaved() const { return QFileInfo(m_sessionFile).lastModified() > old().addDays(1); }
    const QString &sessionFile() const { return m_sessionFile; }
    bool sessionIntact() const
    {
        const auto session = SessionStore(QFileInfo(m_sessionFile).path()).load(QStringLiteral("Matinee"));
        return session.ok() && session.value().name == QStringLiteral("Matinee");
    }

    QProcessEnvironment environment(const QString &display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_MEDIA_BACKEND", "SESSION_MANAGER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + m_home.filePath(QStringLiteral("no-bus")));
        environment.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        return environment;
    }

private:
    QTemporaryDir m_home;
    QString m_sessionFile;
    bool m_ready = false;
};

// Whether the process catches that signal now (the SigCgt mask of /proc/PID/status).
bool catchesSignal(qint64 pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (number - 1)) & 1;
        }
    }
    return false;
}

TEST_P(AppLaunchTest, WindowComesUpAndTheSignalSavesTheNamedSession)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    Profile profile;
    ASSERT_TRUE(profile.isReady());

    QProcess program;
    ASSERT_TRUE(profile.start(program, display->name()));

    // Qt's hidden helper windows carry the title too, at 1 by 1. The control window's title
    // starts with the open session's name.
    const QString controlSize = QStringLiteral("1180x760");
    const auto controlWindows = [&] { return display->windowSizes(QStringLiteral("Matinee "), QStringLiteral(" Vantelo")); };
    QElapsedTimer waiting;
    waiting.start();
    while (!controlWindows().contains(controlSize) && waiting.elapsed() < launchLimitMs && program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(controlWindows().contains(controlSize))
        << "waited " << launchLimitMs / 1000 << " s for a window \"Matinee \u2014 Vantelo\" of 1180x760: "
        << controlWindows().join(QLatin1Char(' ')).toStdString() << "\n"
        << program.readAllStandardError().toStdString();
    while (!profile.launchStepsRan() && waiting.elapsed() < launchLimitMs && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(profile.launchStepsRan()) << "waited " << launchLimitMs / 1000 << " s for the launch steps";

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam().number), 0);
    ASSERT_TRUE(program.waitForFinished(quitLimitMs)) << GetParam().name << " did not end the program within "
                                                      << quitLimitMs / 1000 << " s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("qrc:/"))) << "QML warnings:\n" << errors.toStdString();
    EXPECT_TRUE(profile.sessionSaved()) << "the open session was not saved on quit";
}

// A SIGTERM as soon as the program catches it, long before its window or event loop exist,
// still ends it through the quit step, never by the signal's default action.
TEST_F(AppLaunchTest, ATermSignalDuringStartUpTakesTheSavingQuitPath)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    Profile profile;
    ASSERT_TRUE(profile.isReady());

    QProcess program;
    ASSERT_TRUE(profile.start(program, display->name()));
    QElapsedTimer waiting;
    waiting.start();
    while (!catchesSignal(program.processId(), SIGTERM) && program.state() == QProcess::Running
           && waiting.elapsed() < launchLimitMs)
        QThread::usleep(200);
    ASSERT_TRUE(catchesSignal(program.processId(), SIGTERM))
        << "waited " << launchLimitMs / 1000 << " s for the program to catch SIGTERM";

    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(quitLimitMs)) << "SIGTERM did not end the program within "
                                                      << quitLimitMs / 1000 << " s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "killed by the signal's default action";
    EXPECT_EQ(program.exitCode(), 0);
    // Saved when the launch steps had reopened it, untouched when the signal came first.
    EXPECT_TRUE(profile.sessionIntact()) << "the saved session was lost or damaged";
}

// What the control window shows at a moment, read from the X server.
struct Seen {
    bool exists = false;  // viewable, at least 400 by 300
    QString title;        // as window managers read it
    bool drawn = false;   // its pixels show many colours, as a drawn window does
    bool rowSelected = false; // a row of the sidebar has the selection's blue
};

// The program's control window on `display`: what it shows at this moment.
Seen lookAtControlWindow(Display *display)
{
    Seen seen;
    XWindowAttributes attributes{};
    const ::Window window = ControlWindowOnScreen::find(display, attributes);
    if (!window)
        return seen;
    seen.exists = true;
    seen.title = ControlWindowOnScreen::title(display, window);
    const ControlWindowOnScreen::Pixels pixels = ControlWindowOnScreen::look(display, window, attributes);
    seen.drawn = pixels.drawn;
    seen.rowSelected = pixels.rowSelected;
    return seen;
}

struct FirstFrameCase {
    const char *name;
    const char *lastSession; // empty: a fresh profile
    const char *title;
};

void PrintTo(const FirstFrameCase &c, std::ostream *out)
{
    *out << c.name;
}

class FirstFrameTest : public OnVirtualDisplay<FirstFrameCase> {};

// From the moment the control window is on the screen, and in its first drawn frame, it shows the
// session that opens: never "New Session — Vantelo" over an empty sidebar ("No Shows") while the
// engine has yet to start, which an operator reads as lost shows.
TEST_P(FirstFrameTest, TheWindowShowsTheOpeningSessionFromItsFirstFrame)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    const QDir demo(QFileInfo(QStringLiteral(VANTELO_PROGRAM)).dir().filePath(QStringLiteral("Demo")));
    Assignment video;
    video.videoPath = demo.filePath(QStringLiteral("Demo 1 Red.mp4"));
    Profile profile(QString::fromUtf8(GetParam().lastSession), {video});
    ASSERT_TRUE(profile.isReady());
    const QString wanted = QString::fromUtf8(GetParam().title);

    std::unique_ptr<Display, int (*)(Display *)> x(XOpenDisplay(display->name().toLocal8Bit().constData()), XCloseDisplay);
    ASSERT_TRUE(x) << "no connection to " << display->name().toStdString();
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }); // a window may go while it is read

    QProcess program;
    ASSERT_TRUE(profile.start(program, display->name()));
    QElapsedTimer waiting;
    waiting.start();
    Seen seen;
    while (!seen.exists && waiting.elapsed() < launchLimitMs && program.state() == QProcess::Running)
        seen = lookAtControlWindow(x.get());
    ASSERT_TRUE(seen.exists) << "no control window within " << launchLimitMs / 1000 << " s\n"
                             << program.readAllStandardError().toStdString();
    const QString firstTitle = seen.title;
    while (!seen.drawn && waiting.elapsed() < launchLimitMs && program.state() == QProcess::Running)
        seen = lookAtControlWindow(x.get());
    ASSERT_TRUE(seen.drawn) << "the control window was not drawn within " << launchLimitMs / 1000 << " s";

    EXPECT_EQ(firstTitle.toStdString(), wanted.toStdString()) << "the title when the window first appeared";
    EXPECT_EQ(seen.title.toStdString(), wanted.toStdString()) << "the title of the first drawn frame";
    EXPECT_TRUE(seen.rowSelected) << "the first drawn frame's sidebar has no session selected";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(quitLimitMs));
}

// A show that opens but cannot be saved: its one video wants so many monitors that its file,
// which leaves out what has a default, holds 250,000 JSON values, and the written form, which
// spells the defaults out, more. A bound that only saving finds.
QByteArray unsavableShow()
{
    const QByteArray key = R"({"displayID":99,"height":600,"index":0,"name":"Gone","width":800})";
    // Ten values besides the monitors' six each: the document, its five members with the list
    // of videos, the video and its four members with the list of monitors.
    const qsizetype keys = (SessionLimits::maxValues - 10) / 6;
    QByteArray extras;
    extras.reserve(keys * (key.size() + 1));
    for (qsizetype i = 0; i < keys; ++i)
        extras += (i ? "," : "") + key;
    return R"({"assignments":[{"extraScreens":[)" + extras
        + R"(],"muted":false,"videoPath":"/nowhere/show.mp4","volume":1}],"loop":false,"name":"Matinee","version":1})";
}

// The viewable top-level window titled exactly `title` (Qt's 1 by 1 helper windows left out); 0
// when none is there.
::Window windowTitled(Display *display, const QString &title)
{
    ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width > 1 && ControlWindowOnScreen::title(display, children[i]) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// What a desktop's close button sends a window.
void askToClose(Display *display, ::Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Closing the control window with a session that cannot be saved shows why and offers to stay;
// staying keeps the program running and asking. A SIGTERM, which nobody can answer, still ends it
// and says on standard error what was lost; the last saved file stays as it was.
TEST_F(AppLaunchTest, ASessionThatCannotBeSavedIsToldWhenQuitting)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    Profile profile;
    ASSERT_TRUE(profile.isReady());
    const QByteArray show = unsavableShow();
    {
        QFile file(profile.sessionFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(show), show.size());
    }
    const Result<Session> opened = SessionJson::read(show);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    // As the program saves it: every default spelt out.
    Session saved = *opened;
    saved.cues = QList<LightCue>();
    saved.lightButtons = LightButtons::defaultNames();
    saved.lightNotes = LightButtons::defaultNotes();
    saved.assignments[0].scaling = ScalingMode::fit;
    ASSERT_FALSE(SessionJson::write(saved).ok()) << "the fixture must be one that cannot be saved";

    std::unique_ptr<Display, int (*)(Display *)> x(XOpenDisplay(display->name().toLocal8Bit().constData()), XCloseDisplay);
    ASSERT_TRUE(x) << "no connection to " << display->name().toStdString();
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }); // a window may go while it is read

    QProcess program;
    ASSERT_TRUE(profile.start(program, display->name()));
    const QString title = QStringLiteral("Matinee \u2014 Vantelo");
    QElapsedTimer waiting;
    waiting.start();
    ::Window control = 0;
    while ((!control || !profile.launchStepsRan()) && waiting.elapsed() < launchLimitMs
           && program.state() == QProcess::Running) {
        control = windowTitled(x.get(), title);
        program.waitForFinished(50); // a pause that also sees the program end
    }
    ASSERT_TRUE(control && profile.launchStepsRan()) << "no window \"" << title.toStdString() << "\" within "
                                                     << launchLimitMs / 1000 << " s\n"
                                                     << program.readAllStandardError().toStdString();

    // The alert carries the program's name as its title.
    const auto alertShown = [&] {
        waiting.restart();
        ::Window alert = 0;
        while (!alert && waiting.elapsed() < launchLimitMs && program.state() == QProcess::Running) {
            alert = windowTitled(x.get(), QStringLiteral("Vantelo"));
            program.waitForFinished(50);
        }
        return alert;
    };
    askToClose(x.get(), control);
    const ::Window alert = alertShown();
    ASSERT_TRUE(alert) << "closing the control window showed no alert; the program "
                       << (program.state() == QProcess::Running ? "runs" : "ended") << "\n"
                       << program.readAllStandardError().toStdString();
    askToClose(x.get(), alert); // as Cancel
    waiting.restart();
    while (windowTitled(x.get(), QStringLiteral("Vantelo")) && waiting.elapsed() < launchLimitMs)
        program.waitForFinished(50);
    // Still there and still asking: the window's closing was refused, not merely delayed.
    askToClose(x.get(), control);
    EXPECT_TRUE(alertShown()) << "after Cancel, closing again asks again";
    EXPECT_EQ(windowTitled(x.get(), title), control);

    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(quitLimitMs)) << "SIGTERM did not end the program within "
                                                      << quitLimitMs / 1000 << " s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Vantelo: Couldn’t save “Matinee” at quit: the session’s file would "
                                               "hold more than 250,000 JSON values. The changes since it was last "
                                               "saved are lost.\n")))
        << errors.toStdString();
    // Said when the teardown overruns its bound, as it may on a busy machine.
    EXPECT_FALSE(errors.contains(QStringLiteral("after the session was saved"))) << errors.toStdString();
    QFile file(profile.sessionFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == show) << "the last saved file was changed";
}

// The files renamed into a folder from now on, as a whole-file write puts each one in place:
// one name per write.
class RenamesInto {
public:
    // The kernel merges an event into the one before it when both are alike, cookie aside: two
    // renames onto one name would read as one. The temporary names moved away, each its own,
    // stand between them.
    explicit RenamesInto(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO) >= 0;
    }
    ~RenamesInto()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RenamesInto(const RenamesInto &) = delete;
    RenamesInto &operator=(const RenamesInto &) = delete;

    bool isWatching() const { return m_watching; }
    // The names renamed in since the last call.
    QStringList names()
    {
        QStringList names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (const char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0 && event->mask & IN_MOVED_TO)
                    names << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
    bool m_watching = false;
};

// Closing the control window with a session that saves: the quit's asking stores it and the quit
// step after it writes it no second time.
TEST_F(AppLaunchTest, ClosingTheWindowWritesTheSessionOnce)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    Profile profile;
    ASSERT_TRUE(profile.isReady());
    std::unique_ptr<Display, int (*)(Display *)> x(XOpenDisplay(display->name().toLocal8Bit().constData()), XCloseDisplay);
    ASSERT_TRUE(x) << "no connection to " << display->name().toStdString();
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }); // a window may go while it is read

    QProcess program;
    ASSERT_TRUE(profile.start(program, display->name()));
    const QString title = QStringLiteral("Matinee \u2014 Vantelo");
    QElapsedTimer waiting;
    waiting.start();
    ::Window control = 0;
    while ((!control || !profile.launchStepsRan()) && waiting.elapsed() < launchLimitMs
           && program.state() == QProcess::Running) {
        control = windowTitled(x.get(), title);
        program.waitForFinished(50); // a pause that also sees the program end
    }
    ASSERT_TRUE(control && profile.launchStepsRan()) << "no window \"" << title.toStdString() << "\" within "
                                                     << launchLimitMs / 1000 << " s\n"
                                                     << program.readAllStandardError().toStdString();

    RenamesInto renames(QFileInfo(profile.sessionFile()).path());
    ASSERT_TRUE(renames.isWatching());
    askToClose(x.get(), control);
    ASSERT_TRUE(program.waitForFinished(quitLimitMs)) << "closing the control window did not end the program within "
                                                      << quitLimitMs / 1000 << " s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("Couldn’t save"))) << errors.toStdString();
    EXPECT_TRUE(profile.sessionSaved()) << "the open session was not saved on quit";
    const QString fileName = QFileInfo(profile.sessionFile()).fileName();
    EXPECT_EQ(renames.names().count(fileName), 1) << "writes of " << fileName.toStdString() << " at quit";
}

INSTANTIATE_TEST_SUITE_P(Profiles, FirstFrameTest,
                         ::testing::Values(FirstFrameCase{"SavedLastSession", "C", "C \u2014 Vantelo"},
                                           FirstFrameCase{"FreshProfile", "", "Demo Show \u2014 Vantelo"}),
                         [](const auto &test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, AppLaunchTest,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"}, SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
