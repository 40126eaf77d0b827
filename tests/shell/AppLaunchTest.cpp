// The built program started as an operator starts it, on a virtual X display with a profile of
// its own: its window "Vantelo" comes up at 1180 by 760 without a QML warning, and SIGINT and
// SIGHUP end it through the quit step that saves the open named session.
#include "JsonSettingsStore.h"
#include "Session.h"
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
#include <QTemporaryDir>
#include <QThread>

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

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

    // The sizes of the windows of that title, as the window tree lists them ("1180x760").
    QStringList windowSizes(const QString &title) const
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), name(), QStringLiteral("-root"),
                                                QStringLiteral("-tree")});
        if (!info.waitForFinished(10000))
            return {};
        QStringList sizes;
        const QRegularExpression size(QStringLiteral("\\s(\\d+x\\d+)[+-]"));
        for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1Char('"') + title + QLatin1Char('"')))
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

class AppLaunchTest : public ::testing::TestWithParam<SignalCase> {
protected:
    static void SetUpTestSuite()
    {
        application();
        display = std::make_unique<VirtualDisplay>();
    }
    static void TearDownTestSuite() { display.reset(); }

    static std::unique_ptr<VirtualDisplay> display;
};

std::unique_ptr<VirtualDisplay> AppLaunchTest::display;

TEST_P(AppLaunchTest, WindowComesUpAndTheSignalSavesTheNamedSession)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char *sub : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A saved show without videos, reopened at start because the settings name it.
    const QString sessions = home.filePath(QStringLiteral("data/Halvora Data/Sessions"));
    ASSERT_TRUE(SessionStore(sessions)
                    .save(Session(QStringLiteral("Matinee"), {}, true, std::nullopt, std::nullopt, std::nullopt))
                    .ok());
    JsonSettingsStore(home.filePath(QStringLiteral("config/Vantelo/Vantelo.json")))
        .setValue(QStringLiteral("lastSession"), QStringLiteral("Matinee"));
    const QString sessionFile = sessions + QStringLiteral("/Matinee.json");
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile session(sessionFile);
        ASSERT_TRUE(session.open(QIODevice::ReadWrite));
        ASSERT_TRUE(session.setFileTime(old, QFileDevice::FileModificationTime));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_MEDIA_BACKEND", "SESSION_MANAGER"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), display->name());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProgram(QStringLiteral(VANTELO_PROGRAM));
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));

    // Qt's hidden helper windows carry the title too, at 1 by 1.
    const QString controlSize = QStringLiteral("1180x760");
    QElapsedTimer waiting;
    waiting.start();
    while (!display->windowSizes(QStringLiteral("Vantelo")).contains(controlSize) && waiting.elapsed() < 30000
           && program.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(display->windowSizes(QStringLiteral("Vantelo")).contains(controlSize))
        << "no window \"Vantelo\" of 1180x760: " << display->windowSizes(QStringLiteral("Vantelo")).join(QLatin1Char(' ')).toStdString()
        << "\n" << program.readAllStandardError().toStdString();
    QThread::msleep(1500); // the launch steps run once the event loop does

    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam().number), 0);
    ASSERT_TRUE(program.waitForFinished(30000)) << GetParam().name << " did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("qrc:/"))) << "QML warnings:\n" << errors.toStdString();
    EXPECT_GT(QFileInfo(sessionFile).lastModified(), old.addDays(1)) << "the open session was not saved on quit";
}

INSTANTIATE_TEST_SUITE_P(Signals, AppLaunchTest,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"}, SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
