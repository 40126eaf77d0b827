// The move and install scripts run alone, as the program starts them, with a sleep as the
// running program: they wait for it, swap, keep or restore the bundles, and start the result.
#include "ChildProcess.h"
#include "UpdateFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace UpdateTest;

// Fixture for one script run: a fake home, a running program whose pid the script waits on, and
// the script process itself. Each test follows the same order: lay out bundles, call start, call
// quitAndFinish, then check what launched and what is left on disk.
class UpdateScripts : public ::testing::Test {
protected:
    // Runs before each test body under gtest.
    void SetUp() override { application(); }

    // The target, log and desktop entry all lie under m_home.home(), so the scripts only touch the
    // fixture's home.
    QString target() const { return m_home.home() + QStringLiteral("/Applications/Vantelo.AppDir"); }
    // The install script takes this path as its first argument and appends to it.
    QString log() const { return m_home.home() + QStringLiteral("/.local/state/Vantelo/Vantelo-Update.log"); }
    QString entry() const { return m_home.home() + QStringLiteral("/.local/share/applications/vantelo.desktop"); }

    // Starts the script as the program would, with a stand-in mv on the path that refuses one
    // rename: "swap" (the copy into place), "aside" (the old bundle aside), or none.
    void start(const QString &script, const QStringList &arguments, const QString &refuse = {})
    {
        // The fake mv goes into bin, which the next lines put at the front of PATH, so every bare
        // mv in the script resolves to it.
        const QString bin = m_home.path(QStringLiteral("bin"));
        // The loop leaves last set to the final argument, the destination. With REFUSE=aside, any
        // rename to a path ending in .old exits 1. With REFUSE=swap, mv X.new X fails because
        // X.new is not last, while mv src X.new still passes. Every other call reaches the real
        // /bin/mv.
        writeFile(bin + QStringLiteral("/mv"),
                  "#!/bin/sh\n"
                  "for last in \"$@\"; do :; done\n"
                  "case $REFUSE:$last in\n"
                  "  aside:*.old) exit 1 ;;\n"
                  "  swap:*) for arg in \"$@\"; do case $arg in *.new) [ \"$arg\" != \"$last\" ] && exit 1 ;; esac; done ;;\n"
                  "esac\n"
                  "exec /bin/mv \"$@\"\n",
                  executable);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        // An empty refuse makes the case word start with a colon, which matches neither pattern,
        // so every rename goes through.
        environment.insert(QStringLiteral("REFUSE"), refuse);
        m_script.setProcessEnvironment(environment);
        // With bash -c, the word after the script text becomes $0, so the test's arguments arrive
        // as $1 onward, in the order each test lists.
        m_script.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral("-c"), ChildProcess::scriptText(script),
                                                                QStringLiteral("vantelo")} + arguments);
        // Waiting for bash to start means the 700 ms window in quitAndFinish begins with the
        // script actually running.
        ASSERT_TRUE(m_script.waitForStarted());
    }

    // The program quits; the script then runs to its end.
    void quitAndFinish()
    {
        // While the program runs, the script only waits.
        EXPECT_FALSE(m_script.waitForFinished(700));
        // Ends the process whose pid was passed as the script's pid argument, which is what the
        // script waits for.
        m_program.quit();
        // The 20 second bound covers the wait, the renames and starting the program.
        ASSERT_TRUE(m_script.waitForFinished(20000));
    }

    // The single program started since, by its path.
    QString launched()
    {
        // Launches are recorded some time after the script starts the program, so this polls until
        // at least one appears.
        waitFor([this] { return !m_home.launches().isEmpty(); });
        const auto launches = m_home.launches();
        EXPECT_EQ(launches.size(), 1);
        // The empty check keeps a timed-out wait from reading the first element of an empty list.
        return launches.isEmpty() ? QString() : launches.first().first;
    }

    QStringList logLines() const
    {
        // SkipEmptyParts drops the empty piece after the final newline, so a log of "a\nb\n" gives
        // two lines.
        return QString::fromUtf8(readFile(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // One installation in the log: its opening line first, its outcome last (the tools' own
    // complaints stand between).
    void expectLogged(const QString &outcome) const
    {
        const QStringList lines = logLines();
        // The lines are joined with | so that a failure message shows the whole log on one line.
        const std::string text = lines.join(QLatin1Char('|')).toStdString();
        ASSERT_GE(lines.size(), 2) << text;
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("=== update "))) << text;
        // Exactly one opening line, so a log holding two runs fails the check.
        EXPECT_EQ(lines.filter(QStringLiteral("=== update ")).size(), 1) << text;
        EXPECT_EQ(lines.last().toStdString(), outcome.toStdString()) << text;
    }

    // The fake home that holds every bundle, the log, the desktop entry and the bin directory.
    Home m_home;
    RunningProgram m_program;
    // Members are destroyed in reverse order, so m_script and m_program go before m_home.
    QProcess m_script;
};

TEST_F(UpdateScripts, MoveSwapsTheCopyInTrashesTheSourceAndStartsTheMovedCopy)
{
    const QString source = m_home.home() + QStringLiteral("/Downloads/Vantelo.AppDir");
    ASSERT_TRUE(makeStandInBundle(source, QStringLiteral("0.21.2")));
    ASSERT_TRUE(makeStandInBundle(target() + QStringLiteral(".new"), QStringLiteral("0.21.2")));
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.19.0"))); // an older copy already there
    const QString trashed = m_home.home() + QStringLiteral("/.local/share/Trash/files/Vantelo 1700000000.AppDir");
    const QString record = m_home.home() + QStringLiteral("/.local/share/Trash/info/Vantelo 1700000000.AppDir.trashinfo");
    // The record exists beforehand so the failed-swap test can check that the script deletes it.
    ASSERT_TRUE(writeFile(record, "[Trash Info]\n"));
    // Creates Trash/files so the source has a parent directory to be moved into.
    QDir().mkpath(QFileInfo(trashed).absolutePath());

    // Move arguments are: pid, target, desktop entry, source, trashed path, record.
    start(QStringLiteral("MoveScript"), {QString::number(m_program.pid()), target(), entry(), source, trashed, record});
    // Checked straight after start, while the program still runs and the script is only waiting.
    EXPECT_TRUE(QFileInfo::exists(target() + QStringLiteral(".new"))) << "nothing moves while the program runs";
    quitAndFinish();

    EXPECT_EQ(launched(), target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".old"))) << "the older copy is gone";
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.21.2"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo(trashed + QStringLiteral("/AppRun")).isFile());
    EXPECT_TRUE(QFileInfo::exists(record));
    const QByteArray desktop = readFile(entry());
    // The Exec value is quoted and names AppRun inside the target.
    EXPECT_TRUE(desktop.contains("Exec=\"" + target().toUtf8() + "/AppRun\"\n")) << desktop.constData();
}

TEST_F(UpdateScripts, MoveWhoseSwapFailsRestoresTheOldCopyKeepsTheSourceAndStartsTheOldCopy)
{
    const QString source = m_home.home() + QStringLiteral("/Downloads/Vantelo.AppDir");
    ASSERT_TRUE(makeStandInBundle(source, QStringLiteral("0.21.2")));
    ASSERT_TRUE(makeStandInBundle(target() + QStringLiteral(".new"), QStringLiteral("0.21.2")));
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.19.0")));
    const QString trashed = m_home.home() + QStringLiteral("/.local/share/Trash/files/Vantelo 1700000000.AppDir");
    const QString record = m_home.home() + QStringLiteral("/.local/share/Trash/info/Vantelo 1700000000.AppDir.trashinfo");
    ASSERT_TRUE(writeFile(record, "[Trash Info]\n"));

    start(QStringLiteral("MoveScript"), {QString::number(m_program.pid()), target(), entry(), source, trashed, record},
          QStringLiteral("swap"));
    quitAndFinish();

    EXPECT_EQ(launched(), target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.19.0")) << "the old copy is back";
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".old")));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays where it was";
    // The source stays in Downloads, so the record would describe nothing in Trash/files.
    EXPECT_FALSE(QFileInfo::exists(record)) << "the Trash holds no record of a bundle it does not hold";
    EXPECT_FALSE(QFileInfo::exists(entry()));
}

TEST_F(UpdateScripts, InstallSwapsTheNewBundleInLogsItAndStartsIt)
{
    const QString fresh = m_home.path(QStringLiteral("tmp/HalvoraUpdate-1/Vantelo.AppDir"));
    ASSERT_TRUE(makeStandInBundle(fresh, QStringLiteral("0.22.0")));
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.21.2")));

    // Install arguments are: log, pid, target, new bundle, running bundle (the target itself
    // here), desktop entry.
    start(QStringLiteral("InstallScript"), {log(), QString::number(m_program.pid()), target(), fresh, target(), entry()});
    quitAndFinish();

    EXPECT_EQ(launched(), target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.22.0"));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".old")));
    expectLogged(QStringLiteral("installed"));
    // Two lines mean the tools wrote no complaints between the opening line and the outcome.
    EXPECT_EQ(logLines().size(), 2);
    // The opening line names the running bundle (fifth argument) and then the target (third).
    EXPECT_TRUE(logLines().first().endsWith(QStringLiteral(" from ") + target() + QStringLiteral(" to ") + target()));
    EXPECT_TRUE(readFile(entry()).contains(target().toUtf8() + "/AppRun"));
}

TEST_F(UpdateScripts, InstallWhoseCopyFailsKeepsTheOldBundleAndStartsIt)
{
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.21.2")));

    // A source that does not exist makes the copy fail before anything is renamed.
    start(QStringLiteral("InstallScript"), {log(), QString::number(m_program.pid()), target(),
                                            m_home.path(QStringLiteral("tmp/missing/Vantelo.AppDir")), target(), entry()});
    quitAndFinish();

    EXPECT_EQ(launched(), target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.21.2"));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new")));
    expectLogged(QStringLiteral("copy failed"));
}

TEST_F(UpdateScripts, InstallWhoseSwapFailsRestoresTheOldBundleAndStartsIt)
{
    const QString fresh = m_home.path(QStringLiteral("tmp/HalvoraUpdate-1/Vantelo.AppDir"));
    ASSERT_TRUE(makeStandInBundle(fresh, QStringLiteral("0.22.0")));
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.21.2")));

    start(QStringLiteral("InstallScript"), {log(), QString::number(m_program.pid()), target(), fresh, target(), entry()},
          QStringLiteral("swap"));
    quitAndFinish();

    EXPECT_EQ(launched(), target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.21.2"));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".old")));
    expectLogged(QStringLiteral("swap failed, restoring"));
}

TEST_F(UpdateScripts, InstallThatCannotMoveTheOldBundleAsideStartsTheRunningCopy)
{
    const QString fresh = m_home.path(QStringLiteral("tmp/HalvoraUpdate-1/Vantelo.AppDir"));
    const QString running = m_home.home() + QStringLiteral("/Downloads/Vantelo.AppDir");
    ASSERT_TRUE(makeStandInBundle(fresh, QStringLiteral("0.22.0")));
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.20.0")));
    ASSERT_TRUE(makeStandInBundle(running, QStringLiteral("0.21.2")));

    // The running bundle differs from the target here, and the refused rename is the one that
    // moves the target to target.old.
    start(QStringLiteral("InstallScript"), {log(), QString::number(m_program.pid()), target(), fresh, running, entry()},
          QStringLiteral("aside"));
    quitAndFinish();
    // This outcome alone ends with exit status 1.
    EXPECT_EQ(m_script.exitCode(), 1);

    // Because the target could not be replaced, the script starts the copy that was running
    // instead of the target.
    EXPECT_EQ(launched(), running + QStringLiteral("/usr/bin/vantelo"));
    // The target keeps its 0.20.0 contents, untouched by the failed install.
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.20.0"));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new")));
    expectLogged(QStringLiteral("cannot move old app"));
}

} // namespace
