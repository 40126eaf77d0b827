// Runs the built program's screen listing against real X servers and Qt's offscreen screens.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace {

// The default value (finished false, exit code -1, no output) is what a run that hung returns.
// finished is true only for a normal exit, so a crash also reads as not finished.
struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// The program with a clean graphics environment plus the given variables.
Outcome listScreens(const QList<std::pair<QString, QString>> &variables, QStringList arguments = {})
{
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM inherited from the session running the tests
    // are dropped. That way each case's graphics backend comes only from the variables it passes,
    // and the developer's own desktop cannot leak into the listing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : variables)
        environment.insert(name, value);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(VANTELO_PROGRAM));
    // Any non-empty argument list replaces the default entirely, so a caller passing arguments
    // must include --list-screens itself.
    process.setArguments(arguments.isEmpty() ? QStringList{QStringLiteral("--list-screens")} : arguments);
    process.start();
    // After 60 seconds the child is killed and reaped before the default Outcome is returned. A
    // hang therefore fails the test instead of stalling the suite.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // Only standard output is kept; anything the program writes to standard error is not compared.
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(), process.readAllStandardOutput()};
}

// A display number that no X server holds: no socket and no lock file.
QString deadDisplay()
{
    // Tries display numbers 97 through 399 and returns the first one with neither the X socket nor
    // the lock file present.
    for (int n = 97; n < 400; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    // Reached only when every number in the range is taken; this value is returned without being
    // checked.
    return QStringLiteral(":399");
}

class ListScreensTest : public ::testing::Test {
protected:
    // One virtual X server with two screens, 1920x1080 and 1280x720 at depth 24, is shared by
    // every test in the suite. Each test checks display() for an empty string to learn that it
    // failed to start.
    static void SetUpTestSuite() { xvfb = std::make_unique<XvfbServer>(QStringList{QStringLiteral("1920x1080x24"), QStringLiteral("1280x720x24")}); }
    static void TearDownTestSuite() { xvfb.reset(); }

    static std::unique_ptr<XvfbServer> xvfb;
};

std::unique_ptr<XvfbServer> ListScreensTest::xvfb;

// The expected lines are tab-separated: a 1-based index, a name, a pixel size, an id and a role.
// The first screen is the control screen and each later one is an output.
TEST_F(ListScreensTest, TwoXScreensGiveTwoLinesControlFirst)
{
    ASSERT_FALSE(xvfb->display().isEmpty()) << "Xvfb did not start";
    const Outcome run = listScreens({{QStringLiteral("DISPLAY"), xvfb->display()}});
    ASSERT_TRUE(run.finished) << "the program crashed or hung";
    EXPECT_EQ(run.exitCode, 0);
    // Xvfb's screens report no maker, model or serial: number 0, named after the X output.
    EXPECT_EQ(run.output, "1\tscreen\t1920x1080\tid=0\tcontrol\n"
                          "2\tscreen\t1280x720\tid=0\toutput\n");
}

// Both modes are requested, and the listing must take precedence. Only the first line is checked,
// so whatever follows it is not asserted.
TEST_F(ListScreensTest, ListingWinsOverTheMidiSelfTest)
{
    ASSERT_FALSE(xvfb->display().isEmpty()) << "Xvfb did not start";
    const Outcome run = listScreens({{QStringLiteral("DISPLAY"), xvfb->display()}},
                                    {QStringLiteral("--midi-selftest"), QStringLiteral("--list-screens")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith("1\tscreen\t1920x1080\tid=0\tcontrol\n")) << run.output.toStdString();
}

TEST_F(ListScreensTest, SizesAreInPixelsAndNamesComeFromTheSystem)
{
    struct Case {
        const char *what;
        const char *config;
        const char *expected;
    };
    // The size printed is the logical size times the device pixel ratio, with fractions dropped.
    // For example, 1440x900 at 2 gives 2880x1800, and 1281x721 at 1.5 gives 1921.5x1081.5, printed
    // as 1921x1081; a ratio of 1 leaves 1920x1080 unchanged.
    const Case cases[] = {
        {"one scaled screen",
         R"({"screens": [{"name": "Built-in", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96, "dpr": 2}]})",
         "1\tBuilt-in\t2880x1800\tid=0\tcontrol\n"},
        {"fractional scale is truncated",
         R"({"screens": [{"name": "Desk", "x": 0, "y": 0, "width": 1281, "height": 721, "logicalDpi": 96, "dpr": 1.5},
                         {"name": "Wall", "x": 1281, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1}]})",
         "1\tDesk\t1921x1081\tid=0\tcontrol\n2\tWall\t1920x1080\tid=0\toutput\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and its file are removed when each iteration ends. The file is closed before
        // the program starts so the child reads the complete JSON.
        QTemporaryDir folder;
        const QString configPath = folder.filePath(QStringLiteral("screens.json"));
        QFile config(configPath);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(c.config);
        config.close();

        const Outcome run = listScreens(
            {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + configPath}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, c.expected);
    }
}

TEST_F(ListScreensTest, WithoutADisplayNothingIsListedAndTheExitIsClean)
{
    // Covers no graphics variables at all, an X display nobody holds, xcb forced with and without
    // such a display, wayland forced, and a named Wayland socket. Every one must exit with code 0
    // and print nothing.
    const QList<std::pair<QString, QString>> cases[] = {
        {},
        {{QStringLiteral("DISPLAY"), deadDisplay()}},
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}, {QStringLiteral("DISPLAY"), deadDisplay()}},
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}},
        {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0")}},
    };
    for (const auto &variables : cases) {
        // Builds a NAME=value list for the trace so a failure shows which environment caused it;
        // the empty case traces as an empty string.
        QStringList described;
        for (const auto &[name, value] : variables)
            described << name + QLatin1Char('=') + value;
        SCOPED_TRACE(described.join(QLatin1Char(' ')).toStdString());
        const Outcome run = listScreens(variables);
        ASSERT_TRUE(run.finished) << "the program aborted";
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, QByteArray());
    }
}

} // namespace
